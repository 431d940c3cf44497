/*
 * Shows the box only after the shell call reports a failure.
 */
#include "platform/ui/OpenOrTell.h"

#include "platform/sys/Shell.h"
#include "platform/ui/MessageBoxes.h"

void OpenWithShellOrTell(const QString &target)
{
    if (!OpenWithShell(target))
        ShowInfoBox(CannotOpenText(target));
}
