/*
 * Opens the store file of the current directory, holds the resulting object as the process's
 * current database, and writes or reads sequence numbers by item type. InitDB checks an existing
 * file first, then lets create() copy the template if the file is missing and record the path in
 * SQLiteManager, and last swaps the new object in and tells the delegate. The current object is
 * shared under one mutex, the delegate through an atomic pointer. Sequence number calls pick their
 * table from a route list, with tasks and daily reviews handled apart.
 */
#include "QVDatabase.h"

#include "QVAllDayDates.h"
#include "QVDBBox.h"
#include "QVDBContext.h"
#include "QVDBGoal.h"
#include "QVDBTableAccess.h"
#include "QVDBTag.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"
#include "QVStoreFileCheck.h"
#include "QVStoreTemplate.h"
#include "SQLiteManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryFile>
#include <SQLiteCpp/Database.h>

#include <atomic>

#include <unistd.h>

namespace {

// The current user's database, read and replaced only under databaseMutex().
std::shared_ptr<QVDatabase> g_Database;

const QString kDatabaseFileName = QStringLiteral("Quorva.sqlite");

QMutex &databaseMutex()
{
    static QMutex mutex;
    return mutex;
}

// Atomic, so it can be read without databaseMutex(). Only the pointer is protected: whoever
// installs a delegate keeps it alive until it has been replaced and no thread still uses it.
std::atomic<QVDatabaseDelegate *> s_delegate{nullptr};

struct USNRoute
{
    qint32 itemType;
    const char *table;
    const char *category;
};

// The item types whose rows the generic writer updates.
constexpr USNRoute kUSNRoutes[] = {
    {1, "zbox", "box"},           {2, "zfilter", "filter"},         {10, "ztag", "tag"},
    {20, "zcontext", "context"},  {25, "zgoal", "goal"},            {27, "zsubtask", "subtask"},
    {30, "zcontact", "contact"},  {40, "zproject", "project"},      {70, "ztaskcomment", "comment"},
    {80, "znotice", "notice"},    {210, "zaudio", "audio"},         {230, "zguidetip", "guideTip"},
};

// The route of a generic item type; none for the types written by their own tables.
const USNRoute *usnRouteOf(qint32 itemType)
{
    for (const USNRoute &route : kUSNRoutes) {
        if (route.itemType == itemType)
            return &route;
    }
    return nullptr;
}

constexpr qint32 kItemTypeProject = 40;
constexpr qint32 kItemTypeTask = 50;
constexpr qint32 kItemTypeAccount = 90;
constexpr qint32 kItemTypeDailyReview = 240;
constexpr qint32 kItemTypeAvatar = 300;

// Copies the compiled-in template to `path` through a temporary file in the same folder, renamed
// into place only once it is complete and on disk. Any failure removes the temporary file.
bool copyTemplate(const QString &path)
{
    QFile source(QVStoreTemplatePath);
    if (!source.open(QIODevice::ReadOnly)) {
        QVLogError(QStringLiteral("cannot read the template database %1").arg(QVStoreTemplatePath));
        return false;
    }
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open()) {
        QVLogError(QStringLiteral("cannot create a file next to %1: %2").arg(path, temporary.errorString()));
        return false;
    }
    bool written = true;
    // The copy goes in pieces of up to 64 KiB. An empty read before the end of the source counts
    // as a failure, which also keeps the loop from running forever.
    while (written && !source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        written = !chunk.isEmpty() && temporary.write(chunk) == chunk.size();
    }
    // flush() hands Qt's buffer to the system and fsync() forces it to disk. Both come before the
    // rename, since otherwise a crash could leave the final name on a file whose contents never
    // arrived.
    written = written && temporary.flush() && ::fsync(temporary.handle()) == 0;
    // Kept now because close() clears the device's error text. If all went well up to here and
    // only the close fails, the message below takes the text from after the close.
    const QString reason = written ? QString() : temporary.errorString();
    temporary.close();
    written = written && temporary.error() == QFileDevice::NoError;
    if (!written) {
        QVLogError(QStringLiteral("cannot copy the template database to %1: %2")
                       .arg(path, reason.isEmpty() ? temporary.errorString() : reason));
        return false;   // the temporary file goes with `temporary`
    }
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(temporary.fileName(), path)) {
        QVLogError(QStringLiteral("cannot move the new database into place at %1").arg(path));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

QString whatTheCheckFound(QVStoreFileState state)
{
    switch (state) {
    case QVStoreFileState::Foreign:
        return QStringLiteral("is not a Quorva store");
    case QVStoreFileState::CannotOpen:
        return QStringLiteral("cannot be opened");
    default:
        return QStringLiteral("is damaged");
    }
}

} // namespace

std::shared_ptr<QVDatabase> QVDatabase::create()
{
    std::shared_ptr<QVDatabase> database(new QVDatabase);
    const bool bRetCode = database->initDBFile();
    if (!QVLogProcessError(bRetCode))
        return nullptr;
    return database;
}

std::shared_ptr<QVDatabase> QVDatabase::current()
{
    QMutexLocker lock(&databaseMutex());
    return g_Database;
}

std::shared_ptr<QVDatabase> QVDatabase::replaceCurrent(std::shared_ptr<QVDatabase> database)
{
    QVDBEntityLookups::install();   // entities read whichever database is put in place
    QMutexLocker lock(&databaseMutex());
    std::swap(g_Database, database);
    return database;
}

void QVDatabase::setDelegate(QVDatabaseDelegate *delegate)
{
    s_delegate.store(delegate);
}

QVDatabaseDelegate *QVDatabase::delegate()
{
    return s_delegate.load();
}

bool InitDB(QVStoreFileCheck *damage)
{
    // Cleared first, so a caller that passes one object to several calls never reads an earlier
    // result. It is filled only when the check rejects the file; a failure in create() leaves it
    // empty.
    if (damage)
        *damage = {};
    const QString path = QDir::current().filePath(kDatabaseFileName);
    if (QFileInfo::exists(path)) {
        const QVStoreFileCheck check = QVCheckStoreFile(path);
        if (check.state != QVStoreFileState::Usable) {
            QVLogError(QStringLiteral("The store %1 %2 (%3): it is left as it is and not used")
                           .arg(path, whatTheCheckFound(check.state), check.reason));
            // The previous database is dropped too, so current() answers null after a rejected
            // file instead of the database that was open before.
            QVDatabase::replaceCurrent(nullptr);
            if (damage)
                *damage = check;
            return false;
        }
    }
    std::shared_ptr<QVDatabase> database = QVDatabase::create();
    // Noted before the move below empties the pointer. After a failed create() that move puts null
    // in place, so no database stays current.
    const bool opened = database != nullptr;
    QVDatabase::replaceCurrent(std::move(database));   // the previous database is released here, outside the lock
    // Checked on the database this call put in place; the line names it as the log always has.
    if (!QVLogCheck(opened, QVLogCheckForm::ProcessError, "g_Database != nil", __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    // All-day dates set in another zone are read as the days they were set for from now on.
    QVReanchorAllDayDates();
    // Told last, so the delegate finds the new database current and the all-day dates already
    // re-anchored.
    if (QVDatabaseDelegate *delegate = QVDatabase::delegate())
        delegate->databaseDidOpen();
    return true;
}

bool InitDB()
{
    return InitDB(nullptr);
}

bool QVDatabase::initDBFile()
{
    return initDBFileInDirectory(QDir::currentPath());
}

bool QVDatabase::initDBFileInDirectory(const QString &directory)
{
    const QString path = QDir(directory).filePath(kDatabaseFileName);
    if (!QFileInfo::exists(path)) {
        if (!QFileInfo(directory).isDir()) {
            const bool bRetCode = QDir().mkpath(directory);
            if (!QVLogProcessError(bRetCode))
                return false;
        }
        const bool bRetCode = copyTemplate(path);
        if (!QVLogProcessError(bRetCode))
            return false;
    }
    // Reached for a found file and for a fresh copy alike. The path goes to the process-wide
    // SQLiteManager and not into a database object, which is why this method can be static.
    SQLiteManager::sharedInstance().setDatabaseFilepath(path);
    return true;
}

QVObjectPtr QVDatabase::storedCopyOf(const QVObject &object) const
{
    if (object.uuid().isEmpty())
        return nullptr;
    if (object.isProject())
        return m_dbProject.findById(object.uuid());
    if (object.isContext())
        return m_dbContext.findById(object.uuid());
    if (object.isGoal())
        return m_dbGoal.findById(object.uuid());
    if (object.isFilter())
        return m_dbFilter.findIfStored(object.uuid());
    return nullptr;
}

QVObjectPtr QVDatabase::storedListedCopyOf(const QVObject &object) const
{
    // The dates are read from the stored row and not from the object passed in, which may be out
    // of date. A deletion date hides any kind; a trash date is looked at only for projects and
    // goals.
    QVObjectPtr stored = storedCopyOf(object);
    if (!stored || stored->deleted().isValid())
        return nullptr;
    if ((stored->isProject() || stored->isGoal()) && stored->trashed().isValid())
        return nullptr;
    return stored;
}

bool QVDatabase::updateUSN(quint64 usn, qint32 itemType, const QString &uuid, const QString &plusid)
{
    // Kinds written in a way of their own return inside the switch; the rest go on to the route
    // list. Item type 20, for example, matches no case, is found in kUSNRoutes and updates
    // zcontext, with failures reported under context.
    switch (itemType) {
    case kItemTypeAvatar:
        return false;
    case kItemTypeAccount: {
        // Read once into a local, so the null test and the call use the same delegate even if
        // another thread replaces it between them.
        QVDatabaseDelegate *engine = delegate();
        return engine && engine->updateAccountUSN(usn);
    }
    case kItemTypeTask:
        return m_dbTask.updateUSNColumn(usn, uuid, plusid);
    case kItemTypeDailyReview:
        return m_dbDailyReview.updateUSNColumn(usn, uuid);
    default:
        break;
    }
    if (const USNRoute *route = usnRouteOf(itemType))
        return updateUSNColumn(usn, QString::fromLatin1(route->table), uuid, QString::fromLatin1(route->category));
    QVLogAssert(QStringLiteral("Unknown item type"));
    return false;
}

bool QVDatabase::storedUSN(qint32 itemType, const QString &uuid, const QString &plusid,
                           std::optional<quint64> &usn) const
{
    // Reset first, so true with an empty usn means that the query ran and found no row.
    usn.reset();
    QString sql;
    QList<QVSQLValue> values{uuid};
    QString category = QStringLiteral("database");
    if (itemType == kItemTypeTask) {
        category = QStringLiteral("task");
        // A task without a repeat number may be stored with null or with an empty text, so both
        // are matched. With a plusid of 3 the query has a second placeholder, and the values
        // become the uuid and then 3, in the order of the question marks.
        if (isBlank(plusid)) {
            sql = QStringLiteral("select zusn from ztask where zuuid=? and (zrepeatno is null or zrepeatno = '')");
        } else {
            sql = QStringLiteral("select zusn from ztask where zuuid=? and zrepeatno=?");
            values.append(plusid);
        }
    } else if (itemType == kItemTypeDailyReview) {
        category = QStringLiteral("dailyReview");
        sql = QStringLiteral("select zusn from zdailyreview where zdate=?");
    } else if (const USNRoute *route = usnRouteOf(itemType)) {
        sql = QStringLiteral("select zusn from %1 where zuuid=?").arg(QLatin1String(route->table));
        category = QString::fromLatin1(route->category);
    }
    // Accounts and avatars end here too, as no branch above builds a query for them.
    if (sql.isEmpty()) {
        QVLogAssert(QStringLiteral("Unknown item type"));
        return false;
    }
    return QVDBTableAccess::query(sql + QStringLiteral(" limit 1"), values, "resultSet != nil",
                                  QVDBReport::ofOperation(category, QStringLiteral("-[QVDatabase storedUSN]")),
                                  [&](const QVResultSet &row) { usn = quint64(row.longLongIntForColumnIndex(0)); });
}

bool QVDatabase::updateUSNColumn(quint64 usn, const QString &table, const QString &uuid)
{
    QString category = QStringLiteral("database");
    // Only the report word is looked up here; the table name is used as given. ZTAG finds the word
    // tag whatever its case, and a table outside the list keeps the word database.
    for (const USNRoute &route : kUSNRoutes) {
        if (table.compare(QLatin1String(route.table), Qt::CaseInsensitive) == 0)
            category = QString::fromLatin1(route.category);
    }
    return updateUSNColumn(usn, table, uuid, category);
}

bool QVDatabase::updateUSNColumn(quint64 usn, const QString &table, const QString &uuid, const QString &category)
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVSQLError error;
    const bool bRetCode = SQLiteManager::executeUpdate(
        *db, QStringLiteral("update '%1' set zusn=? where zuuid=?").arg(table), {usn, uuid}, &error);
    if (!QVLogProcessError(bRetCode)) {
        // Every failure passes through QVLogProcessError and answers false, but only an SQLite
        // error is also reported.
        if (error.isSQLiteError())
            QVReportLog(category,
                        QStringLiteral("%1, %2, %3, %4")
                            .arg(QStringLiteral("-[QVDatabase updateUSNColumn:ofTable:withUUID:]"), table,
                                 QString::number(error.code), error.message),
                        QStringLiteral(""));
        return false;
    }
    return true;
}

namespace {

// The task or project table, whose rows may await the service's media links.
std::optional<QVDBTableAccess> mediasTableOf(qint32 itemType)
{
    if (itemType == kItemTypeTask)
        return QVDBTableAccess(QStringLiteral("QVDBTask"), QStringLiteral("ztask"), QStringLiteral("ZUUID"),
                               QStringLiteral("task"), QStringLiteral("database"));
    if (itemType == kItemTypeProject)
        return QVDBTableAccess(QStringLiteral("QVDBProject"), QStringLiteral("zproject"), QStringLiteral("ZUUID"),
                               QStringLiteral("project"), QStringLiteral("database"));
    QVLogAssert(QStringLiteral("Unknown item type"));
    return std::nullopt;
}

} // namespace

bool QVDatabase::remarkAwaitedMedias(qint32 itemType, QVMediasAwaited from, QVMediasAwaited to) const
{
    const std::optional<QVDBTableAccess> table = mediasTableOf(itemType);
    return table
           && table->remarkAwaitedMedias(
               from, to, QVDBReport::ofOperation(QStringLiteral("database"), QStringLiteral("-[QVDatabase remarkAwaitedMedias]")));
}

std::optional<bool> QVDatabase::awaitsMedias(qint32 itemType) const
{
    const std::optional<QVDBTableAccess> table = mediasTableOf(itemType);
    // No table means the question cannot be answered, which must stay distinct from a false that
    // says no row is waiting.
    if (!table)
        return std::nullopt;
    return table->awaitsMedias(QVDBReport::ofOperation(QStringLiteral("database"), QStringLiteral("-[QVDatabase awaitsMedias]")));
}
