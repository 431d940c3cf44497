#pragma once

#include <QColor>

// Colour values kept in settings and templates are Windows COLORREF numbers: 0x00BBGGRR.
QColor ColorFromBgr(unsigned bgr);

// The named Windows colours the program paints with, in the same form.
constexpr unsigned MaroonBgr = 0x000080;
constexpr unsigned RedBgr = 0x0000FF;
constexpr unsigned YellowBgr = 0x00FFFF;
constexpr unsigned BlueBgr = 0xFF0000;
constexpr unsigned FuchsiaBgr = 0xFF00FF;
constexpr unsigned GreyBgr = 0x808080;
constexpr unsigned LightYellowBgr = 0x80FFFF;
