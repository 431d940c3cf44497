/*
 * Builds a flat push button that takes neither keyboard focus nor the auto-default role.
 */
#include "core/shell/FlatButton.h"

#include <QPushButton>

QPushButton *FlatButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
