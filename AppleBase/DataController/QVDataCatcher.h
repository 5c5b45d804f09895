#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "QVDownloadedPage.h"

class QVOperation;
class QVSyncResult;

// Writes what the sync service sends down into the user's database: a page of the pull or of the
// first download, the "data" of a find reply, a downloaded audio file or avatar. The server's
// version wins: before an object is stored its pending operations are deleted (daily reviews keep
// theirs), and both happen in one savepoint, so an object that cannot be stored keeps its pending
// operations (a task without pending operations, whose store is one statement, needs none). Each kind is stored in its own transaction, cut by a commit after every 1024th
// object. Main thread (or the blocked caller of the first download); no state between calls.
//
// A list whose value is not an array counts as missing; an element that is not a dictionary, or
// that names no object (no uuid; a daily review without date), is skipped with a log line. A
// value of the wrong type inside a dictionary reads as missing.
class QVDataCatcher
{
public:
    // What one reply did besides the result's flags.
    struct Outcome {
        // An object could not be written (or a kind's transaction failed): the page must be
        // pulled again, so its cursor must not move.
        bool storageFailed = false;
    };

    static QVDataCatcher &sharedInstance();

    // Stores one page, kind by kind, and ORs each kind's "updated" flag into `result`. True when
    // every step succeeded; false for a missing reply (nothing done) or a failed step (the later
    // steps still run). A missing "goals" list fails that step only.
    bool catchMixedObjects(const nlohmann::json *reply, QVSyncResult &result, bool fromCheckout,
                           Outcome *outcome = nullptr);
    // The same for a page read from its text (QVDownloadedPage): what is stored is what
    // catchMixedObjects stores for the same text parsed as a whole.
    bool catchPage(const QVDownloadedPage &page, QVSyncResult &result, bool fromCheckout, Outcome *outcome = nullptr);

    // The list steps; `updated` tells whether at least one object was applied. True on success.
    bool onDownloadBoxes(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadFilters(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadContacts(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadGoals(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadSubTasks(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadContexts(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadProjects(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadTags(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadTasks(const nlohmann::json *list, bool &updated, bool fromCheckout, Outcome *outcome = nullptr);
    bool onDownloadComments(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadGuideTips(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadDailyReviews(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    bool onDownloadNotices(const nlohmann::json *list, bool &updated, Outcome *outcome = nullptr);
    // The account's own record: merged into the current account, saved, its avatar queued and the
    // settings' change announced (QVNotificationNameAccountSettingsDidChange). The fields of the
    // account updates still queued keep their edits over it (QVUserAccount::takeServiceCopy).
    void onDownloadAccountInfo(const nlohmann::json *account);

    // A downloaded sound file (read from `fileName`) put into the stored note of that uuid.
    void onDownloadAudio(const QString &uuid, const QString &fileName);
    // A downloaded avatar (operation: item id = user id, extra id = image id) stored for its user.
    void onDownloadAvatar(const QVOperation &operation, const QByteArray &avatarData);

    // Objects are committed after every this many.
    static constexpr int commitEvery = 1024;

private:
    QVDataCatcher() = default;
    // The page's objects; the tasks from `tasks` when given, else from the reply's "tasks".
    bool catchObjects(const nlohmann::json *reply, const std::vector<QVDownloadedPage::TaskEntry> *tasks,
                      QVSyncResult &result, bool fromCheckout, Outcome *outcome);
};
