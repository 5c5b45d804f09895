#pragma once

#include "QVDBAudio.h"
#include "QVDBBox.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBDailyReview.h"
#include "QVDBEntityLookups.h"
#include "QVDBException.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBGuideTip.h"
#include "QVDBNotice.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBSyncCursor.h"
#include "QVDBTag.h"
#include "QVDBTask.h"
#include "QVDBTaskComment.h"
#include "QVDBUserAvatar.h"
#include "QVDatabaseDelegate.h"

#include <QString>
#include <memory>
#include <optional>


// The signed-in user's database: the file in the user's folder and one table-access object per
// entity. The table-access objects hold no state; each takes the shared connection of
// SQLiteManager anew for every operation. The table classes of the other entities (box, filter,
// goal, project, task, context, notice, comment, tag, subtask, audio note, contact, avatar,
// guide tip, daily review) are members of their own alongside dbException, each reached through
// a getter of the same form (dbBox(), dbTask(), …).
//
// The file is "Quorva.sqlite" in the process's current directory (the user's folder). When it is
// missing, the empty template compiled into the program is copied there: into a temporary file in
// the same folder first, then renamed into place, so an interrupted or failed copy never leaves a
// partial database behind, and a file that exists is never replaced.
class QVDatabase
{
public:
    // A new database object for the current directory's file; null, after a "bRetCode" process
    // error, when the file can neither be found nor made.
    static std::shared_ptr<QVDatabase> create();
    // The current user's database, or null before InitDB succeeded: the one way to reach it. Safe
    // from any thread (local error reports may be made on any thread).
    static std::shared_ptr<QVDatabase> current();
    // Puts `database` (null to close) in place of the current one and hands back the previous one,
    // for the caller to release outside the lock, and makes the entities' look-ups answer from the
    // current database (QVDBEntityLookups::install). InitDB swaps through it; tests and tools close
    // the database or put one back with it.
    static std::shared_ptr<QVDatabase> replaceCurrent(std::shared_ptr<QVDatabase> database);

    const QVDBException &dbException() const { return m_dbException; }
    const QVDBSubtask &dbSubTask() const { return m_dbSubTask; }
    const QVDBTaskComment &dbComment() const { return m_dbComment; }
    const QVDBAudio &dbAudio() const { return m_dbAudio; }
    const QVDBUserAvatar &dbUserAvatar() const { return m_dbUserAvatar; }
    const QVDBGuideTip &dbGuideTip() const { return m_dbGuideTip; }
    const QVDBProject &dbProject() const { return m_dbProject; }
    const QVDBContact &dbContact() const { return m_dbContact; }
    const QVDBFilter &dbFilter() const { return m_dbFilter; }
    // Stateless tables: one process-wide object each, shared by every database object.
    const QVDBContext &dbContext() const { return m_dbContext; }
    const QVDBGoal &dbGoal() const { return m_dbGoal; }
    const QVDBTag &dbTag() const { return m_dbTag; }
    const QVDBBox &dbBox() const { return m_dbBox; }
    const QVDBTask &dbTask() const { return m_dbTask; }
    const QVDBNotice &dbNotice() const { return m_dbNotice; }
    const QVDBDailyReview &dbDailyReview() const { return m_dbDailyReview; }
    // The store's copy of the pull cursor.
    const QVDBSyncCursor &dbSyncCursor() const { return m_dbSyncCursor; }
    // The stored row of a project, context, goal or filter, found by the object's uuid; null when
    // there is none (or the object is of another kind).
    QVObjectPtr storedCopyOf(const QVObject &object) const;
    // The stored copy while the object still has its place in the sidebar's lists; null when its
    // row is gone or deleted, or when the project or goal lies in the Trash.
    QVObjectPtr storedListedCopyOf(const QVObject &object) const;
    // What entities read from this database (QVEntityLookups::current() while it is current).
    const QVEntityLookups &entityLookups() const { return m_entityLookups; }

    // The engine's delegate (not owned; nullptr removes it), read safely from any thread.
    static void setDelegate(QVDatabaseDelegate *delegate);
    static QVDatabaseDelegate *delegate();

    // Makes sure the current directory holds the database file and records its path.
    bool initDBFile();
    // The same for a given folder, which is created (with missing parents) when it does not exist.
    static bool initDBFileInDirectory(const QString &directory);

    // Writes the server's sequence number back into the uploaded item's row, chosen by item type:
    // box 1, filter 2, tag 10, context 20, goal 25, subtask 27, contact 30, project 40, comment 70,
    // notice 80, audio note 210 and guide tip 230 through updateUSNColumn; task 50 through the
    // task table (the row of that uuid and repeat number `plusid`, the task itself when empty);
    // daily review 240 through the daily-review table (`uuid` is then the review's date text);
    // account 90 through the delegate's updateAccountUSN; avatar 300 answers false and logs nothing; any other type
    // answers false after the "[Assert]" line "Unknown item type".
    bool updateUSN(quint64 usn, qint32 itemType, const QString &uuid, const QString &plusid);
    // "update '<table>' set zusn=? where zuuid=?": true when the statement ran, whether or not a
    // row matched. A failure reports under the table's category word.
    bool updateUSNColumn(quint64 usn, const QString &table, const QString &uuid);
    // The sequence number of the stored row of an item, found as updateUSN finds it (the kinds of
    // its list but the account and avatars): none in `usn` when no such row is stored. False when
    // the kind has no rows here or the row cannot be read.
    bool storedUSN(qint32 itemType, const QString &uuid, const QString &plusid, std::optional<quint64> &usn) const;

    // The marks of the task (50) or project (40) rows awaiting the service's media links
    // (zmedias_unreceived, see QVMediasAwaited): the rows marked `from` (every marked row for None)
    // take the mark `to` (None: received). False for another kind or when the statement failed.
    bool remarkAwaitedMedias(qint32 itemType, QVMediasAwaited from, QVMediasAwaited to) const;
    // Whether a task (50) or project (40) row awaits its links; none for another kind or when
    // that cannot be read.
    std::optional<bool> awaitsMedias(qint32 itemType) const;

private:
    QVDatabase() = default;
    bool updateUSNColumn(quint64 usn, const QString &table, const QString &uuid, const QString &category);

    QVDBException m_dbException;
    QVDBContext m_dbContext;
    QVDBGoal m_dbGoal;
    QVDBTag m_dbTag;
    QVDBBox m_dbBox;
    QVDBSubtask m_dbSubTask;
    QVDBTaskComment m_dbComment;
    QVDBAudio m_dbAudio;
    QVDBUserAvatar m_dbUserAvatar;
    QVDBGuideTip m_dbGuideTip;
    QVDBProject m_dbProject;
    QVDBContact m_dbContact;
    QVDBTask m_dbTask;
    QVDBFilter m_dbFilter;
    QVDBNotice m_dbNotice;
    QVDBDailyReview m_dbDailyReview;
    QVDBSyncCursor m_dbSyncCursor;
    QVDBEntityLookups m_entityLookups{*this};
};

// Makes a new QVDatabase for the current directory the current one, releasing the previous one;
// false, with no current database, after a "g_Database != nil" process error or when the file there
// is damaged or another program's (InitDB(QVStoreFileCheck *)). Once open: tells the delegate.
bool InitDB();
