// Two computers of one account, each with a program of its own: the run command's program, which
// syncs every 300 ms, and a second program of this build with a HOME (and data, settings and
// cache folders) of its own, signed in to the same account of the same local service and syncing
// every second, both on this X server. Real input (xdotool) types an Inbox line in the first, then
// drives the second through what users do between two computers: two Inbox lines, Convert to
// Project on a row (its menu) whose title an earlier, trashed project of the account bears, a row
// ticked, a project with tasks deleted from the sidebar after its question, Delete on a row; the
// second program is quit and started again, and it all comes once more with other lines. Once both
// have synced twice with nothing changing in between, both quit. It passes only when neither
// store holds a UUID twice in any table (a task counted with its repeat number), both stores hold
// what the service holds, and neither program printed a sanitizer report or ended before its Quit.
//
// Runs under an X server with a window manager and a private keyring
// (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh), which both programs share.

#include "DesktopTestFixture.h"

#include <QTimeZone>

using namespace DesktopLayout;
using DesktopStores::queryWhileInUse;

namespace {
constexpr int kWaitMilliseconds = 30000;
constexpr int kSyncWaitMilliseconds = 30000;
constexpr int kFirstSyncIntervalMilliseconds = 300;
constexpr int kSecondSyncIntervalMilliseconds = 1000;

const QString kTrip = QStringLiteral("Plan the trip");

// A text as an SQL string literal, for the test's own fixed titles.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

class tst_QuorvaTwoComputers : public QuorvaDesktopFixture
{
    Q_OBJECT

    // The second program: its process, what it printed, its HOME and the arguments it starts with.
    QProcess m_second;
    QString m_secondOutput;
    QString m_secondHome;
    QStringList m_secondArguments;
    QString m_firstWindow;
    QString m_secondWindow;

    QString secondDataFolder() const
    {
        return QDir(m_secondHome).filePath(QStringLiteral(".local/share/QuorvaMac"));
    }
    QString firstStore() const { return programStorePath(); }
    QString secondStore() const { return programStorePath(secondDataFolder()); }

    // The account before the first start, as the run command makes it: a trashed project whose
    // name the Inbox lines repeat, two projects with tasks (their deletion asks first; the Next
    // page lists Holiday's first once Garden is gone, and a Delete there leaves it one), Next
    // tasks, a context, and a saved filter (the sidebar then shows the Filters group, as the
    // fixture's rows expect).
    bool seedAccount()
    {
        SyncServiceStore store;
        const std::optional<SyncServiceStore::Account> account = makeRunCommandAccount(store);
        if (!account)
            return false;
        const auto project = [](const QString &name, qint64 position, bool trashed) {
            Project project;
            stampNew(project);
            project.setTitle(name);
            project.setStatus(QVProjectStatusActive);
            project.setPosition(position);
            if (trashed)
                project.setTrashed(QVDate::now());
            return project;
        };
        const Project garden = project(QStringLiteral("Garden"), 1000, false);
        const Project holiday = project(QStringLiteral("Holiday"), 2000, false);
        const Project earlierTrip = project(kTrip, 3000, true);
        std::vector<nlohmann::json> tasks;
        const QList<QPair<QString, QString>> titles = {
            {QStringLiteral("Dig the beds"), garden.uuid()}, {QStringLiteral("Buy seeds"), garden.uuid()},
            {QStringLiteral("Renew the passport"), holiday.uuid()}, {QStringLiteral("Book the ferry"), holiday.uuid()},
            {QStringLiteral("Water the plants"), QString()},
            {QStringLiteral("Pay the rent"), QString()}, {QStringLiteral("Call the bank"), QString()},
            {QStringLiteral("Fix the bike"), QString()}};
        for (qsizetype i = 0; i < titles.size(); ++i) {
            Task task;
            stampNew(task);
            task.setTitle(titles[i].first);
            task.setAttribute(QVTaskAttributeNext);
            task.setPosition(1000 * (i + 1));
            if (!titles[i].second.isEmpty())
                task.setProjectId(titles[i].second);
            tasks.push_back(task.toDictionary());
        }
        Context context;
        stampNew(context);
        context.setTitle(QStringLiteral("Home"));
        store.addObjects(account->uuid, QStringLiteral("filters"), {urgentFilter()});
        store.addObjects(account->uuid, QStringLiteral("projects"),
                         {garden.toDictionary(), holiday.toDictionary(), earlierTrip.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("contexts"), {context.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("tasks"), tasks);
        return true;
    }

    // ---- The programs ----

    // The input goes to `window`'s program: the fixture's rows and clicks follow m_mainWindow.
    void use(const QString &window)
    {
        m_mainWindow = window;
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        QV_EXPECT_ACTIVE(window, 20000);
    }

    // The visible main window of the process; empty when none.
    static QString mainWindowOf(qint64 pid)
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Quorva$")})
            .section(QLatin1Char('\n'), 0, 0);
    }

    // The second program signed in to the run command's account at the run command's service,
    // with a HOME of its own, in the shared keyring; its main window in front at the screen's top
    // left (over the first's), the first-run setup answered.
    void startSecondProgram()
    {
        const bool firstStart = m_secondArguments.isEmpty();
        if (firstStart) {
            const QRegularExpressionMatch ports =
                QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+) \\(mainland China region: (\\d+)\\)")).match(m_output);
            QVERIFY2(ports.hasMatch(), qPrintable(m_output));
            const QString certificate = QDir(serviceDataFolder()).filePath(QStringLiteral("tls/cert.pem"));
            QVERIFY(QFileInfo::exists(certificate));
            m_secondArguments = {QStringLiteral("--api-host"), QStringLiteral("localhost:") + ports.captured(1),
                                 QStringLiteral("--api-host-mainlandchina"), QStringLiteral("localhost:") + ports.captured(2),
                                 QStringLiteral("--server-ca"), certificate, QStringLiteral("--sign-in"), runCommandEmail(),
                                 QStringLiteral("--password-file"), runCommandPasswordFile(), QStringLiteral("--sync-interval"),
                                 QString::number(kSecondSyncIntervalMilliseconds)};
            m_secondHome = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("second-computer"));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("HOME"), m_secondHome);
            environment.insert(QStringLiteral("XDG_DATA_HOME"), m_secondHome + QStringLiteral("/.local/share"));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_secondHome + QStringLiteral("/.config"));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_secondHome + QStringLiteral("/.cache"));
            for (const QString &folder : {QStringLiteral("/.local/share"), QStringLiteral("/.config"), QStringLiteral("/.cache")})
                QVERIFY(QDir().mkpath(m_secondHome + folder));
            m_second.setProcessEnvironment(environment);
            m_second.setProcessChannelMode(QProcess::MergedChannels);
        }
        m_secondOutput.clear();
        m_second.start(buildDirectory() + QStringLiteral("/Quorva"), m_secondArguments);
        QVERIFY(m_second.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(m_secondOutput.contains(QStringLiteral("Signed in as ")) || m_second.state() == QProcess::NotRunning,
                                  qPrintable(m_secondOutput), kStartMilliseconds);
        QVERIFY2(m_second.state() == QProcess::Running, qPrintable(m_secondOutput));
        QVERIFY2(QTest::qWaitFor([this] { return !(m_secondWindow = mainWindowOf(m_second.processId())).isEmpty(); },
                                 kStartMilliseconds),
                 qPrintable(m_secondOutput));
        // Placed where the first's is at its first start (started again, it comes back there).
        if (firstStart)
            QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_secondWindow, QStringLiteral("0"),
                                 QStringLiteral("0")}));
        use(m_secondWindow);
        answerPlanReviewSetup(secondDataFolder());
    }

    void quitSecondProgram()
    {
        use(m_secondWindow);
        QVERIFY(keys({QStringLiteral("ctrl+q")}));
        QVERIFY2(m_second.waitForFinished(60000), qPrintable(m_secondOutput));
        m_secondOutput += QString::fromUtf8(m_second.readAll());
        QVERIFY2(m_second.exitStatus() == QProcess::NormalExit && m_second.exitCode() == 0, qPrintable(m_secondOutput));
        QVERIFY2(!m_secondOutput.contains(QStringLiteral("Sanitizer")), qPrintable(m_secondOutput));
        QTRY_VERIFY(!DesktopWindows::programWindows().contains(m_secondWindow));
    }

    void expectProgramsAlive(const QString &after)
    {
        for (const auto &[name, process, output] : {std::tuple{"first", &m_run, &m_output}, std::tuple{"second", &m_second, &m_secondOutput}}) {
            QVERIFY2(process->state() == QProcess::Running,
                     qPrintable(QStringLiteral("the %1 program ended after %2:\n%3").arg(QLatin1String(name), after, *output)));
            QVERIFY2(!output->contains(QStringLiteral("Sanitizer")) && !output->contains(QStringLiteral("runtime error:")),
                     qPrintable(QStringLiteral("a sanitizer report of the %1 program after %2:\n%3").arg(QLatin1String(name), after, *output)));
        }
    }

    // The passes that ended well ("Sync Done!" in the program's log, stamped to the second) in a
    // later second than `since`.
    static int syncsSince(const QString &dataFolder, const QDateTime &since)
    {
        int passes = 0;
        for (const QString &name : {QStringLiteral("quorva_1.log"), QStringLiteral("quorva_2.log")}) {
            QFile log(QDir(dataFolder).filePath(name));
            if (!log.open(QIODevice::ReadOnly))
                continue;
            while (!log.atEnd()) {
                const QByteArray line = log.readLine();
                if (!line.trimmed().endsWith("Sync Done!"))
                    continue;
                const QDateTime read = QDateTime::fromString(QString::fromLatin1(line.left(19)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                const QDateTime stamp(read.date(), read.time(), QTimeZone::utc());
                passes += stamp.isValid() && stamp.toSecsSinceEpoch() > since.toSecsSinceEpoch();
            }
        }
        return passes;
    }

    // Waits until the program has synced twice since now, each pass ended well: the second of
    // them started after now. False when that did not come in time.
    bool syncedTwice(const QString &dataFolder)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return QTest::qWaitFor([&] { return syncsSince(dataFolder, now) >= 2; }, kSyncWaitMilliseconds);
    }

    // ---- What the second program stores ----

    QString secondValue(const QString &sql) const
    {
        const QStringList rows = queryWhileInUse(secondStore(), sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
    // Open tasks of that title (not completed, trashed, deleted or hidden as converted) in the
    // second's store.
    int openTasksTitled(const QString &title) const
    {
        return secondValue(QStringLiteral("select count(*) from ZTASK where ZTITLE = %1 and ZCOMPLETED is null "
                                          "and ZTRASHED is null and ZDELETED is null and ZHIDDEN is null").arg(quoted(title)))
            .toInt();
    }
    int trashedTasks() const
    {
        return secondValue(QStringLiteral("select count(*) from ZTASK where ZTRASHED is not null")).toInt();
    }
    // The title of the Inbox page's first row: its newest task.
    QString firstInboxTask() const
    {
        return secondValue(QStringLiteral("select ZTITLE from ZTASK where ZATTRIBUTE = 'inbox' and ZCOMPLETED is null "
                                          "and ZTRASHED is null and ZDELETED is null and ZHIDDEN is null and ZARCHIVED is null "
                                          "order by ZCREATED desc limit 1"));
    }
    // The Inbox page's rows on the screen (below its quick-add line).
    int inboxRowsShown() const
    {
        int rows = 0;
        for (const auto &card : cards(kQuickAddY + 24))
            rows += card.second - card.first < 60;
        return rows;
    }

    // ---- The commands, each awaited in what the second program stores ----

    void typeInboxLine(const QString &line)
    {
        const int before = openTasksTitled(line);
        QVERIFY(quickAdd(line));
        QVERIFY2(QTest::qWaitFor([&] { return openTasksTitled(line) == before + 1; }, kWaitMilliseconds), qPrintable(line));
    }

    // Convert to Project on the Inbox page's first row, which holds `title`.
    void convertFirstRow(const QString &title)
    {
        QCOMPARE(firstInboxTask(), title);
        const QString made = QStringLiteral("select count(*) from ZPROJECT where ZNAME = %1 and ZFROM_TASK is not null "
                                            "and ZTRASHED is null").arg(quoted(title));
        const int before = secondValue(made).toInt();
        QVERIFY(convertFirstInboxRow());
        QVERIFY2(QTest::qWaitFor([&] { return secondValue(made).toInt() > before; }, kWaitMilliseconds), qPrintable(title));
        backToTheMainWindow({m_firstWindow});
    }

    // Ticks the Inbox page's first row, once the page shows `rows` rows; it holds `title`.
    void tickFirstInboxRow(int rows, const QString &title)
    {
        QVERIFY(pickRow(SidebarRow::Inbox));
        QVERIFY2(QTest::qWaitFor([&] { return inboxRowsShown() == rows; }, kWaitMilliseconds),
                 qPrintable(QStringLiteral("%1 Inbox rows shown, %2 expected").arg(inboxRowsShown()).arg(rows)));
        QCOMPARE(firstInboxTask(), title);
        const int y = firstInboxRowY();
        QVERIFY(y >= 0);
        QVERIFY(click(kCheckBoxX, y));
        QVERIFY2(QTest::qWaitFor([&] { return openTasksTitled(title) == 0; }, kWaitMilliseconds), qPrintable(title));
    }

    // Deletes the sidebar's first project, which has tasks: the question comes and is answered.
    void deleteFirstProjectTitled(const QString &name)
    {
        sidebarAtItsTop();
        const QString trashed = QStringLiteral("select count(*) from ZPROJECT where ZNAME = %1 and ZTRASHED is not null")
                                    .arg(quoted(name));
        QCOMPARE(secondValue(trashed).toInt(), 0);
        QVERIFY(deleteFirstProject(true, {m_firstWindow}));
        QVERIFY2(QTest::qWaitFor([&] { return secondValue(trashed).toInt() > 0; }, kWaitMilliseconds), qPrintable(name));
        sidebarAtItsTop();
    }

    // Selects the Next page's first row and presses Delete: one task more in the Trash.
    void deleteFirstNextRow()
    {
        const int before = trashedTasks();
        QVERIFY(pickRow(SidebarRow::Next));
        const int y = firstRowY();
        QVERIFY(y >= 0);
        QVERIFY(click(kCardColumn, y));
        QVERIFY(keys({QStringLiteral("Delete")}));
        QVERIFY2(QTest::qWaitFor([&] { return trashedTasks() > before; }, kWaitMilliseconds), "no task went to the Trash");
        backToTheMainWindow({m_firstWindow});
    }

    // One round of the second computer's input: two Inbox lines (the newer first in the list) and
    // its first row converted, the next ticked, the project deleted, a Next row deleted.
    void secondComputerRound(const QString &older, const QString &newer, int inboxRows, const QString &project,
                             const QString &picture)
    {
        use(m_secondWindow);
        sidebarAtItsTop();
        typeInboxLine(older);
        typeInboxLine(newer);
        convertFirstRow(newer);
        saveWindow(m_secondWindow, picture + QStringLiteral("-1-converted.png"));
        use(m_secondWindow);
        tickFirstInboxRow(inboxRows, older);
        deleteFirstProjectTitled(project);
        deleteFirstNextRow();
        saveWindow(m_secondWindow, picture + QStringLiteral("-2-done.png"));
        expectProgramsAlive(picture);
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        connect(&m_second, &QProcess::readyRead, this, [this] { m_secondOutput += QString::fromUtf8(m_second.readAll()); });
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
            QFile said(QDir(folder.isEmpty() ? QuorvaTest::homeDirectory() : folder).filePath(QStringLiteral("failed-second-program.txt")));
            if (said.open(QIODevice::WriteOnly))
                said.write(m_secondOutput.toUtf8());
            if (!folder.isEmpty())
                for (const QString &name : QDir(secondDataFolder()).entryList({QStringLiteral("quorva_*.log")}, QDir::Files))
                    QFile::copy(QDir(secondDataFolder()).filePath(name), QDir(folder).filePath(QStringLiteral("second-") + name));
        }
        keepAllTracesOfAFailure();
    }
    void cleanupTestCase()
    {
        if (m_second.state() != QProcess::NotRunning) {
            m_second.terminate();
            if (!m_second.waitForFinished(15000))
                m_second.kill();
            m_second.waitForFinished(15000);
        }
        stopRunCommand();
    }

    void twoProgramsOfOneAccountConverge()
    {
        QVERIFY(seedAccount());
        startRunCommand(true, {QStringLiteral("--sync-interval"), QString::number(kFirstSyncIntervalMilliseconds)});
        m_firstWindow = m_mainWindow;
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_firstWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        // The download is in.
        QVERIFY2(QTest::qWaitFor([this] {
                     return queryWhileInUse(firstStore(), QStringLiteral("select count(*) from ZTASK")).value(0).toInt() >= 8;
                 }, kStartMilliseconds),
                 qPrintable(m_output));
        sidebarAtItsTop();

        // The first computer's Inbox line reaches the service.
        QVERIFY(quickAdd(kTrip));
        const auto atService = [this](const QString &title) {
            for (const nlohmann::json &task : serviceObjects(QStringLiteral("tasks")))
                if (DesktopStores::text(task, "title") == title)
                    return true;
            return false;
        };
        QVERIFY2(QTest::qWaitFor([&] { return atService(kTrip); }, kWaitMilliseconds), qPrintable(m_output));
        saveWindow(m_firstWindow, QStringLiteral("two-computers-1-first.png"));

        // The second computer signs in and downloads the account, the first's line included.
        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([this] { return openTasksTitled(kTrip) == 1; }, kWaitMilliseconds), qPrintable(m_secondOutput));

        // Its Inbox: "Plan the trip" (converted: the account holds a trashed project of that name),
        // "Pack the bags" and the first's "Plan the trip". Garden has tasks.
        secondComputerRound(QStringLiteral("Pack the bags"), kTrip, 2, QStringLiteral("Garden"),
                            QStringLiteral("two-computers-2-second"));
        if (QTest::currentTestFailed())
            return;

        // The second program quits and starts again; meanwhile the first gets another Inbox line.
        quitSecondProgram();
        use(m_firstWindow);
        sidebarAtItsTop();
        QVERIFY(quickAdd(QStringLiteral("Buy a guidebook")));
        QVERIFY2(QTest::qWaitFor([&] { return atService(QStringLiteral("Buy a guidebook")); }, kWaitMilliseconds),
                 qPrintable(m_output));
        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([this] { return openTasksTitled(QStringLiteral("Buy a guidebook")) == 1; }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));

        // Its Inbox then: "Rent a car", "Book the hotel", "Buy a guidebook", "Plan the trip".
        // Holiday still has a task.
        secondComputerRound(QStringLiteral("Book the hotel"), QStringLiteral("Rent a car"), 3, QStringLiteral("Holiday"),
                            QStringLiteral("two-computers-3-second-again"));
        if (QTest::currentTestFailed())
            return;

        // Nothing changes any more: the second takes its last changes up, the first brings them,
        // and both sync twice more.
        bool synced = syncedTwice(secondDataFolder()) && syncedTwice(QVStandardPaths::quorvaDirectory());
        synced = synced && syncedTwice(secondDataFolder()) && syncedTwice(QVStandardPaths::quorvaDirectory());
        saveWindow(m_firstWindow, QStringLiteral("two-computers-4-first-synced.png"));
        saveWindow(m_secondWindow, QStringLiteral("two-computers-5-second-synced.png"));
        expectProgramsAlive(QStringLiteral("the last syncs"));

        quitSecondProgram();
        use(m_firstWindow);
        QVERIFY(keys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QVERIFY2(!m_output.contains(QStringLiteral("Sanitizer")), qPrintable(m_output));

        // No table of either store holds a UUID twice.
        QVERIFY(!firstStore().isEmpty() && !secondStore().isEmpty());
        const QStringList firstRepeated = DesktopStores::repeatedUuids(firstStore());
        const QStringList secondRepeated = DesktopStores::repeatedUuids(secondStore());
        QVERIFY2(firstRepeated.isEmpty() && secondRepeated.isEmpty(),
                 qPrintable(QStringLiteral("UUIDs held twice:\nfirst computer: %1\nsecond computer: %2")
                                .arg(firstRepeated.join(QStringLiteral(", ")), secondRepeated.join(QStringLiteral(", ")))));

        // Both stores hold what the service holds.
        QVERIFY2(synced, "the programs did not sync twice with nothing changing in between");
        const QStringList service = contentAtService();
        for (const auto &[name, path] : {std::pair{"first", firstStore()}, std::pair{"second", secondStore()}}) {
            const QStringList stored = DesktopStores::contentOfStore(path);
            QVERIFY2(stored == service,
                     qPrintable(QStringLiteral("the %1 computer's store and the service differ:\nonly stored: %2\nonly at the service: %3")
                                    .arg(QLatin1String(name), DesktopStores::onlyIn(stored, service),
                                         DesktopStores::onlyIn(service, stored))));
        }
    }
};

QUORVA_TEST_MAIN(tst_QuorvaTwoComputers)
#include "tst_QuorvaTwoComputers_x11.moc"
