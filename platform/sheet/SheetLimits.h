#pragma once

#include <algorithm>
#include <cmath>

// Sizes a sheet carries come from templates and views the user made: the writers store them within
// what a spreadsheet can hold, and a size that is no number at all means the default.
namespace sheet {

inline constexpr double MaxColumnWidth = 255;  // characters
inline constexpr double MaxRowHeight = 409;    // points
inline constexpr double MinFontSize = 1;       // points
inline constexpr double MaxFontSize = 409;     // points

// size within [least, most]; 0 (the writer's default) for zero, negative, NaN or minus infinity.
inline double UsableSize(double size, double least, double most)
{
    if (!(size > 0))
        return 0;
    return std::clamp(size, least, most);  // plus infinity becomes most
}

inline double UsableColumnWidth(double characters) { return UsableSize(characters, 0, MaxColumnWidth); }
inline double UsableRowHeight(double points) { return UsableSize(points, 0, MaxRowHeight); }
inline double UsableFontSize(double points) { return UsableSize(points, MinFontSize, MaxFontSize); }

} // namespace sheet
