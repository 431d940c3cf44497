#pragma once

#include <QString>

// The two refresh commands of the tool tab, in one transaction on a connection of their own.
// Mode 0: every key counter of xt_tablekey is raised to its table's largest key (a counter is never
// moved back, so keys handed out and since deleted are not handed out again), and the sums of each
// slip's lines (ss_salesum) and those per month and header columns (ss_salemonthsum) are made afresh
// from the lines. Mode 1: the pinyin initials (namecode) of every row of the base-data tables that
// have name and namecode.
// Tables whose name is no plain SQL name or whose key column does not follow the naming rule
// (the name after its three-character prefix + "id") are left alone.
// Empty text on success, "刷新失败！" after a failure (nothing changed, the cause in the error log).
QString RefreshKeysOrPinyin(int RefreshMode);
