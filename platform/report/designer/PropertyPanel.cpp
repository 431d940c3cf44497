/*
 * Shows the attributes of the selected objects, else of the current band, else of the page, as a
 * form of editors. rebuild chooses the subject and addRows makes one editor for each entry of its
 * attribute table. Most editors leave a refresher that reads the document again, and their changes
 * go back through an edit of the document. The document's changed signal then leads to rebuild,
 * which only refreshes while the subject is the same. Memo text is held in its editor until
 * commitText takes it over.
 */
#include "platform/report/designer/PropertyPanel.h"

#include "platform/report/DisplayFormat.h"
#include "platform/report/ReportTemplateXml.h"
#include "platform/report/designer/BackPicture.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/ExpressionCheck.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

// What the operator reads for the names the file uses.
QString ChoiceCaption(const QString &name)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("haLeft"), QStringLiteral("左对齐")}, {QStringLiteral("haRight"), QStringLiteral("右对齐")},
        {QStringLiteral("haCenter"), QStringLiteral("居中")}, {QStringLiteral("haBlock"), QStringLiteral("两端对齐")},
        {QStringLiteral("vaTop"), QStringLiteral("顶端")}, {QStringLiteral("vaBottom"), QStringLiteral("底端")},
        {QStringLiteral("vaCenter"), QStringLiteral("居中")}, {QStringLiteral("poPortrait"), QStringLiteral("纵向")},
        {QStringLiteral("poLandscape"), QStringLiteral("横向")}, {QStringLiteral("fsSolid"), QStringLiteral("实线")},
        {QStringLiteral("fsDash"), QStringLiteral("虚线")}, {QStringLiteral("fsDot"), QStringLiteral("点线")},
        {QStringLiteral("fsDashDot"), QStringLiteral("点划线")}, {QStringLiteral("fsDashDotDot"), QStringLiteral("双点划线")},
        {QStringLiteral("fsDouble"), QStringLiteral("双线")}, {QStringLiteral("fkText"), QStringLiteral("文本")},
        {QStringLiteral("fkNumeric"), QStringLiteral("数值")}, {QStringLiteral("fkDateTime"), QStringLiteral("日期时间")},
        {QStringLiteral("fkBoolean"), QStringLiteral("布尔")}, {QStringLiteral("csCross"), QStringLiteral("叉")},
        {QStringLiteral("csCheck"), QStringLiteral("勾")}, {QStringLiteral("skRectangle"), QStringLiteral("矩形")},
        {QStringLiteral("skRoundRectangle"), QStringLiteral("圆角矩形")}, {QStringLiteral("skEllipse"), QStringLiteral("椭圆")},
        {QStringLiteral("skTriangle"), QStringLiteral("三角形")}, {QStringLiteral("skDiamond"), QStringLiteral("菱形")},
        {QStringLiteral("skDiagonal1"), QStringLiteral("斜线 \\")}, {QStringLiteral("skDiagonal2"), QStringLiteral("斜线 /")},
        {QStringLiteral("smDontStretch"), QStringLiteral("不伸展")}, {QStringLiteral("smActualHeight"), QStringLiteral("实际高度")},
        {QStringLiteral("smMaxHeight"), QStringLiteral("最大高度")}};
    // A name without a caption is shown as it stands.
    return captions.value(name, name);
}

// Sets of flags shown as check boxes: the file keeps them as one number.
QList<QPair<QString, int>> FlagsOf(const QString &attribute)
{
    // The numbers are bits that add up: a stored 5 is 1 + 4, left and top.
    if (attribute == QLatin1String("Frame.Typ"))
        return {{QStringLiteral("左"), 1}, {QStringLiteral("右"), 2}, {QStringLiteral("上"), 4}, {QStringLiteral("下"), 8}};
    if (attribute == QLatin1String("Font.Style"))
        return {{QStringLiteral("粗"), 1}, {QStringLiteral("斜"), 2}, {QStringLiteral("下划线"), 4}, {QStringLiteral("删除线"), 8}};
    // An empty list also tells addRows that the attribute is no set of flags.
    return {};
}

// Codes the file keeps as numbers, shown by their names; a code not listed shows as itself.
QList<QPair<QString, int>> NamedCodesOf(const QString &attribute)
{
    if (attribute == QLatin1String("PaperSize"))
        return {{QStringLiteral("A3"), 8}, {QStringLiteral("A4"), 9}, {QStringLiteral("A5"), 11}, {QStringLiteral("B4"), 12},
                {QStringLiteral("B5"), 13}, {QStringLiteral("Letter"), 1}, {QStringLiteral("Legal"), 5},
                {QStringLiteral("自定义"), 256}};
    if (attribute == QLatin1String("Font.Charset"))
        return {{QStringLiteral("西文 ANSI"), 0}, {QStringLiteral("默认"), 1}, {QStringLiteral("符号"), 2},
                {QStringLiteral("中文 GB2312"), 134}, {QStringLiteral("繁体中文 Big5"), 136}, {QStringLiteral("日文"), 128},
                {QStringLiteral("韩文"), 129}, {QStringLiteral("OEM"), 255}};
    // Empty means the attribute has no named codes, and addRows goes on to try FlagsOf.
    return {};
}

// 72 points and 96 pixels to the inch make 0.75, so 16 pixels are 12 points.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// An invalid colour stands for transparent. The style sheet is then emptied, or the button would
// keep the colour it showed before. On a valid colour the caption is white below lightness 128 and
// black from there on, so it stays readable.
void SetSwatch(QPushButton *button, const QColor &color)
{
    button->setText(color.isValid() ? color.name().toUpper() : QStringLiteral("透明"));
    button->setStyleSheet(color.isValid()
                              ? QStringLiteral("background:%1;color:%2").arg(color.name(), color.lightness() < 128 ? "white" : "black")
                              : QString());
}

QString SampleOf(const DisplayFormat &format)
{
    if (format.formatStr.isEmpty())
        return QString();
    // Every kind but date and boolean is shown with a number, large enough to show thousands
    // grouping and with three decimals to show rounding. The sample time has an hour past noon and
    // one-digit minutes and seconds, which shows 24-hour and padded forms.
    const QVariant value = format.kind == DisplayFormat::Kind::DateTime ? QVariant(QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9)))
                           : format.kind == DisplayFormat::Kind::Boolean ? QVariant(true)
                                                                         : QVariant(1234567.891);
    return ApplyDisplayFormat(format, value);
}

// A picture file chosen by the operator, its bytes as stored in the template; empty when cancelled
// or when the file is no picture (told in a message).
QByteArray ChoosePicture(QWidget *parent, const QString &caption)
{
    const QString path = ChooseOpenFile(parent, caption, QString(),
                                        QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.PNG *.JPG *.JPEG *.BMP)"));
    if (path.isEmpty())
        return QByteArray();
    constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
    QFile file(path);
    QByteArray bytes;
    // The size is tested before reading, so an oversized file is never loaded. It leaves bytes
    // empty and ends in the same message as a file that does not open.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPictureBytes)
        bytes = file.readAll();
    // Decoding is only a test: the bytes returned are those of the file, so its compression is
    // kept.
    QImage check;
    if (bytes.isEmpty() || !check.loadFromData(bytes)) {
        ShowInfoBox(QStringLiteral("无法读取图片文件：%1").arg(QDir::toNativeSeparators(path)));
        return QByteArray();
    }
    return bytes;
}

} // namespace

PropertyPanel::PropertyPanel(DesignerDocument *doc, DesignerCanvas *canvas, const DesignerSources &sources, QWidget *parent)
    : QWidget(parent), m_doc(doc), m_canvas(canvas), m_sources(sources)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-weight:bold;padding:4px"));
    layout->addWidget(m_title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    m_body = new QWidget;
    scroll->setWidget(m_body);
    m_form = new QFormLayout(m_body);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Both signals lead to the same slot: a new selection may call for other rows, while an edit
    // may need only new values. rebuild tells the two apart by its subject key.
    connect(canvas, &DesignerCanvas::selectionChanged, this, &PropertyPanel::rebuild);
    connect(doc, &DesignerDocument::changed, this, &PropertyPanel::rebuild);
    // Fills the form at once, without waiting for the first signal.
    rebuild();
}

QWidget *PropertyPanel::editor(const QString &attributeName) const
{
    // Null when the present subject has no such row. The pointer is good only until the rows are
    // rebuilt, so look it up again after a change of selection.
    return m_editors.value(attributeName);
}

QString PropertyPanel::textProblem() const
{
    // Checks what stands in the editor, taken over or not; without a text row there is no problem
    // to tell.
    return m_textEditor ? CheckTemplateText(m_textEditor->toPlainText(), m_sources) : QString();
}

bool PropertyPanel::insertIntoText(const QString &text)
{
    // False tells the caller that no text row is on show and nothing was inserted.
    if (!m_textEditor)
        return false;
    // Goes in at the cursor and replaces text selected in the editor.
    m_textEditor->insertPlainText(text);
    m_textEditor->setFocus();
    // Taken over at once, since the editor now has the focus and would otherwise hold the text
    // until it is left.
    commitText();
    return true;
}

void PropertyPanel::commitText()
{
    // The function is empty unless a text row is on show, and calling an empty std::function
    // throws.
    if (m_commitText)
        m_commitText();
}

bool PropertyPanel::hasUncommittedText() const
{
    return m_hasUncommittedText && m_hasUncommittedText();
}

void PropertyPanel::setObjectAttribute(const QString &name, const QString &value)
{
    const QList<ObjectRef> sel = m_canvas->selection();
    // All the selected objects change inside one editPage call, so they form a single edit however
    // many they are.
    m_doc->editPage(QStringLiteral("修改属性"), [&](ReportPageSpec &page) {
        for (const ObjectRef &ref : sel) {
            ReportObject &o = ObjectAt(page, ref);
            // Each object is looked up in the table of its own kind, since a selection may mix
            // kinds. An object whose table lacks the name stays as it is.
            for (const AttributeDef<ReportObject> &def : ObjectAttributeTable(o.kind)) {
                if (def.name() == name)
                    def.set(o, value);
            }
        }
    });
}

void PropertyPanel::refresh()
{
    // The refreshers hold pointers to the form's widgets, so the list must be emptied whenever the
    // rows are removed. as_const keeps the loop from detaching the list.
    for (const auto &r : std::as_const(m_refreshers))
        r();
}

void PropertyPanel::rebuild()
{
    const QList<ObjectRef> sel = m_canvas->selection();
    const int band = m_canvas->currentBand();
    // A key for what the rows were built for. Two objects selected, the first at index 3 of band 1
    // and of kind 0, give "o2:1:3:0". The kind is part of it because it decides which attribute
    // table applies, so a different kind at the same place gets new rows.
    QString subject;
    if (!sel.isEmpty()) {
        subject = QStringLiteral("o%1:%2:%3:%4").arg(sel.size()).arg(sel.first().band).arg(sel.first().index).arg(int(m_doc->object(sel.first())->kind));
    } else if (band >= 0) {
        subject = QStringLiteral("b%1:%2").arg(band).arg(int(m_doc->page().bands.at(band).kind));
    } else {
        subject = QStringLiteral("p");
    }
    // The same subject keeps its widgets, and with them the focus and the cursor. This matters for
    // edits made here: the changed signal arrives while an editor's own signal is still running,
    // and removing the rows would delete that editor.
    if (subject == m_subject) {
        refresh();
        return;
    }
    m_subject = subject;
    // removeRow deletes the widgets of the row. The maps, pointers and functions cleared below all
    // refer to them and must not outlive them.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_editors.clear();
    m_refreshers.clear();
    m_textEditor = nullptr;
    m_textCheck = nullptr;
    m_commitText = nullptr;
    m_hasUncommittedText = nullptr;

    if (!sel.isEmpty()) {
        const ReportObject *first = m_doc->object(sel.first());
        m_title->setText(sel.size() == 1 ? QStringLiteral("对象 %1").arg(first->name) : QStringLiteral("%1 个对象").arg(sel.size()));
        // The place of the object is kept, not its address: an edit may move the objects in
        // memory, so each read asks the document anew.
        const ObjectRef ref = sel.first();
        // The values shown are those of the first object, while a change goes to the whole
        // selection through setObjectAttribute.
        addRows<ReportObject>(ObjectAttributeTable(first->kind), [this, ref] { return m_doc->object(ref); },
                              [this](const AttributeDef<ReportObject> &def, const QString &value) { setObjectAttribute(def.name(), value); });
    } else if (band >= 0) {
        m_title->setText(QStringLiteral("%1 %2").arg(BandKindCaption(m_doc->page().bands.at(band).kind), m_doc->page().bands.at(band).name));
        // The reader tests the index on each call and answers null once the band is gone, which
        // the rows take as an empty value.
        addRows<Band>(BandAttributeTable(m_doc->page().bands.at(band).kind),
                      [this, band]() -> const Band * { return band < m_doc->page().bands.size() ? &m_doc->page().bands.at(band) : nullptr; },
                      [this, band](const AttributeDef<Band> &def, const QString &value) {
                          m_doc->editPage(QStringLiteral("修改属性"), [&](ReportPageSpec &p) { def.set(p.bands[band], value); });
                      });
    } else {
        m_title->setText(QStringLiteral("页面"));
        addRows<ReportPageSpec>(PageAttributeTable(), [this] { return &m_doc->page(); },
                                [this](const AttributeDef<ReportPageSpec> &def, const QString &value) {
                                    m_doc->editPage(QStringLiteral("修改页面"), [&](ReportPageSpec &p) {
                                        // The new orientation must be set first, because the test
                                        // below compares the paper with it.
                                        def.set(p, value);
                                        // The orientation chosen is the paper's shape: the sides
                                        // change places when they say otherwise.
                                        if (def.name() == QLatin1String("Orientation")) {
                                            const QSizeF paper = p.paperMm();
                                            // A sheet 210 wide and 297 high set to landscape is
                                            // not wider than high, so the sides are swapped to 297
                                            // by 210. Choosing landscape once more finds both in
                                            // agreement and changes nothing.
                                            if ((paper.width() > paper.height()) != p.landscape)
                                                std::swap(p.paperWidthMm, p.paperHeightMm);
                                        }
                                    });
                                });
        addBackPictureRow();
    }
    // The rows are made without values; this first refresh fills them.
    refresh();
}

template<typename T>
void PropertyPanel::addRows(const AttributeTable<T> &table, const std::function<const T *()> &current,
                            const std::function<void(const AttributeDef<T> &, const QString &)> &apply)
{
    for (const AttributeDef<T> &defRef : table) {
        // A copy, because the functions made below are called long after this loop has ended.
        const AttributeDef<T> def = defRef;
        const QString name = def.name();
        // Reads the document on each call and keeps nothing, so it can be used both to show a
        // value and to test whether it changed. A subject that is gone reads as empty.
        auto value = [current, def]() { const T *m = current(); return m ? def.get(*m) : QString(); };
        QWidget *editor = nullptr;
        QString caption = def.caption;

        // The first branch that fits makes the editor. An integer with neither named codes nor
        // flags falls through to the plain line at the end, as does other text not named Text.
        if (def.type == AttributeType::Number) {
            auto *spin = new QDoubleSpinBox(m_body);
            spin->setRange(-10000, 10000);
            // valueChanged then waits for Enter or the loss of focus; otherwise typing 12.5 would
            // write the steps on the way to it as edits.
            spin->setKeyboardTracking(false);
            // The font height is singled out from the other pixel values: it is shown in points,
            // not millimetres, and without its sign.
            const bool fontSize = name == QLatin1String("Font.Height");
            const bool pixels = def.unit == AttributeUnit::Pixel && !fontSize;
            spin->setDecimals(fontSize ? 1 : 2);
            spin->setSingleStep(fontSize ? 0.5 : 0.1);
            spin->setSuffix(fontSize ? QStringLiteral(" 磅") : pixels || def.unit == AttributeUnit::Millimetre ? QStringLiteral(" mm") : QString());
            if (fontSize)
                caption = QStringLiteral("字号");
            // Shown value of the file's number; a value the operator did not change is not written
            // back, so a round trip through the rounded display never moves anything.
            auto shown = [=, this]() {
                const double v = xml::ParseNumber(value());
                return fontSize ? std::abs(v) * kPointsPerPixel : pixels ? PxToMm(v) : v;
            };
            // The blocker keeps setValue from being taken for a change by the operator, which
            // would write the shown value back. The other refreshers block signals for the same
            // reason.
            m_refreshers.append([spin, shown] { QSignalBlocker b(spin); spin->setValue(shown()); });
            connect(spin, &QDoubleSpinBox::valueChanged, this, [=, this](double v) {
                // The stored value goes through the box's own rounding before it is compared. A
                // height of -13.3 is 9.975 points and shows as 10.0; a v of 10 equals that and is
                // not written, so the file keeps -13.3.
                if (std::abs(v - spin->valueFromText(spin->textFromValue(shown()))) < 1e-9)
                    return;
                // Heights are written as negative pixels: 12 points become -12 / 0.75 = -16, which
                // shown() turns back into 12.
                const double file = fontSize ? -v / kPointsPerPixel : pixels ? MmToPx(v) : v;
                apply(def, xml::FormatNumber(file));
            });
            editor = spin;
        } else if (def.type == AttributeType::Integer && !NamedCodesOf(name).isEmpty()) {
            auto *combo = new QComboBox(m_body);
            for (const auto &code : NamedCodesOf(name))
                combo->addItem(code.first, code.second);
            m_refreshers.append([=, this] {
                QSignalBlocker b(combo);
                const int code = xml::ParseInteger(value());
                // A code outside the list gets an entry of its own, so showing it never changes
                // it. The entry stays until the rows are rebuilt.
                if (combo->findData(code) < 0)
                    combo->addItem(QStringLiteral("代码 %1").arg(code), code);
                combo->setCurrentIndex(combo->findData(code));
            });
            // activated comes only from a choice by the operator, not from setCurrentIndex.
            connect(combo, &QComboBox::activated, this, [=, this](int i) { apply(def, QString::number(combo->itemData(i).toInt())); });
            editor = combo;
        } else if (def.type == AttributeType::Integer && !FlagsOf(name).isEmpty()) {
            auto *box = new QWidget(m_body);
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            QList<QCheckBox *> checks;
            for (const auto &flag : FlagsOf(name)) {
                auto *check = new QCheckBox(flag.first, box);
                row->addWidget(check);
                checks.append(check);
                connect(check, &QCheckBox::toggled, this, [=, this](bool on) {
                    // The bits are read afresh from the document, so those without a check box
                    // survive. With 21 stored, which is 16 + 4 + 1, clearing flag 1 gives 20 and
                    // keeps the 16.
                    const int bits = xml::ParseInteger(value());
                    apply(def, QString::number(on ? bits | flag.second : bits & ~flag.second));
                });
            }
            // In the same order as checks, so one index serves both lists.
            const auto flags = FlagsOf(name);
            m_refreshers.append([=, this] {
                const int bits = xml::ParseInteger(value());
                for (qsizetype i = 0; i < checks.size(); ++i) {
                    QSignalBlocker b(checks.at(i));
                    checks.at(i)->setChecked(bits & flags.at(i).second);
                }
            });
            editor = box;
        } else if (def.type == AttributeType::Boolean) {
            auto *check = new QCheckBox(m_body);
            m_refreshers.append([=, this] { QSignalBlocker b(check); check->setChecked(xml::ParseBool(value(), false)); });
            connect(check, &QCheckBox::toggled, this, [=, this](bool on) { apply(def, xml::FormatBool(on)); });
            editor = check;
        } else if (def.type == AttributeType::Choice) {
            auto *combo = new QComboBox(m_body);
            // The item's data keeps the name the file uses; the caption is only for display.
            for (const QString &c : def.choices)
                combo->addItem(ChoiceCaption(c), c);
            m_refreshers.append([=, this] {
                QSignalBlocker b(combo);
                QString shown = value();
                // Decided at compile time, because the paper belongs to the page type alone and
                // the rows of bands and objects must compile without it.
                if constexpr (std::is_same_v<T, ReportPageSpec>) {
                    // What the paper is, whatever the file's flag says: a wide page is landscape.
                    if (name == QLatin1String("Orientation") && current()) {
                        const QSizeF paper = current()->paperMm();
                        shown = paper.width() > paper.height() ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait");
                    }
                }
                // A value that is not among the choices shows the first one. Only the display is
                // affected: the document changes when the operator picks an entry.
                combo->setCurrentIndex(qMax(0, combo->findData(shown)));
            });
            connect(combo, &QComboBox::activated, this, [=, this](int i) { apply(def, combo->itemData(i).toString()); });
            editor = combo;
        } else if (def.type == AttributeType::Color) {
            auto *box = new QWidget(m_body);
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            auto *button = new QPushButton(box);
            button->setAutoDefault(false);
            auto *clear = new QToolButton(box);
            clear->setText(QStringLiteral("×"));
            clear->setToolTip(QStringLiteral("透明"));
            row->addWidget(button, 1);
            row->addWidget(clear);
            m_refreshers.append([=, this] { SetSwatch(button, xml::ParseColor(value(), QColor())); });
            connect(button, &QPushButton::clicked, this, [=, this] {
                const QColor c = QColorDialog::getColor(xml::ParseColor(value(), Qt::white), this, def.caption);
                // A cancelled dialog returns an invalid colour. It must be dropped here, since an
                // invalid colour is what the clear button writes for transparent.
                if (c.isValid())
                    apply(def, xml::FormatColor(c));
            });
            connect(clear, &QToolButton::clicked, this, [=, this] { apply(def, xml::FormatColor(QColor())); });
            editor = box;
        } else if (def.type == AttributeType::Binary) {
            // This row has no refresher, as the button shows nothing of the stored picture.
            auto *button = new QPushButton(QStringLiteral("载入图片…"), m_body);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [=, this] {
                const QByteArray bytes = ChoosePicture(this, QStringLiteral("载入图片"));
                // Empty bytes mean a cancelled choice or an unreadable file, and the picture
                // already stored is kept.
                if (!bytes.isEmpty())
                    apply(def, xml::EncodePictureData(bytes));
            });
            editor = button;
        } else if (name == QLatin1String("Text")) {
            auto *box = new QWidget(m_body);
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            m_textEditor = new QPlainTextEdit(box);
            m_textEditor->setFixedHeight(64);
            m_textCheck = new QLabel(box);
            m_textCheck->setWordWrap(true);
            column->addWidget(m_textEditor);
            column->addWidget(m_textCheck);
            // The functions below capture these local pointers and not the members, which rebuild
            // sets to null.
            QPlainTextEdit *text = m_textEditor;
            QLabel *check = m_textCheck;
            // Marks a fault by label and background only; faulty text can still be taken over.
            auto mark = [this, text, check] {
                const QString problem = CheckTemplateText(text->toPlainText(), m_sources);
                check->setText(problem.isEmpty() ? QStringLiteral("表达式正确") : problem);
                check->setStyleSheet(problem.isEmpty() ? QStringLiteral("color:#2a7a2a") : QStringLiteral("color:#c00000"));
                text->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("QPlainTextEdit{background:#ffe6e6}"));
            };
            connect(text, &QPlainTextEdit::textChanged, this, mark);
            connect(text, &QPlainTextEdit::textChanged, this, &PropertyPanel::textEdited);
            m_refreshers.append([=, this] {
                // Equal text is left alone, because setPlainText would reset the cursor and the
                // editor's undo history. Different text is replaced by the document's, so typed
                // text must be committed before another edit is made.
                if (text->toPlainText() != value()) {
                    QSignalBlocker b(text);
                    text->setPlainText(value());
                }
                // Called directly, because the blocked textChanged does not reach it; the sources
                // decide the verdict as much as the text does.
                mark();
            });
            // The text is taken over when the editor is left (or the window saves), as one step.
            m_commitText = [=, this] {
                // Leaving the editor without a change makes no edit.
                if (text->toPlainText() != value())
                    apply(def, text->toPlainText());
            };
            m_hasUncommittedText = [=] { return text->toPlainText() != value(); };
            // With text as the context object the connection ends when the editor is deleted,
            // though the application lives on.
            connect(qApp, &QApplication::focusChanged, text, [this, text](QWidget *old, QWidget *) {
                if (old == text)
                    commitText();
            });
            editor = box;
        } else {
            auto *line = new QLineEdit(m_body);
            QLabel *sample = nullptr;
            if (name == QLatin1String("DisplayFormat.FormatStr")) {
                sample = new QLabel(m_body);
                line->setPlaceholderText(QStringLiteral("如 %2.2f、#,##0.00、yyyy-mm-dd"));
                // Follows each key press but changes only the sample, working on a copy of the
                // format; the attribute is written when editing finishes.
                connect(line, &QLineEdit::textEdited, this, [=, this](const QString &text) {
                    if constexpr (std::is_same_v<T, ReportObject>) {
                        DisplayFormat f = current() ? current()->displayFormat : DisplayFormat();
                        f.formatStr = text;
                        // A text kind is sampled as a number, so that the format being typed has
                        // something to act on. The object's kind is not changed.
                        if (f.kind == DisplayFormat::Kind::Text)
                            f.kind = DisplayFormat::Kind::Numeric;
                        sample->setText(QStringLiteral("示例：") + SampleOf(f));
                    }
                });
            }
            m_refreshers.append([=, this] {
                // A line that has the focus is not overwritten, so a refresh cannot disturb
                // typing.
                if (!line->hasFocus())
                    line->setText(value());
                if constexpr (std::is_same_v<T, ReportObject>) {
                    if (sample && current())
                        sample->setText(QStringLiteral("示例：") + SampleOf(current()->displayFormat));
                }
            });
            connect(line, &QLineEdit::editingFinished, this, [=, this] {
                // editingFinished comes on Enter and again when the focus leaves; the comparison
                // keeps the second from making another edit.
                if (line->text() != value())
                    apply(def, line->text());
            });
            editor = line;
            // The sample gets a row of its own under the line, and both are registered here. The
            // continue skips the common end of the loop, which would add the line a second time.
            if (sample) {
                m_form->addRow(caption, editor);
                m_editors.insert(name, editor);
                m_form->addRow(QString(), sample);
                m_editors.insert(name + QStringLiteral(".Sample"), sample);
                continue;
            }
        }
        editor->setObjectName(name);
        m_form->addRow(caption, editor);
        m_editors.insert(name, editor);
    }
}

void PropertyPanel::addBackPictureRow()
{
    auto *box = new QWidget(m_body);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *load = new QPushButton(QStringLiteral("载入…"), box);
    auto *clear = new QPushButton(QStringLiteral("清除"), box);
    // Enter in a value box takes the value; it never presses a button of the panel.
    load->setAutoDefault(false);
    clear->setAutoDefault(false);
    row->addWidget(load);
    row->addWidget(clear);
    // The scanned form is kept the way the format keeps a page's background picture, marked as not
    // printable; the engine never draws it.
    auto setBack = [this](const QByteArray &bytes) {
        // An empty array clears the picture and anything else replaces it; the edit is named
        // accordingly.
        m_doc->edit(bytes.isEmpty() ? QStringLiteral("清除背景图片") : QStringLiteral("背景图片"), [&](ReportTemplate &t) {
            AttributeList &attrs = t.pages[m_doc->pageIndex()].attributes;
            // The old entries go first in both cases, so the attribute list never holds two
            // pictures and clearing needs nothing more.
            attrs.removeIf([](const auto &a) {
                return a.first == kBackPictureData || a.first == QLatin1String("BackPicturePrintable");
            });
            if (!bytes.isEmpty()) {
                attrs.append({kBackPictureData, xml::EncodePictureData(bytes)});
                attrs.append({QStringLiteral("BackPicturePrintable"), xml::FormatBool(false)});
            }
        });
    };
    connect(load, &QPushButton::clicked, this, [this, setBack] {
        const QByteArray bytes = ChoosePicture(this, QStringLiteral("背景图片"));
        // A cancelled choice must not reach setBack, where empty bytes would clear the picture.
        if (!bytes.isEmpty())
            setBack(bytes);
    });
    connect(clear, &QPushButton::clicked, this, [setBack] { setBack(QByteArray()); });
    box->setObjectName(QStringLiteral("BackPicture"));
    m_form->addRow(QStringLiteral("背景图片（不打印）"), box);
    m_editors.insert(QStringLiteral("BackPicture"), box);

    // Where the scan lies: its offset from the paper's corner and its resolution, so its marks meet
    // the objects laid on them whatever margins the scanner left.
    const QList<std::tuple<QString, QString, QString>> placement = {
        {kBackPictureLeft, QStringLiteral("背景图片左偏移"), QStringLiteral(" mm")},
        {kBackPictureTop, QStringLiteral("背景图片上偏移"), QStringLiteral(" mm")},
        {kBackPictureDpi, QStringLiteral("背景图片分辨率"), QStringLiteral(" dpi")}};
    for (const auto &[attribute, caption, suffix] : placement) {
        auto *spin = new QDoubleSpinBox(m_body);
        const bool dpi = attribute == kBackPictureDpi;
        // A resolution starts at 0, the minimum, and the box shows its special text there in place
        // of the number. The offsets may be negative, for a scan that begins outside the paper.
        spin->setRange(dpi ? 0 : -1000, dpi ? 4800 : 1000);
        spin->setDecimals(dpi ? 0 : 2);
        spin->setSingleStep(dpi ? 1 : 0.1);
        spin->setSuffix(suffix);
        spin->setKeyboardTracking(false);
        if (dpi)
            spin->setSpecialValueText(QStringLiteral("图片自带"));
        const QString name = attribute;
        auto stored = [this, name] {
            // A missing attribute reads as 0, which fits the way 0 is written below.
            const QString *v = FindAttribute(m_doc->page().attributes, name);
            return v ? xml::ParseNumber(*v) : 0.0;
        };
        m_refreshers.append([spin, stored] { QSignalBlocker b(spin); spin->setValue(stored()); });
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name, stored](double v) {
            // Skips the edit when the value is already the stored one.
            if (std::abs(v - stored()) < 1e-9)
                return;
            m_doc->editPage(QStringLiteral("背景图片位置"), [&](ReportPageSpec &p) {
                p.attributes.removeIf([&](const auto &a) { return a.first == name; });
                // Zero is kept by leaving the attribute out. Going from 5 to 12.5 removes the old
                // entry and appends one new one; going on to 0 only removes it.
                if (v != 0)
                    p.attributes.append({name, xml::FormatNumber(v)});
            });
        });
        spin->setObjectName(attribute);
        m_form->addRow(caption, spin);
        m_editors.insert(attribute, spin);
    }
}

} // namespace report
