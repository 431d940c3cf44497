/*
 * Unpacks a 0x00BBGGRR number, red lowest: 0xFF0000 gives blue.
 */
#include "platform/sys/Colors.h"

QColor ColorFromBgr(unsigned bgr)
{
    return QColor(int(bgr & 0xFFu), int((bgr >> 8) & 0xFFu), int((bgr >> 16) & 0xFFu));
}
