#pragma once

#include <QString>

// Sets the computer's clock from a time server over SNTP: the server and port of config.ini
// ([Other] TimeServer, TimeServerPort; by default debian.pool.ntp.org on port 123), an answer
// awaited at most 10 s. The clock is moved only by a checked answer. "刷新成功！" or "刷新失败！"
// (no answer, a refused answer, or no right to set the clock).
QString SyncPcTime();
