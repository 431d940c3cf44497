#pragma once

#include <QString>

namespace db {
class Connection;
}

// Void (0), un-void (1) or delete (2) one saved slip in one transaction, with a row of the
// operation log. Only a normal slip can be voided or deleted, only a voided one un-voided; the
// change is made only when the slip is still in that state when the transaction runs. Empty text
// on success, else the message to show.
[[nodiscard]] QString ChangeBillState(int operation, qint64 saleId);

// One row of the operation log xt_log by the current operator, stamped now, on the caller's
// connection inside its transaction.
void WriteBillLog(db::Connection &connection, const QString &content, const QString &billCode, qint64 billId,
                  int logFlag);
