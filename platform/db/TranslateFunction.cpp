#include "platform/db/SqliteSupport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <new>

namespace db::detail {
namespace {

QList<uint> CodePoints(sqlite3_value *value)
{
    return textValue(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)).toUcs4();
}

// What from and to make of each character: its replacement, or Dropped.
struct Replacements {
    static constexpr uint Dropped = 0xFFFFFFFF;
    QByteArray from;  // the from and to they were made with
    QByteArray to;
    QHash<uint, uint> of;
};

// The replacements of from and to, made once per thread for each of the few pairs met last. SQLite
// keeps what a function leaves with a statement only until the statement runs again, and an index
// on translate evaluates it for every row written, each by a run of its own: made per run, the
// replacements cost more than the translations.
const Replacements &ReplacementsOf(sqlite3_value *from, sqlite3_value *to)
{
    constexpr qsizetype KeptPairs = 8;
    thread_local QList<std::shared_ptr<const Replacements>> recent;
    // Looked at in place: a copy of the texts would cost as much as the search.
    const QByteArrayView fromBytes(reinterpret_cast<const char *>(sqlite3_value_text(from)), sqlite3_value_bytes(from));
    const QByteArrayView toBytes(reinterpret_cast<const char *>(sqlite3_value_text(to)), sqlite3_value_bytes(to));
    for (const std::shared_ptr<const Replacements> &kept : std::as_const(recent)) {
        if (kept->from == fromBytes && kept->to == toBytes)
            return *kept;
    }
    auto made = std::make_shared<Replacements>(Replacements{fromBytes.toByteArray(), toBytes.toByteArray(), {}});
    const QList<uint> fromPoints = CodePoints(from);
    const QList<uint> toPoints = CodePoints(to);
    for (qsizetype i = fromPoints.size() - 1; i >= 0; --i)
        made->of.insert(fromPoints.at(i), i < toPoints.size() ? toPoints.at(i) : Replacements::Dropped);
    if (recent.size() == KeptPairs)
        recent.removeFirst();
    recent.append(made);
    return *made;
}

// translate(text, from, to): text with every character found in from replaced by the character at
// the same place in to, or left out when to is shorter; NULL when any argument is NULL. A character
// found in from more than once takes its first place.
void Translate(sqlite3_context *context, int, sqlite3_value **arguments)
{
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    try {
        const Replacements &replacements = ReplacementsOf(arguments[1], arguments[2]);
        QList<uint> result;
        for (const uint point : CodePoints(arguments[0])) {
            const uint replacement = replacements.of.value(point, point);
            if (replacement != Replacements::Dropped)
                result << replacement;
        }
        const QByteArray text =
            QString::fromUcs4(reinterpret_cast<const char32_t *>(result.constData()), result.size()).toUtf8();
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void addTranslateFunction(sqlite3 *db)
{
    if (sqlite3_create_function_v2(db, "translate", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Translate, nullptr,
                                   nullptr, nullptr)
        != SQLITE_OK)
        throwFailure(QStringLiteral("Cannot add the SQL function translate"), db);
}

} // namespace db::detail
