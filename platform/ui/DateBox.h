#pragma once

#include "platform/ui/DateEdit.h"

#include <QString>

// A date editor that may also hold no date, for the optional dates of a record: empty, it shows
// nothing; Delete empties it; typing, the arrows or the calendar start from today's date.
class DateBox : public DateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);

    bool isEmpty() const;
    // Empties the box.
    void clear() override;
    // "yyyy-MM-dd" (or a longer text starting with such a date) shows that date; anything else
    // empties the box.
    void setDateText(const QString &text);
    // The date as "yyyy-MM-dd", the empty text when the box is empty.
    QString dateText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // An empty box takes today's date before the operator changes it.
    void StartFromToday();
};
