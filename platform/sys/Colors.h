#pragma once

#include <QColor>

// Colour values kept in settings and templates are Windows COLORREF numbers: 0x00BBGGRR.
QColor ColorFromBgr(unsigned bgr);
