#pragma once

#include "QVOperationLegacyUpgrade.h"

#include <QString>

namespace SQLite {
class Database;
}

// The one-time migration from the previous, single-user version: after the first sign-in of that
// version's user, its auto-sync choice moves into the settings store and every change it had
// recorded but not uploaded is replayed into the signed-in user's database and operation log, so
// that the next sync uploads it. A user-defaults mark records success; nothing runs again after.
//
// The previous version kept its data in the older database, "Quorva.sqlite" directly in the
// program's folder (beside the per-user folders), and its user in the user defaults. That file is
// upgraded in place and left where it is. Everything here runs on the main thread.
class QVV2LocalDataMigrate
{
public:
    // ---- The mark and the previous version's user ----
    // Whether the mark (QVKeyUpgradeMarkV40) is present and true.
    static bool isUpgraded();
    // Stores the mark and writes the user defaults; the result of the write.
    static bool setUpgraded();
    // The previous version's user id ("quorva_userinfo_userid") while the mark is not set and
    // the text is not blank; none otherwise.
    static QString upgradingUserId();
    // The previous version's e-mail ("quorva_userinfo_username") while the mark is not set, the
    // text is not blank and there is an upgrading user id; none otherwise. The login window
    // proposes it.
    static QString upgradingUserEmail();

    // ---- Settings ----
    // Stores "wifi" under QVKeyAutoSyncNetWorkCondition in the settings store when the previous
    // version synced only on Wi-Fi ("quorva_auto_sync_takes_place" is 1), else "any"; saves the
    // signed-in account, then the settings store, and gives the store's result.
    static bool migrateSettings();

    // ---- The older database ----
    static QString db1_0Path();
    // Whether the older database file exists.
    static bool isDB1_0Validate();
    // The one connection to the older database, opened on first use (read-write, create, full
    // mutex) and kept; nullptr, after the failed check "bRetCode", when it cannot be opened (the
    // next call tries again).
    static SQLite::Database *db1_0();
    // Closes that connection, so that the next db1_0() opens the file anew (tests replace it).
    static void closeDB1_0();

    // ---- Replaying the pending changes ----
    // How many pending changes of the older database are read at a time.
    static constexpr qint64 kPageSize = 50;

    // Replays every pending change of the older database, in row-id order and a page at a time,
    // into the signed-in user's database and operation log; true when the migration is complete.
    // A missing file has nothing to migrate (true). Before the replay the file is brought to its
    // last schema (its oldest pending-change table carried over).
    //
    // Each change stores its object's current state, read from the older file, and appends the
    // same operation; item types other than filter 1, tag 10, context 20, goal 25, subtask 27,
    // project 40, task 50 and comment 70 are skipped, and a change whose object is no longer in
    // the file, or cannot be stored, is dropped with a line. All of it is one transaction of the
    // user's database: when the file cannot be opened, upgraded or read (a damaged or partial
    // file) or an operation cannot be appended, the answer is false and the user's database is
    // left as it was, so that a later attempt starts over. The appended operations are announced
    // once everything is stored.
    static bool migrateModifiedDataToV4();
    // The same on a given connection to an older database file.
    static bool migrateModifiedDataToV4(SQLite::Database &db1_0);

    // Replays one change inside the replay's transaction: false only when the older file could not
    // be read or the operation not appended (the replay must then stop); true when it was
    // replayed, or dropped because its object is gone or cannot be stored.
    using Operation = QVOperationLegacyUpgrade::Operation;
    static bool upgradeFilter(const Operation &op, SQLite::Database &db);
    static bool upgradeTag(const Operation &op, SQLite::Database &db);
    static bool upgradeContext(const Operation &op, SQLite::Database &db);
    static bool upgradeGoal(const Operation &op, SQLite::Database &db);
    static bool upgradeSubTask(const Operation &op, SQLite::Database &db);
    static bool upgradeProject(const Operation &op, SQLite::Database &db);
    static bool upgradeTask(const Operation &op, SQLite::Database &db);
    static bool upgradeTaskComment(const Operation &op, SQLite::Database &db);

    // ---- After sign-in ----
    enum class Outcome {
        NotDue,     // migrated before, or the signed-in user is not the previous version's user
        Migrated,   // settings and pending changes carried over; the mark is set
        Failed,     // the mark stays unset; the next sign-in of that user tries again
    };
    // The step the application runs after each successful sign-in, before its main window opens:
    // while the mark is not set and `signedInUserId` is the previous version's user, moves the
    // settings, replays the pending changes and sets the mark when that succeeded. A failure is
    // stored as a local error report ("app", "Upgrade exist user data from v2 failed"); the caller
    // tells the user (lskey_client_upgrade_failed_tip) and reloads its in-memory lists either way.
    static Outcome migrateForSignedInUser(const QString &signedInUserId);

private:
    QVV2LocalDataMigrate() = delete;
};
