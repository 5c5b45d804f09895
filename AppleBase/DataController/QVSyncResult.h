#pragma once

#include "QVHttpRequestOperation.h"

#include <QString>
#include <QtGlobal>

// Outcomes of a pass that no reply carries, below every HTTP status.
inline constexpr qint64 QVSyncStatusStoreFailed = -1;   // objects of a page could not be stored
inline constexpr qint64 QVSyncStatusPullStalled = -2;   // a page did not raise the cursor
inline constexpr qint64 QVSyncStatusBadReply = -3;      // a page that cannot be read

// The outcome of one sync pass (or one page of the first download): the status that decided it,
// the server's maximum sequence number, and which kinds of objects the server changed locally.
// A pass resets the record once when it starts; every page then only adds to its flags.
class QVSyncResult
{
public:
    QVSyncResult() = default;
    static QVSyncResult syncResultWithCode(qint64 statusCode);

    // Status 200 and every flag off; maxUsn stays.
    void reset();
    // Whether a kind that the lists show was changed (contacts, guide tips, daily reviews and the
    // exception flag do not count).
    bool hasUpdateFromSync() const;
    // Adds the flags of another record (logical or); status and maxUsn are not touched.
    void mergeFlags(const QVSyncResult &other);
    QString description() const;

    qint64 statusCode = 200;
    // With status 0: why the last request got no answer.
    QVNoReply noReply = QVNoReply::None;
    // With a refusal for a limit (429, 503): the seconds the service asked to wait ("Retry-After"),
    // 0 when it named none.
    int retryAfterSeconds = 0;
    quint64 maxUsn = 0;
    bool tasksUpdated = false;
    bool projectsUpdated = false;
    bool contextsUpdated = false;
    bool goalsUpdated = false;
    bool subTasksUpdated = false;
    bool boxesUpdated = false;
    bool filtersUpdated = false;
    bool contactsUpdated = false;
    bool tagsUpdated = false;
    bool commentsUpdated = false;
    bool noticesUpdated = false;
    bool guideTipUpdated = false;
    bool dailyReviewUpdated = false;
    bool hasExceptionLog = false;
};
