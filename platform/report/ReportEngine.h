#pragma once

#include "platform/report/DataSet.h"
#include "platform/report/Expression.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

// A report: a template, the data sets it prints and the functions it may call, and the pages it
// prepared. Preparing touches no window, so it may run on a worker.
namespace report {

using UserFunction = std::function<QVariant(const QVariantList &args)>;

struct RegisteredFunction {
    QString name;               // taken from the declaration: "function AmtToCN(dAmt: Double): String;"
    QString declaration;
    QString category;
    QString description;
    UserFunction callback;
};

// Whether printing knows name as a variable ("Page#", "Page", "TotalPages", "Line", "Date"...).
bool IsReportVariable(const QString &name);

class Report
{
public:
    Report();

    // Loads a template file, replacing the current template. Returns an empty text on success or the
    // reason; after a failure the report is empty (no pages), never half-loaded.
    QString load(const QString &path);
    QString loadFromData(const QByteArray &xml);
    QString save(const QString &path) const;
    void clear();
    bool isEmpty() const;
    const QString &fileName() const { return m_fileName; }

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    void setReportTemplate(const ReportTemplate &templ);

    // Data sets by name (any letter case); setting one with the same name replaces it.
    void setDataSet(const DataSet &dataSet);
    void removeDataSet(const QString &name);
    const DataSet *dataSet(const QString &name) const;
    QStringList dataSetNames() const;

    // Functions templates may call; the name is read from the declaration.
    void registerFunction(const QString &declaration, const QString &category, const QString &description,
                          UserFunction callback);
    const QList<RegisteredFunction> &functions() const { return m_functions; }

    ReportObject *findObject(const QString &name) { return m_template.findObject(name); }
    // Shows text exactly as given in the named memo (made visible); false when there is no such object.
    bool setLiteralText(const QString &objectName, const QString &text);

    // Lays out the template over the data sets. Without append the earlier pages are dropped; with
    // append the new pages follow them. Returns an empty text on success or the reason; pages
    // prepared before a failure stay.
    QString prepare(bool append = false);
    const PreparedReport &prepared() const { return m_prepared; }
    void clearPrepared() { m_prepared.pages.clear(); }

    // Failing expressions and other problems met while preparing.
    void setLogger(std::function<void(const QString &)> logger) { m_logger = std::move(logger); }

private:
    friend class ReportBuilder;

    // What preparing reads the same way for every run over new rows, kept from one prepare to
    // the next: texts and expressions of the template as read, where a data set keeps a field.
    // Each is found by what it was made from, so none can outlive a change of what it depends on.
    struct TextKey {
        QString text;
        QChar open;
        QChar close;
        bool operator==(const TextKey &) const = default;
        friend size_t qHash(const TextKey &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.open, key.close); }
    };
    ParsedText parsedText(const QString &text, QChar open, QChar close);
    // The same for a text kept in the template: found by where it is kept, and read anew when it
    // no longer reads as it did.
    ParsedText parsedObjectText(const QString &text, QChar open, QChar close);
    ParsedExpression parsedExpression(const QString &expression);
    // The data set named so (any letter case), -1 when there is none.
    int dataSetIndex(const QString &name);
    // DataSet::fieldIndex of the data set at that index.
    int fieldIndex(int dataSet, const QString &field);

    ReportTemplate m_template;
    QString m_fileName;
    QList<DataSet> m_dataSets;
    QList<RegisteredFunction> m_functions;
    PreparedReport m_prepared;
    std::function<void(const QString &)> m_logger;
    QHash<TextKey, ParsedText> m_parsedTexts;
    struct TextSlot {
        TextKey key;
        ParsedText parsed;
        bool read = false;
    };
    QHash<const QString *, TextSlot> m_textSlots;
    QHash<QString, ParsedExpression> m_parsedExpressions;
    QHash<QString, int> m_dataSetIndexes;       // by the name as asked; emptied when data sets come, go or are renamed
    QList<QHash<QString, int>> m_fieldIndexes;  // one per data set; emptied when its fields change
};

} // namespace report
