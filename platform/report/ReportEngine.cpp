#include "platform/report/ReportEngine.h"

namespace report {
Report::Report() = default;
QString Report::load(const QString &path)
{
    m_fileName = path;
    ReportTemplate t;
    const QString error = LoadTemplate(path, t);
    m_template = error.isEmpty() ? t : ReportTemplate();
    return error;
}
QString Report::loadFromData(const QByteArray &xml)
{
    ReportTemplate t;
    const QString error = LoadTemplateFromData(xml, t);
    m_template = error.isEmpty() ? t : ReportTemplate();
    return error;
}
QString Report::save(const QString &path) const { return SaveTemplate(path, m_template); }
void Report::clear() { m_template = ReportTemplate(); m_fileName.clear(); }
bool Report::isEmpty() const { return m_template.pages.isEmpty(); }
void Report::setReportTemplate(const ReportTemplate &templ) { m_template = templ; }
void Report::setDataSet(const DataSet &) {}
void Report::removeDataSet(const QString &) {}
const DataSet *Report::dataSet(const QString &) const { return nullptr; }
QStringList Report::dataSetNames() const { return {}; }
void Report::registerFunction(const QString &, const QString &, const QString &, UserFunction) {}
bool Report::setLiteralText(const QString &, const QString &) { return false; }
QString Report::prepare(bool) { return QString(); }
} // namespace report
