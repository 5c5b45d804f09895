#pragma once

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

private:
    QVV2LocalDataMigrate() = delete;
};
