#pragma once

#include <QString>
#include <QtGlobal>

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
