#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Connection;
}

// Adds to the catalogs what the slips of one save name and the catalogs lack: the payee of a slip,
// the payment item of a slip line, and the unit and payment-way names they use. A name is looked
// up once per save; what the save added or found stays known for its later lines. Runs on the
// save's connection inside its transaction. A failure is logged (B_10008, a dictionary name
// B_10009) and what it had written undone; the save goes on.
class CatalogFromBill
{
public:
    explicit CatalogFromBill(db::Connection &connection);

    void addPayee(qint64 saleId);
    void addItem(qint64 lineId);

private:
    // The texts of the row sql finds for key, or nothing when there is none.
    std::optional<QStringList> rowTexts(const QString &sql, qint64 key);
    bool isKnown(const QString &kind, const QString &name) const;
    void remember(const QString &kind, const QString &name);
    void ensureName(const QString &name, const QString &table, const QString &keyColumn);

    db::Connection &m_connection;
    QSet<QString> m_known;
};
