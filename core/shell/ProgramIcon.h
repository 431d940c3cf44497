#pragma once

#include <QIcon>

// The program's own icon, in the title bar of every window it opens (the main window, the windows
// inside it, its dialogs) instead of the toolkit's logo: a blue tile with "付" in white.
QIcon ProgramIcon();
