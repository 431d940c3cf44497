#include "platform/ui/MessageBoxes.h"

#include "platform/sys/OpenFiles.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/FileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QWidget *activeParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The button texts are set here rather than left to the loaded translations, so the boxes read the
// same whether or not Qt's own Chinese catalogue is installed.
void setButtonText(QMessageBox &box, QMessageBox::StandardButton which, const QString &text)
{
    if (QAbstractButton *button = box.button(which))
        button->setText(text);
}

QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, activeParent());
    setButtonText(box, QMessageBox::Ok, QStringLiteral("确定"));
    setButtonText(box, QMessageBox::Cancel, QStringLiteral("取消"));
    setButtonText(box, QMessageBox::Yes, QStringLiteral("是(&Y)"));
    setButtonText(box, QMessageBox::No, QStringLiteral("否(&N)"));
    box.setDefaultButton(defaultButton);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

QWidget *parentOrActive(QWidget *parent)
{
    return parent ? parent : activeParent();
}

// A dialog that starts where it is told, or in the user's home folder when it is told no folder (a
// bare file name or nothing): never in the working folder, which is often the program's own.
QString StartPath(const QString &path)
{
    if (path.isEmpty())
        return QDir::homePath();
    return QFileInfo(path).isAbsolute() ? path : QDir::home().filePath(path);
}

// A file the program itself holds open (its data files under the database) is nobody's to import or
// to replace: it is refused here, before any caller opens it.
QString RefuseFileInUse(const QString &path)
{
    if (path.isEmpty() || !IsOpenInThisProcess(path))
        return path;
    ShowInfoBox(QStringLiteral("文件“%1”正在被本程序使用，不能选择！").arg(QDir::toNativeSeparators(path)));
    return QString();
}

} // namespace

void ShowInfoBox(const QString &text)
{
    if (DialogScript *script = DialogScript::installed()) {
        script->answerMessage(DialogScript::Kind::Information, text);
        return;
    }
    runBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const QString &text)
{
    if (DialogScript *script = DialogScript::installed())
        return script->answerMessage(DialogScript::Kind::YesNo, text);
    return runBox(QMessageBox::Question, QStringLiteral("询问"), text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes)
           == QMessageBox::Yes;
}

YesNoCancel AskYesNoCancel(const QString &text)
{
    if (DialogScript *script = DialogScript::installed())
        return script->answerChoice(text);
    switch (runBox(QMessageBox::Question, QStringLiteral("询问"), text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    default:
        return YesNoCancel::Cancel;
    }
}

bool AskOkCancel(const QString &text)
{
    if (DialogScript *script = DialogScript::installed())
        return script->answerMessage(DialogScript::Kind::OkCancel, text);
    return runBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok | QMessageBox::Cancel,
                  QMessageBox::Ok)
           == QMessageBox::Ok;
}

QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &proposedPath, const QString &filter)
{
    if (DialogScript *script = DialogScript::installed())
        return RefuseFileInUse(script->answerPath(DialogScript::Kind::SaveFile, caption));
    FileDialog dialog(parentOrActive(parent), caption, StartPath(proposedPath), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Whether an existing file may be replaced is the caller's question, asked in the program's own
    // words (or not at all, where a file is simply replaced); the dialog must not ask it first.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return RefuseFileInUse(dialog.choose());
}

QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    if (DialogScript *script = DialogScript::installed())
        return RefuseFileInUse(script->answerPath(DialogScript::Kind::OpenFile, caption));
    FileDialog dialog(parentOrActive(parent), caption, StartPath(folder), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RefuseFileInUse(dialog.choose());
}

QString ChooseFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    if (DialogScript *script = DialogScript::installed())
        return script->answerPath(DialogScript::Kind::Folder, caption);
    FileDialog dialog(parentOrActive(parent), caption, StartPath(folder), QString());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return dialog.choose();
}
