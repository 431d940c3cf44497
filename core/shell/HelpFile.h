#pragma once

#include <QString>

// The user manual of the program folder (the CHM before the document), or the empty text.
QString HelpFilePath();
// Opens the user manual, or says that it is missing.
void OpenHelpFile();
