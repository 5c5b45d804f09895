#pragma once

#include "Notice.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <nlohmann/json_fwd.hpp>

// The notice table (znotice): one row per notice, keyed by ZUUID. Holds no state; every operation
// takes the shared connection anew. Every write is one statement and joins a transaction the
// caller has open.
//
// Three notice types are never shown ("AUTO_ACTIVATE_PROJECT", "ACTIVATE_BY_TASK", "REMINDER"):
// every finder and the unread count leave them out, so the list of unread notices and their count
// always agree.
//
// Failures answer false, none, an empty list or 0 after a process error; when SQLite reported the
// error, a local error report follows under "notice". Every outside value is bound.
class QVDBNotice
{
public:
    // Inserts the row or updates the row of the same uuid; ZUSN is written only for a copy from
    // the server. A notice without uuid is refused (nothing is written).
    bool save(const NoticePtr &notice, bool fromServer) const;
    // Deletes the notice's row for good.
    bool destroy(const NoticePtr &notice) const;
    // Whether a row has that uuid; an empty uuid logs "Empty UUID" and counts as absent.
    bool isIdExist(const QString &uuid) const;

    // Narrow updates of one row: the answer to an invitation, the read time (unset makes the
    // notice unread again), the deletion time; each also rewrites ZUPDATED and nothing else. A
    // notice without uuid is refused.
    bool updateContactApplicationResult(const NoticePtr &notice) const;
    bool updateReadStatus(const NoticePtr &notice) const;
    bool deleteNotice(const NoticePtr &notice) const;

    // The notice with that uuid; null when none is shown, and for an empty uuid without a query.
    NoticePtr findById(const QString &uuid) const;
    // The newest `count` notices that are not deleted, newest first.
    QList<NoticePtr> findWithMaxCount(qint64 count) const;
    // The unread, not popped up, not deleted notices with a higher sequence number, newest first;
    // with `forcePopup` only those to be popped up on their own.
    QList<NoticePtr> findUnreadAfterUSN(quint64 usn, bool forcePopup) const;
    // The number of notices findWithUnread gives.
    qint64 countOfUnreadNotice() const;
    // Every unread notice that is not deleted.
    QList<NoticePtr> findWithUnread() const;

    // False for the three types that are never shown, true for any other (a missing type too).
    static bool validateNotice(const Notice &notice);
    static bool validateNoticeType(const QString &type);
    // The display list as pretty-printed JSON (an array of texts); null for no list.
    static QString jsonStringForContents(const std::optional<QStringList> &contents);
    // The list of a JSON text; none for a blank text or one that is not a JSON array. Entries that
    // are not texts are skipped.
    static std::optional<QStringList> bodyContentsFromJson(const QString &text);

    // Column name → value of the notice's row (ZUSN only when fromServer).
    nlohmann::json sqlParametersDictionaryOfNotice(const Notice &notice, bool fromServer) const;
    // One notice per row of a kept type, in the statement's order; empty on failure.
    QList<NoticePtr> queryNotices(const QString &sql, const QList<QVSQLValue> &args = {}) const;

private:
    bool updateColumn(const NoticePtr &notice, const char *column, const QVSQLValue &value,
                      const QString &operation) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBNotice"), QStringLiteral("znotice"), QStringLiteral("ZUUID"),
                            QStringLiteral("notice")};
};
