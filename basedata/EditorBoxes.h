#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// Pieces the record editors of base data share.

// A named one-line box of at most maxLength characters.
QLineEdit *EditorBox(QWidget *parent, const char *name, int maxLength);

// The block at the top of an editor: name and code on the first row, shown red because both must be
// filled, then the initials and one more box (fourthCaption) under them.
QGridLayout *EditorTopGrid(QWidget *parent, QLabel *nameLabel, QLineEdit *name, QLabel *codeLabel, QLineEdit *code,
                           QLineEdit *initials, const QString &fourthCaption, QLineEdit *fourth);

// The check of an editor's name and code boxes before a save: an empty name, or an empty code when
// codeRequired (the code of an edited record), shows caption + "不能为空，请重新输入！" (caption being
// the box's label without its closing "：") and focuses the box. True when both are fine.
bool CheckNameAndCode(const QLabel *nameLabel, QLineEdit *name, const QLabel *codeLabel, QLineEdit *code,
                      bool codeRequired);
