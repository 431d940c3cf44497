#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A flat command button of a tool row, as the program's speed buttons are: no frame until hovered,
// never the dialog's default button and never taking the focus from the editors.
QPushButton *FlatButton(const QString &text, QWidget *parent);
