#pragma once

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

class PopupEdit;

// The pieces a form's lookup boxes stand on: the read-only box filled by a pick, and the pop-up
// panel that holds one lookup frame for every box of the form.

// A box filled by picking from a lookup ("下拉选择"); Down drops the list.
PopupEdit *NewLookupBox(QWidget *parent, const QString &name);

// Esc in the panel closes the panel only: without this the form's own Esc shortcut would see the
// panel as part of the form and close the form with everything typed in it.
void KeepEscapeInPanel(QWidget *panel);

// A panel that pops up under a box and holds one lookup frame.
template<typename Frame>
QWidget *NewLookupPanel(QWidget *owner, const QString &name, Frame *&frame)
{
    auto *panel = new QWidget(owner, Qt::Popup);
    panel->setObjectName(name);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    frame = new Frame(panel);
    layout->addWidget(frame);
    // Room for a page of rows under the search box.
    panel->setMinimumHeight(280);
    KeepEscapeInPanel(panel);
    return panel;
}
