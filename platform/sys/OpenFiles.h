#pragma once

#include <QString>

// Whether this process holds the file at path open through any descriptor (the file itself,
// whatever name or link leads to it). On Linux closing any descriptor of a file drops every POSIX
// lock the process holds on it, SQLite's included, and renaming over an open file cuts its holder
// off from the name: such a file is never read, replaced or written by anyone but its holder.
bool IsOpenInThisProcess(const QString &path);
