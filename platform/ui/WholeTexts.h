#pragma once

#include <functional>

class QLineEdit;
class QString;
class QWidget;

// Boxes that show stored values whole. A line edit's typing limit keeps what is typed short, but
// a value stored longer than the box allows (by an import, or by an older program) must neither be
// cut when it is shown nor saved back cut: a save would change what the operator never touched.

// Runs fill, which puts values into the line edits under panel (combo boxes' editors included),
// with those boxes free of their typing limits; afterwards each gets back the limit it was made
// with, or the length of the text it now shows when that is longer.
void FillWithoutCutting(QWidget *panel, const std::function<void()> &fill);

// Puts text into box whole: its typing limit becomes the one it was made with, or the length of
// text when that is longer.
void SetTextWhole(QLineEdit *box, const QString &text);
