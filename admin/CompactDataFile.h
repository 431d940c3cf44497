#pragma once

#include <QString>

// Compacts the main data file in place: the pooled connections are closed, one connection of its
// own runs VACUUM (which SQLite does atomically: on any failure the file stays as it was) and an
// integrity check, and the connection definitions are registered again in every case.
// "压缩成功！" or "压缩失败！" (the cause in the error log). Run with no other database work going on.
QString CompactDataFile();
