/*
 * Writes one sheet as an XML table of row and cell elements, building the whole document in memory
 * before saving it. Each cell passes through ToExcelValue, which decides its kind, and CellText,
 * which gives its content. Numbers, dates and booleans also carry a machine-readable value
 * attribute beside that text.
 */
#include "platform/sheet/ExcelValue.h"
#include "platform/sheet/MarkupText.h"
#include "platform/sheet/Workbook.h"
#include "platform/sys/SaveFile.h"

#include <QLocale>
#include <QXmlStreamWriter>

namespace sheet {

namespace {

// The date types are tested first because their kind alone would not tell them from plain numbers.
// An empty result means the cell gets no type attribute.
QString typeName(ExcelValue::Kind kind, int typeId)
{
    if (typeId == QMetaType::QDate || typeId == QMetaType::QDateTime || typeId == QMetaType::QTime)
        return QStringLiteral("date");
    switch (kind) {
    case ExcelValue::Kind::Number: return QStringLiteral("number");
    case ExcelValue::Kind::Boolean: return QStringLiteral("boolean");
    case ExcelValue::Kind::Text: return QStringLiteral("text");
    case ExcelValue::Kind::Empty: break;
    }
    return {};
}

// The stored value in a form any reader parses: numbers in C notation, dates in ISO 8601.
QString plainValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Shortest gives the fewest digits that read back as the same double, so 0.1 stays 0.1.
    default: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
}

} // namespace

QString WriteXml(const QString &path, const Sheet &sheet)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("table"));
    xml.writeAttribute(QStringLiteral("name"), XmlSafeText(sheet.name));
    for (const QList<Cell> &row : sheet.rows) {
        xml.writeStartElement(QStringLiteral("row"));
        for (const Cell &cell : row) {
            const ExcelValue value = ToExcelValue(cell);
            const QString text = XmlSafeText(CellText(cell));
            // Empty cells get an element too, so a cell's position in the row still gives its
            // column.
            xml.writeStartElement(QStringLiteral("cell"));
            const QString type = typeName(value.kind, cell.value.typeId());
            if (!type.isEmpty())
                xml.writeAttribute(QStringLiteral("type"), type);
            // Text cells need no value attribute, as their content already is the value.
            // Attributes have to be written before any characters, while the start tag is still
            // open.
            if (value.kind == ExcelValue::Kind::Number || value.kind == ExcelValue::Kind::Boolean)
                xml.writeAttribute(QStringLiteral("value"), plainValue(cell.value));
            if (!text.isEmpty())
                xml.writeCharacters(text);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Checked before saving, so a broken document never replaces the file at path.
    if (xml.hasError())
        return QStringLiteral("XML 写入错误");
    return SaveFileAtomically(path, bytes);
}

} // namespace sheet
