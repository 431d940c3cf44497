#pragma once

#include <QString>

namespace db {
class MemTable;
}

// The payment notice a slip puts on the clipboard, for sending to the payee.
struct PaymentNotice {
    QString payee;
    QString bankName;
    QString bankNo;
    QString taxNo;
    QString payer;
    QString remark;
    double totalAmt = 0;
};

// With lines: the header block, "{", one numbered line per slip line, "}", total and remark.
QString BuildPaymentText(const PaymentNotice &notice, const db::MemTable &lines);
// Without lines: the header block, the payment item and the amount, and the remark.
QString BuildPaymentText(const PaymentNotice &notice, const QString &item);
