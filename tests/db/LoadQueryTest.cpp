/*
 * Checks how rows read by db::LoadQuery end up in a db::MemTable. One test starts with a table
 * without fields, so the query's columns have to create them; the other starts with fields in
 * place, so columns are matched to those. Both build an encrypted file with makeFile first,
 * because a Connection is opened by a name that must already be defined. After either load the
 * change log has to be empty.
 */
#include "DbTestSupport.h"

TEST_F(DbFileTest, LoadQueryMakesTypedFieldsFromDeclaredTypes)
{
    makeFile(QStringLiteral("data.db"), QStringLiteral(
        "create table bill (billid varchar(36) primary key, billdate date, created datetime,"
        " amount money, qty integer, printed bit, photo blob, note memo);"
        "insert into bill values ('b1', '2024-03-01', '2024-03-01 08:00:00', 12, 3, 1, x'00ff', char(65279)||'x');"
        "insert into bill values ('b2', null, null, 12.5, null, 0, null, null);"));
    db::Connection connection(QStringLiteral("data.db"));
    // An expression has no declared type in SQLite, so Integer for twice cannot come from the
    // table definition. The order by fixes b1 as row 0 and b2 as row 1 for the checks below.
    db::Statement query = connection.prepare(
        QStringLiteral("select billid, billdate, created, amount, qty, printed, photo, note, qty * 2 as twice"
                       " from bill order by billid"));
    db::MemTable table;
    ASSERT_EQ(db::LoadQuery(query, table), 2);

    const struct {
        const char *field;
        db::FieldType type;
    } expected[] = {
        {"billid", db::FieldType::Text},   {"billdate", db::FieldType::Date},
        {"created", db::FieldType::DateTime}, {"amount", db::FieldType::Float},
        {"qty", db::FieldType::Integer},   {"printed", db::FieldType::Boolean},
        {"photo", db::FieldType::Blob},    {"note", db::FieldType::Text},
        {"twice", db::FieldType::Integer},
    };
    ASSERT_EQ(table.fieldCount(), int(std::size(expected)));
    for (const auto &e : expected) {
        SCOPED_TRACE(e.field);
        const int index = table.fieldIndex(QString::fromUtf8(e.field));
        ASSERT_GE(index, 0);
        EXPECT_EQ(table.fieldType(index), e.type);
    }
    // Row b1 stores 12 without a fraction, so a Double here shows that the money column decides
    // the type and not the single value.
    EXPECT_EQ(table.value(0, QStringLiteral("amount")).typeId(), QMetaType::Double);
    EXPECT_EQ(table.value(0, QStringLiteral("billdate")).toString(), QStringLiteral("2024-03-01"));
    // The length 2 must be given because the data starts with a zero byte, where measuring it as a
    // C string would stop.
    EXPECT_EQ(table.value(0, QStringLiteral("photo")).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(table.value(0, QStringLiteral("note")).toString(), QStringLiteral("\ufeffx")) << "a text keeps a U+FEFF at its start";
    EXPECT_TRUE(table.value(1, QStringLiteral("qty")).isNull());
    EXPECT_EQ(table.changeCount(), 0);
    EXPECT_EQ(table.currentRow(), 0);
}

TEST_F(DbFileTest, LoadQueryIntoExistingFieldsMatchesByName)
{
    makeFile(QStringLiteral("data.db"), QStringLiteral(
        "create table t (code text, name text, extra text); insert into t values ('01', '甲', 'e');"));
    db::MemTable table;
    // NAME differs in case from the column and the fields stand in another order than the select
    // list, so neither position nor exact spelling can produce the match.
    table.addField(QStringLiteral("NAME"));
    table.addField(QStringLiteral("code"));
    table.addField(QStringLiteral("local"));
    // This row and the edit logged on it must both be gone after the load, which replaces rows
    // instead of adding to them.
    table.loadRows({{QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old")}});
    table.setValue(0, 0, QStringLiteral("changed"));

    db::Connection connection(QStringLiteral("data.db"));
    db::Statement query = connection.prepare(QStringLiteral("select code, name, extra from t"));
    ASSERT_EQ(db::LoadQuery(query, table), 1);
    // Values follow the table's field order. The column extra has no field and is dropped, while
    // local has no column and becomes null.
    EXPECT_EQ(table.rowValues(0), (QVariantList{QStringLiteral("甲"), QStringLiteral("01"), QVariant()}));
    EXPECT_EQ(table.changeCount(), 0);
}
