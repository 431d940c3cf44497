/*
 * Turns a report template and its data sets into pages of positioned items in millimetres. Report
 * holds the template, data sets, registered functions and parse caches; its prepare() hands them
 * to a ReportBuilder, used once per pass. The builder walks the template pages, prints bands from
 * top to bottom, breaks pages as it goes and emits the items of each band's objects. It is also
 * the scope in which expressions look up fields, variables and functions, so the current row, line
 * and page number must be set before a band is printed. A stop reason ends the layout early, and
 * prepare() then adds no pages.
 */
#include "platform/report/ReportEngine.h"

#include "platform/image/ImageFiles.h"
#include "platform/report/Barcode.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/Expression.h"
#include "platform/report/Fonts.h"
#include "platform/report/RendererRtf.h"
#include "platform/report/RendererText.h"
#include "platform/sys/Clock.h"
#include "platform/sys/FloatFormat.h"

#include <QRegularExpression>
#include <QStringMatcher>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace report {

namespace {

constexpr double kMaxFontPoints = 1000;
// What a report can print. A payment slip run is a few hundred pages; the limits only stop a
// template that would never end (a huge row count, a band that takes no room) before it takes
// all memory.
constexpr int kMaxRows = 1000000;
constexpr int kMaxPages = 10000;
constexpr int kMaxItemsPerPage = 20000;

QString FunctionNameOf(const QString &declaration)
{
    // Takes the name out of a full declaration: "function Twice(x: Double): Double" gives "Twice".
    // A text without the keyword, such as "Twice(x)", falls through to the part before the
    // bracket.
    static const QRegularExpression re(QStringLiteral("^\\s*(?:function|procedure)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declaration);
    if (m.hasMatch())
        return m.captured(1);
    return declaration.section(QLatin1Char('('), 0, 0).trimmed();
}

double FontPoints(const FontSpec &spec)
{
    // A template may say any height; beyond what fits a page there is nothing to lay out.
    const double points = spec.pointSize();
    // Zero, negative, infinite and not-a-number sizes become 9.75 points, and a size of 5000
    // becomes 1000. A NaN fails the first comparison, so it needs no test of its own.
    return points > 0 && std::isfinite(points) ? qMin(points, kMaxFontPoints) : 9.75;
}

QFont MakeFont(const FontSpec &spec)
{
    QFont f(SubstituteFontFamily(spec.family, spec.bold));
    f.setPointSizeF(FontPoints(spec));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    return f;
}

// Whether two specs make the same font (the colour is drawn apart).
bool SameFont(const FontSpec &a, const FontSpec &b)
{
    // Sizes are compared after FontPoints() has bounded them, so specs of 2000 and 3000 points
    // count as the same font, just as MakeFont() would build them.
    return a.family == b.family && FontPoints(a) == FontPoints(b) && a.bold == b.bold && a.italic == b.italic
           && a.underline == b.underline && a.strikeOut == b.strikeOut;
}

// The opening and closing bracket of a memo's expressions, from its "open,close" setting: the first
// character of each part, "[" and "]" for a part left empty.
QPair<QChar, QChar> BracketsOf(const QString &brackets)
{
    // Without a comma the whole setting is the opening part: "<,>" gives < and >, "<" gives < and
    // ], ",>" gives [ and >, and an empty setting gives [ and ].
    const qsizetype comma = brackets.indexOf(QLatin1Char(','));
    const QChar open = comma != 0 && !brackets.isEmpty() ? brackets.at(0) : QLatin1Char('[');
    const QChar close = comma >= 0 && comma + 1 < brackets.size() && brackets.at(comma + 1) != QLatin1Char(',')
                            ? brackets.at(comma + 1) : QLatin1Char(']');
    return {open, close};
}

Pen FramePen(const FrameSpec &frame)
{
    Pen p;
    p.color = frame.color.isValid() ? frame.color : QColor(Qt::black);
    // A width of zero or less is drawn as one pixel, so a side that is switched on stays visible.
    p.widthMm = PxToMm(frame.width > 0 ? frame.width : 1);
    p.style = frame.style;
    return p;
}

// A frame side or line; a double one is two lines of the pen's width, one pen width apart on
// either side of where the single line would be.
void AddFrameLine(const QPointF &from, const QPointF &to, const Pen &pen, bool doubleLine, QList<Item> &items)
{
    if (!doubleLine) {
        items << LineItem{from, to, pen};
        return;
    }
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // The offset is the line's direction turned by a right angle and scaled to the pen width. For
    // a line from (0,0) to (10,0) with a 0.5 mm pen it is (0,0.5), which puts the two lines at y
    // -0.5 and 0.5. A line without length has no direction, and the fixed offset avoids dividing
    // by zero.
    const QPointF normal = length > 0 ? QPointF(-d.y(), d.x()) / length * pen.widthMm : QPointF(0, pen.widthMm);
    items << LineItem{from - normal, to - normal, pen} << LineItem{from + normal, to + normal, pen};
}

// A header (of a list or of a group) belongs to the first data band below it, a footer to the last
// one above it; `data` is ordered top to bottom.
const Band *DataBandBelow(const Band &header, const QList<const Band *> &data)
{
    // The comparison is strict, so a data band at the same top as the header does not count as
    // below it. The first match is the nearest only because the list is sorted by top.
    for (const Band *d : data) {
        if (d->geometry.top() > header.geometry.top())
            return d;
    }
    return nullptr;
}

const Band *DataBandAbove(const Band &footer, const QList<const Band *> &data)
{
    // Each match replaces the one before, so the last band above the footer remains; null means
    // that no data band lies above it.
    const Band *owner = nullptr;
    for (const Band *d : data) {
        if (d->geometry.top() < footer.geometry.top())
            owner = d;
    }
    return owner;
}

bool UsesTotalPages(const ReportTemplate &t)
{
    // Whether any text names TotalPages, in any letter case. Every prepare asks it of every object:
    // the search is prepared once.
    static const QStringMatcher totalPages(QStringLiteral("TotalPages"), Qt::CaseInsensitive);
    // A plain substring search is enough: a text that merely mentions the word costs one extra
    // layout pass and changes nothing else.
    auto uses = [](const ReportObject &o) { return totalPages.indexIn(o.text) >= 0 || totalPages.indexIn(o.expression) >= 0; };
    for (const ReportPageSpec &p : t.pages) {
        for (const ReportObject &o : p.objects) {
            if (uses(o))
                return true;
        }
        for (const Band &b : p.bands) {
            for (const ReportObject &o : b.objects) {
                if (uses(o))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

bool IsReportVariable(const QString &name)
{
    // variable() reports a name as found by this list and takes the value from its own
    // comparisons, so a name added here needs a branch there too.
    static const QStringList names = {QStringLiteral("Page#"), QStringLiteral("Page"), QStringLiteral("TotalPages#"),
                                      QStringLiteral("TotalPages"), QStringLiteral("Line#"), QStringLiteral("Line"),
                                      QStringLiteral("Date"), QStringLiteral("Time")};
    return names.contains(name, Qt::CaseInsensitive);
}

// Lays out one report over its data sets. One builder per pass.
class ReportBuilder : public ExpressionScope
{
    // The header is set when the group is made; the footer stays null when the template has no
    // band left to close the group.
    struct Group {
        const Band *header = nullptr;
        const Band *footer = nullptr;
    };

public:
    // The report is held by reference and must outlive the builder. The counting pass gives 0 for
    // totalPages.
    ReportBuilder(Report &report, int totalPages) : m_report(report), m_totalPages(totalPages) {}

    QList<PreparedPage> run()
    {
        for (const ReportPageSpec &spec : m_report.m_template.pages) {
            if (!m_error.isEmpty())
                break;
            // The index is worked out from the address, so spec has to be a reference into the
            // template's list and not a copy.
            m_templatePage = int(&spec - m_report.m_template.pages.constData());
            runPage(spec);
        }
        return m_pages;
    }

    // Why the report could not be laid out in full; empty when it was.
    const QString &error() const { return m_error; }

    int pageCount() const { return int(m_pages.size()); }

    // ExpressionScope
    QVariant field(const QString &dataSet, const QString &fieldName, bool *found) const override
    {
        // An unknown data set or field clears *found, which callers treat as an error. A known
        // field without a value, because the set is empty or the row is short, is found and
        // returns an empty value.
        const int ds = dataSetIndex(dataSet);
        if (ds < 0) {
            *found = false;
            return QVariant();
        }
        const DataSet &set = m_report.m_dataSets.at(ds);
        const int col = m_report.fieldIndex(ds, fieldName);
        if (col < 0) {
            *found = false;
            return QVariant();
        }
        *found = true;
        // A data set that no band has walked yet reads its first row; one whose band has finished
        // stays on its last row.
        const int row = m_rows.value(ds, 0);
        if (row < 0 || row >= set.rows.size())
            return QVariant();
        const QVariantList &values = set.rows.at(row);
        return col < values.size() ? values.at(col) : QVariant();
    }

    QVariant variable(const QString &name, bool *found) const override
    {
        *found = IsReportVariable(name);
        // The names with and without # mean the same here, and letter case does not matter.
        const QString n = name.toLower();
        if (n == QLatin1String("page#") || n == QLatin1String("page"))
            return m_pageNo;
        if (n == QLatin1String("totalpages#") || n == QLatin1String("totalpages"))
            return m_totalPages;
        if (n == QLatin1String("line#") || n == QLatin1String("line"))
            return m_line;
        if (n == QLatin1String("date"))
            return Today();
        if (n == QLatin1String("time"))
            return Now().time();
        return QVariant();
    }

    QVariant call(const QString &name, const QVariantList &args) const override
    {
        const QString n = name.toLower();
        // The built-in functions are tried first and only with the argument count they take, so a
        // registered function of the same name is reached when it is called with a different
        // number of arguments.
        if (n == QLatin1String("formatfloat") && args.size() == 2)
            return FormatFloat(ToText(args.at(0)), ToNumber(args.at(1)));
        if (n == QLatin1String("formatdatetime") && args.size() == 2) {
            const QVariant v = args.at(1);
            // A bare date is taken at midnight and a bare time is put on a fixed day, because a
            // QDateTime needs both parts to be valid.
            QDateTime moment = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                             : v.typeId() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), v.toTime())
                             : v.toDateTime();
            // What did not convert is read once more as text holding an ISO date, such as
            // 2024-03-05, at midnight. If that fails as well, the invalid moment is passed on to
            // the formatter.
            if (!moment.isValid())
                moment = QDateTime(QDate::fromString(ToText(v), Qt::ISODate), QTime(0, 0));
            return FormatDateTimePattern(ToText(args.at(0)), moment);
        }
        if (n == QLatin1String("date") && args.isEmpty())
            return Today();
        if (n == QLatin1String("time") && args.isEmpty())
            return Now().time();
        // Registered names match in any letter case. A name that is not registered, or has no
        // callback, gives an empty value.
        for (const RegisteredFunction &f : m_report.m_functions) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f.callback ? f.callback(args) : QVariant();
        }
        return QVariant();
    }

private:
    int dataSetIndex(const QString &name) const { return m_report.dataSetIndex(name); }

    void log(const QString &message)
    {
        // The logger is optional, and prepare() takes it away during the counting pass so that
        // messages do not appear twice.
        if (m_report.m_logger)
            m_report.m_logger(message);
    }

    // ---- page flow ----

    void runPage(const ReportPageSpec &spec)
    {
        // startPage(), bottomLimit() and emitBandObjects() read the current page through m_spec,
        // so it is set before anything is printed.
        m_spec = &spec;
        m_paper = spec.paperMm();
        // A template page has one slot each for the page header and the page footer; of several
        // such bands the last in the list is kept.
        m_pageHeader = m_pageFooter = nullptr;
        QList<const Band *> titles, summaries, data, headers, footers, groupHeaders, groupFooters;
        m_bandsByName.clear();
        m_objectCount = spec.objects.size();
        for (const Band &b : spec.bands) {
            m_objectCount += b.objects.size();
            switch (b.kind) {
            case BandKind::ReportTitle: titles << &b; break;
            case BandKind::PageHeader: m_pageHeader = &b; break;
            case BandKind::PageFooter: m_pageFooter = &b; break;
            case BandKind::ReportSummary: summaries << &b; break;
            case BandKind::MasterData:
            case BandKind::DetailData: data << &b; break;
            case BandKind::Header: headers << &b; break;
            case BandKind::Footer: footers << &b; break;
            case BandKind::GroupHeader: groupHeaders << &b; break;
            case BandKind::GroupFooter: groupFooters << &b; break;
            case BandKind::Child: break; // printed after the band that names it
            }
            // Names are stored case-folded and printChildOf() folds its key in the same way. A
            // later band of the same name replaces the earlier one.
            if (!b.name.isEmpty())
                m_bandsByName.insert(b.name.toCaseFolded(), &b);
        }
        // Finding owners and nesting groups both rely on the order from top to bottom. The sort is
        // stable so that bands at the same top keep their template order. Titles and summaries are
        // not sorted and print in template order.
        auto byTop = [](const Band *a, const Band *b) { return a->geometry.top() < b->geometry.top(); };
        std::stable_sort(data.begin(), data.end(), byTop);
        std::stable_sort(headers.begin(), headers.end(), byTop);
        std::stable_sort(footers.begin(), footers.end(), byTop);
        std::stable_sort(groupHeaders.begin(), groupHeaders.end(), byTop);
        std::stable_sort(groupFooters.begin(), groupFooters.end(), byTop);

        // The maps are keyed by band pointers of one template page, so they start empty for the
        // next.
        m_headerOf.clear();
        m_footerOf.clear();
        for (const Band *h : headers) {
            // Headers come from top to bottom and insert() replaces, so of several headers over
            // one data band the lowest is kept.
            if (const Band *owner = DataBandBelow(*h, data))
                m_headerOf.insert(owner, h);
        }
        for (const Band *f : footers) {
            if (const Band *owner = DataBandAbove(*f, data))
                m_footerOf.insert(owner, f);
        }
        assignGroups(data, groupHeaders, groupFooters);

        // The first page is started without its page header, so that the titles can come above it;
        // startPage() prints the header itself on later pages.
        startPage(true);
        for (const Band *t : titles)
            printBand(*t);
        if (m_pageHeader && m_pageHeader->printOnFirstPage)
            printBand(*m_pageHeader);

        // Data bands: each master with the detail bands below it (up to the next master).
        for (int i = 0; i < data.size(); ++i) {
            const Band *band = data.at(i);
            // A detail band that is first of all has no master and is printed as one. With the
            // bands master A, details B and C, then master D, the loop prints A with B and C,
            // skips those two and prints D alone.
            if (band->kind == BandKind::DetailData && i > 0)
                continue; // printed with its master
            QList<const Band *> details;
            for (int j = i + 1; j < data.size() && data.at(j)->kind == BandKind::DetailData; ++j)
                details << data.at(j);
            printDataBand(*band, details);
        }
        for (const Band *s : summaries)
            printBand(*s);
        // The footer of every earlier page was drawn at its page break; this draws the one of the
        // last page.
        finishPage();
        m_spec = nullptr;
    }

    int rowCountOf(const Band &band, int *dataSet)
    {
        *dataSet = -1;
        // A band without a data set repeats by its own row count and leaves *dataSet at -1, which
        // tells printDataBand() that there is no row to select.
        if (band.dataSetName.isEmpty()) {
            if (band.rowCount > kMaxRows)
                stop(QStringLiteral("数据带“%1”的行数 %2 超过报表最多能打印的 %3 行").arg(band.name).arg(band.rowCount).arg(kMaxRows));
            // Returns 0 after a stop as well, so that the caller prints nothing more; a negative
            // count is taken as none.
            return m_error.isEmpty() ? qMax(0, band.rowCount) : 0;
        }
        *dataSet = dataSetIndex(band.dataSetName);
        if (*dataSet < 0) {
            log(QStringLiteral("数据带 %1：没有数据集“%2”").arg(band.name, band.dataSetName));
            return 0;
        }
        return int(m_report.m_dataSets.at(*dataSet).rows.size());
    }

    void printDataBand(const Band &band, const QList<const Band *> &details)
    {
        int ds = -1;
        const int rows = rowCountOf(band, &ds);
        // A band without rows prints nothing at all, so its header, groups and footer are left out
        // too.
        if (rows == 0)
            return;
        const Band *header = m_headerOf.value(&band);
        if (header)
            printBand(*header);
        // Set only after the header has been printed. If printing it starts a new page,
        // startPage() would otherwise repeat it there and it would appear twice.
        m_activeHeader = header && header->reprintOnNewPage ? header : nullptr;
        const QList<Group> groups = m_groupsOf.value(&band);
        QStringList groupValues;
        for (int r = 0; r < rows && m_error.isEmpty(); ++r) {
            // The row must be selected before startGroups(), because the group conditions are
            // evaluated on it through field().
            if (ds >= 0)
                m_rows[ds] = r;
            m_line = r + 1;
            if (!groups.isEmpty())
                startGroups(groups, groupValues, r == 0);
            printBand(band);
            for (const Band *d : details) {
                // The nested call overwrites both the header to repeat and the line number. They
                // are put back so that the master's next rows still repeat its header and a
                // following detail starts from the master's state.
                const Band *savedHeader = m_activeHeader;
                const int savedLine = m_line;
                printDataBand(*d, {});
                m_activeHeader = savedHeader;
                m_line = savedLine;
            }
        }
        // The rows are finished, so a footer that falls on a new page does not bring the column
        // header with it.
        m_activeHeader = nullptr;
        // The last groups are still open, since startGroups() closes a group only when a later row
        // changes it.
        for (qsizetype g = groups.size() - 1; g >= 0; --g) {
            if (groups.at(g).footer)
                printBand(*groups.at(g).footer);
        }
        if (const Band *footer = m_footerOf.value(&band))
            printBand(*footer);
    }

    // Group headers above a data band group its rows, the outermost first; the group footers
    // below it close them, the innermost first.
    void assignGroups(const QList<const Band *> &data, const QList<const Band *> &headers, const QList<const Band *> &footers)
    {
        m_groupsOf.clear();
        for (const Band *h : headers) {
            if (const Band *owner = DataBandBelow(*h, data))
                m_groupsOf[owner].append(Group{h, nullptr});
        }
        QHash<const Band *, QList<const Band *>> footersOf;
        for (const Band *f : footers) {
            if (const Band *owner = DataBandAbove(*f, data))
                footersOf[owner].append(f);
        }
        for (auto it = m_groupsOf.begin(); it != m_groupsOf.end(); ++it) {
            const QList<const Band *> &closing = footersOf.value(it.key());
            QList<Group> &groups = it.value();
            // Headers run from outermost to innermost and footers from innermost to outermost, so
            // they are paired from opposite ends. With headers H1, H2 and footers F1, F2, F1
            // closes H2 and F2 closes H1. A single footer goes to the innermost group, and footers
            // beyond the number of groups are dropped.
            for (qsizetype i = 0; i < closing.size() && i < groups.size(); ++i)
                groups[groups.size() - 1 - i].footer = closing.at(i);
        }
    }

    // Before a row: closes the groups whose condition changed (innermost first) and opens them anew.
    void startGroups(const QList<Group> &groups, QStringList &lastValues, bool firstRow)
    {
        QStringList values;
        for (const Group &g : groups) {
            bool ok = false;
            const QVariant v = evaluateCondition(*g.header, &ok);
            // A condition that fails counts as the marker text, so failing rows in a row compare
            // equal and stay in one group.
            values << (ok ? ToText(v) : kErrorMarker);
        }
        qsizetype changed = 0;
        if (!firstRow) {
            // Finds the outermost group that changed; that one and all inside it are closed and
            // reopened. Going from (A, x) to (B, x) gives 0, so both groups start anew although
            // the inner value is the same; from (A, x) to (A, y) gives 1, and only the inner one
            // does.
            while (changed < groups.size() && values.at(changed) == lastValues.value(changed))
                ++changed;
            for (qsizetype g = groups.size() - 1; g >= changed; --g) {
                if (groups.at(g).footer)
                    printBand(*groups.at(g).footer);
            }
        }
        // On the first row changed is still 0 and nothing has been closed, so every header is
        // printed.
        for (qsizetype g = changed; g < groups.size(); ++g)
            printBand(*groups.at(g).header);
        lastValues = values;
    }

    QVariant evaluateCondition(const Band &header, bool *ok)
    {
        QString condition = header.condition.trimmed();
        // The condition may be written like a memo expression; [Orders."City"] is evaluated as
        // Orders."City".
        if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']')))
            condition = condition.mid(1, condition.size() - 2);
        QString error;
        const QVariant v = m_report.parsedExpression(condition).evaluate(*this, &error);
        *ok = error.isEmpty();
        if (!*ok)
            log(QStringLiteral("分组带 %1：%2：%3").arg(header.name, header.condition, error));
        return v;
    }

    double bottomLimit() const
    {
        // Room is kept free for a visible footer. On paper 297 mm high with a bottom margin of 10
        // mm and a footer of 15 mm, bands may reach down to 272 mm.
        const double footer = m_pageFooter && m_pageFooter->visible ? PxToMm(m_pageFooter->geometry.height()) : 0;
        return m_paper.height() - m_spec->bottomMarginMm - footer;
    }

    void startPage(bool first)
    {
        if (m_pages.size() >= kMaxPages)
            stop(QStringLiteral("报表超过 %1 页，无法生成").arg(kMaxPages));
        // After a stop no page is added and the caller carries on with the last one. The very
        // first page is still created, since printBand() and emitObject() use m_pages.last()
        // without checking.
        if (!m_error.isEmpty() && !m_pages.isEmpty())
            return;
        // The number runs on over all template pages of the run.
        ++m_pageNo;
        PreparedPage page;
        page.paperMm = m_paper;
        page.templatePage = m_templatePage;
        // A page takes about as many items as the one before, the first one or two per object.
        page.items.reserve(m_pages.isEmpty() ? 2 * m_objectCount : m_pages.last().items.size());
        m_pages << page;
        m_y = m_spec->topMarginMm;
        // While this is false the next band is placed without asking for room, so a band higher
        // than the page cannot cause one page break after another.
        m_pageHasBands = false;
        const QPointF origin(m_spec->leftMarginMm, m_spec->topMarginMm);
        // The page's own objects come before the bands in the item list. Their origin is the
        // margin corner and they do not move m_y.
        for (const ReportObject &o : m_spec->objects)
            emitObject(o, origin, o.geometry.height());
        if (!first) {
            if (m_pageHeader)
                printBand(*m_pageHeader);
            // Inside a data band the list header is repeated under the page header, before the row
            // that caused the break.
            if (m_activeHeader)
                printBand(*m_activeHeader);
        }
    }

    void finishPage()
    {
        if (m_pageFooter && m_pageFooter->visible) {
            // The footer's place is counted up from the bottom margin and not from m_y. Its
            // objects are emitted directly, so no page break check applies to it.
            const double h = PxToMm(m_pageFooter->geometry.height());
            const double top = m_paper.height() - m_spec->bottomMarginMm - h;
            emitBandObjects(*m_pageFooter, top, h);
        }
    }

    void stop(const QString &reason)
    {
        // The first reason is kept. Printing ends because the loops and printBand() look at
        // m_error, not because anything is thrown.
        if (m_error.isEmpty())
            m_error = reason;
    }

    void printBand(const Band &band)
    {
        // A hidden band returns before its child is looked up, so the child is not printed either.
        if (!band.visible || !m_error.isEmpty())
            return;
        // A band without height never moves m_y and so never reaches the page break; the item
        // count is what ends such a run.
        if (m_pages.last().items.size() > kMaxItemsPerPage) {
            stop(QStringLiteral("报表第 %1 页的内容超过 %2 项（数据带“%3”不占高度或对象过多），无法生成")
                     .arg(m_pages.size()).arg(kMaxItemsPerPage).arg(band.name));
            return;
        }
        const double height = bandHeightMm(band);
        const bool pageBand = band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter;
        // With a limit of 272 mm, a band of 10 mm at 265 would end at 275 and moves to a new page.
        // The small tolerance keeps rounding from pushing out a band that fits exactly.
        if (!pageBand && m_pageHasBands && m_y + height > bottomLimit() + 1e-6) {
            finishPage();
            startPage(false);
        }
        emitBandObjects(band, m_y, height);
        m_y += height;
        // Headers do not count as content. If they did, a row too high for the space below its
        // header would leave a page holding nothing but headers and meet the same case on the next
        // one.
        if (!pageBand && band.kind != BandKind::Header && band.kind != BandKind::GroupHeader)
            m_pageHasBands = true;
        printChildOf(band);
    }

    // A band's child follows it, and the child's own child follows that; a chain that would come
    // back to one of its bands ends there.
    void printChildOf(const Band &band)
    {
        if (band.childName.isEmpty())
            return;
        const Band *child = m_bandsByName.value(band.childName.toCaseFolded());
        // For bands A, C1, C2 where C2 names C1 as its child, the chain holds A and C1 when C2 is
        // printed, so C1 is found in it and the chain ends.
        if (!child || child->kind != BandKind::Child || child == &band || m_childChain.contains(child))
            return;
        m_childChain << &band;
        printBand(*child);
        m_childChain.removeLast();
    }

    // The band's height on the page: grown to fit its stretching memos when the band stretches.
    double bandHeightMm(const Band &band)
    {
        double height = PxToMm(band.geometry.height());
        if (!band.stretched)
            return height;
        for (const ReportObject &o : band.objects) {
            if (o.kind != ObjectKind::Memo || o.stretchMode == StretchMode::None || !o.visible)
                continue;
            // The text height is added to the memo's top inside the band: a memo 5 mm down that
            // needs 30 mm makes the band at least 35 mm high.
            const double needed = PxToMm(o.geometry.top()) + memoTextHeightMm(o);
            height = qMax(height, needed);
        }
        return height;
    }

    double memoTextHeightMm(const ReportObject &o)
    {
        // The box is left empty because only the text and font are measured. The memo's
        // expressions are evaluated here and again when it is drawn, so a registered function may
        // be called several times for one printed memo.
        TextItem item = textItemOf(o, QRectF(), nullptr);
        // The gaps come off both sides as in textItemOf(), so the measured width is the one the
        // text is drawn in.
        const double width = PxToMm(o.geometry.width() - 2 * o.gapX);
        const double textHeight = MeasureTextHeightMm(item, width) + PxToMm(2 * o.gapY);
        // Stretching never makes a memo lower than it was designed.
        return qMax(PxToMm(o.geometry.height()), textHeight);
    }

    void emitBandObjects(const Band &band, double topMm, double heightMm)
    {
        // The band is recorded by its index, worked out from its address, so it must be an element
        // of the current page's band list.
        m_pages.last().bands << BandPlacement{int(&band - m_spec->bands.constData()), topMm, heightMm};
        // The vertical place comes from the page flow; the band's designed top serves only for
        // ordering.
        const QPointF origin(m_spec->leftMarginMm + PxToMm(band.geometry.left()), topMm);
        for (const ReportObject &o : band.objects) {
            double h = o.geometry.height();
            if (band.stretched && o.kind == ObjectKind::Memo) {
                // ActualHeight gives the memo the height of its own text, while MaxHeight takes it
                // down to the band's bottom: in a band 40 pixels high, a memo at 5 gets 35. Both
                // are turned back into pixels, the unit emitObject() takes.
                if (o.stretchMode == StretchMode::ActualHeight)
                    h = MmToPx(memoTextHeightMm(o));
                else if (o.stretchMode == StretchMode::MaxHeight)
                    h = MmToPx(heightMm) - o.geometry.top();
            }
            emitObject(o, origin, h);
        }
    }

    // ---- objects ----

    QString evaluateText(const ReportObject &o, const QString &text, const std::function<QString(const QVariant &)> &format)
    {
        if (o.textIsLiteral || !o.allowExpressions)
            return text;
        QStringList errors;
        const auto [open, close] = BracketsOf(o.brackets);
        // The comparison is by address. A text that lives in the template keeps its place and can
        // use the cache by address; a passing string, such as the RTF source, can share an address
        // with a later one and goes through the cache by content.
        const ParsedText parsed = &text == &o.text ? m_report.parsedObjectText(text, open, close)
                                                   : m_report.parsedText(text, open, close);
        const QString out = parsed.expand(*this, format, &errors);
        // An error is logged under the object's name, and the expanded text is still used.
        for (const QString &e : std::as_const(errors))
            log(QStringLiteral("报表对象 %1：%2").arg(o.name, e));
        return out;
    }

    QVariant evaluateValue(const ReportObject &o, const QString &expression, bool *ok)
    {
        QString error;
        // Unlike evaluateText(), this gives the raw value without display format, for check boxes
        // and barcodes that test or convert it themselves.
        const QVariant v = m_report.parsedExpression(expression).evaluate(*this, &error);
        *ok = error.isEmpty();
        if (!*ok)
            log(QStringLiteral("报表对象 %1：%2：%3").arg(o.name, expression, error));
        return v;
    }

    QString memoText(const ReportObject &o)
    {
        const auto format = [&](const QVariant &v) { return ApplyDisplayFormat(o.displayFormat, v); };
        // The bound field counts only when the memo has no text of its own. A literal text is left
        // as it is even when empty, so the field does not take its place.
        if (o.text.isEmpty() && !o.dataField.isEmpty() && !o.textIsLiteral) {
            bool found = false;
            const QVariant v = field(o.dataSetName, o.dataField, &found);
            if (!found) {
                log(QStringLiteral("报表对象 %1：未知的字段 %2.\"%3\"").arg(o.name, o.dataSetName, o.dataField));
                return kErrorMarker;
            }
            return format(v);
        }
        QString text = evaluateText(o, o.text, format);
        // Windows line ends become single line feeds. The test comes first so that the usual text
        // without them is not touched.
        if (text.contains(QLatin1Char('\r')))
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return text;
    }

    TextItem textItemOf(const ReportObject &o, const QRectF &boxMm, const QString *text)
    {
        TextItem t;
        t.rectMm = boxMm.adjusted(PxToMm(o.gapX), PxToMm(o.gapY), -PxToMm(o.gapX), -PxToMm(o.gapY));
        // A null text means the object's own, evaluated now; emitBarcode() passes the value it has
        // already worked out.
        t.text = text ? *text : memoText(o);
        t.font = fontOf(o.font);
        t.color = o.font.color.isValid() ? o.font.color : QColor(Qt::black);
        t.alignment = o.alignment;
        // Only the horizontal bits are replaced, so a justified memo keeps its vertical alignment.
        if (o.justify)
            t.alignment = (t.alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignJustify;
        t.wordWrap = o.wordWrap;
        t.rotation = o.rotation;
        // The spacing is kept between 0 and 100 mm whatever the template says.
        t.lineSpacingMm = PxToMm(qBound(0.0, o.lineSpacing, MmToPx(100)));
        return t;
    }

    // Memos of one run share the font of their spec. A template uses a few fonts; the few first
    // met are kept.
    QFont fontOf(const FontSpec &spec)
    {
        for (const auto &[known, font] : m_fonts) {
            if (SameFont(known, spec))
                return font;
        }
        QFont font = MakeFont(spec);
        // Once 32 fonts are held, a further one is built anew each time it is needed, which is
        // slower but gives the same result.
        if (m_fonts.size() < 32)
            m_fonts.push_back({spec, font});
        return font;
    }

    void addFrameAndFill(const ReportObject &o, const QRectF &box, QList<Item> &items)
    {
        if (o.fill.isValid()) {
            // The background is an item of its own without an outline, placed before the frame in
            // the list.
            RectItem fill;
            fill.rectMm = box;
            fill.pen.style = Qt::NoPen;
            fill.fill = o.fill;
            items << fill;
        }
        if (!o.frame.any())
            return;
        const Pen pen = FramePen(o.frame);
        const bool twice = o.frame.doubleLine;
        // A complete single frame is one rectangle. A partial or double frame is built side by
        // side, so a complete double one makes eight lines.
        if (!twice && o.frame.left && o.frame.right && o.frame.top && o.frame.bottom) {
            RectItem r;
            r.rectMm = box;
            r.pen = pen;
            items << r;
            return;
        }
        if (o.frame.top)
            AddFrameLine(box.topLeft(), box.topRight(), pen, twice, items);
        if (o.frame.bottom)
            AddFrameLine(box.bottomLeft(), box.bottomRight(), pen, twice, items);
        if (o.frame.left)
            AddFrameLine(box.topLeft(), box.bottomLeft(), pen, twice, items);
        if (o.frame.right)
            AddFrameLine(box.topRight(), box.bottomRight(), pen, twice, items);
    }

    void emitObject(const ReportObject &o, const QPointF &originMm, double heightPx)
    {
        if (!o.visible)
            return;
        // Object geometry is in pixels relative to the origin. The height is passed in separately
        // because a stretched memo's differs from the template's.
        const QRectF box(originMm.x() + PxToMm(o.geometry.left()), originMm.y() + PxToMm(o.geometry.top()),
                         PxToMm(o.geometry.width()), PxToMm(heightPx));
        QList<Item> &items = m_pages.last().items;
        switch (o.kind) {
        case ObjectKind::Memo: {
            addFrameAndFill(o, box, items);
            TextItem t = textItemOf(o, box, nullptr);
            // An empty memo still gets its fill and frame, only no text item.
            if (!t.text.isEmpty())
                items << std::move(t);
            break;
        }
        case ObjectKind::Rich: {
            addFrameAndFill(o, box, items);
            QByteArray rtf = o.rtf;
            if (o.allowExpressions && !o.textIsLiteral) {
                // Latin-1 maps each byte to one character and back, so the RTF survives the round
                // trip. Inserted values go through EscapeRtf(), which leaves only ASCII and so
                // loses nothing on the way back.
                const QString source = QString::fromLatin1(rtf);
                rtf = evaluateText(o, source, [&](const QVariant &v) { return EscapeRtf(ApplyDisplayFormat(o.displayFormat, v)); }).toLatin1();
            }
            TextItem t = textItemOf(o, box, nullptr);
            t.text = RtfToHtml(rtf);
            t.richText = true;
            if (!rtf.isEmpty())
                items << t;
            break;
        }
        case ObjectKind::Line:
            // The line runs across the diagonal of its box; a horizontal one has a box without
            // height and a vertical one a box without width.
            AddFrameLine(box.topLeft(), box.bottomRight(), FramePen(o.frame), o.frame.doubleLine, items);
            break;
        case ObjectKind::Shape: {
            if (o.shape == ShapeKind::Diagonal1 || o.shape == ShapeKind::Diagonal2) {
                const Pen pen = FramePen(o.frame);
                if (o.shape == ShapeKind::Diagonal1)
                    items << LineItem{box.bottomLeft(), box.topRight(), pen};
                else
                    items << LineItem{box.topLeft(), box.bottomRight(), pen};
                break;
            }
            RectItem r;
            r.rectMm = box;
            r.pen = FramePen(o.frame);
            r.fill = o.fill;
            // A kind not named here is drawn as a plain rectangle.
            r.shape = o.shape == ShapeKind::RoundRectangle ? RectItem::Shape::RoundRect
                    : o.shape == ShapeKind::Ellipse ? RectItem::Shape::Ellipse
                    : o.shape == ShapeKind::Triangle ? RectItem::Shape::Triangle
                    : o.shape == ShapeKind::Diamond ? RectItem::Shape::Diamond : RectItem::Shape::Rectangle;
            items << r;
            break;
        }
        case ObjectKind::Picture: {
            if (o.fill.isValid())
                addFrameAndFill(o, box, items);
            QImage image = DecodeImage(o.imageData);
            if (!image.isNull()) {
                ImageItem img;
                img.image = image;
                img.keepAspect = o.keepAspect;
                img.center = o.center;
                img.rectMm = box;
                if (!o.stretched) {
                    // The pixel size is converted by the image's own density: 300 pixels at 300
                    // dots per inch become 96 report pixels, one inch. The lower bound keeps an
                    // image without a density from dividing by zero.
                    const QSizeF natural(PxToMm(image.width() * 96.0 / qMax(1.0, image.dotsPerMeterX() * 0.0254)),
                                         PxToMm(image.height() * 96.0 / qMax(1.0, image.dotsPerMeterY() * 0.0254)));
                    QRectF r(box.topLeft(), natural);
                    if (o.center)
                        r.moveCenter(box.center());
                    // The rectangle is cut to the box, so a picture larger than its object does
                    // not reach over its neighbours.
                    img.rectMm = r.intersected(box);
                }
                items << img;
            } else if (!o.imageData.isEmpty()) {
                log(QStringLiteral("报表对象 %1：图片无法解码").arg(o.name));
            }
            if (o.frame.any()) {
                // The frame follows the picture in the list so that it is not covered. The fill is
                // cleared in the copy, since drawn again it would hide the picture.
                ReportObject frameOnly = o;
                frameOnly.fill = QColor();
                addFrameAndFill(frameOnly, box, items);
            }
            break;
        }
        case ObjectKind::CheckBox: {
            addFrameAndFill(o, box, items);
            // An expression comes before a bound field, and the field before the fixed state. An
            // expression that fails or a field that is unknown leaves the box unchecked.
            bool checked = o.checked;
            if (!o.expression.isEmpty()) {
                bool ok = false;
                const QVariant v = evaluateValue(o, o.expression, &ok);
                checked = ok && (v.typeId() == QMetaType::Bool ? v.toBool() : ToNumber(v) != 0);
            } else if (!o.dataField.isEmpty()) {
                bool found = false;
                const QVariant v = field(o.dataSetName, o.dataField, &found);
                checked = found && (v.typeId() == QMetaType::Bool ? v.toBool() : ToNumber(v) != 0);
            }
            if (!checked)
                break;
            // The mark takes 70 percent of the shorter side: a box of 10 by 6 mm gets a mark of
            // 4.2 mm and a pen of 0.525 mm.
            const double side = qMin(box.width(), box.height()) * 0.7;
            QRectF mark(0, 0, side, side);
            mark.moveCenter(box.center());
            Pen pen;
            pen.color = o.checkColor.isValid() ? o.checkColor : QColor(Qt::black);
            pen.widthMm = qMax(0.3, side / 8);
            if (o.crossStyle) {
                items << LineItem{mark.topLeft(), mark.bottomRight(), pen} << LineItem{mark.bottomLeft(), mark.topRight(), pen};
            } else {
                // The tick goes from the left edge, 55 percent down, to the bottom at 40 percent
                // of the width and up to the top right corner.
                const QPointF a(mark.left(), mark.top() + side * 0.55), b(mark.left() + side * 0.4, mark.bottom()),
                    c(mark.right(), mark.top());
                items << LineItem{a, b, pen} << LineItem{b, c, pen};
            }
            break;
        }
        case ObjectKind::Barcode:
            emitBarcode(o, box, items);
            break;
        }
    }

    void emitBarcode(const ReportObject &o, const QRectF &box, QList<Item> &items)
    {
        addFrameAndFill(o, box, items);
        QString value;
        // The value comes from the expression, then the bound field, then the text. The display
        // format is not applied, so the bars encode the plain value.
        if (!o.expression.isEmpty()) {
            bool ok = false;
            const QVariant v = evaluateValue(o, o.expression, &ok);
            value = ok ? ToText(v) : kErrorMarker;
        } else if (!o.dataField.isEmpty()) {
            bool found = false;
            value = ToText(field(o.dataSetName, o.dataField, &found));
        } else {
            value = evaluateText(o, o.text, [](const QVariant &v) { return ToText(v); });
        }
        const bool code128 = o.barType.startsWith(QLatin1String("bcCode128"), Qt::CaseInsensitive);
        if (!code128)
            log(QStringLiteral("报表对象 %1：不支持的条码类型 %2，按 Code 128 绘制").arg(o.name, o.barType));
        const QList<int> modules = EncodeCode128(value);
        // A value that gives no modules leaves only the fill and frame, without a caption.
        if (modules.isEmpty())
            return;
        TextItem caption = textItemOf(o, box, &value);
        caption.alignment = Qt::AlignHCenter | Qt::AlignBottom;
        caption.wordWrap = false;
        // The caption uses the whole box without the memo's gaps and sits at its bottom edge; its
        // height is then taken from the bars.
        caption.rectMm = box;
        const double captionHeight = o.showText ? MeasureTextHeightMm(caption, box.width()) : 0;
        int total = 0;
        for (int m : modules)
            total += m;
        // The modules are scaled to fill the box. Widths 2, 1, 1 in an 8 mm box make 2 mm a
        // module: a bar from 0 to 4, a space to 6 and a bar to 8.
        const double moduleMm = box.width() / total;
        // When the caption is higher than the box the bars shrink to nothing instead of getting a
        // negative height.
        const double barHeight = qMax(0.0, box.height() - captionHeight);
        double x = box.left();
        for (int i = 0; i < modules.size(); ++i) {
            const double w = modules.at(i) * moduleMm;
            // Bars and spaces alternate starting with a bar, so even places are drawn and odd ones
            // only move x on.
            if (i % 2 == 0) {
                RectItem bar;
                bar.rectMm = QRectF(x, box.top(), w, barHeight);
                bar.pen.style = Qt::NoPen;
                bar.fill = Qt::black;
                items << bar;
            }
            x += w;
        }
        if (o.showText)
            items << caption;
    }

    // JPEG through libjpeg, the other formats through Qt's readers.
    static QImage DecodeImage(const QByteArray &data)
    {
        if (data.isEmpty())
            return QImage();
        // These two bytes open every JPEG file, so the format is told by content and not by a
        // name.
        if (data.startsWith("\xFF\xD8"))
            return image::ReadJpeg(data);
        return QImage::fromData(data);
    }

    Report &m_report;
    const int m_totalPages;
    const ReportPageSpec *m_spec = nullptr;
    QSizeF m_paper;
    const Band *m_pageHeader = nullptr;
    const Band *m_pageFooter = nullptr;
    // The list header startPage() repeats; null outside the rows of a data band or when its header
    // is not to be repeated.
    const Band *m_activeHeader = nullptr;
    // These maps and the pointers above refer to bands inside the report's template, which must
    // not change while the builder runs.
    QHash<const Band *, const Band *> m_headerOf;
    QHash<const Band *, const Band *> m_footerOf;
    QHash<const Band *, QList<Group>> m_groupsOf;
    QHash<QString, const Band *> m_bandsByName;
    QList<const Band *> m_childChain;
    std::vector<std::pair<FontSpec, QFont>> m_fonts;
    QString m_error;
    // Current row by data set index, written by printDataBand() and read by field().
    QHash<int, int> m_rows;
    QList<PreparedPage> m_pages;
    int m_templatePage = 0;
    qsizetype m_objectCount = 0;
    int m_pageNo = 0;
    int m_line = 0;
    // Distance in millimetres from the top of the paper to where the next band goes.
    double m_y = 0;
    bool m_pageHasBands = false;
};

Report::Report()
{
    InstallFontSubstitutions();
}

QString Report::load(const QString &path)
{
    // Kept even when loading fails, so that prepare() can name the file in its message.
    m_fileName = path;
    ReportTemplate t;
    const QString error = LoadTemplate(path, t);
    // A failed load leaves an empty template, neither the previous one nor a half-read one.
    m_template = error.isEmpty() ? std::move(t) : ReportTemplate();
    return error;
}

QString Report::loadFromData(const QByteArray &xml)
{
    // With no file name, prepare() after a failed load says only that there is no template.
    m_fileName.clear();
    ReportTemplate t;
    const QString error = LoadTemplateFromData(xml, t);
    m_template = error.isEmpty() ? std::move(t) : ReportTemplate();
    return error;
}

QString Report::save(const QString &path) const
{
    return SaveTemplate(path, m_template);
}

void Report::clear()
{
    // Only the template and its file name go; data sets, registered functions and prepared pages
    // stay.
    m_template = ReportTemplate();
    m_fileName.clear();
}

bool Report::isEmpty() const
{
    return m_template.pages.isEmpty();
}

void Report::setReportTemplate(const ReportTemplate &templ)
{
    m_template = templ;
}

void Report::setDataSet(const DataSet &dataSet)
{
    for (qsizetype i = 0; i < m_dataSets.size(); ++i) {
        DataSet &d = m_dataSets[i];
        if (d.name.compare(dataSet.name, Qt::CaseInsensitive) == 0) {
            if (d.name != dataSet.name)
                m_dataSetIndexes.clear();
            // Cached columns hold as long as the field list is the same, so setting new rows alone
            // keeps them.
            if (d.fields != dataSet.fields)
                m_fieldIndexes[i].clear();
            // The set is replaced in its place, so indexes already handed out still point to it.
            d = dataSet;
            return;
        }
    }
    m_dataSets << dataSet;
    // This list runs parallel to m_dataSets and must grow and shrink with it.
    m_fieldIndexes.append(QHash<QString, int>());
    // Failed lookups are cached as -1, so a name asked for earlier would stay unknown if the cache
    // were kept.
    m_dataSetIndexes.clear();
}

void Report::removeDataSet(const QString &name)
{
    // Going backwards keeps the places still to be visited unchanged when an element is removed.
    for (qsizetype i = m_dataSets.size() - 1; i >= 0; --i) {
        if (m_dataSets.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            m_dataSets.removeAt(i);
            m_fieldIndexes.removeAt(i);
        }
    }
    // The sets behind a removed one move down, so every cached index may be out of date.
    m_dataSetIndexes.clear();
}

// Texts and expressions stay as few as the templates hold; a bound keeps a long designer session of
// ever new texts from piling them up.
constexpr qsizetype kMaxParsedTexts = 4096;

ParsedText Report::parsedText(const QString &text, QChar open, QChar close)
{
    TextKey key{text, open, close};
    const auto known = m_parsedTexts.constFind(key);
    if (known != m_parsedTexts.constEnd())
        return *known;
    // A full cache is emptied as a whole; whatever is still in use is simply parsed again.
    if (m_parsedTexts.size() >= kMaxParsedTexts)
        m_parsedTexts.clear();
    // The brackets are part of the key, because the same text splits differently under other
    // brackets.
    const ParsedText parsed(text, open, close);
    m_parsedTexts.insert(std::move(key), parsed);
    return parsed;
}

ParsedExpression Report::parsedExpression(const QString &expression)
{
    const auto known = m_parsedExpressions.constFind(expression);
    if (known != m_parsedExpressions.constEnd())
        return *known;
    if (m_parsedExpressions.size() >= kMaxParsedTexts)
        m_parsedExpressions.clear();
    const ParsedExpression parsed(expression);
    m_parsedExpressions.insert(expression, parsed);
    // Returned by value, so clearing the cache later does not touch what the caller holds.
    return parsed;
}

ParsedText Report::parsedObjectText(const QString &text, QChar open, QChar close)
{
    TextSlot &slot = m_textSlots[&text];
    // The address alone proves nothing: the text there may have been replaced by setLiteralText()
    // or by another template. The stored text and brackets are therefore compared before the slot
    // is used.
    if (slot.read && slot.key.text == text && slot.key.open == open && slot.key.close == close)
        return slot.parsed;
    if (m_textSlots.size() >= kMaxParsedTexts) {
        // Clearing destroys the slot just referred to, so it must not be used after this line and
        // the result comes straight from the other cache.
        m_textSlots.clear();
        return parsedText(text, open, close);
    }
    slot = {TextKey{text, open, close}, parsedText(text, open, close), true};
    return slot.parsed;
}

int Report::dataSetIndex(const QString &name)
{
    const auto known = m_dataSetIndexes.constFind(name);
    if (known != m_dataSetIndexes.constEnd())
        return *known;
    int index = -1;
    // Names match in any letter case, and the first set that matches is taken. Each spelling asked
    // for gets its own cache entry, including those not found.
    for (int i = 0; i < m_dataSets.size() && index < 0; ++i) {
        if (m_dataSets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (m_dataSetIndexes.size() >= kMaxParsedTexts)
        m_dataSetIndexes.clear();
    m_dataSetIndexes.insert(name, index);
    return index;
}

int Report::fieldIndex(int dataSet, const QString &field)
{
    // The index must be a valid one; field() turns away -1 before it calls this.
    QHash<QString, int> &indexes = m_fieldIndexes[dataSet];
    const auto known = indexes.constFind(field);
    if (known != indexes.constEnd())
        return *known;
    const int index = m_dataSets.at(dataSet).fieldIndex(field);
    if (indexes.size() >= kMaxParsedTexts)
        indexes.clear();
    indexes.insert(field, index);
    return index;
}

const DataSet *Report::dataSet(const QString &name) const
{
    for (const DataSet &d : m_dataSets) {
        // The pointer leads into the list and holds only until the data sets are changed.
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

QStringList Report::dataSetNames() const
{
    QStringList names;
    for (const DataSet &d : m_dataSets)
        names << d.name;
    return names;
}

void Report::registerFunction(const QString &declaration, const QString &category, const QString &description,
                              UserFunction callback)
{
    // Registering a name again, in any letter case, replaces the earlier function, so an
    // expression never has two to choose from.
    const QString name = FunctionNameOf(declaration);
    for (RegisteredFunction &f : m_functions) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            f = {name, declaration, category, description, std::move(callback)};
            return;
        }
    }
    m_functions << RegisteredFunction{name, declaration, category, description, std::move(callback)};
}

bool Report::setLiteralText(const QString &objectName, const QString &text)
{
    ReportObject *o = findObject(objectName);
    if (!o)
        return false;
    // The object is also made visible, since a text set on a hidden one would not appear.
    o->visible = true;
    o->text = text;
    // From now on brackets in the text are printed as they stand and not evaluated.
    o->textIsLiteral = true;
    return true;
}

QString Report::prepare(bool append)
{
    // Cleared before the checks, so a failed call without append leaves no old pages behind.
    if (!append)
        m_prepared.pages.clear();
    if (m_template.pages.isEmpty())
        return m_fileName.isEmpty() ? QStringLiteral("报表没有模板") : QStringLiteral("报表模板未能加载：%1").arg(m_fileName);

    if (m_template.hasDotMatrixPage())
        return kDotMatrixRefusal;
    int totalPages = 0;
    if (UsesTotalPages(m_template)) {
        // The page count is only known after a first layout; expressions are silent in that pass.
        auto logger = std::move(m_logger);
        // A moved-from function is in no defined state, so it is emptied explicitly for log() to
        // test.
        m_logger = nullptr;
        ReportBuilder counting(*this, 0);
        counting.run();
        totalPages = counting.pageCount();
        // Put back before the error return, so that the logger is not lost when the counting pass
        // stops.
        m_logger = std::move(logger);
        if (!counting.error().isEmpty())
            return counting.error();
    }
    // A fresh builder starts again from page 1 and the first rows, now with the real count. With
    // append, too, Page and TotalPages cover only the pages of this run.
    ReportBuilder builder(*this, totalPages);
    const QList<PreparedPage> pages = builder.run();
    if (!builder.error().isEmpty())
        return builder.error();
    // Pages are added only after a complete layout, so an append that fails leaves the earlier
    // ones as they were.
    m_prepared.pages << pages;
    return QString();
}

} // namespace report
