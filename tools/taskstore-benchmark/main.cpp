// Times the task store against bare SQLite on the same schema and the same rows, in one run, and
// prints the ratios, so that a noisy machine slows both sides alike:
//   - 50,000 saves with save(task, fromServer: true) in one transaction, against one prepared
//     INSERT of the same rows in one transaction;
//   - the Today and Next box reads (10,000 matching rows each), against stepping the very same
//     statement and reading every column;
//   - the memory 50,000 loaded tasks hold, and the peak of the process.
// Each side runs `rounds` times in turn (ours, bare, ours, bare, ...); the medians are printed.
//
//   quorva-taskstore-benchmark [task count] [rounds]

#include "QVDBTransaction.h"
#include "QVDatabase.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVServices.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"
#include "Task.h"

#include "../BenchmarkFigures.h"
#include "../BenchmarkTasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

QTextStream &out = benchmarkOut();

// A bare connection of our own to a database file.
struct BareConnection
{
    explicit BareConnection(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(QStringLiteral("open %1").arg(path));
    }
    ~BareConnection() { sqlite3_close(db); }
    void exec(const char *sql) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_stmt *prepare(const QByteArray &sql) const
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
        return statement;
    }
    sqlite3 *db = nullptr;
};

// A fresh copy of the empty template database in a new folder.
QString freshTemplateCopy(const QTemporaryDir &root, const QString &name)
{
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Quorva.sqlite"));
    if (!QFile::copy(QStringLiteral(":/database/Quorva.sqlite"), path))
        fail(QStringLiteral("copy the template"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

double saveAll(const QList<TaskPtr> &input)
{
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    QElapsedTimer timer;
    timer.start();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    if (!transaction.isActive())
        fail(QStringLiteral("begin"));
    for (const TaskPtr &task : input) {
        if (!tasks.save(task, true))
            fail(QStringLiteral("save"));
    }
    if (!transaction.commit())
        fail(QStringLiteral("commit"));
    return milliseconds(timer);
}

// Every stored row of the task table, column by column, as SQLite values of their own.
struct StoredRows
{
    QByteArray insertSql;
    int columns = 0;
    std::vector<sqlite3_value *> values;
    ~StoredRows()
    {
        for (sqlite3_value *value : values)
            sqlite3_value_free(value);
    }
};

void readStoredRows(const QString &path, StoredRows &rows)
{
    BareConnection connection(path);
    sqlite3_stmt *statement = connection.prepare("select * from ztask order by Z_PK");
    rows.columns = sqlite3_column_count(statement) - 1;   // without Z_PK
    QByteArray names;
    QByteArray placeholders;
    for (int i = 1; i <= rows.columns; ++i) {
        names += (i > 1 ? ", " : "") + QByteArray(sqlite3_column_name(statement, i));
        placeholders += i > 1 ? ", ?" : "?";
    }
    rows.insertSql = "insert into ztask (" + names + ") values (" + placeholders + ")";
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 1; i <= rows.columns; ++i)
            rows.values.push_back(sqlite3_value_dup(sqlite3_column_value(statement, i)));
    }
    sqlite3_finalize(statement);
}

double bareInsert(const QString &path, const StoredRows &rows)
{
    BareConnection connection(path);
    QElapsedTimer timer;
    timer.start();
    connection.exec("begin exclusive transaction");
    sqlite3_stmt *statement = connection.prepare(rows.insertSql);
    for (size_t row = 0; row < rows.values.size() / size_t(rows.columns); ++row) {
        for (int i = 0; i < rows.columns; ++i)
            sqlite3_bind_value(statement, i + 1, rows.values[row * size_t(rows.columns) + size_t(i)]);
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(connection.db)));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    connection.exec("commit transaction");
    return milliseconds(timer);
}

// The statements the store's connection runs, with their values written in.
QList<QByteArray> g_traced;

int traceStatement(unsigned, void *, void *statement, void *)
{
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
        g_traced << QByteArray(sql);
        sqlite3_free(sql);
    }
    return 0;
}

// Steps the statement and reads every column of every row as SQLite hands it over.
double bareRead(const BareConnection &connection, const QByteArray &sql, int &rowCount)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *statement = connection.prepare(sql);
    const int columns = sqlite3_column_count(statement);
    qint64 checksum = 0;
    rowCount = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rowCount;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER: checksum += sqlite3_column_int64(statement, i); break;
            case SQLITE_FLOAT: checksum += qint64(sqlite3_column_double(statement, i)); break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_text(statement, i)[0] + sqlite3_column_bytes(statement, i);
                break;
            case SQLITE_BLOB: checksum += sqlite3_column_bytes(statement, i); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(statement);
    const double elapsed = milliseconds(timer);
    if (checksum == 42)
        out << "";
    return elapsed;
}

// The bytes the heap has handed out and not taken back.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

QString peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("?");
}

QString figure(double ms)
{
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

void printRatio(const QString &what, const std::vector<double> &ours, const std::vector<double> &bare)
{
    const RatioFigures ratios = ratioFigures(ours, bare);
    out << QStringLiteral("%1: store %2, bare SQLite %3, ratio %4 (min %5, max %6)\n")
               .arg(what, figure(median(ours)), figure(median(bare)), QString::number(ratios.median, 'f', 2),
                    QString::number(ratios.min, 'f', 2),
                    QString::number(ratios.max, 'f', 2));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (count <= 0 || rounds <= 0) {
        out << "usage: quorva-taskstore-benchmark [task count] [rounds]\n";
        return 2;
    }
    QVInstallServices();   // the store behaves as it does in the program
    QTemporaryDir root;
    if (!root.isValid())
        fail(QStringLiteral("make a temporary folder"));
    const QVDate today = QVDate::today();

    // Saves.
    std::vector<double> ourSaves;
    std::vector<double> bareSaves;
    StoredRows rows;
    QString storePath;
    {
        QList<TaskPtr> input;
        input.reserve(count);
        for (int i = 0; i < count; ++i)
            input << makeTask(i, today);
        for (int round = 0; round < rounds; ++round) {
            storePath = openStore(root, QStringLiteral("store-%1").arg(round));
            ourSaves.push_back(saveAll(input));
            if (round == 0)
                readStoredRows(storePath, rows);
            bareSaves.push_back(bareInsert(freshTemplateCopy(root, QStringLiteral("bare-%1").arg(round)), rows));
        }
    }
    out << QStringLiteral("%1 tasks, %2 rounds\n").arg(QString::number(count), QString::number(rounds));
    printRatio(QStringLiteral("saves in one transaction"), ourSaves, bareSaves);

    // Box reads on the last store.
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    sqlite3_trace_v2(SQLiteManager::sharedInstance().db()->getHandle(), SQLITE_TRACE_STMT, traceStatement, nullptr);
    const BareConnection bare(storePath);
    const std::pair<QString, std::function<QList<TaskPtr>()>> boxes[] = {
        {QStringLiteral("Today"), [&] { return tasks.findInToday(); }},
        {QStringLiteral("Next"), [&] { return tasks.findInNext(); }},
    };
    for (const auto &[name, find] : boxes) {
        g_traced.clear();
        const qsizetype found = find().size();   // warms the cache and shows the statement
        if (g_traced.size() != 1)
            fail(QStringLiteral("the %1 read ran %2 statements").arg(name, QString::number(g_traced.size())));
        const QByteArray sql = g_traced.first();
        int bareRows = 0;
        bareRead(bare, sql, bareRows);
        std::vector<double> ours;
        std::vector<double> plain;
        for (int round = 0; round < rounds * 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            const QList<TaskPtr> read = find();
            ours.push_back(milliseconds(timer));
            plain.push_back(bareRead(bare, sql, bareRows));
        }
        if (bareRows != found)
            fail(QStringLiteral("the %1 read found %2 tasks, the bare read %3 rows")
                     .arg(name, QString::number(found), QString::number(bareRows)));
        printRatio(QStringLiteral("%1 read (%2 of %3 tasks)").arg(name, QString::number(found), QString::number(count)),
                   ours, plain);
    }
    sqlite3_trace_v2(SQLiteManager::sharedInstance().db()->getHandle(), 0, nullptr, nullptr);

    // Memory of every task loaded.
    const qint64 before = heapInUse();
    const QList<TaskPtr> all = tasks.queryTasks(QStringLiteral("select * from ztask"));
    const qint64 after = heapInUse();
    out << QStringLiteral("%1 tasks loaded: %2 MB of heap (%3 bytes a task); peak of the whole process %4\n")
               .arg(QString::number(all.size()), QString::number(double(after - before) / 1e6, 'f', 1),
                    QString::number(all.isEmpty() ? 0 : (after - before) / all.size()), peakResident());

    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
