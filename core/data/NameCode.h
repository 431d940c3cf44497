#pragma once

#include <QString>

// The pinyin initials of a name (its namecode), for quick search in the lookup lists: each
// character of the GB2312 national set becomes the upper-case first letter of its reading; every
// other character is copied unchanged. A character that GBK cannot hold becomes "?", as it would
// in the GBK code page. Empty text gives empty text.
QString GetNameCode(const QString &text);

// One letter (or "[" for an entry without reading) per GB2312 level-2 character, rows 56 to 87 in
// code order; generated, see tools/gen_namecode.
extern const char NameCodeLevel2Table[3009];
