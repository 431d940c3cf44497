#pragma once

#include <QFont>
#include <QString>

// Templates name Windows fonts ("宋体", "黑体", "Arial"...). They are mapped once, for the whole
// process, to installed fonts of the same look, so preview, print and every export use the same faces.
namespace report {

// Registers the substitutions with QFont. Safe to call more than once; the work is done once.
void InstallFontSubstitutions();

// The installed family that stands in for a template's family (the family itself when installed or
// unknown). For bold text a stand-in with a bold face of its own is preferred: a face emboldened by
// the rasteriser comes out bold on some devices and regular on others.
QString SubstituteFontFamily(const QString &family, bool bold = false);

} // namespace report
