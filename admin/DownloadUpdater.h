#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Fetches the updater from UpdaterUrl into UpdaterPath. The bytes go to a temporary name beside it;
// only a complete answer with status 200 that matches the size and SHA-256 the version answer gave
// and holds a program of this system (IsRunnableUpdater) is made executable and renamed to
// UpdaterPath, so a failed, partial, stopped or foreign download never leaves a file that could be
// started. A version answer without the size and SHA-256 fetches nothing. An earlier UpdaterPath is
// removed first. The transfer stops at once when UpdateAbortFlag becomes 1.
// progress(total, received) is called on the downloading thread after every received block.
// Result: empty text when the updater is in place; "暂无更新文件！" when the server sent no bytes;
// "网络错误或更新文件不存在！" followed by the cause after a failure; empty text too after a stop
// (UpdateAbortFlag tells the two apart).
QString DownloadUpdater(const std::function<void(qint64 total, qint64 received)> &progress);
