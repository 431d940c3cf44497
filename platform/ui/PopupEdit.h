#pragma once

#include <QLineEdit>
#include <QPointer>

// A line edit with a drop-down button whose panel is a separate Qt::Popup window. Several edits of
// one window may share one panel (one lookup frame serves all of a form's drop-downs): each edit
// asks for it in turn and the panel is shown under whichever edit asked last.
//
//     auto *panel = new QWidget(form, Qt::Popup);          // holds the lookup frame
//     auto *box = new PopupEdit(form);
//     box->setPopupPanel(panel);
//     connect(box, &PopupEdit::initPopup, form, [=] { /* prepare the frame for this box */ });
//
// Alt+Down and F4 open the panel, as does the button; the panel closes on a click outside it, on
// Esc, or through closePopup(). tag() carries an integer the chooser leaves behind (a key).
class PopupEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PopupEdit(QWidget *parent = nullptr);

    void setPopupPanel(QWidget *panel);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Plain Down opens the panel too (for read-only boxes whose only input is the list).
    void setDownKeyOpensPopup(bool on) { m_downOpens = on; }

    // Emits initPopup, then shows the panel under the edit.
    void showPopup();
    // Hides the panel, focuses the edit and puts the caret at the end.
    void closePopup();
    bool isPopupVisible() const;

signals:
    // Just before the panel shows: the place to prepare what it lists.
    void initPopup();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_panel;
    int m_tag = 0;
    bool m_downOpens = false;
};

// Shows panel as a popup under anchor (its left edges aligned, kept on anchor's screen).
void ShowPopupPanel(QWidget *panel, QWidget *anchor);
// The widget panel was last shown under, or nullptr when it is gone.
QWidget *PopupPanelAnchor(const QWidget *panel);
