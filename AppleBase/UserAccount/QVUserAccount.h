#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "QVDate.h"
#include "QVKeychain.h"

class QVUserAccount;

// Told about changes of the account's plan and review settings, and about a new current account
// (keyPath null). Registered observers are held weakly: the owner removes one before it goes.
class QVUserAccountObserver
{
public:
    virtual ~QVUserAccountObserver() = default;
    virtual void userAccountAttributeHasChanged(QVUserAccount *account, const QString &keyPath)
    {
        Q_UNUSED(account);
        Q_UNUSED(keyPath);
    }
};

// Change notices of account properties, posted on QVNotificationCenter's default centre around a
// change, with the property name under QVKeyNotificationUserInfoKeyPath in the details.
inline const QString QVNotificationNameUserAccountWillChangeValue = QStringLiteral("QVNotificationNameUserAccountWillChangeValue");
inline const QString QVNotificationNameUserAccountDidChangeValue = QStringLiteral("QVNotificationNameUserAccountDidChangeValue");
inline const QString QVKeyNotificationUserInfoKeyPath = QStringLiteral("keyPath");

// Posted on QVNotificationCenter's default centre (on the main thread) after the account's settings
// changed, here (the preferences, the plan and review set-up) or on another computer (a sync
// brought its copy): what shows times, dates, the week or the plan and review prompts follows.
inline const QString QVNotificationNameAccountSettingsDidChange = QStringLiteral("QVNotificationNameAccountSettingsDidChange");

// Property names used as key paths of the notices and observer calls.
inline const QString QVUserAccountKeyPathDailyPlanningTimes = QStringLiteral("dailyPlanningTimes");
inline const QString QVUserAccountKeyPathDailyReviewTimes = QStringLiteral("dailyReviewTimes");
inline const QString QVUserAccountKeyPathPlanreviewRemindOnWeekends = QStringLiteral("planreviewRemindOnWeekends");
inline const QString QVUserAccountKeyPathRemindDailyPlan = QStringLiteral("remindDailyPlan");
inline const QString QVUserAccountKeyPathRemindDailyReview = QStringLiteral("remindDailyReview");
inline const QString QVUserAccountKeyPathDailyPlanCompleteDate = QStringLiteral("dailyPlanCompleteDate");

// The current-state file of the user's folder and its one key.
inline const QString QVUserCurrentStateFileName = QStringLiteral("UserCurrentState.plist");
inline const QString kQVUserCurrentStateKeyDailyPlanCompleteDate = QStringLiteral("key_daily_plan_complete_date");

// The edits of the account updates still queued (QVOperation::queuedAccountEdits): whether one is
// queued, and the fields they changed, each by its key in the update's body with the value it held
// before the first of those edits (compact JSON), the base that a copy from the service is
// compared with. An update queued by an older version names no fields: then every field the
// update sends counts as edited, under the stamp rule of takeUnsentEdits(edited).
struct QVAccountUnsentEdits
{
    bool queued = false;
    bool fieldsKnown = true;
    QHash<QString, QString> bases;

    // Adds the note of one queued update (its payload, see QVUserAccount::takeEditNote), oldest
    // first: the first base of a field stays.
    void addQueuedUpdate(const QString &note);
};

// The signed-in account: the profile as the sync service sends it, the settings synced with it,
// its sequence number and the tokens of provider sign-ins. The record lives in "account.xml" of
// the user's folder (the process's current directory); the password and both tokens live only in
// the keychain, under the service QVStrKeychainServiceName, and the password of the account last
// stored or read also in memory. Main thread only, except the current-state entry, which any
// thread may read and write, and the keychain password calls.
class QVUserAccount
{
public:
    QVUserAccount();
    ~QVUserAccount();
    QVUserAccount(const QVUserAccount &) = delete;
    QVUserAccount &operator=(const QVUserAccount &) = delete;

    // The process-wide account, made empty on first use. resetCurrentAccount() puts a new, empty
    // one in its place and tells the observers; the replaced object stays alive, so a reference
    // kept across a reset reaches a valid account that is no longer current.
    static QVUserAccount &currentAccount();
    static void resetCurrentAccount();

    static void addObserver(QVUserAccountObserver *observer);      // each once
    static void removeObserver(QVUserAccountObserver *observer);

    // Login state: an e-mail that is not blank and a stored password that is not blank (from
    // memory once read, see keychainGetPassword).
    static bool hasLoggedIn();
    // Signs out: deletes the stored password and forgets the last signed-in user. A blank e-mail
    // does nothing.
    static void setNotLoggedIn();
    static bool hasBindGCalSync();
    static void updateUserOpenIdProvider(const QString &provider, const QString &token);
    // Raises the sequence number and saves; a lower number changes nothing and gives false.
    static bool updateUserUSN(quint64 usn);
    // Posts QVNotificationNameAccountSettingsDidChange; from any thread.
    static void announceSettingsChanged();

    // Wipes the signed-in user's local data after a failed sign-in setup.
    static void cleanAccountData();
    // Deletes every row of the user tables in one transaction; false (rolled back) on failure.
    static bool clearLocalDatabase();

    static bool updateLastLoginUser();
    static void clearLastLoginUser();
    static QString lastLoginUserId();

    // The account password in the keychain (service "Quorva", account = the user name), from any
    // thread. One user's password, once stored (and read back) or read, is kept in memory and
    // answered from there without asking the keychain again, so that after the first read at
    // start-up the signed-in check runs no keychain call and no event loop. A failed or empty
    // read is not kept: the next call asks again. A delete forgets it, whatever the keychain
    // answers; so does installing another keychain (QVKeychain::setInstance).
    // keychainSaveAccount succeeds only when the keychain gives the password back.
    static bool keychainSaveAccount(const QString &userName, const QString &password);
    static QString keychainGetPassword(const QString &userName);
    static bool keychainDeleteAccount(const QString &userName);
    // Why the last keychainGetPassword gave no password: NoError after it gave one (or before
    // any), NotFound when none is stored, else the keychain's failure (locked, no store).
    static QVKeychain::Error passwordReadError();

    // Keychain account names of the two token items of a user: "<e-mail>#quorvaToken" and
    // "<e-mail>#googleCalendarToken", never equal to the bare e-mail of the password item.
    static QString quorvaTokenKeychainAccount(const QString &email);
    static QString googleCalendarTokenKeychainAccount(const QString &email);

    // A user id names the user's folder: only 1 to 64 letters, digits, '-' and '_' are accepted.
    static bool isSafeUserId(const QString &userId);

    // Fills the record from the service's JSON object or the file form; false only when `dict` is
    // not an object. An unsafe "uuid" is refused with an error line and the previous id kept.
    bool updateWithDictionary(const nlohmann::json &dict);
    // Lays over this record (the service's copy) the fields an account update sends that the user
    // edits (profile and settings; not the sequence number, the addresses or the stamps) from
    // `edited`, the same user's record with edits not yet sent, unless this copy changed after it
    // (a later "updated": another computer's edit wins); a field the update leaves out (a blank
    // text, weekday 0) keeps this copy's value, as the service does. False when nothing was taken.
    // This is the rule for edits whose fields are not known (an update queued by an older version).
    bool takeUnsentEdits(const QVUserAccount &edited);
    // The same with the queued updates' fields known: only those fields are taken from `edited`,
    // and of them only the ones this copy still holds at their base; a field this copy changed too
    // (another computer's edit reached the service first) keeps this copy's value, as any item
    // takes the version that reached the service first. Without fields known, as above.
    bool takeUnsentEdits(const QVUserAccount &edited, const QVAccountUnsentEdits &unsent);
    // Applies the service's copy of this account (updateWithDictionary) whole, except for the
    // fields of the account updates still queued (`unsent`), whose edits stay over it
    // (takeUnsentEdits). False, with an error line, when the copy cannot be read.
    bool takeServiceCopy(const nlohmann::json &copy, const QVAccountUnsentEdits &unsent);
    // The note an account update carries in the operation log: the fields set since the last
    // note, with their values before (the compact JSON {"edited":{key:value,...}}). The fields are
    // forgotten here: the queued update holds them.
    QString takeEditNote();
    // The body of the account update request.
    nlohmann::json toParametersDictionary();
    // The file form, or JSON null (with an error line) without user id or e-mail. Tokens are
    // never in it.
    nlohmann::json toPropertyListDictionary();

    bool load();
    bool save();
    bool hasConfigPlanningAndReviewTime() const;
    // The JSON text of the file form; "(null)" without user id or e-mail.
    QString description() const;

    // The date the daily plan was last completed, kept in "UserCurrentState.plist".
    QVDate dailyPlanCompleteDate() const;
    void setDailyPlanCompleteDate(const QVDate &date);

    // Fields.
    quint64 serialNo() const { return m_serialNo; }
    void setSerialNo(quint64 v) { m_serialNo = v; }
    QString userId() const { return m_userId; }
    void setUserId(const QString &v) { m_userId = v; }
    QString email() const { return m_email; }
    void setEmail(const QString &v) { m_email = v; }
    QString accountName() const { return m_accountName; }
    void setAccountName(const QString &v) { m_accountName = v; }
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &v) { edit(m_nickname, v, "nickname"); }
    QString avatarId() const { return m_avatarId; }
    void setAvatarId(const QString &v) { m_avatarId = v; }
    QString quorvaToken() const { return m_quorvaToken; }
    void setQuorvaToken(const QString &v) { m_quorvaToken = v; }
    QVDate birthday() const { return m_birthday; }
    void setBirthday(const QVDate &v) { edit(m_birthday, v, "birthday"); }
    QVDate created() const { return m_created; }
    void setCreated(const QVDate &v) { m_created = v; }
    QVDate updated() const { return m_updated; }
    void setUpdated(const QVDate &v) { m_updated = v; }
    QVDate deleted() const { return m_deleted; }
    void setDeleted(const QVDate &v) { m_deleted = v; }
    QString provider() const { return m_provider; }
    void setProvider(const QString &v) { m_provider = v; }
    QString emailToTaskAddres() const { return m_emailToTaskAddres; }
    void setEmailToTaskAddres(const QString &v) { m_emailToTaskAddres = v; }
    QString language() const { return m_language; }
    void setLanguage(const QString &v) { m_language = v; }
    QString userTimezone() const { return m_userTimezone; }
    void setUserTimezone(const QString &v) { m_userTimezone = v; }
    double offset() const { return m_offset; }
    void setOffset(double v) { m_offset = v; }
    double rawOffset() const { return m_rawOffset; }
    void setRawOffset(double v) { m_rawOffset = v; }
    QString gender() const { return m_gender; }
    void setGender(const QString &v) { edit(m_gender, v, "gender"); }
    bool emailVerified() const { return m_emailVerified; }
    void setEmailVerified(bool v) { m_emailVerified = v; }
    QString googleCalendarToken() const { return m_googleCalendarToken; }
    void setGoogleCalendarToken(const QString &v) { m_googleCalendarToken = v; }
    QString googleCalendarId() const { return m_googleCalendarId; }
    void setGoogleCalendarId(const QString &v) { m_googleCalendarId = v; }
    QString remindEmail() const { return m_remindEmail; }
    void setRemindEmail(const QString &v) { m_remindEmail = v; }
    QString remindEmailStatus() const { return m_remindEmailStatus; }
    void setRemindEmailStatus(const QString &v) { m_remindEmailStatus = v; }
    QString weekStart() const { return m_weekStart; }
    void setWeekStart(const QString &v) { edit(m_weekStart, v, "week_start"); }
    qint64 timeFormat() const { return m_timeFormat; }
    void setTimeFormat(qint64 v) { edit(m_timeFormat, v, "time_format"); }
    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &v) { edit(m_dateFormat, v, "date_format"); }
    QString workingStartTime() const { return m_workingStartTime; }
    void setWorkingStartTime(const QString &v) { edit(m_workingStartTime, v, "working_start_time"); }
    QString workingEndTime() const { return m_workingEndTime; }
    void setWorkingEndTime(const QString &v) { edit(m_workingEndTime, v, "working_end_time"); }
    QString lunchBreakStartTime() const { return m_lunchBreakStartTime; }
    void setLunchBreakStartTime(const QString &v) { edit(m_lunchBreakStartTime, v, "lunch_break_start_time"); }
    QString lunchBreakEndTime() const { return m_lunchBreakEndTime; }
    void setLunchBreakEndTime(const QString &v) { edit(m_lunchBreakEndTime, v, "lunch_break_end_time"); }
    // Seven "HH:mm" times, one per weekday; nullopt when absent.
    std::optional<QStringList> dailyPlanningTimes() const { return m_dailyPlanningTimes; }
    void setDailyPlanningTimes(const std::optional<QStringList> &times);   // announced
    std::optional<QStringList> dailyReviewTimes() const { return m_dailyReviewTimes; }
    void setDailyReviewTimes(const std::optional<QStringList> &times);     // announced
    QString weeklyReviewTime() const { return m_weeklyReviewTime; }
    void setWeeklyReviewTime(const QString &v) { edit(m_weeklyReviewTime, v, "weekly_review_time"); }
    qint64 weeklyReviewWeekday() const { return m_weeklyReviewWeekday; }
    void setWeeklyReviewWeekday(qint64 v) { edit(m_weeklyReviewWeekday, v, "weekly_review_day"); }
    bool planreviewRemindOnWeekends() const { return m_planreviewRemindOnWeekends; }
    void setPlanreviewRemindOnWeekends(bool v);   // announced
    bool remindDailyPlan() const { return m_remindDailyPlan; }
    void setRemindDailyPlan(bool v);              // announced
    bool remindDailyReview() const { return m_remindDailyReview; }
    void setRemindDailyReview(bool v);            // announced

private:
    // A user's change of a field the account update sends: the field's value before is noted
    // (once until the next note), unless a copy is being taken in.
    template <typename T>
    void edit(T &field, const T &value, const char *key)
    {
        // Set even when equal, as a text's none and empty read differently (a date format's
        // empty text is day first, none month first); only a real change is an edit.
        if (!(field == value))
            noteEdit(key);
        field = value;
    }
    void noteEdit(const char *key);
    nlohmann::json fileForm(bool logMissing) const;
    void normaliseTimeFormat();
    void setTimes(std::optional<QStringList> &field, const std::optional<QStringList> &times, const QString &keyPath,
                  const char *key);
    void setFlag(bool &field, bool value, const QString &keyPath, const char *key);
    void announceChange(const QString &keyPath, bool did);
    void tellObservers(const QString &keyPath);
    void readTokensFromKeychain();
    void writeTokensToKeychain();

    quint64 m_serialNo = 0;
    QString m_userId;
    QString m_email;
    QString m_accountName;
    QString m_nickname;
    QString m_avatarId;
    QString m_quorvaToken;
    QVDate m_birthday;
    QVDate m_created;
    QVDate m_updated;
    QVDate m_deleted;
    QString m_provider;
    QString m_emailToTaskAddres;
    QString m_language;
    QString m_userTimezone;
    double m_offset = 0;
    double m_rawOffset = 0;
    QString m_gender;
    bool m_emailVerified = false;
    QString m_googleCalendarToken;
    QString m_googleCalendarId;
    QString m_remindEmail;
    QString m_remindEmailStatus;
    QString m_weekStart;
    qint64 m_timeFormat = 0;
    QString m_dateFormat;
    QString m_workingStartTime;
    QString m_workingEndTime;
    QString m_lunchBreakStartTime;
    QString m_lunchBreakEndTime;
    std::optional<QStringList> m_dailyPlanningTimes;
    std::optional<QStringList> m_dailyReviewTimes;
    QString m_weeklyReviewTime;
    qint64 m_weeklyReviewWeekday = 0;
    bool m_planreviewRemindOnWeekends = false;
    bool m_remindDailyPlan = false;
    bool m_remindDailyReview = false;
    // Fields set since the last note: key -> the value before, as compact JSON.
    QHash<QString, QString> m_editBases;
    int m_takingCopy = 0;   // above 0 while a copy is taken in: nothing is noted

    // The current-state dictionary, shared with any thread.
    mutable QReadWriteLock m_currentStatesLock;
    QVariantMap m_currentStates;
};
