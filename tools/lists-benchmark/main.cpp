// Times the full reload of the in-memory lists (QVGlobalData::reloadData) over a database of
// 50,000 tasks with the projects, contexts, tags, goals, filters, contacts and boxes a heavy user
// keeps, and prints it side by side with a baseline run in the same process: the very statements
// the reload runs (traced on the store's connection, values written in), stepped through a bare
// SQLite connection reading every column they select as text or number, the least any reload of
// those rows does. The two take turns over the rounds after one untimed round of each; the
// medians and the ratio are printed, so a busy machine slows both alike.
//
//   quorva-lists-benchmark [tasks] [rounds]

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
#include "QVDBTransaction.h"
#include "QVDatabase.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVServices.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"
#include "Tag.h"
#include "Task.h"

#include "../BenchmarkTasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace Benchmark;

namespace {

// The rows a heavy user keeps; every fifth project and goal completed, every tenth tag and
// filter deleted, every fourth contact still waiting.
void fillDatabase(int tasks, const QVDate &now)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
    bool stored = transaction.isActive();
    for (int i = 0; i < tasks && stored; ++i) {
        const TaskPtr task = named<Task>(QStringLiteral("Task number %1").arg(i), i, now);
        task->setAttribute(i % 2 ? QVTaskAttributeNext : QVTaskAttributeInbox);
        stored = db->dbTask().save(task, true);
    }
    for (int i = 0; i < 2000 && stored; ++i) {
        const ProjectPtr project = named<Project>(QStringLiteral("Project %1").arg(i), i, now);
        if (i % 5 == 0)
            project->setCompleted(now);
        stored = db->dbProject().save(project, true);
    }
    for (int i = 0; i < 100 && stored; ++i)
        stored = db->dbContext().save(named<Context>(QStringLiteral("context %1").arg(i), i, now), true);
    for (int i = 0; i < 500 && stored; ++i) {
        const TagPtr tag = named<Tag>(QStringLiteral("tag %1").arg(i), i, now);
        tag->setRank(i % 17);
        if (i % 10 == 0)
            tag->setDeleted(now);
        stored = db->dbTag().save(tag, true);
    }
    for (int i = 0; i < 200 && stored; ++i) {
        const GoalPtr goal = named<Goal>(QStringLiteral("Goal %1").arg(i), i, now);
        if (i % 5 == 0)
            goal->setCompleted(now);
        stored = db->dbGoal().save(goal, true);
    }
    for (int i = 0; i < 50 && stored; ++i) {
        const FilterPtr filter = named<Filter>(QStringLiteral("Filter %1").arg(i), i, now);
        filter->setOrderBy(QStringLiteral("position"));
        if (i % 10 == 0)
            filter->setDeleted(now);
        stored = db->dbFilter().save(filter, true);
    }
    for (int i = 0; i < 300 && stored; ++i) {
        auto contact = std::make_shared<Contact>();
        contact->setUuid(createUUID());
        contact->setName(i % 7 ? QStringLiteral("Contact %1").arg(i) : QString());
        contact->setEmail(QStringLiteral("contact%1@example.com").arg(i));
        contact->setStatus(i % 4 ? QVStrContactStatusPassed : QVStrContactStatusWaiting);
        contact->setPosition(i);
        stored = db->dbContact().save(contact, true);
    }
    const QVBoxType boxTypes[] = {QVBoxTypeInbox,   QVBoxTypeToday,   QVBoxTypeTomorrow, QVBoxTypeNext,
                                  QVBoxTypeScheduled, QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted,
                                  QVBoxTypeTrash,   QVBoxTypeProjects};
    stored = stored && storeFixedBoxes(*db);
    if (!stored || !transaction.commit())
        fail(QStringLiteral("the rows could not be stored"));
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int tasks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    if (tasks < 0 || rounds <= 0) {
        out() << "usage: quorva-lists-benchmark [tasks] [rounds]\n";
        return 2;
    }
    QVInstallServices();
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()) || !InitDB())
        fail(QStringLiteral("cannot make a database in a temporary folder"));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Quorva.sqlite"));
    fillDatabase(tasks, QVDate::now());

    QVGlobalData &data = QVGlobalData::sharedInstance();
    // One untimed round of each first, traced: the transcriber and collator are made on first use,
    // and the statements it ran are the baseline's.
    traceStore(true);
    data.reloadData();
    traceStore(false);
    const QList<QByteArray> statements = traced();
    if (statements.isEmpty())
        fail(QStringLiteral("the reload ran no statement"));
    // An open connection of its own, as the store keeps one.
    const BareConnection connection(path);
    qint64 checksum = readBare(connection, statements);
    std::vector<double> reloads;
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        data.reloadData();
        reloads.push_back(milliseconds(timer));
        checksum += data.projectsName().size() + data.contextsName().size() + data.tagsName().size() +
                    data.goalsName().size() + data.filters().size() + data.contacts().size() +
                    data.dynamicBoxes().size();

        timer.restart();
        checksum += readBare(connection, statements);
        bare.push_back(milliseconds(timer));
    }
    const RatioFigures ratios = ratioFigures(reloads, bare);
    out() << QStringLiteral("%1 tasks, %2 rounds, %3 statements a reload (checksum %4)\n")
               .arg(QString::number(tasks), QString::number(rounds), QString::number(statements.size()),
                    QString::number(checksum));
    out() << QStringLiteral("full reload: %1 ms; bare run of the same statements: %2 ms; ratio %3 (min %4, max %5)\n")
               .arg(QString::number(median(reloads), 'f', 2), QString::number(median(bare), 'f', 2),
                    QString::number(ratios.median, 'f', 2),
                    QString::number(ratios.min, 'f', 2),
                    QString::number(ratios.max, 'f', 2));
    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
