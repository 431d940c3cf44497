#pragma once

#include <QString>

// The two category trees (aa_companytype of the payees, aa_goodstype of the payment items) share
// their columns. A category's levelcode is its parent's level code followed by two characters of
// LevelCodeAlphabet, so a category and everything below it are the rows whose level code begins
// with its own; "01" to "zz" gives one parent at most 1,295 children. Level codes never change.

inline constexpr char LevelCodeAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The level code of the next child of parentCode ("" for the top level) after highest, the
// greatest level code among its children (empty when it has none). Empty when the level is full
// or highest is no level code of this alphabet.
QString NextLevelCode(const QString &parentCode, const QString &highest);

// Adds a category under parentId (-1: top level) in one transaction: the level code is computed,
// the typed code checked and the row inserted with the table's next key, so two quick adds never
// share a level code (a unique index backs it). An empty code stores the level code as tablecode.
// The empty text on success, else the message to show: "节点溢出！", "编号重复，请重新输入！",
// "您所选择的隶属于(父项)已被其他用户删除，请重新选择！" or "保存失败！".
[[nodiscard]] QString SaveCategory(const QString &table, const QString &keyColumn, int parentId,
                                   const QString &name, const QString &code);

// Changes name and code of category id; nameChanged refreshes the initials, codeChanged checks the
// code against the other categories. The empty text, "保存失败！该资料不存在！",
// "保存失败！该资料已存在！" or "保存失败！".
[[nodiscard]] QString UpdateCategory(const QString &table, const QString &keyColumn, int id, const QString &name,
                                     const QString &code, bool nameChanged, bool codeChanged);

// Deletes category id unless it has sub-categories; the payees or payment items that named it
// fall back to no category (0) in the same transaction, so no row keeps a stale key. The empty
// text, "该类别包含下级分类，请先删除下级分类！" or "删除失败！".
[[nodiscard]] QString DeleteCategory(const QString &table, const QString &keyColumn, int id);

// Deletes every category of the table; every payee or payment item falls back to no category in
// the same transaction. The empty text or "删除失败！".
[[nodiscard]] QString DeleteAllCategories(const QString &table, const QString &keyColumn);

// The table whose rows point into the category table and its category column: aa_company and
// companytypeid for aa_companytype, aa_goods and goodstypeid for aa_goodstype.
struct CategoryUsers {
    QString table;
    QString column;
};
CategoryUsers CategoryUsersOf(const QString &table);
