#pragma once

#include <QString>

namespace sheet {

// The text without the characters XML 1.0 cannot hold at all (controls other than tab and line
// breaks, lone surrogates, U+FFFE and U+FFFF), so the markup writers always give well-formed files.
QString XmlSafeText(const QString &text);

} // namespace sheet
