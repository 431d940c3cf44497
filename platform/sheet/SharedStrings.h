#pragma once

#include <QHash>
#include <QString>

#include <string>
#include <vector>

namespace sheet {

class SheetXmlScanner;

// The shared-string table of an .xlsx, read as its part unpacks. The strings are held as one UTF-8
// text with the end of each, a few bytes a string, since a small package can unpack to millions of
// them; a string becomes a QString when a cell first shows it, and every cell showing it shares that
// one. The table holds no more than ReadMaxSharedStrings strings of ReadMaxTextCharacters in all.
class SharedStrings
{
public:
    enum class Result { Read, Broken, TooLarge };

    Result read(SheetXmlScanner &xml);
    // The string at index, empty for an index the table lacks.
    QString at(qint64 index);
    // The characters of all the strings read.
    qint64 characters() const { return m_characters; }

    static QString tooLarge();

private:
    std::string m_text;
    qint64 m_characters = 0;
    std::vector<quint32> m_ends;  // within m_text, of each string
    QHash<quint32, QString> m_shown;
};

} // namespace sheet
