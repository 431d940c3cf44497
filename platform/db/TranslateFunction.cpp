#include "platform/db/SqliteSupport.h"

#include <QList>
#include <QString>
#include <new>

namespace db::detail {
namespace {

QList<uint> CodePoints(sqlite3_value *value)
{
    return textValue(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)).toUcs4();
}

// translate(text, from, to): text with every character found in from replaced by the character at
// the same place in to, or left out when to is shorter; NULL when any argument is NULL.
void Translate(sqlite3_context *context, int, sqlite3_value **arguments)
{
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    try {
        const QList<uint> from = CodePoints(arguments[1]);
        const QList<uint> to = CodePoints(arguments[2]);
        QList<uint> result;
        for (const uint point : CodePoints(arguments[0])) {
            const qsizetype at = from.indexOf(point);
            if (at < 0)
                result << point;
            else if (at < to.size())
                result << to.at(at);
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
