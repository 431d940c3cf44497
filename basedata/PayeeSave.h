#pragma once

#include <QString>

namespace db {
class MemTable;
}

// A payee as the editor's boxes hold it.
struct PayeeInput {
    QString name{};
    QString namecode{};
    QString tablecode{};
    QString phone{};
    QString linkman{};
    int companytypeid = 0;  // 0: no category
    QString wxcode{};
    QString zip{};
    QString adr{};
    QString bank_name{};
    QString bank_no{};
    QString tax_no{};
    QString url{};
    QString e_mail{};
    QString qq{};
    QString remark{};
    bool stopped = false;
};

// Stores input as a new payee and loads the stored row (read through PayeeListFrom, so with its
// category's name and level code) into row. The name is stored without the blanks around it, the
// code in plain form (PlainCode), the other texts as typed. An empty code takes the next code of
// numbering rule 2; a typed or made code that a payee holds already, or one that differs from it
// only by what PlainCode drops or replaces or by letter case, is refused with "单位编号重复！",
// checked inside the insert's transaction. The empty text on success, else the message to show.
// Any thread.
[[nodiscard]] QString InsertPayee(const PayeeInput &input, db::MemTable &row);

// Writes what differs from loaded (the payee's row as the editor read it) to payee payeeId, with
// the time and operator of the change, and reloads it into row. A changed code is checked against
// the other payees ("保存失败！该资料已存在！"), a vanished payee refused ("保存失败！该资料不存在！").
[[nodiscard]] QString UpdatePayee(int payeeId, const PayeeInput &input, const db::MemTable &loaded, db::MemTable &row);

// Deletes payee id unless a slip names it (slips keep the payee's name, so deleting it would leave
// them pointing at nothing the catalog knows): the check and the delete share one transaction.
// The empty text, "该收款单位已被单据使用，不能删除！" or "删除失败！".
[[nodiscard]] QString DeletePayee(qint64 id);
