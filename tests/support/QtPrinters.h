#pragma once

#include <QString>
#include <ostream>

// Test names and failure messages show Qt texts as the text itself, not as a dump of its bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
