#pragma once

#include "platform/report/PreparedReport.h"

#include <QByteArray>

namespace report {

// A CJK face often draws an ideograph and its look-alike radical with one glyph (人 and ⼈, 角 and
// ⻆). The PDF writer names each glyph in the file's text-to-character maps (/ToUnicode) by the
// first character the face maps to it, so text copied or searched in the file reads the radical.
// This restates every such map, in an incremental update, naming those glyphs by the character the
// report drew. Returns pdf with the update, pdf itself when no name had to change, or an empty
// array when pdf is no finished PDF file.
QByteArray WithDrawnTextMaps(const QByteArray &pdf, const PreparedReport &report);

} // namespace report
