/*
 * Holds the signed-in user's account as one process-wide object and moves it between the service's
 * JSON, a property-list store and the keychain, which keeps the password and two tokens.
 * updateWithDictionary reads both the service's copy and the stored record; toParametersDictionary
 * and fileForm build what goes out. The first edit of a field notes its old value, so that
 * takeServiceCopy can later lay unsent edits over a newer service copy, field by field. Signing
 * out removes the password, while cleanAccountData wipes the local data and puts a fresh account
 * in place.
 */
#include "QVUserAccount.h"

#include "QVHttpClient.h"
#include "QVKeychain.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"
#include "QVPropertyList.h"
#include "QVPropertyListConversion.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"
#include "QVUserDefaults.h"
#include "SQLiteManager.h"

#include <QDateTime>
#include <QMutex>
#include <QScopedValueRollback>
#include <QTimeZone>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Every table of the user database, emptied by clearLocalDatabase in this order.
constexpr const char *kUserTables[] = {
    "zaudio",   "zbox",     "zcontact",       "zcontext",  "ZDailyReview", "zerror",
    "zexception", "zfilter", "zgoal",         "ZGuideTip", "znotice",      "zoperationlogs",
    "zproject", "zsubtask", "ztag",           "ztask",     "ztaskcomment", "ZUserAvatars",
};

// Serves twice: as the longest id isSafeUserId accepts and as the length to which a refused id is
// cut before it is logged.
constexpr qsizetype kMaxUserIdLength = 64;

// Only a null text becomes "(null)"; an empty one passes through, so a log line shows the
// difference between the two.
QString orNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

// A value read "as it comes": a text as it is, a number (or boolean) as its decimal text; any
// other kind, JSON null and an absent key give none.
QString anyText(const json &dict, const char *key)
{
    const json *v = objectForKey(dict, key);
    if (!v)
        return {};
    if (v->is_string())
        return fromStdString(v->get_ref<const std::string &>());
    if (v->is_boolean())
        return v->get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    // The unsigned test has to come first, because is_number_integer is true for unsigned values
    // as well: 18446744073709551615 would otherwise be read as a qint64 and give "-1".
    if (v->is_number_unsigned())
        return QString::number(v->get<quint64>());
    if (v->is_number_integer())
        return QString::number(v->get<qint64>());
    // The JSON dump keeps a float recognisable as one: 1.0 gives "1.0", not "1".
    if (v->is_number_float())
        return QString::fromStdString(v->dump());
    return {};
}

// A list of texts; an element that is not text reads as an empty text so positions stay.
std::optional<QStringList> textListForKey(const json &dict, const char *key)
{
    // No array under the key gives nullopt, while an empty array gives an empty list. The
    // difference lasts through the account: an absent list and an empty one are written and
    // compared differently.
    const json *array = arrayForKey(dict, key);
    if (!array)
        return std::nullopt;
    QStringList list;
    // ["09:00", 5, "10:00"] becomes three entries with an empty one in the middle. Dropping the 5
    // would shift the later times and change the size that hasConfigPlanningAndReviewTime checks.
    for (const json &element : *array)
        list.append(element.is_string() ? fromStdString(element.get_ref<const std::string &>()) : QStringLiteral(""));
    return list;
}

json textListJson(const QStringList &list)
{
    // Begun as an explicit array so that an empty list goes out as []; a default-constructed json
    // would be null, which here means that there is no list.
    json array = json::array();
    for (const QString &text : list)
        array.push_back(toStdString(text));
    return array;
}

// A blank value leaves the key out altogether, so a reader takes the field as absent and not as
// set to an empty text.
void putIfNotBlank(json &dict, const char *key, const QString &value)
{
    if (!isBlank(value))
        dict[key] = toStdString(value);
}

// Anything other than 12 and 24 becomes 24. An absent time_format is read as 0, for example, and
// goes out as 24.
qint64 normalisedTimeFormat(qint64 timeFormat)
{
    return (timeFormat == 12 || timeFormat == 24) ? timeFormat : 24;
}

struct AccountRegistry
{
    std::unique_ptr<QVUserAccount> current;
    // Accounts replaced by resetCurrentAccount stay alive here, so a reference that
    // currentAccount() handed out before the reset does not dangle.
    std::vector<std::unique_ptr<QVUserAccount>> retired;
    // Not owned: an observer has to be removed before it is destroyed.
    std::vector<QVUserAccountObserver *> observers;
};

AccountRegistry &registry()
{
    static AccountRegistry r;
    return r;
}

// Fetched anew at each use and not held, in step with PasswordMemory, which stops using its answer
// once instanceGeneration() has moved on.
QVKeychain &keychain()
{
    return QVKeychain::instance();
}

// The password of the account last stored or read, kept in memory so that the signed-in check
// and the client's header ask the keychain (a D-Bus call waited for in an event loop of its
// own) once, not at every call. The keychain is never called with the lock held: a call from
// another thread waits for the main thread, which may be asking too.
class PasswordMemory
{
public:
    // What a look-up saw: the answer when it was kept, else the state a keychain answer
    // started then must still find to be kept.
    struct Seen
    {
        // nullopt means that the keychain has to be asked.
        std::optional<QString> password;
        quint64 changes = 0;
        quint64 keychainGeneration = 0;
    };

    // Reads the answer and the counters under one lock, so that they belong to the same moment and
    // keep() can compare against them later.
    Seen lookUp(const QString &email)
    {
        QMutexLocker locker(&m_lock);
        Seen seen{std::nullopt, m_changes, QVKeychain::instanceGeneration()};
        // The null test is needed because QString treats null and empty as equal: without it, a
        // look-up for an empty e-mail would match the cleared state. A changed keychain generation
        // also counts as a miss.
        if (!m_email.isNull() && m_email == email && m_keychainGeneration == seen.keychainGeneration)
            seen.password = m_password;
        return seen;
    }

    // Keeps what the keychain answered, unless the password was stored, removed or kept since
    // the look-up: that answer may be older than the change.
    void keep(const QString &email, const QString &password, const Seen &seen)
    {
        QMutexLocker locker(&m_lock);
        // If a look-up saw count 4 and a forget() raised it to 5 while the keychain was answering,
        // 4 differs from 5 and the possibly old password is dropped.
        if (m_changes != seen.changes)
            return;
        // Keeping is a change too, so of two reads that began at the same count only the first to
        // finish is kept.
        ++m_changes;
        m_email = email;
        m_password = password;
        // The generation seen at the look-up, not the present one: if the keychain was replaced in
        // between, the next lookUp misses and asks the new one.
        m_keychainGeneration = seen.keychainGeneration;
    }

    // Forgets the e-mail's password; answers calls begun before as changed.
    void forget(const QString &email)
    {
        QMutexLocker locker(&m_lock);
        // Raised even when another e-mail's password is kept, so that every read under way is
        // refused by keep(), whichever e-mail it was for.
        ++m_changes;
        if (m_email == email) {
            m_email.clear();
            m_password.clear();
        }
    }

private:
    QMutex m_lock;
    QString m_email;                    // null: nothing kept
    QString m_password;
    quint64 m_keychainGeneration = 0;   // QVKeychain::instanceGeneration() of the keychain it came from
    // Goes up with each forget() and each keep() that takes effect. The number has no meaning of
    // its own and is only compared with Seen::changes.
    quint64 m_changes = 0;
};

// One memory serves all accounts and holds a single e-mail's password, so keeping one for another
// e-mail displaces it.
PasswordMemory &passwordMemory()
{
    static PasswordMemory memory;
    return memory;
}

// Token items: saved when set, removed when blank. Failures are logged like those of the
// password; successes stay quiet, and the secrets never reach a line.
void storeTokenItem(const QString &itemAccount, const QString &token)
{
    QString error;
    if (!isBlank(token)) {
        if (!keychain().savePassword(QVStrKeychainServiceName, itemAccount, token, &error))
            QVLogError(QStringLiteral("keychainSaveAccount:failed storing credentials, error:%1").arg(error));
    } else if (!keychain().deletePassword(QVStrKeychainServiceName, itemAccount, &error)) {
        QVLogError(QStringLiteral("keychainSaveAccount:failed deleting Quorva credentials, %1").arg(error));
    }
}

// A missing item is an ordinary answer and is not logged, while other errors are. Blank tokens
// come back as a null text, so callers meet a single form of "no token".
QString readTokenItem(const QString &itemAccount)
{
    QString error;
    const QString token = keychain().readPassword(QVStrKeychainServiceName, itemAccount, &error);
    const QVKeychain::Error result = keychain().lastError();
    if (result != QVKeychain::Error::NoError && result != QVKeychain::Error::NotFound)
        QVLogError(QStringLiteral("keychainGetPassword:failed reading passwd, error: %1").arg(error));
    return isBlank(token) ? QString() : token;
}

// A failure is logged but not answered, so cleanAccountData goes on to its next step.
void deleteTokenItem(const QString &itemAccount)
{
    QString error;
    if (!keychain().deletePassword(QVStrKeychainServiceName, itemAccount, &error))
        QVLogError(QStringLiteral("keychainSaveAccount:failed deleting Quorva credentials, %1").arg(error));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle and observers

QVUserAccount::QVUserAccount()
{
    // Only the current states are read here; the account's own fields keep their defaults until
    // load() or updateWithDictionary() fills them. The temporary account in takeServiceCopy also
    // passes through here, so this reading happens for it as well.
    const QString path = QVPropertyList::p_plistPath(QVUserCurrentStateFileName);
    QString error;
    const std::optional<QVariantMap> states = QVPropertyList::readFile(path, nullptr, &error);
    if (!states)
        QVLogWarning(QStringLiteral("current states %1 unreadable (%2); starting empty").arg(path, error));
    m_currentStates = states.value_or(QVariantMap());
}

QVUserAccount::~QVUserAccount() = default;

// Creates an account on first use but does not load the stored record, which needs a call of
// load(). After resetCurrentAccount an older reference still points to a living object, though no
// longer to the current account, so it should be fetched again and not held.
QVUserAccount &QVUserAccount::currentAccount()
{
    AccountRegistry &r = registry();
    if (!r.current)
        r.current = std::make_unique<QVUserAccount>();
    return *r.current;
}

void QVUserAccount::resetCurrentAccount()
{
    AccountRegistry &r = registry();
    // The old account is retired, not destroyed, because callers may still hold references to it.
    if (r.current)
        r.retired.push_back(std::move(r.current));
    r.current = std::make_unique<QVUserAccount>();
    // The new account is already in place, so an observer that calls currentAccount() gets it. The
    // loop runs over a copy because an observer may add or remove observers while being told,
    // which would invalidate iterators into the registry's vector. The null key path is passed
    // since no single attribute changed.
    const std::vector<QVUserAccountObserver *> observers = r.observers;
    for (QVUserAccountObserver *observer : observers)
        observer->userAccountAttributeHasChanged(r.current.get(), QString());
}

// Null is ignored and a second registration of the same observer has no effect, so each is told
// once per change.
void QVUserAccount::addObserver(QVUserAccountObserver *observer)
{
    if (!observer)
        return;
    auto &observers = registry().observers;
    if (std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

// Removing an observer that was not added changes nothing. One removed while a round of calls is
// running may still be told in that round, as the rounds work on copies.
void QVUserAccount::removeObserver(QVUserAccountObserver *observer)
{
    auto &observers = registry().observers;
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

// Calls the observers directly on the calling thread, whereas announceChange goes through the
// notification centre's main-thread posting.
void QVUserAccount::tellObservers(const QString &keyPath)
{
    const std::vector<QVUserAccountObserver *> observers = registry().observers;
    for (QVUserAccountObserver *observer : observers)
        observer->userAccountAttributeHasChanged(this, keyPath);
}

// Setters call this in pairs, with false before the field is written and true after. The
// notification carries only the key path, so a receiver has to read the value from the account
// itself.
void QVUserAccount::announceChange(const QString &keyPath, bool did)
{
    QVNotificationCenter::defaultCenter().postOnMainThread(
        did ? QVNotificationNameUserAccountDidChangeValue : QVNotificationNameUserAccountWillChangeValue,
        QVariantMap{{QVKeyNotificationUserInfoKeyPath, keyPath}});
}

// ---------------------------------------------------------------------------------------------
// Login state and the last signed-in user

bool QVUserAccount::hasLoggedIn()
{
    // Signed in means an e-mail in the account and a non-blank password for it. A keychain that
    // cannot be read also gives false; passwordReadError() tells that case from a missing
    // password.
    const QString email = currentAccount().email();
    if (isBlank(email))
        return false;
    return !isBlank(keychainGetPassword(email));
}

// Removes the password and the last-login entries only. The token items, the stores and the
// database stay, unlike in cleanAccountData.
void QVUserAccount::setNotLoggedIn()
{
    // The service's requests stop speaking for the account at once, whatever the keychain does.
    QVHttpClient::clearSharedAuthorization();
    const QString email = currentAccount().email();
    if (isBlank(email))
        return;
    keychainDeleteAccount(email);
    clearLastLoginUser();
}

// Judged by the calendar's id and not by its token, so no keychain read is needed.
bool QVUserAccount::hasBindGCalSync()
{
    return !isBlank(currentAccount().googleCalendarId());
}

// A blank provider changes nothing. A blank token is accepted, and the save then removes the
// token's keychain item.
void QVUserAccount::updateUserOpenIdProvider(const QString &provider, const QString &token)
{
    if (isBlank(provider))
        return;
    QVUserAccount &account = currentAccount();
    account.setProvider(provider);
    account.setQuorvaToken(token);
    const bool retCode = account.save();
    QVLogCheckError(retCode);
}

// Refuses to go backwards: with 10 held, 9 is refused, while 10 passes and is saved again. False
// can mean a refused number or a failed save.
bool QVUserAccount::updateUserUSN(quint64 usn)
{
    QVUserAccount &account = currentAccount();
    if (usn < account.serialNo())
        return false;
    account.setSerialNo(usn);
    return account.save();
}

void QVUserAccount::announceSettingsChanged()
{
    QVNotificationCenter::defaultCenter().postOnMainThread(QVNotificationNameAccountSettingsDidChange);
}

// Stores the id and e-mail as they are held; lastLoginUserId() checks the id when it reads it
// back.
bool QVUserAccount::updateLastLoginUser()
{
    const QVUserAccount &account = currentAccount();
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(account.userId(), QVKeyLastLoginID);
    defaults.setObject(account.email(), QVKeyLastLoginEmail);
    return defaults.synchronize();
}

// The push token and its uploaded mark go along with the id and e-mail, so the next user to sign
// in does not inherit them.
void QVUserAccount::clearLastLoginUser()
{
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QVKeyLastLoginID);
    defaults.removeObjectForKey(QVKeyLastLoginEmail);
    defaults.removeObjectForKey(QVKeyDeviceTokenForPush);
    defaults.removeObjectForKey(QVKeyDeviceTokenForPushUploaded);
    defaults.synchronize();
}

// Gives a null text both when no id is stored and when the stored one is refused; only the second
// case is logged.
QString QVUserAccount::lastLoginUserId()
{
    const QString userId = QVUserDefaults::standardUserDefaults().stringForKey(QVKeyLastLoginID);
    if (userId.isNull())
        return {};
    // The id names a folder: a value edited into something else is not used.
    if (!isSafeUserId(userId)) {
        QVLogError(QStringLiteral("ignoring unsafe last login user id \"%1\"").arg(stringByCuttingToLength(userId, kMaxUserIdLength)));
        return {};
    }
    return userId;
}

// Accepts 1 to 64 ASCII letters, digits, '-' and '_', so that an id is a single folder name
// without separators. "a_1-B" passes; "a/b", "a b" and a text of 65 letters do not.
bool QVUserAccount::isSafeUserId(const QString &userId)
{
    if (userId.isEmpty() || userId.size() > kMaxUserIdLength)
        return false;
    // The loop below refuses these two as well, since it allows no dot; the test would matter on
    // its own if dots were ever let in.
    if (userId == QLatin1String(".") || userId == QLatin1String(".."))
        return false;
    for (const QChar c : userId) {
        // Compared by code unit because QChar::isLetter() would also accept letters outside ASCII.
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                        || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keychain

QString QVUserAccount::quorvaTokenKeychainAccount(const QString &email)
{
    // Tokens and password share one keychain service name, so the suffix is what keeps the items
    // apart. Items already stored are found by it, and a changed suffix would leave them behind
    // unread.
    return email + QStringLiteral("#quorvaToken");
}

QString QVUserAccount::googleCalendarTokenKeychainAccount(const QString &email)
{
    return email + QStringLiteral("#googleCalendarToken");
}

namespace {
// The outcome of the latest password read that reached the keychain; an answer from PasswordMemory
// leaves it as it was. Atomic because passwords may be read on several threads.
std::atomic<QVKeychain::Error> s_passwordReadError{QVKeychain::Error::NoError};
} // namespace

// Useful right after keychainGetPassword gave a blank text: NotFound then means there is no
// password, any other error that the keychain could not be read. A call with a blank user name
// does not update it.
QVKeychain::Error QVUserAccount::passwordReadError()
{
    return s_passwordReadError.load();
}

// Answers true only when the password was stored and also read back unchanged. After any failure
// past the first check nothing is kept in memory, so the next read asks the keychain again.
bool QVUserAccount::keychainSaveAccount(const QString &userName, const QString &password)
{
    if (isBlank(userName) || isBlank(password)) {
        QVLogError(QStringLiteral("keychainSaveAccount:trying to save empty username or password"));
        return false;
    }
    // Forgotten before the keychain is asked, and again once it has stored: a read answered
    // meanwhile may be the old password and is not kept.
    PasswordMemory &memory = passwordMemory();
    memory.forget(userName);
    QString error;
    const bool saved = keychain().savePassword(QVStrKeychainServiceName, userName, password, &error);
    memory.forget(userName);
    if (!saved) {
        QVLogError(QStringLiteral("keychainSaveAccount:failed storing credentials, error:%1").arg(error));
        return false;
    }
    // Kept in memory only as the keychain gives it back, so that memory never answers what a
    // later start could not read.
    const PasswordMemory::Seen seen = memory.lookUp(userName);
    const QString stored = keychain().readPassword(QVStrKeychainServiceName, userName, &error);
    // A failed read is caught here as well: its answer is not the non-blank password that was just
    // stored.
    if (stored != password) {
        QVLogError(QStringLiteral("keychainSaveAccount:stored credentials cannot be read back, error:%1").arg(error));
        return false;
    }
    // Works because seen was taken after the second forget(). Taken before it, the count would
    // differ and keep() would drop the password.
    memory.keep(userName, stored, seen);
    QVLogInfo(QStringLiteral("save password to keychain successful"));
    return true;
}

// Answers from memory when it can and otherwise asks the keychain and tries to keep the answer.
// The look-up has to come before the keychain read, since its count is what reveals a save or
// delete made meanwhile.
QString QVUserAccount::keychainGetPassword(const QString &userName)
{
    if (isBlank(userName)) {
        QVLogError(QStringLiteral("keychainSaveAccount:trying to get credentials for empty username"));
        return {};
    }
    PasswordMemory &memory = passwordMemory();
    const PasswordMemory::Seen seen = memory.lookUp(userName);
    if (seen.password)
        return *seen.password;
    QString error;
    const QString password = keychain().readPassword(QVStrKeychainServiceName, userName, &error);
    s_passwordReadError.store(keychain().lastError());
    if (keychain().lastError() != QVKeychain::Error::NoError)
        QVLogError(QStringLiteral("keychainGetPassword:failed reading passwd, error: %1").arg(error));
    // A blank answer is not kept, so a password stored later, or a keychain that becomes readable
    // later, is found by the next call.
    if (isBlank(password)) {
        QVLogError(QStringLiteral("keychainGetPassword return empty password"));
        return password;
    }
    // May decline to keep the password if a save or delete ran in between; the caller still gets
    // what was read.
    memory.keep(userName, password, seen);
    return password;
}

// Removes the password item only; the two token items have names of their own and are deleted
// separately.
bool QVUserAccount::keychainDeleteAccount(const QString &userName)
{
    if (isBlank(userName)) {
        QVLogError(QStringLiteral("keychainSaveAccount:trying to delete credentials for empty username"));
        return false;
    }
    // Forgotten before the keychain is asked, and again after: a read answered meanwhile is not
    // kept. Even when the keychain fails, the next call asks it again.
    PasswordMemory &memory = passwordMemory();
    memory.forget(userName);
    QString error;
    const bool deleted = keychain().deletePassword(QVStrKeychainServiceName, userName, &error);
    memory.forget(userName);
    if (!deleted) {
        QVLogError(QStringLiteral("keychainSaveAccount:failed deleting Quorva credentials, %1").arg(error));
        return false;
    }
    QVLogInfo(QStringLiteral("delete password from keychain successful"));
    return true;
}

// Overwrites both token fields with what the keychain holds, leaving a null text where there is no
// item or the read fails. Without an e-mail the items cannot be named, and the fields stay as they
// are.
void QVUserAccount::readTokensFromKeychain()
{
    if (isBlank(m_email))
        return;
    m_quorvaToken = readTokenItem(quorvaTokenKeychainAccount(m_email));
    m_googleCalendarToken = readTokenItem(googleCalendarTokenKeychainAccount(m_email));
}

// A blank token deletes its item, so that a later load() does not bring back a token the account
// has given up.
void QVUserAccount::writeTokensToKeychain()
{
    if (isBlank(m_email))
        return;
    storeTokenItem(quorvaTokenKeychainAccount(m_email), m_quorvaToken);
    storeTokenItem(googleCalendarTokenKeychainAccount(m_email), m_googleCalendarToken);
}

// ---------------------------------------------------------------------------------------------
// Wiping local data

void QVUserAccount::cleanAccountData()
{
    // The answer is not looked at: a database that cannot be emptied does not keep the remaining
    // data from being wiped.
    clearLocalDatabase();
    clearLastLoginUser();
    for (QVPropertyListType type : {QVPropertyListTypeAccount, QVPropertyListTypeSettings, QVPropertyListTypeSyncInfo}) {
        if (const std::shared_ptr<QVPropertyList> store = QVPropertyList::sharedInstanceWithType(type))
            store->clear();
    }
    // Read while the old account is still current. After the reset the account has no e-mail, and
    // the keychain items could no longer be named.
    const QString email = currentAccount().email();
    if (!isBlank(email)) {
        keychainDeleteAccount(email);
        deleteTokenItem(quorvaTokenKeychainAccount(email));
        deleteTokenItem(googleCalendarTokenKeychainAccount(email));
    }
    // Comes last, so that observers told of the new account find the stores already cleared.
    resetCurrentAccount();
}

// False when there is no open database or a deletion fails. The tables are emptied, not dropped,
// so the schema stays usable for the next user.
bool QVUserAccount::clearLocalDatabase()
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nullptr))
        return false;
    try {
        // All tables or none: a failure rolls every deletion back when the transaction goes.
        SQLite::Transaction transaction(*db);
        // SQL parameters cannot stand for table names, so the names are joined into the statement;
        // they come only from the fixed list above.
        for (const char *table : kUserTables)
            db->exec(std::string("DELETE FROM ") + table);
        transaction.commit();
        return true;
    } catch (const SQLite::Exception &e) {
        // Caught ahead of its base std::exception so that SQLite's own error code can be logged;
        // other exceptions get -1.
        QVLogError(QStringLiteral("Err %1: %2").arg(QString::number(e.getErrorCode()), QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        QVLogError(QStringLiteral("Err %1: %2").arg(QString::number(-1), QString::fromUtf8(e.what())));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The three forms

bool QVUserAccount::updateWithDictionary(const json &dict)
{
    // Expects a whole account and not a patch. An absent usn, uuid, email or google_calendar keeps
    // the present value, but the other text, date and number fields are overwritten even when
    // their key is missing. Anything but an object is refused before a field changes.
    if (!dict.is_object())
        return false;
    // A copy taken in is no edit of the user's.
    const QScopedValueRollback<int> takingCopy(m_takingCopy, m_takingCopy + 1);

    if (const json *usn = numberForKey(dict, "usn"))
        m_serialNo = jsonNumberToUnsignedLongLong(*usn);

    // A blank or unacceptable id keeps the present one, and the rest of the dictionary is still
    // taken in.
    const QString uuid = anyText(dict, "uuid");
    if (!isBlank(uuid)) {
        if (isSafeUserId(uuid))
            m_userId = uuid;
        else
            QVLogError(QStringLiteral("refusing unsafe user id \"%1\"; keeping %2")
                           .arg(stringByCuttingToLength(uuid, kMaxUserIdLength), orNull(m_userId)));
    }

    // A missing e-mail is logged and the present one stays, because both fileForm and the keychain
    // items depend on it.
    if (objectForKey(dict, "email"))
        m_email = anyText(dict, "email");
    else
        QVLogCheck(false, QVLogCheckForm::CheckError, "email", __FILE__, __LINE__, Q_FUNC_INFO);

    m_accountName = anyText(dict, "account");
    m_nickname = anyText(dict, "nickname");
    m_gender = stringForKey(dict, "gender");
    m_avatarId = stringForKey(dict, "avatar_id");
    m_birthday = dateForKeyInMilliSeconds(dict, "birthday");
    m_created = dateForKeyInMilliSeconds(dict, "created");
    m_updated = dateForKeyInMilliSeconds(dict, "updated");
    m_deleted = dateForKeyInMilliSeconds(dict, "deleted");
    m_emailToTaskAddres = anyText(dict, "email_to_task_address");
    m_language = anyText(dict, "language");
    m_userTimezone = anyText(dict, "timezone");
    m_offset = doubleForKey(dict, "offset").value_or(0.0);
    m_rawOffset = doubleForKey(dict, "raw_offset").value_or(0.0);
    m_emailVerified = BOOLForKey(dict, "emailVerified");
    // The file form holds only the calendar's id, so reading a stored record sets the token to
    // null here; load() then fills it from the keychain. Without this dictionary both calendar
    // fields stay as they were.
    if (const json *calendar = dictionaryForKey(dict, "google_calendar")) {
        m_googleCalendarToken = anyText(*calendar, "token");
        m_googleCalendarId = anyText(*calendar, "calendar");
    }
    // fileForm does not write this key, so after reading a stored record the token is null until
    // readTokensFromKeychain() runs.
    m_quorvaToken = anyText(dict, "quorvaToken");
    m_provider = anyText(dict, "provider");
    m_remindEmail = anyText(dict, "remind_email");
    m_remindEmailStatus = stringForKey(dict, "remind_email_status");
    m_weekStart = stringForKey(dict, "week_start");
    // Held as read, with 0 for absent; it is brought to 12 or 24 when the account is written out.
    m_timeFormat = longLongForKey(dict, "time_format").value_or(0);
    m_dateFormat = stringForKey(dict, "date_format");
    // The lists and the three flags below go through announced setters, so a change posts
    // notifications and calls observers from inside this method. At that moment the fields further
    // down still hold their earlier values.
    setDailyPlanningTimes(textListForKey(dict, "daily_planning_times"));
    setDailyReviewTimes(textListForKey(dict, "daily_review_times"));
    m_weeklyReviewTime = stringForKey(dict, "weekly_review_time");
    const json *weekday = numberForKey(dict, "weekly_review_day");
    // 0 stands for no weekday; such a value is left out of both the update body and the file form.
    m_weeklyReviewWeekday = weekday ? jsonNumberToInt32(*weekday) : 0;
    m_workingStartTime = stringForKey(dict, "working_start_time");
    m_workingEndTime = stringForKey(dict, "working_end_time");
    m_lunchBreakStartTime = stringForKey(dict, "lunch_break_start_time");
    m_lunchBreakEndTime = stringForKey(dict, "lunch_break_end_time");
    setPlanreviewRemindOnWeekends(BOOLForKey(dict, "plan_review_remind_on_weekends"));
    setRemindDailyPlan(BOOLForKey(dict, "remind_daily_plan"));
    setRemindDailyReview(BOOLForKey(dict, "remind_daily_review"));
    return true;
}

// Changes the account's own field. The const fileForm cannot do that and uses the free function on
// the value it writes.
void QVUserAccount::normaliseTimeFormat()
{
    m_timeFormat = normalisedTimeFormat(m_timeFormat);
}

// The fields an account update sends that the user edits: each by its key in the update's body,
// its value for comparing (compact JSON, as the update sends it: a date in whole milliseconds, the
// time format normalised) and how an unsent edit of it goes over the service's copy.
struct QVAccountField
{
    // Has to match the key in toParametersDictionary and the one given to noteEdit; an edit under
    // a key that is not listed is not noted.
    const char *key;
    // The dump of this value is compared as text with a noted base, so it must give the same kind
    // and form each time: the number 24 and the text "24" would count as different.
    json (*value)(const QVUserAccount &account);
    // Writes to copy, which holds the service's version, and only reads edited.
    void (*take)(QVUserAccount &copy, const QVUserAccount &edited);

    static const std::vector<QVAccountField> &all();
    // nullptr when no field has that key.
    static const QVAccountField *named(const QString &key);
    // A text the update leaves out when blank (and a weekday of 0) does not change the service's:
    // the copy's stays, as the service will keep it.
    static QString text(const QString &mine, const QString &theirs) { return isBlank(mine) ? theirs : mine; }
    // An absent list becomes null and an empty one [], so going from one to the other counts as a
    // change.
    static json times(const std::optional<QStringList> &list) { return list ? textListJson(*list) : json(nullptr); }
};

// A new editable field needs an entry here, a noteEdit call with the same key before its value is
// set, and a line in toParametersDictionary. Without the entry, its unsent edits are lost when a
// service copy comes in.
const std::vector<QVAccountField> &QVAccountField::all()
{
    using A = QVUserAccount;
    // The lambdas capture nothing, which is what lets them be stored as plain function pointers.
    static const std::vector<QVAccountField> fields{
        {"nickname", [](const A &a) { return json(toStdString(a.nickname())); },
         [](A &c, const A &e) { c.setNickname(text(e.nickname(), c.nickname())); }},
        {"gender", [](const A &a) { return json(toStdString(a.gender())); },
         [](A &c, const A &e) { c.setGender(text(e.gender(), c.gender())); }},
        {"birthday", [](const A &a) { return a.birthday().isValid() ? json(std::llround(a.birthday().timeIntervalSince1970() * 1000)) : json(nullptr); },
         [](A &c, const A &e) { c.setBirthday(e.birthday()); }},
        {"week_start", [](const A &a) { return json(toStdString(a.weekStart())); },
         [](A &c, const A &e) { c.setWeekStart(text(e.weekStart(), c.weekStart())); }},
        {"date_format", [](const A &a) { return json(toStdString(a.dateFormat())); },
         [](A &c, const A &e) { c.setDateFormat(text(e.dateFormat(), c.dateFormat())); }},
        {"time_format", [](const A &a) { return json(std::int64_t(normalisedTimeFormat(a.timeFormat()))); },
         [](A &c, const A &e) { c.setTimeFormat(e.timeFormat()); }},
        {"working_start_time", [](const A &a) { return json(toStdString(a.workingStartTime())); },
         [](A &c, const A &e) { c.setWorkingStartTime(text(e.workingStartTime(), c.workingStartTime())); }},
        {"working_end_time", [](const A &a) { return json(toStdString(a.workingEndTime())); },
         [](A &c, const A &e) { c.setWorkingEndTime(text(e.workingEndTime(), c.workingEndTime())); }},
        {"lunch_break_start_time", [](const A &a) { return json(toStdString(a.lunchBreakStartTime())); },
         [](A &c, const A &e) { c.setLunchBreakStartTime(text(e.lunchBreakStartTime(), c.lunchBreakStartTime())); }},
        {"lunch_break_end_time", [](const A &a) { return json(toStdString(a.lunchBreakEndTime())); },
         [](A &c, const A &e) { c.setLunchBreakEndTime(text(e.lunchBreakEndTime(), c.lunchBreakEndTime())); }},
        {"weekly_review_time", [](const A &a) { return json(toStdString(a.weeklyReviewTime())); },
         [](A &c, const A &e) { c.setWeeklyReviewTime(text(e.weeklyReviewTime(), c.weeklyReviewTime())); }},
        {"weekly_review_day", [](const A &a) { return json(std::int64_t(a.weeklyReviewWeekday())); },
         [](A &c, const A &e) {
             if (e.weeklyReviewWeekday() > 0)
                 c.setWeeklyReviewWeekday(e.weeklyReviewWeekday());
         }},
        {"daily_planning_times", [](const A &a) { return times(a.dailyPlanningTimes()); },
         [](A &c, const A &e) { c.setDailyPlanningTimes(e.dailyPlanningTimes()); }},
        {"daily_review_times", [](const A &a) { return times(a.dailyReviewTimes()); },
         [](A &c, const A &e) { c.setDailyReviewTimes(e.dailyReviewTimes()); }},
        {"plan_review_remind_on_weekends", [](const A &a) { return json(a.planreviewRemindOnWeekends()); },
         [](A &c, const A &e) { c.setPlanreviewRemindOnWeekends(e.planreviewRemindOnWeekends()); }},
        {"remind_daily_plan", [](const A &a) { return json(a.remindDailyPlan()); },
         [](A &c, const A &e) { c.setRemindDailyPlan(e.remindDailyPlan()); }},
        {"remind_daily_review", [](const A &a) { return json(a.remindDailyReview()); },
         [](A &c, const A &e) { c.setRemindDailyReview(e.remindDailyReview()); }},
    };
    return fields;
}

// The comparison is case-sensitive. Keys may come from a parsed note, so callers have to be ready
// for nullptr.
const QVAccountField *QVAccountField::named(const QString &key)
{
    for (const QVAccountField &field : all())
        if (key == QLatin1String(field.key))
            return &field;
    return nullptr;
}

void QVAccountUnsentEdits::addQueuedUpdate(const QString &note)
{
    queued = true;
    // With exceptions switched off, a broken text gives a discarded value that is not an object,
    // and the note is then treated like one without field names.
    const json parsed = json::parse(note.toStdString(), nullptr, false);
    const json *edited = parsed.is_object() ? dictionaryForKey(parsed, "edited") : nullptr;
    // One such note is enough: fieldsKnown is not set back here, and takeUnsentEdits then decides
    // by date for the account as a whole.
    if (!edited) {
        // Queued by a version that named no fields.
        fieldsKnown = false;
        return;
    }
    for (auto it = edited->begin(); it != edited->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // The first base wins, so notes have to be added oldest first. If one note has a nickname
        // going from A to B and the next from B to C, the base stays A, the value held before
        // either edit.
        if (!bases.contains(key))
            bases.insert(key, QString::fromStdString(it.value().dump()));
    }
}

// Has to be called before the field is written, since it records the value the account holds now.
// The base is stored as compact JSON text, the form in which takeUnsentEdits compares it.
void QVUserAccount::noteEdit(const char *key)
{
    const QString name = QLatin1String(key);
    // Values taken from a copy are not edits. Otherwise only the first edit since the last
    // takeEditNote() is recorded: a flag going false, true, false keeps the base false.
    if (m_takingCopy > 0 || m_editBases.contains(name))
        return;
    if (const QVAccountField *field = QVAccountField::named(name))
        m_editBases.insert(name, QString::fromStdString(field->value(*this).dump()));
}

// Hands the noted bases over and forgets them, so each goes into one note and later edits start
// anew. A flag that was false gives {"edited":{"remind_daily_plan":false}}. Without edits the note
// is {"edited":{}}, which addQueuedUpdate reads as "fields known, none edited".
QString QVUserAccount::takeEditNote()
{
    json edited = json::object();
    // Parsed back into JSON first; inserting the stored text directly would quote it a second
    // time, and the bases would no longer match.
    for (auto it = m_editBases.cbegin(); it != m_editBases.cend(); ++it)
        edited[toStdString(it.key())] = json::parse(it.value().toStdString(), nullptr, false);
    m_editBases.clear();
    return QString::fromStdString(json{{"edited", edited}}.dump());
}

// The coarse form for notes without field names: this object holds the service's copy, and either
// all listed fields are offered or none are. Values that are blank in edited still leave the
// service's in place.
bool QVUserAccount::takeUnsentEdits(const QVUserAccount &edited)
{
    // Edits of one user are not laid over another's account, and two accounts without an id do not
    // count as the same user.
    if (edited.userId().isEmpty() || edited.userId() != userId())
        return false;
    // A later date on the service's copy wins. With equal dates the local edits are applied.
    if (updated().timeIntervalSince1970() > edited.updated().timeIntervalSince1970())
        return false;
    // Raised during the loop so that setters called by take() do not note these values as fresh
    // edits. The rollback restores the counter on every way out, exceptions included.
    const QScopedValueRollback<int> takingCopy(m_takingCopy, m_takingCopy + 1);
    for (const QVAccountField &field : QVAccountField::all())
        field.take(*this, edited);
    return true;
}

// Decides field by field and ignores the dates, as long as the queued notes named their fields.
// True means at least one field was taken over.
bool QVUserAccount::takeUnsentEdits(const QVUserAccount &edited, const QVAccountUnsentEdits &unsent)
{
    if (!unsent.fieldsKnown)
        return takeUnsentEdits(edited);
    if (edited.userId().isEmpty() || edited.userId() != userId())
        return false;
    const QScopedValueRollback<int> takingCopy(m_takingCopy, m_takingCopy + 1);
    bool taken = false;
    // Say the nickname had base A and was edited to B here. If the service's copy still has A, B
    // goes over it; if the service now has C, the values differ from the base and C stays.
    for (auto it = unsent.bases.cbegin(); it != unsent.bases.cend(); ++it) {
        const QVAccountField *field = QVAccountField::named(it.key());
        // Changed here and on the service: the service's version came first and stays.
        if (!field || QString::fromStdString(field->value(*this).dump()) != it.value())
            continue;
        field->take(*this, edited);
        taken = true;
    }
    return taken;
}

// Reads the service's copy into this account and then lays queued edits over it. Nothing is
// written to disk here, so keeping the result takes a save().
bool QVUserAccount::takeServiceCopy(const json &copy, const QVAccountUnsentEdits &unsent)
{
    std::optional<json> local;
    // Taken before updateWithDictionary overwrites this object, as it is the only record of the
    // local values. It is null when the account has no id or e-mail, and then no edits are laid
    // over.
    if (unsent.queued)
        local = toPropertyListDictionary();
    try {
        if (!updateWithDictionary(copy))
            return false;
    } catch (const std::exception &e) {
        QVLogError(QStringLiteral("unreadable account from the server: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (local && !local->is_null()) {
        // The snapshot is read into a separate account because the take functions work from one
        // account to another.
        QVUserAccount edited;
        if (edited.updateWithDictionary(*local))
            takeUnsentEdits(edited, unsent);
    }
    // True once the service's copy is in, whether or not any edit was laid over it.
    return true;
}

// Builds the body of an account update. Blank texts are left out, which the field table mirrors by
// keeping the service's value for them; neither token is included.
json QVUserAccount::toParametersDictionary()
{
    json body = json::object();
    body["usn"] = std::uint64_t(m_serialNo);
    setDateInMilliSeconds(body, "updated", m_updated);
    setDateInMilliSeconds(body, "birthday", m_birthday);
    putIfNotBlank(body, "email", m_email);
    putIfNotBlank(body, "account", m_accountName);
    putIfNotBlank(body, "nickname", m_nickname);
    putIfNotBlank(body, "gender", m_gender);
    putIfNotBlank(body, "week_start", m_weekStart);
    putIfNotBlank(body, "date_format", m_dateFormat);
    // Done before the value is read on the next line; it also leaves the account itself holding 12
    // or 24.
    normaliseTimeFormat();
    body["time_format"] = std::int64_t(m_timeFormat);
    body["remind_daily_plan"] = m_remindDailyPlan;
    body["remind_daily_review"] = m_remindDailyReview;
    // An absent list is sent as an explicit null, whereas fileForm leaves the key out, since a
    // property list has no null.
    body["daily_planning_times"] = m_dailyPlanningTimes ? textListJson(*m_dailyPlanningTimes) : json(nullptr);
    body["daily_review_times"] = m_dailyReviewTimes ? textListJson(*m_dailyReviewTimes) : json(nullptr);
    putIfNotBlank(body, "weekly_review_time", m_weeklyReviewTime);
    if (m_weeklyReviewWeekday > 0)
        body["weekly_review_day"] = std::int64_t(m_weeklyReviewWeekday);
    putIfNotBlank(body, "working_start_time", m_workingStartTime);
    putIfNotBlank(body, "working_end_time", m_workingEndTime);
    putIfNotBlank(body, "lunch_break_start_time", m_lunchBreakStartTime);
    putIfNotBlank(body, "lunch_break_end_time", m_lunchBreakEndTime);
    body["plan_review_remind_on_weekends"] = m_planreviewRemindOnWeekends;
    return body;
}

// Answers a null json, not an empty object, when the id or e-mail is blank, and callers test for
// that. The Quorva token is left out because it belongs in the keychain. logMissing lets
// description() describe an incomplete account without an error line.
json QVUserAccount::fileForm(bool logMissing) const
{
    if (isBlank(m_userId) || isBlank(m_email)) {
        if (logMissing)
            QVLogError(QStringLiteral("UserAccount must has an ID:%1, email:%2").arg(orNull(m_userId), orNull(m_email)));
        return nullptr;
    }
    json form = json::object();
    form["usn"] = std::uint64_t(m_serialNo);
    form["uuid"] = toStdString(m_userId);
    form["email"] = toStdString(m_email);
    putIfNotBlank(form, "account", m_accountName);
    putIfNotBlank(form, "nickname", m_nickname);
    // An invalid date leaves its key out, so it is absent again when the record is read.
    if (m_birthday.isValid())
        setDateInMilliSeconds(form, "birthday", m_birthday);
    if (m_created.isValid())
        setDateInMilliSeconds(form, "created", m_created);
    if (m_updated.isValid())
        setDateInMilliSeconds(form, "updated", m_updated);
    putIfNotBlank(form, "provider", m_provider);
    putIfNotBlank(form, "email_to_task_address", m_emailToTaskAddres);
    putIfNotBlank(form, "language", m_language);
    putIfNotBlank(form, "timezone", m_userTimezone);
    form["offset"] = m_offset;
    form["raw_offset"] = m_rawOffset;
    putIfNotBlank(form, "gender", m_gender);
    putIfNotBlank(form, "avatar_id", m_avatarId);
    form["emailVerified"] = m_emailVerified;
    // Only the calendar's id is kept in the file; its token goes to the keychain.
    if (!isBlank(m_googleCalendarToken) && !isBlank(m_googleCalendarId))
        form["google_calendar"] = json{{"calendar", toStdString(m_googleCalendarId)}};
    putIfNotBlank(form, "remind_email", m_remindEmail);
    putIfNotBlank(form, "remind_email_status", m_remindEmailStatus);
    putIfNotBlank(form, "week_start", m_weekStart);
    form["time_format"] = std::int64_t(normalisedTimeFormat(m_timeFormat));
    putIfNotBlank(form, "date_format", m_dateFormat);
    // An empty list is still written, as an empty array; only an absent one loses its key.
    if (m_dailyPlanningTimes)
        form["daily_planning_times"] = textListJson(*m_dailyPlanningTimes);
    if (m_dailyReviewTimes)
        form["daily_review_times"] = textListJson(*m_dailyReviewTimes);
    putIfNotBlank(form, "weekly_review_time", m_weeklyReviewTime);
    if (m_weeklyReviewWeekday > 0)
        form["weekly_review_day"] = std::int64_t(m_weeklyReviewWeekday);
    putIfNotBlank(form, "working_start_time", m_workingStartTime);
    putIfNotBlank(form, "working_end_time", m_workingEndTime);
    putIfNotBlank(form, "lunch_break_start_time", m_lunchBreakStartTime);
    putIfNotBlank(form, "lunch_break_end_time", m_lunchBreakEndTime);
    form["plan_review_remind_on_weekends"] = m_planreviewRemindOnWeekends;
    form["remind_daily_plan"] = m_remindDailyPlan;
    form["remind_daily_review"] = m_remindDailyReview;
    return form;
}

json QVUserAccount::toPropertyListDictionary()
{
    json form = fileForm(true);
    // Brings the account in line with the normalised value just put into the form; an account that
    // cannot be stored is left unchanged.
    if (!form.is_null())
        normaliseTimeFormat();
    return form;
}

// Contains the fields of the file form, e-mail and birthday included, but neither token; mind this
// before logging it.
QString QVUserAccount::description() const
{
    const json form = fileForm(false);
    return form.is_null() ? QStringLiteral("(null)") : QString::fromStdString(form.dump());
}

// Fills the account from the store and then from the keychain. A missing store, or one without a
// dictionary, gives false before the token fields are touched.
bool QVUserAccount::load()
{
    const std::shared_ptr<QVPropertyList> userInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeAccount);
    if (!QVLogProcessError(userInfo))
        return false;
    // A store without a dictionary (its file did not read) gives no dictionary to read.
    const json record = userInfo->holdsDictionary() ? QVJsonFromVariant(userInfo->propertyDict()) : json(nullptr);
    const bool bRetCode = updateWithDictionary(record);
    if (!QVLogProcessError(bRetCode))
        return false;
    // Must follow the record: the items are named by the e-mail just read, and reading the record
    // has reset the Quorva token.
    readTokensFromKeychain();
    return true;
}

// The record goes first and the tokens after it, so a failed record leaves the keychain untouched.
// A token that cannot be stored is only logged, and the answer is still true.
bool QVUserAccount::save()
{
    const std::shared_ptr<QVPropertyList> userInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeAccount);
    if (!QVLogProcessError(userInfo))
        return false;
    const json form = toPropertyListDictionary();
    const bool dict = !form.is_null();
    if (!QVLogProcessError(dict))
        return false;
    const bool bRetCode = userInfo->saveWithData(QVVariantMapFromJson(form));
    if (!QVLogProcessError(bRetCode))
        return false;
    writeTokensToKeychain();
    return true;
}

bool QVUserAccount::hasConfigPlanningAndReviewTime() const
{
    // Either list is enough, but it must have exactly seven entries; an empty or shorter one
    // counts as not configured.
    return (m_dailyPlanningTimes && m_dailyPlanningTimes->size() == 7)
           || (m_dailyReviewTimes && m_dailyReviewTimes->size() == 7);
}

// ---------------------------------------------------------------------------------------------
// Announced setters

void QVUserAccount::setTimes(std::optional<QStringList> &field, const std::optional<QStringList> &times,
                             const QString &keyPath, const char *key)
{
    // Two absent lists count as different, so setting "absent" again is still announced.
    if (field && times && *field == *times)
        return;
    // Two absent lists get this far so that they are announced, but nothing was edited, so no base
    // is noted. For a real change the base has to be noted before the assignment below.
    if (field != times)
        noteEdit(key);
    announceChange(keyPath, false);
    field = times;
    announceChange(keyPath, true);
    tellObservers(keyPath);
}

// An unchanged value leaves without a note or announcement. field and key have to name the same
// attribute: noteEdit finds the old value by the key, which is also why it runs before the
// assignment.
void QVUserAccount::setFlag(bool &field, bool value, const QString &keyPath, const char *key)
{
    if (field == value)
        return;
    noteEdit(key);
    announceChange(keyPath, false);
    field = value;
    announceChange(keyPath, true);
    tellObservers(keyPath);
}

void QVUserAccount::setDailyPlanningTimes(const std::optional<QStringList> &times)
{
    setTimes(m_dailyPlanningTimes, times, QVUserAccountKeyPathDailyPlanningTimes, "daily_planning_times");
}

void QVUserAccount::setDailyReviewTimes(const std::optional<QStringList> &times)
{
    setTimes(m_dailyReviewTimes, times, QVUserAccountKeyPathDailyReviewTimes, "daily_review_times");
}

void QVUserAccount::setPlanreviewRemindOnWeekends(bool v)
{
    setFlag(m_planreviewRemindOnWeekends, v, QVUserAccountKeyPathPlanreviewRemindOnWeekends, "plan_review_remind_on_weekends");
}

void QVUserAccount::setRemindDailyPlan(bool v)
{
    setFlag(m_remindDailyPlan, v, QVUserAccountKeyPathRemindDailyPlan, "remind_daily_plan");
}

void QVUserAccount::setRemindDailyReview(bool v)
{
    setFlag(m_remindDailyReview, v, QVUserAccountKeyPathRemindDailyReview, "remind_daily_review");
}

// ---------------------------------------------------------------------------------------------
// Current states

QVDate QVUserAccount::dailyPlanCompleteDate() const
{
    QReadLocker lock(&m_currentStatesLock);
    const QVariant value = m_currentStates.value(kQVUserCurrentStateKeyDailyPlanCompleteDate);
    // QVariant would also convert a text into a date, so the kind is tested first. An absent entry
    // or one of another kind gives a null date.
    return value.typeId() == QMetaType::QDateTime ? QVDate::fromDateTime(value.toDateTime()) : QVDate();
}

void QVUserAccount::setDailyPlanCompleteDate(const QVDate &date)
{
    // This call takes and releases the read lock by itself. It has to stay outside the write lock
    // below, because QReadWriteLock would block a thread that asks for reading while it holds the
    // lock for writing.
    if (dailyPlanCompleteDate() == date)
        return;
    // Both announcements are made without the lock held, so a receiver that reads the date in
    // response does not wait on this call.
    announceChange(QVUserAccountKeyPathDailyPlanCompleteDate, false);
    {
        // The write happens under the lock so that concurrent writers reach the file in order.
        QWriteLocker lock(&m_currentStatesLock);
        // A property list cannot hold an empty value, so a null date is stored by removing its
        // entry.
        if (date.isNull())
            m_currentStates.remove(kQVUserCurrentStateKeyDailyPlanCompleteDate);
        else
            m_currentStates.insert(kQVUserCurrentStateKeyDailyPlanCompleteDate, date.toDateTime().toUTC());
        const QString path = QVPropertyList::p_plistPath(QVUserCurrentStateFileName);
        QString error;
        // The whole map is written, which carries the other states along. When writing fails, the
        // new date stays in memory and the change is still announced.
        if (!QVPropertyList::writeFile(m_currentStates, path, &error))
            QVLogError(QStringLiteral("cannot write %1: %2").arg(path, error));
    }
    announceChange(QVUserAccountKeyPathDailyPlanCompleteDate, true);
}
