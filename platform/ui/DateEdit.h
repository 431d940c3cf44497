#pragma once

#include <QDateEdit>

// The date editor of every date box: its calendar drops down and names months and weekdays in
// simplified Chinese, whatever the default locale. The box's own text keeps the default (fixed)
// locale and the display format its user sets, so typed and stored dates never change form.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
};
