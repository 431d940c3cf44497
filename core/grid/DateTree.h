#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;

// The date tree beside the bill query and the logs: "全部" with the periods 今日, 昨日, 本周, 上周,
// 本月, 上月, 今年, 去年 (and extraNodes after them), expanded, with 今日 picked.
void FillDateTree(QTreeWidget *tree, const QStringList &extraNodes = {});
// " and " with the picked period's condition on dateField; empty while "全部" is picked.
QString DateTreeCondition(const QTreeWidget *tree, const QString &dateField);
