#pragma once

#include <QString>

// Puts every default print template of appPath/Print_bak into appPath/Print where a file of that
// name is missing, so that the shipped print styles print on a new installation. A template that
// is already there is never replaced (the operator may have designed it). Returns false when a
// copy failed; the cause is in the error log.
bool CopyMissingDefaultTemplates(const QString &appPath);
