#pragma once

#include "Tag.h"

// The tag rule service: stores new and changed tags, each row with its operation (1 for a new tag,
// 100 for a changed one) in one transaction. A new tag refreshes the cached tag names. Callers
// decide which names are new; two tags of one title are not prevented here. Main thread only.
class QVBizTag
{
public:
    // A new object on every call; it holds no state.
    static QVBizTag sharedInstance() { return {}; }

    // False for no tag or an empty title; a title of more than MaxTitleLength UTF-16 units is cut
    // (never inside a surrogate pair). The title is not trimmed.
    bool saveTag(const TagPtr &tag) const;

    static constexpr qsizetype MaxTitleLength = 30;
};
