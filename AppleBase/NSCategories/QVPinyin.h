#pragma once

#include <QString>

// The pinyin form of a text: every character with a Hanyu Pinyin reading becomes its first
// reading, without tone marks, "ü" written as "v", in lower case; the readings are joined with no
// separator and every other character stays as it is. "张三 Li" gives "zhangsan Li". Safe from
// any thread.
QString QVPinyinString(const QString &text);

// The pinyin form without letter case and with full-width forms as their half-width letters:
// two texts compare as their sort texts' UTF-16 code units.
QString QVPinyinSortText(const QString &text);

// The pinyin forms of two texts compared without regard to letter case or to full-width against
// half-width forms: -1, 0 or +1.
int QVComparePinyin(const QString &first, const QString &second);
