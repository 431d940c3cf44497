#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Opens a file, folder or web address with the desktop's default action (the shell's "open").
// Returns false when nothing could open it: no opener such as xdg-open on this desktop, or one that
// reports within a few seconds that it has nothing for this kind of file (the wait keeps the event
// loop running). Callers tell the operator so with CannotOpenText (OpenWithShellOrTell does both).
bool OpenWithShell(const QString &target);

// What the operator is told when OpenWithShell could not open target: that nothing on this
// computer opens it, naming the file or folder, so it can still be opened by hand.
QString CannotOpenText(const QString &target);

// Tests replace the desktop with a recorder; an empty function restores the desktop.
void SetShellOpener(std::function<bool(const QString &target)> opener);

// Starts program with arguments as a process of its own that outlives this one. Returns false when
// it could not be started.
bool StartDetachedProgram(const QString &program, const QStringList &arguments);

// Tests replace the start of programs with a recorder; an empty function restores the real start.
void SetProgramStarter(std::function<bool(const QString &program, const QStringList &arguments)> starter);
