/*
 * Adds, changes and deletes categories in the two category tables, keeping level codes, typed
 * codes and the rows that refer to a category consistent. Each public operation first checks its
 * table and key column, then does its reads, checks and writes as one piece of work inside
 * InTransaction. A check that fails throws a Refusal, which undoes the work and comes back as the
 * message to show. NextLevelCode is plain calculation and needs no database.
 */
#include "basedata/CategorySave.h"

#include "core/common/ErrorLog.h"
#include "core/data/BillCode.h"
#include "core/data/NameCode.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"


namespace {

// The position of a character is its digit value: "0" is 0, "a" is 10, "z" is 35.
const QString Alphabet = QString::fromLatin1(LevelCodeAlphabet);

// A failed check inside the transaction: rolled back, its message answered.
struct Refusal {
    QString message;
};

// Table and column names can't be bound as parameters and are put into the SQL text, so just two
// pairs pass: aa_companytype with companytypeid and aa_goodstype with goodstypeid.
bool KnownCategoryTable(const QString &table, const QString &keyColumn)
{
    return !CategoryUsersOf(table).table.isEmpty()
           && keyColumn == (table == QLatin1String("aa_companytype") ? QLatin1String("companytypeid")
                                                                      : QLatin1String("goodstypeid"));
}

int Count(db::Connection &connection, const QString &sql, const QVariantList &params)
{
    return connection.scalar(sql, params).toInt();
}

// Runs work in one transaction: the empty text once committed, a refusal's message, or failure
// after any other error (logged under siteCode); nothing is written unless work ends normally.
template <class Work>
QString InTransaction(const QString &siteCode, const QString &failure, Work work)
{
    try {
        db::Connection connection(DataConnDefName);
        // Declared after the connection and so destroyed before it: when work throws, the
        // transaction ends while its connection still exists.
        db::Transaction transaction(connection);
        work(connection);
        transaction.commit();
        return QString();
    } catch (const Refusal &refusal) {
        // A refusal is an expected answer to the operator, so it isn't written to the error log.
        return refusal.message;
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, siteCode, QString::fromUtf8(e.what()));
        return failure;
    }
}

} // namespace

CategoryUsers CategoryUsersOf(const QString &table)
{
    if (table == QLatin1String("aa_companytype"))
        return {QStringLiteral("aa_company"), QStringLiteral("companytypeid")};
    if (table == QLatin1String("aa_goodstype"))
        return {QStringLiteral("aa_goods"), QStringLiteral("goodstypeid")};
    // The empty table name is how KnownCategoryTable recognises a table that isn't a category
    // table.
    return {};
}

// Counts up in base 36 on the last two characters: after "0109" under "01" comes "010a", and after
// "010z" comes "0110".
QString NextLevelCode(const QString &parentCode, const QString &highest)
{
    if (highest.isEmpty())
        return parentCode + QStringLiteral("01");
    if (highest.size() < 2)
        return QString();
    // The column compares without case, so a code typed in capitals by another program counts as
    // the same code.
    const QString last2 = highest.right(2).toLower();
    const qsizetype first = Alphabet.indexOf(last2.at(0));
    const qsizetype second = Alphabet.indexOf(last2.at(1));
    if (first < 0 || second < 0)
        return QString();
    // "zz" has no successor of two characters. The empty answer makes SaveCategory refuse, where a
    // longer code would break the fixed two characters per level.
    const qsizetype top = Alphabet.size() - 1;
    if (first == top && second == top)
        return QString();
    // The last character is at "z", so it returns to "0" and the one before it moves up; that one
    // can't be "z" too, as this was ruled out above.
    if (second == top)
        return parentCode + Alphabet.at(first + 1) + Alphabet.at(0);
    return parentCode + Alphabet.at(first) + Alphabet.at(second + 1);
}

QString SaveCategory(const QString &table, const QString &keyColumn, int parentId, const QString &name,
                     const QString &code)
{
    if (!KnownCategoryTable(table, keyColumn))
        return QStringLiteral("保存失败！");
    // Read, checked and written under one write lock: no other writer can take the same level code
    // between the read of the highest one and the insert.
    return InTransaction(QStringLiteral("A_10001"), QStringLiteral("保存失败！"), [&](db::Connection &connection) {
        QString parentCode;
        QString highest;
        if (parentId == -1) {
            highest = connection.scalar(QStringLiteral("select max(levelcode) from %1 where parentid=-1").arg(table))
                          .toString();
        } else {
            // A parent that no longer exists yields an empty code here; the count further down
            // refuses the insert in that case.
            parentCode = connection
                             .scalar(QStringLiteral("select levelcode from %1 where %2=?1").arg(table, keyColumn),
                                     {parentId})
                             .toString();
            // Direct children only: for parent "01" these are codes of length 4 that begin with
            // "01", so a grandchild such as "010203" is left out. With equal lengths and digits
            // sorting before letters, the greatest text is also the highest number.
            highest = connection
                          .scalar(QStringLiteral("select max(levelcode) from %1 where length(levelcode)=?1 "
                                                 "and substr(levelcode,1,?2)=?3")
                                      .arg(table),
                                  {parentCode.size() + 2, parentCode.size(), parentCode})
                          .toString();
        }
        const QString levelCode = NextLevelCode(parentCode, highest);
        if (levelCode.isEmpty())
            throw Refusal{QStringLiteral("节点溢出！")};
        // An empty code box checks a code no category is meant to have, so a level code taken over
        // as code is never compared with typed codes.
        const QString checkedCode = code.isEmpty() ? QStringLiteral("qvtop2021") : code;
        if (Count(connection, QStringLiteral("select count(*) from %1 where tablecode=?1").arg(table), {checkedCode}) > 0)
            throw Refusal{QStringLiteral("编号重复，请重新输入！")};
        // Top-level categories have parentId -1 and no parent row to look for.
        if (parentId > 0
            && Count(connection, QStringLiteral("select count(*) from %1 where %2=?1").arg(table, keyColumn), {parentId})
                   == 0)
            throw Refusal{QStringLiteral("您所选择的隶属于(父项)已被其他用户删除，请重新选择！")};
        // Taken inside the transaction and after all checks, so a refused add doesn't get as far
        // as asking for a key.
        const qint64 key = NextTableKey(connection, table);
        connection.exec(QStringLiteral("insert into %1(name,namecode,parentid,tablecode,levelcode,%2)"
                                       "values(?1,?2,?3,?4,?5,?6)")
                            .arg(table, keyColumn),
                        {name, GetNameCode(name), parentId, code.isEmpty() ? levelCode : code, levelCode, key});
    });
}

QString UpdateCategory(const QString &table, const QString &keyColumn, int id, const QString &name,
                       const QString &code, bool nameChanged, bool codeChanged)
{
    if (!KnownCategoryTable(table, keyColumn))
        return QStringLiteral("保存失败！");
    return InTransaction(QStringLiteral("A_10002"), QStringLiteral("保存失败！"), [&](db::Connection &connection) {
        if (Count(connection, QStringLiteral("select count(*) from %1 where %2=?1").arg(table, keyColumn), {id}) == 0)
            throw Refusal{QStringLiteral("保存失败！该资料不存在！")};
        // The row still holds its old code at this point, so a hit is another category. The caller
        // must set codeChanged only for a code that really differs, or the row would be refused
        // because of itself.
        if (codeChanged
            && Count(connection, QStringLiteral("select count(*) from %1 where tablecode=?1").arg(table), {code}) > 0)
            throw Refusal{QStringLiteral("保存失败！该资料已存在！")};
        if (nameChanged)
            connection.exec(QStringLiteral("update %1 set name=?1,namecode=?2 where %2=?3").arg(table, keyColumn),
                            {name, GetNameCode(name), id});
        // Written even when codeChanged is false, so code must then be the current one. The level
        // code stays as it is, and the categories below need no update.
        connection.exec(QStringLiteral("update %1 set tablecode=?1 where %2=?2").arg(table, keyColumn), {code, id});
    });
}

QString DeleteCategory(const QString &table, const QString &keyColumn, int id)
{
    if (!KnownCategoryTable(table, keyColumn))
        return QStringLiteral("删除失败！");
    const CategoryUsers users = CategoryUsersOf(table);
    return InTransaction(QStringLiteral("A_10003"), QStringLiteral("删除失败！"), [&](db::Connection &connection) {
        // Children are found by parentid; deleting their parent would leave them pointing to a
        // missing row.
        if (Count(connection, QStringLiteral("select count(*) from %1 where parentid=?1").arg(table), {id}) > 0)
            throw Refusal{QStringLiteral("该类别包含下级分类，请先删除下级分类！")};
        // References are cleared before the category goes; if the delete fails, the transaction
        // takes this back as well.
        connection.exec(QStringLiteral("update %1 set %2=0 where %2=?1").arg(users.table, users.column), {id});
        connection.exec(QStringLiteral("delete from %1 where %2=?1").arg(table, keyColumn), {id});
    });
}

QString DeleteAllCategories(const QString &table, const QString &keyColumn)
{
    if (!KnownCategoryTable(table, keyColumn))
        return QStringLiteral("删除失败！");
    const CategoryUsers users = CategoryUsersOf(table);
    return InTransaction(QStringLiteral("A_10003"), QStringLiteral("删除失败！"), [&](db::Connection &connection) {
        // Rows already at 0 are passed over, so only those that had a category are written.
        connection.exec(QStringLiteral("update %1 set %2=0 where %2<>0").arg(users.table, users.column));
        connection.exec(QStringLiteral("delete from %1").arg(table));
    });
}
