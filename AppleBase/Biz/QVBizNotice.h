#pragma once

#include "Notice.h"

// The rule service of notices: answers invitations, marks notices read and deletes them. Each
// writes only the columns it changes, with its operation, in one transaction. No cached list is
// reloaded. One process-wide instance; main thread only.
class QVBizNotice
{
public:
    static QVBizNotice &sharedInstance();

    bool passInvite(const NoticePtr &notice) const;     // result "PASS", queues 112
    bool rejectInvite(const NoticePtr &notice) const;   // result "REJECT", queues 111
    bool readNotice(const NoticePtr &notice) const;     // read = now, queues 110
    bool deleteNotice(const NoticePtr &notice) const;   // deleted = updated = now, queues 200

private:
    QVBizNotice() = default;
    bool answerInvite(const NoticePtr &notice, const QString &result, qint32 opType) const;
};
