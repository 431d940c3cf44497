#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Connection;
class MemTable;
}

// The master/detail save engine. A writer describes its master row and the changes of its detail
// tables in a SaveRequest; SaveBillData writes all of it in one transaction and answers with a
// SaveReply.
//
// SaveRequest keys (values are read as text; numbers and digit strings are equal):
//   modalflag "1" a bill (code column billcode, operation-log row) or "0" a record (code column
//   tablecode, duplicate check); billflag "0" slips and templates, "100" system settings, "201"
//   staff; updateflag "1" insert the master, "2" update it, "0" details only; m_tbname, m_fldname,
//   m_content (value list of an insert or set list of an update), m_pkname, m_pkid, m_billcodde
//   (code to store; empty: made from rule m_billid), m_billid, d_tbcnt, m_checkfld (duplicate
//   condition of a record; of a new slip when not empty, refused with "单据编号重复！"); optional
//   m_billcodeproposed "1" when a slip's code is one its window proposed rather than one the
//   operator typed; per detail table i: detailtbname<i>, insertcnt<i>, editcnt<i>, delcnt<i>; per
//   changed row, numbered on across the tables: insertdata<n> [columns, values, key=0, "", key
//   column], editdata<n> [set list, key=id, key=0, key=id], deldata<n> [key=id].
// Every value that carries a text is SQL text, one convention for all writers: the value and set
// lists and the detail arrays hold quoted literals (SqlTextLiteral), m_checkfld is a condition
// built the same way, and m_billcodde is the inside of a quoted literal, the code with every quote
// doubled (EscapeSqlText). The engine reads the code back exactly as SQL reads that literal, so the
// code stored and answered is the code the writer meant; a code with a quote not doubled is no such
// text and fails the save ("保存失败！", logged) instead of being stored as something nobody typed.
// A slip never takes a number another slip holds: a proposed number taken meanwhile is made anew
// from the rule, a typed one is refused with "单据编号重复！".
// SaveReply keys: msg (empty on success, else the text to show), m_pkid (the master key saved, 0
// after a failure), m_billcode (the code used, as stored: plain text, no quote doubled).
using SaveRequest = QJsonObject;
using SaveReply = QJsonObject;

// Adds key → value as a JSON string and returns the same object.
QJsonObject &AddJsonPair(QJsonObject &object, const QString &key, const QString &value);

// The SQL texts of a memory table's pending changes, in change-log order.
struct DeltaSql {
    QList<QStringList> inserts;  // columns, values, key + "=0", "", key column
    QList<QStringList> edits;    // set list, key=id, key + "=0", key=id
    QList<QStringList> deletes;  // key=id
};

// Reads the change log of table. Every field but the first (the key) is written, except fields
// whose names contain "by_", blobs and NULL values (a NULL date writes null). Texts are quoted with
// inner quotes doubled; numbers are written as numbers.
DeltaSql BuildDeltaSql(const db::MemTable &table, const QString &keyColumn);

// Adds detail table index's name, counts and change arrays to request, numbering the arrays on from
// those the request already holds. The table's change log is left as it is.
void BuildDetailChangeSet(const db::MemTable &table, SaveRequest &request, int index, const QString &tableName,
                          const QString &keyColumn);

// label + "：第(n)行为空，请删除！" for the first row (from 1) whose column is empty or NULL; empty
// text when every row has a value or the table has no such column.
QString CheckEmptyDetailRows(const QString &label, const db::MemTable &table, const QString &column);

// Rows that must hold once the request is written (one administrator left, say), checked inside
// the same transaction: the empty text, else the message that refuses the save.
using SaveCheck = std::function<QString(db::Connection &connection, qint64 masterKey)>;

// Writes the request in one transaction on a connection of its own; see above. check, when given,
// runs after every row is written and before the commit; a message from it rolls everything back
// and becomes the reply's msg.
SaveReply SaveBillData(const SaveRequest &request, const SaveCheck &check = {});

// Adds the payee of slip key (mode 0) or the payment item of slip line key (mode 1) to its catalog
// when it is not there yet, with the unit and payment-way names it uses, on the engine's
// connection inside its transaction. A failure is logged (B_10008) and undone on its own; the save
// goes on.
void SavePayeeFromBill(db::Connection &connection, int mode, qint64 key);
