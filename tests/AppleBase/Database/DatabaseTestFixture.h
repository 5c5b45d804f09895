#pragma once

// Helpers shared by the database tests: a fresh user folder with its database, the lines the
// log wrote since the test began, and plain reads of a database file that bypass the code under
// test.

#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVDatabase.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVReportLogDatabase.h"
#include "QVResultSet.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"
#include "SQLiteManager.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace DatabaseTest {

// A new, not yet existing folder below the test home.
inline QString newFolderPath()
{
    return QDir(QuorvaTest::homeDirectory())
        .filePath(QStringLiteral("user-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// A new user folder made the current directory, with the database opened there by InitDB.
inline QString openFreshDatabase()
{
    const QString folder = newFolderPath();
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    if (!InitDB())
        return {};
    return QDir(folder).filePath(QStringLiteral("Quorva.sqlite"));
}

using QuorvaTest::logLines;
using QuorvaTest::restartLog;

// Runs statements on a connection of its own.
inline void execPlain(const QString &path, const QString &sql)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql.toStdString());
}

// Every row of a query on a connection of its own, each row's columns joined by "|" (NULL as
// "<null>").
inline QStringList queryPlain(const QString &path, const QString &sql)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, sql.toStdString());
    QStringList rows;
    while (statement.executeStep()) {
        QStringList columns;
        for (int i = 0; i < statement.getColumnCount(); ++i) {
            const SQLite::Column column = statement.getColumn(i);
            columns << (column.isNull() ? QStringLiteral("<null>") : QString::fromUtf8(column.getText()));
        }
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace DatabaseTest
