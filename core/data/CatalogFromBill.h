#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <unordered_set>

class HeldStatements;

// Adds to the catalogs what the slips of one save name and the catalogs lack: the payee of a slip,
// the payment item of a slip line, and the unit and payment-way names they use. A name is looked
// up once per save; what the save added or found stays known for its later lines. Runs on the
// save's connection inside its transaction. A failure is logged (B_10008, a dictionary name
// B_10009) and what it had written undone; the save goes on.
class CatalogFromBill
{
public:
    // Reads and looks up with the save's held statements: a slip's lines run the same few again.
    explicit CatalogFromBill(HeldStatements &statements);

    void addPayee(qint64 saleId);
    void addItem(qint64 lineId);

private:
    // What a name was checked as.
    enum Kind { ItemCode, ItemName, Unit, PayWay, KindCount };

    // The texts of the row sql finds for key, or nothing when there is none.
    std::optional<QStringList> rowTexts(const QString &sql, qint64 key);
    // The first value of the row sql finds for value, or null when there is none.
    QVariant lookUp(const QString &sql, const QString &value);
    void ensureName(Kind kind, const QString &name, const QString &table, const QString &keyColumn);

    HeldStatements &m_statements;
    // Not QSet: its first name allocates a whole block of 128 entries, which costs more than the
    // few names of a save are ever looked up.
    std::unordered_set<QString> m_known[KindCount];
};
