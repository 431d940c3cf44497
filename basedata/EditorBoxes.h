#pragma once

#include "core/kit/RecordDialog.h"

#include <QString>

#include <initializer_list>

class PopupEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextEdit;

// Pieces the record editors of base data share.

// A named one-line box of at most maxLength characters.
QLineEdit *EditorBox(QWidget *parent, const char *name, int maxLength);

// A named box whose value is picked from what drops down from it (the Down key opens it too); it
// takes no typing, and the placeholder says how it is filled.
PopupEdit *PickBox(QWidget *parent, const char *name, const QString &placeholder);

// The remark box "Memo1": plain text only.
QTextEdit *RemarkBox(QWidget *parent);

// "LB_UpdateLog", where an editor says who changed the loaded record last and when.
QLabel *UpdateLogLabel(QWidget *parent);

// A box of an editor's page with its caption.
struct CaptionedBox {
    const char *caption;
    QWidget *box;
};

// Lays the boxes out on grid two a row from the top, each behind its caption; returns the first
// row left free.
int AddCaptionedBoxes(QGridLayout *grid, QWidget *page, std::initializer_list<CaptionedBox> boxes);

// The editor of a catalog's record (a payee, a staff member, an item). At the top the name and the
// code, shown red because both must be filled, and under them the initials and one more box; below
// them the tabs, the first being "基本信息" (BasicPage) for the editor's own boxes. The code box tells
// that an empty code is numbered by the save. Before a save the name must be filled, and the code too
// when a stored record is changed.
class CatalogEditor : public RecordDialog
{
    Q_OBJECT
public:
    // The captions as the editor shows them ("单位名称：", "单位编号：", "联系电话：").
    CatalogEditor(const QString &caption, const QString &nameCaption, const QString &codeCaption,
                  const QString &fourthCaption, QWidget *owner);

    QLabel *Label1;  // the name's caption
    QLabel *Label3;  // the code's caption
    QLineEdit *Edit1;  // name
    QLineEdit *Edit2;  // 助记码
    QLineEdit *Edit3;  // code
    QLineEdit *Edit4;  // the box under the code
    QTabWidget *PageControl1;
    QWidget *BasicPage;  // the tab "基本信息"

protected:
    bool CheckInput() override;
    // Shows in label who changed the loaded record last and when; hides it for a new record.
    void ShowUpdateLog(QLabel *label, int flag);
};
