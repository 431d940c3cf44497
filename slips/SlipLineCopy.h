#pragma once

#include <QStringList>

namespace db {
class MemTable;
}

// Appends every row of source to lines as new rows, field by field in the types of lines (texts as
// texts, dates as their text or empty, numbers as numbers), leaving out the fields named in skip;
// each row is posted, so the lines' before-post hook computes its amounts. The first line becomes
// current. How a copied slip and a payment template fill the lines.
void AppendCopiedRows(db::MemTable &lines, const db::MemTable &source, const QStringList &skip);
