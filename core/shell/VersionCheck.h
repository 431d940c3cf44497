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
    // What the server says of the updater file, when it says it ("sha256": hex digest, "size": bytes);
    // a download that does not match is not kept.
    QString UpdaterSha256;
    qint64 UpdaterSize = 0;
};
UpdateInfo LastUpdateInfo();

// Asks VersionInfoUrl whether a newer version exists: 2 newer, 1 not newer, 0 no usable answer.
// A check that fails clears what an earlier one stored, so no stale title or content is shown.
// An answer that names a version but is no JSON object with an integer "version" is logged with
// site "U_10000". Any thread.
int CheckNewVersion();

// Starts the downloaded updater when UpdaterPath exists and UpdateAbortFlag is 0; else nothing.
// Returns whether it was started.
bool RunUpgrader();
