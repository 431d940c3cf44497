#pragma once

#include <QString>

// The update server's answers and the start of a downloaded updater.

// The body of a GET of url as text, or the empty text when no answer with status 200 arrived (the
// cause is in the error log, site "W_10001"). Headers and time-outs are those of the update server:
// 3 s to connect, 10 s for the answer. Any thread.
QString HttpGetText(const QString &url);

// What the update server said last; all empty until a check succeeded.
struct UpdateInfo {
    QString UpdateVersionText;
    QString UpdateTitle;
    QString UpdateContent;
    // What the server says of the updater file ("sha256": 64 hex digits, "size": bytes); empty and 0
    // when the answer does not name them or names no sensible value. Without both no updater is
    // fetched; a download that does not match them is not kept.
    QString UpdaterSha256;
    qint64 UpdaterSize = 0;
};
UpdateInfo LastUpdateInfo();

// Asks VersionInfoUrl whether a newer version exists: 2 newer, 1 not newer, 0 no usable answer.
// A check that fails clears what an earlier one stored, so no stale title or content is shown.
// An answer that names a version but is no JSON object with an integer "version" is logged with
// site "U_10000". Any thread.
int CheckNewVersion();

// Whether the file at path is a program this system runs: a regular file (no link) holding an ELF
// executable of the running program's class, byte order and machine.
bool IsRunnableUpdater(const QString &path);

// Starts the downloaded updater when UpdaterPath exists, is a runnable program (IsRunnableUpdater)
// and UpdateAbortFlag is 0; else nothing. Returns whether it was started.
bool RunUpgrader();
