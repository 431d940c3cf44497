#pragma once

#include <QString>

class QWidget;

// The program's message boxes and file dialogs. Every notice, question and file choice goes through
// these functions, so the texts and buttons look the same everywhere and tests can answer them
// through a DialogScript. GUI thread only. Boxes are modal to the active window.

// Notice with the caption "提示", the information icon and one button "确定".
void ShowInfoBox(const QString &text);
// Question with the caption "询问", the question icon and the buttons "是(&Y)" / "否(&N)";
// true only when the user chose Yes.
bool AskYesNo(const QString &text);
// Question with the caption "询问", the question icon and the buttons "是(&Y)" / "否(&N)" / "取消";
// closing the box counts as Cancel.
enum class YesNoCancel { Yes, No, Cancel };
YesNoCancel AskYesNoCancel(const QString &text);
// Question with the caption "提示", the information icon and the buttons "确定" / "取消"; true only for OK.
bool AskOkCancel(const QString &text);

// File and folder choices; an empty result means cancelled. A null parent means the active window.
// filter is in Qt's form: "Excel 文件 (*.xls *.XLS);;所有文件 (*)".
// ChooseSaveFile never asks about an existing file: the caller asks, when it should.
QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &proposedPath, const QString &filter);
QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString ChooseFolder(QWidget *parent, const QString &caption, const QString &folder);
