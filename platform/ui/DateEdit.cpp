#include "platform/ui/DateEdit.h"

#include <QCalendarWidget>
#include <QLocale>

DateEdit::DateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    // The drop-down is a window of its own, so it would take the default locale, not this box's.
    calendarWidget()->setLocale(QLocale(QLocale::Chinese, QLocale::China));
}
