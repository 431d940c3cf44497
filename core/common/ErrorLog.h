#pragma once

#include <QString>

// Appends one entry to today's error log, AppPath/ErrorLog/yyyy-MM-dd.txt (UTF-16LE, a new file
// starts with the byte-order mark):
//   "[yyyy-MM-dd hh:mm:ss] [siteCode] [first_second_third] message\r\n"
// siteCode is a letter, "_" and five digits naming the place of the failure. A message that is
// exactly the rollback marker "自定义异常处理" is not an error and is not written. Safe on any
// thread; entries from concurrent callers never interleave. Never fails towards the caller.
void WriteErrorLog(int first, int second, int third, const QString &siteCode, const QString &message);
