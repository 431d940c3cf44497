/*
 * Keeps "no date" as the date 1900-01-01 inside the ordinary editor, so emptiness is read from the
 * date itself and needs no flag. The key and mouse handlers swap that date for today before the
 * base class acts on the event.
 */
#include "platform/ui/DateBox.h"

#include "platform/sys/Clock.h"

#include <QKeyEvent>

namespace {

// The value that stands for "no date": the special value text shows instead of it.
const QDate NoDate(1900, 1, 1);
const QString TextFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

DateBox::DateBox(QWidget *parent)
    : DateEdit(parent)
{
    setDisplayFormat(TextFormat);
    setMinimumDate(NoDate);
    // Qt shows this text in place of the minimum date; an empty text would switch that off, hence
    // the blank.
    setSpecialValueText(QStringLiteral(" "));
    setToolTip(QStringLiteral("按Delete键清空日期"));
    clear();
}

bool DateBox::isEmpty() const
{
    return date() == NoDate;
}

void DateBox::clear()
{
    setDate(NoDate);
}

void DateBox::setDateText(const QString &text)
{
    // "2024-03-05 10:20" is cut to "2024-03-05"; 1900-01-01 itself counts as empty.
    const QDate parsed = QDate::fromString(text.left(10), TextFormat);
    if (parsed.isValid() && parsed > NoDate)
        setDate(parsed);
    else
        clear();
}

QString DateBox::dateText() const
{
    return isEmpty() ? QString() : date().toString(TextFormat);
}

void DateBox::StartFromToday()
{
    if (isEmpty())
        setDate(Today());
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        clear();
        return;
    }
    const bool moves = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
                       || event->key() == Qt::Key_PageDown;
    // Modifier keys carry no text, so the emptiness test must come before at(0).
    if (moves || (!event->text().isEmpty() && event->text().at(0).isDigit()))
        StartFromToday();
    DateEdit::keyPressEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    StartFromToday();
    DateEdit::mousePressEvent(event);
}
