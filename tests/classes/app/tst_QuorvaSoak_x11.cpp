// The program under load, as a user meets it: the run command's program syncs every 300 ms while
// a second computer of the same account (a store of its own in this process, synced by the
// engine's own synchroniser) keeps renaming, adding and completing tasks, projects and contexts
// at the service, and real input (xdotool) drives a seeded random stream of the commands users
// give most: quick add on the Inbox page, convert a task to a project, delete a project from the
// sidebar's menu, complete a task and reopen it from Completed, edit a task in the task window and
// save, drag an Inbox row onto Next in the sidebar, open a task's pane and leave it, add a reminder
// in the task window twice with Escape between. About a minute of that; then both computers sync
// once more and the program quits. It passes only when
// the program never ended before Quit, printed no sanitizer report, quit with status 0, and its
// store and the service then hold the same tasks, projects and contexts.
//
// QUORVA_SOAK_SEED repeats a run's choices (the seed is printed); QUORVA_SOAK_SECONDS changes
// its length (60 by default); QUORVA_SOAK_COMMANDS narrows the stream to the commands it names. Runs under an X server with a window manager and a private keyring
// (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "QVBizContext.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

using namespace DesktopLayout;

namespace {
constexpr int kWaitMilliseconds = 15000;
constexpr int kSyncIntervalMilliseconds = 300;
} // namespace

class tst_QuorvaSoak : public QuorvaDesktopFixture
{
    Q_OBJECT

    QRandomGenerator m_random;
    QHash<QString, int> m_done;   // what the stream did, by command
    int m_counter = 0;

    // The second computer: its folder and synchroniser.
    QString m_secondFolder;
    std::unique_ptr<QVSynchronizer> m_second;
    bool m_secondSyncing = false;
    int m_secondPasses = 0;

    // The run command's account made before its first start (as the run command would make it,
    // with its password file): Inbox and Next tasks, projects with and without tasks, contexts.
    bool seedAccount()
    {
        SyncServiceStore store;
        const std::optional<SyncServiceStore::Account> account = makeRunCommandAccount(store);
        if (!account)
            return false;
        std::vector<nlohmann::json> projects, contexts, tasks;
        QStringList projectIds;
        for (int i = 0; i < 8; ++i) {
            Project project;
            stampNew(project);
            project.setTitle(QStringLiteral("Project %1").arg(i));
            project.setStatus(QVProjectStatusActive);
            project.setPosition(1000 * (i + 1));
            projects.push_back(project.toDictionary());
            projectIds.append(project.uuid());
        }
        for (int i = 0; i < 4; ++i) {
            Context context;
            stampNew(context);
            context.setTitle(QStringLiteral("Place %1").arg(i));
            contexts.push_back(context.toDictionary());
        }
        for (int i = 0; i < 24; ++i) {
            Task task;
            stampNew(task);
            task.setTitle(QStringLiteral("Seeded %1").arg(i));
            task.setAttribute(i % 2 ? QVTaskAttributeNext : QVTaskAttributeInbox);
            task.setPosition(1000 * (i + 1));
            // Every other project holds tasks, so that its deletion asks first.
            if (i % 4 == 1)
                task.setProjectId(projectIds.at((i / 4) * 2 % projectIds.size()));
            tasks.push_back(task.toDictionary());
        }
        store.addObjects(account->uuid, QStringLiteral("filters"), {urgentFilter()});
        store.addObjects(account->uuid, QStringLiteral("projects"), projects);
        store.addObjects(account->uuid, QStringLiteral("contexts"), contexts);
        store.addObjects(account->uuid, QStringLiteral("tasks"), tasks);
        return true;
    }

    // ---- The second computer ----

    void startSecondComputer()
    {
        LocalServiceTest::resetClientState();
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        const QString certificate = QDir(serviceDataFolder()).filePath(QStringLiteral("tls/cert.pem"));
        QVERIFY(QFileInfo::exists(certificate));
        defaults.setObject(QStringLiteral("localhost:%1").arg(m_port), QVKeyAPIHostInternational);
        defaults.setObject(certificate, QVKeyServerCAFile);
        QVHttpClient::reset();
        LocalServiceTest::storeAccount(runCommandEmail(), runCommandPassword());
        m_secondFolder = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("second-computer"));
        QVERIFY(QDir().mkpath(m_secondFolder));
        QVERIFY(QDir::setCurrent(m_secondFolder));
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
        m_second = std::make_unique<QVSynchronizer>();
        m_second->setUploader(std::make_shared<QVSyncOperationUploader>());
        connect(m_second.get(), &QVSynchronizer::syncDone, this, [this](qint64 status) {
            m_secondSyncing = false;
            if (status == 200)
                ++m_secondPasses;
            else
                qWarning("the second computer's pass ended with %lld", qint64(status));
        });
        secondSync();
        QVERIFY2(QTest::qWaitFor([this] { return !m_secondSyncing; }, 60000), "the second computer's first pass did not end");
        QVERIFY(m_secondPasses > 0);
    }

    void secondSync()
    {
        if (m_secondSyncing)
            return;
        m_secondSyncing = true;
        m_second->startSyncOperations();
    }

    template <class T>
    std::shared_ptr<T> pickOne(const QList<std::shared_ptr<T>> &list)
    {
        return list.isEmpty() ? nullptr : list.at(m_random.bounded(int(list.size())));
    }

    // One change of the second computer through the rules, then a pass (unless one runs: the
    // running pass takes the change up too).
    void secondComputerChanges()
    {
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const QString name = QStringLiteral("Second %1").arg(++m_counter);
        switch (m_random.bounded(7)) {
        case 0:
            if (const TaskPtr task = pickOne(db->dbTask().findInInbox() + db->dbTask().findInNext())) {
                task->setTitle(name);
                QVBizTask::sharedInstance().save(task);
            }
            break;
        case 1: {
            auto task = std::make_shared<Task>();
            task->setTitle(name);
            task->setAttribute(m_random.bounded(2) ? QVTaskAttributeInbox : QVTaskAttributeNext);
            QVBizTask::sharedInstance().save(task);
            break;
        }
        case 2:
            if (const TaskPtr task = pickOne(db->dbTask().findInNext()))
                QVBizTaskState::sharedInstance().complete(task);
            break;
        case 3: {
            auto project = std::make_shared<Project>();
            project->setTitle(name);
            project->setStatus(QVProjectStatusActive);
            QVBizProject::sharedInstance().saveProject(project);
            break;
        }
        case 4: {
            QList<ProjectPtr> live;
            for (const ProjectPtr &project : db->dbProject().findAll())
                if (project->trashed().isNull() && project->completed().isNull())
                    live.append(project);
            if (const ProjectPtr project = pickOne(live)) {
                project->setTitle(name);
                QVBizProject::sharedInstance().saveProject(project);
            }
            break;
        }
        case 5: {
            auto context = std::make_shared<Context>();
            context->setTitle(QStringLiteral("Place of %1").arg(name));
            QVBizContext::sharedInstance().saveContext(context);
            break;
        }
        case 6:
            if (const ContextPtr context = pickOne(db->dbContext().findAll())) {
                if (m_random.bounded(2)) {
                    QVBizContext::sharedInstance().deleteContext(context);
                } else {
                    context->setTitle(QStringLiteral("Renamed %1").arg(name));
                    QVBizContext::sharedInstance().saveContext(context);
                }
            }
            break;
        }
        secondSync();
    }

    void stopSecondComputer()
    {
        if (!m_second)
            return;
        (void)QTest::qWaitFor([this] { return !m_secondSyncing; }, 60000);
        m_second.reset();
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
    }

    // ---- The program's screen ----

    // ---- The commands ----

    bool typeInboxLine() { return quickAdd(QStringLiteral("Typed %1").arg(++m_counter)); }
    bool deleteAProject() { return deleteFirstProject(); }
    bool completeAndReopen()
    {
        if (!pickRow(SidebarRow::Next))
            return false;
        const int y = firstRowY();
        if (y < 0 || !click(kCheckBoxX, y))
            return false;
        if (!pickRow(SidebarRow::Completed))
            return false;
        const int completed = firstRowY();
        return completed >= 0 && click(kCheckBoxX, completed);
    }

    // The task window of the first Next row (a click selects it, Return opens it), in front;
    // empty when it did not come.
    QString openFirstNextTask()
    {
        if (!pickRow(SidebarRow::Next))
            return {};
        const int y = firstRowY();
        if (y < 0 || !click(kCardColumn, y))
            return {};
        const QSet<QString> before = DesktopWindows::programWindows();
        if (!keys({QStringLiteral("Return")}))
            return {};
        const QString editor = windowAfter(before);
        return !editor.isEmpty() && becomesActive(editor, 5000) ? editor : QString();
    }

    bool editAndSave()
    {
        const QString editor = openFirstNextTask();
        if (editor.isEmpty())
            return false;
        if (!keys({QStringLiteral("ctrl+t"), QStringLiteral("ctrl+a")})
            || !DesktopWindows::typeText(QStringLiteral("Edited %1").arg(++m_counter)))
            return false;
        return clickFromCornerUntilGone(editor, 55, 25);   // Save
    }

    bool dragToNext()
    {
        if (!pickRow(SidebarRow::Inbox))
            return false;
        const int y = firstInboxRowY();
        if (y < 0)
            return false;
        const int target = rowTop(SidebarRow::Next) + 13;
        if (!xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QString::number(kCardColumn),
                          QString::number(y), QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int step = 1; step <= 8; ++step)
            xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow,
                         QString::number(kCardColumn + (100 - kCardColumn) * step / 8),
                         QString::number(y + (target - y) * step / 8)});
        xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("101"),
                     QString::number(target)});
        return xdotoolDoes({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    bool openAndCloseThePane()
    {
        if (!pickRow(SidebarRow::Next))
            return false;
        const int y = firstRowY();
        if (y < 0 || !click(kCardColumn, y, 1, 2))
            return false;
        const bool shown = QTest::qWaitFor([this] {
            const auto found = cards(kContentTop + 4);
            return std::any_of(found.begin(), found.end(), [](const QPair<int, int> &card) { return card.second - card.first > 60; });
        }, 5000);
        // Leaving for another box takes the pane away with the page.
        return pickRow(SidebarRow::Inbox) && shown;
    }

    // The task window's reminder list (its row at (200, 275) once all rows show): Add Reminder
    // at the list's foot opens the date picker, Escape closes picker and list; the list opened
    // again adds a reminder once more, answered with the picker's OK (the list then closed with
    // Escape) or with Escape. The window is then saved or cancelled.
    bool addReminderTwice()
    {
        const bool pickWithOk = m_random.bounded(2);
        const bool save = m_random.bounded(2);
        const QString editor = openFirstNextTask();
        if (editor.isEmpty() || !showAllTaskRows(editor))
            return false;
        const auto openAddPicker = [this](const QString &list) {
            const QSize size = DesktopWindows::windowSize(list);
            return size.isValid() ? clickForPopup(list, size.width() / 2, size.height() - 18, {}) : QString();
        };
        const QString firstList = clickForPopup(editor, 200, 275, {});
        if (firstList.isEmpty())
            return false;
        const QString firstPicker = openAddPicker(firstList);
        if (firstPicker.isEmpty() || !keys({QStringLiteral("Escape")}) || !waitUntilGone(firstPicker)
            || !waitUntilGone(firstList))
            return false;
        const QString list = clickForPopup(editor, 200, 275, {});
        if (list.isEmpty())
            return false;
        const QString picker = openAddPicker(list);
        if (picker.isEmpty())
            return false;
        if (pickWithOk) {
            const QSize size = DesktopWindows::windowSize(picker);
            if (!size.isValid() || !DesktopWindows::clickAt(picker, size.width() - 30, size.height() - 18)   // OK
                || !waitUntilGone(picker))
                return false;
        }
        if (!keys({QStringLiteral("Escape")}) || !waitUntilGone(picker) || !waitUntilGone(list))
            return false;
        // Save, or Cancel beside it.
        return clickFromCornerUntilGone(editor, save ? 55 : 155, 25);
    }

    void expectProgramAlive(const QString &after)
    {
        QVERIFY2(m_run.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the program ended after %1:\n%2").arg(after, m_output)));
        QVERIFY2(!m_output.contains(QStringLiteral("Sanitizer")) && !m_output.contains(QStringLiteral("runtime error:")),
                 qPrintable(QStringLiteral("a sanitizer report after %1:\n%2").arg(after, m_output)));
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepAllTracesOfAFailure(); }
    void cleanupTestCase()
    {
        stopSecondComputer();
        stopRunCommand();
    }

    void editsBesideSyncsEveryFewHundredMilliseconds()
    {
        bool seeded = false;
        const quint32 seed = qgetenv("QUORVA_SOAK_SEED").toUInt(&seeded);
        m_random.seed(seeded ? seed : quint32(QDateTime::currentMSecsSinceEpoch()));
        const quint32 used = seeded ? seed : m_random.generate();
        m_random.seed(used);
        qInfo("QUORVA_SOAK_SEED=%u", used);
        bool lengthGiven = false;
        const int seconds = qEnvironmentVariableIntValue("QUORVA_SOAK_SECONDS", &lengthGiven);

        // Memory the program frees is filled: a use after free inside Qt's own code, which
        // AddressSanitizer does not check (a menu deleted under its own key press), then reads
        // the filling instead of what was there, and the program fails instead of going on.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "max_free_fill_size=4096");
        QVERIFY(seedAccount());
        startRunCommand(true, {QStringLiteral("--sync-interval"), QString::number(kSyncIntervalMilliseconds)});
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        // The download is in once the Inbox shows its count.
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Inbox, 140, 178); }, kStartMilliseconds),
                 qPrintable(m_output));
        startSecondComputer();
        if (QTest::currentTestFailed())
            return;
        sidebarAtItsTop();

        using Command = bool (tst_QuorvaSoak::*)();
        QList<QPair<QString, Command>> commands = {
            {QStringLiteral("quick add"), &tst_QuorvaSoak::typeInboxLine},
            {QStringLiteral("convert to project"), &tst_QuorvaSoak::convertFirstInboxRow},
            {QStringLiteral("delete a project"), &tst_QuorvaSoak::deleteAProject},
            {QStringLiteral("complete and reopen"), &tst_QuorvaSoak::completeAndReopen},
            {QStringLiteral("edit and save"), &tst_QuorvaSoak::editAndSave},
            {QStringLiteral("drag to Next"), &tst_QuorvaSoak::dragToNext},
            {QStringLiteral("open and close the pane"), &tst_QuorvaSoak::openAndCloseThePane},
            {QStringLiteral("add a reminder twice"), &tst_QuorvaSoak::addReminderTwice},
        };
        // QUORVA_SOAK_COMMANDS narrows the stream to the commands it names (separated by commas).
        const QStringList only = qEnvironmentVariable("QUORVA_SOAK_COMMANDS").split(u',', Qt::SkipEmptyParts);
        if (!only.isEmpty())
            commands.removeIf([&only](const QPair<QString, Command> &entry) { return !only.contains(entry.first); });
        QVERIFY2(!commands.isEmpty(), "QUORVA_SOAK_COMMANDS names no command");
        QElapsedTimer running;
        running.start();
        const qint64 length = 1000LL * (lengthGiven && seconds > 0 ? seconds : 60);
        int steps = 0;
        while (running.elapsed() < length) {
            secondComputerChanges();
            // The change reaches the service before the next action, so the program's regular
            // syncs keep bringing another computer's changes while it is used (this process mostly
            // waits on the input tool, which holds the second computer's pass up otherwise).
            (void)QTest::qWaitFor([this] { return !m_secondSyncing; }, kWaitMilliseconds);
            const auto &[name, run] = commands.at(m_random.bounded(int(commands.size())));
            if ((this->*run)())
                ++m_done[name];
            backToTheMainWindow();
            sidebarAtItsTop();
            ++steps;
            expectProgramAlive(name);
            if (QTest::currentTestFailed())
                return;
        }
        QStringList done;
        for (const auto &[name, run] : commands)
            done << QStringLiteral("%1: %2").arg(name).arg(m_done.value(name));
        qInfo("%d steps in %lld ms, %d passes of the second computer; %s", steps, qint64(running.elapsed()), m_secondPasses,
              qPrintable(done.join(QStringLiteral(", "))));
        saveScreen(QStringLiteral("soak-1-after-the-stream.png"));

        // The second computer's last changes reach the service, then a sync of the program brings
        // them (Ctrl+R; the regular syncs go on too) and takes its own changes up.
        secondSync();
        QVERIFY2(QTest::qWaitFor([this] { return !m_secondSyncing; }, 60000), "the second computer's last pass did not end");
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QVERIFY(keys({QStringLiteral("ctrl+r")}));
        QStringList stored, atService;
        QVERIFY2(QTest::qWaitFor([&] {
                     stored = DesktopStores::contentOfStore(programStorePath());
                     atService = contentAtService();
                     return !stored.isEmpty() && stored == atService;
                 }, 60000),
                 qPrintable(QStringLiteral("store and service differ:\nonly stored: %1\nonly at the service: %2\n%3")
                                .arg(DesktopStores::onlyIn(stored, atService), DesktopStores::onlyIn(atService, stored),
                                     m_output)));
        expectProgramAlive(QStringLiteral("the last sync"));
        saveScreen(QStringLiteral("soak-2-synced.png"));
        stopSecondComputer();

        QVERIFY(keys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QVERIFY2(!m_output.contains(QStringLiteral("Sanitizer")), qPrintable(m_output));
        QCOMPARE(DesktopStores::contentOfStore(programStorePath()), contentAtService());
    }
};

QUORVA_TEST_MAIN(tst_QuorvaSoak)
#include "tst_QuorvaSoak_x11.moc"
