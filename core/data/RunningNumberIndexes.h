#pragma once

namespace db {
class Connection;
}

// A numbering rule that runs on across dates and marks numbers on from the largest number that any
// code of its kind ends in, read at the rule's width. That number is no start of the code, so no
// index on the codes answers it; an index on the number itself, read at that width
// (RightDigitsSql), answers it in one seek. The width is a setting, so these indexes follow the
// rules: one per table and width that a rule running on reads, named
// "<table>_<code column>_tail<width>", led by the column of the slip kind where the table holds two
// kinds.
//
// Creates the index of every rule that runs on and drops those of this kind that no rule reads any
// more, on connection (inside its transaction when it has one). A new index reads its table once;
// when the indexes match the rules already, only the rules and the schema are read. Throws
// db::Error.
void KeepRunningNumberIndexes(db::Connection &connection);
