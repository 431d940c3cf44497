/*
 * Creates lookup boxes and wires them to a shared panel and frame. Each connect function attaches
 * the panel once, then sets the frame up again whenever the box signals initPopup. That repeated
 * set-up lets several boxes share one frame, since it replaces the table, condition and targets
 * left by the box used before.
 */
#include "core/lookup/LookupBoxes.h"

#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "platform/ui/PopupEdit.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

// Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press instead of
// triggering a shortcut. Other events pass through unchanged.
class EscapeKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

PopupEdit *NewLookupBox(QWidget *parent, const QString &name)
{
    auto *box = new PopupEdit(parent);
    box->setObjectName(name);
    // Typing goes into the frame's search box instead, so the text here and the id in the tag
    // change together.
    box->setReadOnly(true);
    box->setDownKeyOpensPopup(true);
    box->setToolTip(QStringLiteral("下拉选择"));
    return box;
}

void KeepEscapeInPanel(QWidget *panel)
{
    // The panel is the filter's parent, so the filter is deleted with it.
    panel->installEventFilter(new EscapeKeeper(panel));
}

void ConnectPayeeLookup(PopupEdit *box, QWidget *panel, TFrm_AA_TwoQuery *frame, QWidget *bankNameBox,
                        QWidget *bankNoBox, QWidget *taxNoBox, QWidget *departmentBox)
{
    box->setPopupPanel(panel);
    // The box is the context object, so the connection ends with it. The lambda holds plain
    // pointers to the panel, frame and bank boxes, which must still exist whenever the box drops
    // down.
    QObject::connect(box, &PopupEdit::initPopup, box, [=] {
        SetupTwoQuery(frame, 0, nullptr, nullptr, QString(), panel, box, bankNameBox, bankNoBox, taxNoBox, departmentBox,
                      QStringLiteral("aa_company"), QStringLiteral("companyid"),
                      QStringLiteral("companyid,tablecode,name,bank_name,bank_no,tax_no"), QStringLiteral("companyid"),
                      QString());
    });
}

void ConnectStaffLookup(PopupEdit *box, QWidget *panel, TFrm_AA_TwoQuery *frame, const QString &condition,
                        QWidget *bankNameBox, QWidget *bankNoBox, QWidget *taxNoBox, QWidget *departmentBox)
{
    box->setPopupPanel(panel);
    QObject::connect(box, &PopupEdit::initPopup, box, [=] {
        SetupTwoQuery(frame, 0, nullptr, nullptr, QString(), panel, box, bankNameBox, bankNoBox, taxNoBox, departmentBox,
                      QStringLiteral("aa_staff"), QStringLiteral("staffid"),
                      QStringLiteral("staffid,tablecode,name,namecode,department_name"), QStringLiteral("staffid"),
                      condition);
    });
}

void ConnectDictionaryLookup(PopupEdit *box, QWidget *panel, TFrm_AA_OneQuery *frame, const QString &table)
{
    box->setPopupPanel(panel);
    QObject::connect(box, &PopupEdit::initPopup, box, [=] {
        // Derives the key field by cutting the three-character prefix: "aa_department" gives
        // "departmentid". A table whose key does not follow this pattern cannot be connected here.
        const QString key = table.mid(3) + QStringLiteral("id");
        SetupOneQuery(frame, 0, nullptr, nullptr, QString(), panel, box, table, key, QStringLiteral("*"), key, QString());
    });
}
