#pragma once

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

class PopupEdit;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;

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

// The payee box: at each drop-down the two-level frame in panel lists the payees; a pick also writes
// the payee's bank, account and tax number into the three boxes.
void ConnectPayeeLookup(PopupEdit *box, QWidget *panel, TFrm_AA_TwoQuery *frame, QWidget *bankNameBox,
                        QWidget *bankNoBox, QWidget *taxNoBox, QWidget *departmentBox);
// The staff box: at each drop-down the two-level frame in panel lists the staff of condition
// ("zg_flag=1", ...). The bank boxes are the frame's further targets of a payee pick, nullptr where
// the form has none; departmentBox is handed over and left alone, as the frame does.
void ConnectStaffLookup(PopupEdit *box, QWidget *panel, TFrm_AA_TwoQuery *frame, const QString &condition,
                        QWidget *bankNameBox, QWidget *bankNoBox, QWidget *taxNoBox, QWidget *departmentBox);
// A dictionary box ("aa_department", "aa_chargetype"): the one-level frame in panel lists table by its key.
void ConnectDictionaryLookup(PopupEdit *box, QWidget *panel, TFrm_AA_OneQuery *frame, const QString &table);
