#pragma once

// Helpers shared by the tests of the shell's windows: a fresh user database with a few named
// projects, goals, contexts, filters, tasks and boxes, delayed calls run when the test chooses,
// and window pictures saved for a look (to QUORVA_SHELL_PNG_DIR when set, else into the test
// home, which is removed).

#include "../AppleBase/Database/DatabaseTestFixture.h"

#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVDBBox.h"
#include "QVDBContact.h"
#include "QVDBContext.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVDBTask.h"
#include "QVGlobalData.h"
#include "SQLiteManager.h"
#include "Tag.h"
#include "Task.h"

#include "QVQuickAddLimit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QUuid>
#include <QWidget>

#include <functional>

namespace ShellTest {

using namespace DatabaseTest;

inline QVDate localDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A project stored as the server would send it, with the given state.
inline ProjectPtr storeProject(const QString &title, qint32 status, const QVDate &start = QVDate(),
                               const std::function<void(Project &)> &adjust = nullptr)
{
    auto project = std::make_shared<Project>();
    project->setUuid(newUuid());
    project->setTitle(title);
    project->setStatus(status);
    project->setStartAt(start);
    if (adjust)
        adjust(*project);
    return QVDatabase::current()->dbProject().save(project, true) ? project : nullptr;
}

inline ContextPtr storeContext(const QString &title)
{
    auto context = std::make_shared<Context>();
    context->setUuid(newUuid());
    context->setTitle(title);
    return QVDatabase::current()->dbContext().save(context, true) ? context : nullptr;
}

inline GoalPtr storeGoal(const QString &title, qint64 position)
{
    auto goal = std::make_shared<Goal>();
    goal->setUuid(newUuid());
    goal->setTitle(title);
    goal->setPosition(position);
    return QVDatabase::current()->dbGoal().save(goal, true) ? goal : nullptr;
}

inline FilterPtr storeFilter(const QString &title)
{
    auto filter = std::make_shared<Filter>();
    filter->setUuid(newUuid());
    filter->setTitle(title);
    return QVDatabase::current()->dbFilter().save(filter, true) ? filter : nullptr;
}

// A contact who accepted the invitation, e-mail "<name in lower case>@example.org".
inline ContactPtr storeContact(const QString &name)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(newUuid());
    contact->setName(name);
    contact->setEmail(name.toLower() + QStringLiteral("@example.org"));
    contact->setUserId(name.toLower());
    contact->setStatus(QString(QVStrContactStatusPassed));
    return QVDatabase::current()->dbContact().save(contact, true) ? contact : nullptr;
}

inline TaskPtr storeTask(const QString &title, QVTaskAttribute attribute, const std::function<void(Task &)> &adjust = nullptr)
{
    auto task = std::make_shared<Task>();
    task->setUuid(newUuid());
    task->setTitle(title);
    task->setAttribute(attribute);
    task->setCreated(QVDate::now());
    if (adjust)
        adjust(*task);
    return QVDatabase::current()->dbTask().save(task, true) ? task : nullptr;
}

inline bool storeBoxes(const QList<QVBoxType> &types)
{
    for (QVBoxType type : types) {
        auto box = std::make_shared<Box>();
        box->setUuid(newUuid());
        box->setType(type);
        if (!QVDatabase::current()->dbBox().save(box, true))
            return false;
    }
    return true;
}

// The pending operations of that type queued for an item.
inline qint64 operationCount(const QString &uuid, int type)
{
    return SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZOperationLogs where zitemid=? and zoptype=?"),
                                       {uuid, qint64(type)});
}

// Delayed calls kept in order, run by the test.
struct DelayedCalls
{
    struct Call
    {
        int milliseconds;
        std::function<void()> call;
    };
    QList<Call> calls;

    std::function<void(int, std::function<void()>)> recorder()
    {
        return [this](int milliseconds, std::function<void()> call) { calls.append({milliseconds, std::move(call)}); };
    }
    QList<int> delays() const
    {
        QList<int> result;
        for (const Call &call : calls)
            result.append(call.milliseconds);
        return result;
    }
    void runFirst()
    {
        if (!calls.isEmpty())
            calls.takeFirst().call();
    }
};

// Saves a picture of the window for a look by eye; true when the file was written.
inline bool grabToPng(QWidget *window, const QString &name)
{
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    QDir().mkpath(folder);
    return window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Rows of line lengths ("length") around the longest line quick add takes.
inline void addQuickAddLengthRows()
{
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("the longest") << QVQuickAddMaximumLength;
    QTest::newRow("one over") << QVQuickAddMaximumLength + 1;
    QTest::newRow("far over") << QVQuickAddMaximumLength * 2;
}

// Pastes a line of `length` characters into the field, as Ctrl+V does, and presses Return.
inline void pasteLineAndReturn(QLineEdit *field, qsizetype length)
{
    QGuiApplication::clipboard()->setText(QString(length, QLatin1Char('w')));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace ShellTest
