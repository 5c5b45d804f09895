// Lines handed to the program as a user runs it (the run command, signed in to the local service):
// a line naming a stored project as "#two words#", typed into the Quick Add window or the Inbox's
// line or handed over with --add, files its task into that project, and the sidebar lists each
// project once; a second start with --add prints the id of the task the running program stored
// and ends with status 0, and refuses a line longer than quick add takes (status 1, the limit
// named); SmartAdd on the session bus refuses that line too. After Quit the store holds each
// stored line once and nothing of the refused ones. Runs under an X server with a window manager
// and a private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"
#include "QuickAddLines.h"

#include "QVQuickAddLimit.h"

#include <QDBusConnection>
#include <QDBusMessage>


using QuickAddLines::wordsLine;
using namespace DesktopWindows;

namespace {
const QStringList kProjects{QStringLiteral("Kitchen Renovation"), QStringLiteral("Quarterly Report")};
} // namespace

class tst_QuorvaAddCommand : public QuorvaDesktopFixture
{
    Q_OBJECT

    QStringList m_stored;   // the ids --add printed

    // A second start with --add and the line; what it printed, empty when it did not end with
    // status 0.
    QString addWithSecondStart(const QString &line)
    {
        QProcess second;
        second.start(buildDirectory() + QStringLiteral("/Quorva"), {QStringLiteral("--add"), line});
        if (!second.waitForFinished(kStartMilliseconds) || second.exitStatus() != QProcess::NormalExit
            || second.exitCode() != 0)
            return {};
        return QString::fromUtf8(second.readAllStandardOutput()).trimmed();
    }

    // The line typed into the Quick Add window (brought forward by a second start with
    // --quick-add) and stored with Shift+Return, which puts the window away.
    void addInQuickAddWindow(const QString &line, const QString &picture)
    {
        QProcess second;
        second.start(buildDirectory() + QStringLiteral("/Quorva"), {QStringLiteral("--quick-add")});
        QVERIFY(second.waitForFinished(kStartMilliseconds));
        const QString window = waitForWindow(QStringLiteral("Quick Add"));
        QVERIFY2(!window.isEmpty(), qPrintable(m_output));
        QV_EXPECT_ACTIVE(window, kWindowMilliseconds);
        QVERIFY(typeText(line));
        QVERIFY(QTest::qWaitFor([&] { return hasInk(window, QRect(20, 18, 200, 22)); }, kWindowMilliseconds));
        saveScreen(picture);
        QVERIFY(pressKeys({QStringLiteral("shift+Return")}));
        QVERIFY2(waitUntilGone(window), "quick add stayed after Shift+Return");
    }

    // The rows the open Projects group lists: the first group below it with a fold button (Goals
    // has none without goals, so Contexts, which lists the stored context) starts after them.
    int projectRowsListed() const
    {
        const QImage picture = mainWindowPicture();
        const auto [top, height] = rowBand(SidebarRow::Projects);
        const auto foldButtonAt = [&picture](int rowTop) {
            // The button's 10 pixels square, 4 from the left and 8 below the row's top, against
            // the row's own background right of it.
            const int background = qGray(picture.pixel(17, rowTop + 13));
            for (int y = rowTop + 8; y < rowTop + 18; ++y)
                for (int x = 4; x < 10; ++x)
                    if (qAbs(qGray(picture.pixel(x, y)) - background) > 40)
                        return true;
            return false;
        };
        for (int rows = 0; rows <= 8; ++rows) {
            // The project rows, the separator, Goals, the separator, then Contexts.
            if (foldButtonAt(top + height + rows * 27 + 6 + 26 + 6))
                return rows;
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        // The account's projects and context, as another computer made them, come down at start.
        makeTheAccountAtTheService();
        std::vector<nlohmann::json> projects;
        for (const QString &name : kProjects) {
            Project project;
            stampNew(project);
            project.setTitle(name);
            project.setStatus(QVProjectStatusActive);
            projects.push_back(project.toDictionary());
        }
        Context context;
        stampNew(context);
        context.setTitle(QStringLiteral("phone"));
        QVERIFY(addServiceObjects(QStringLiteral("projects"), projects));
        QVERIFY(addServiceObjects(QStringLiteral("contexts"), {context.toDictionary()}));
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        QVERIFY(setFold(SidebarRow::Projects, true));
        QVERIFY2(QTest::qWaitFor([this] { return projectRowsListed() == 2; }, kStartMilliseconds), qPrintable(m_output));
    }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // "#two words#" names the stored project on every road a line comes by: the parser hands the
    // name over with a blank before the closing marker, which makes no second project.
    void twoWordProjectTakesTheTask_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("project");
        QTest::newRow("quick add window") << "window" << "Call plumber @phone #Kitchen Renovation# today 3pm !!"
                                          << "Call plumber today 3pm !!" << "Kitchen Renovation";
        QTest::newRow("quick add window, at the end") << "window" << "Send figures #Quarterly Report#" << "Send figures"
                                                      << "Quarterly Report";
        QTest::newRow("Inbox line") << "inbox" << "Order tiles #Kitchen Renovation#" << "Order tiles"
                                    << "Kitchen Renovation";
        QTest::newRow("--add") << "--add" << "Check totals #Quarterly Report#" << "Check totals" << "Quarterly Report";
    }
    void twoWordProjectTakesTheTask()
    {
        QFETCH(QString, road);
        QFETCH(QString, line);
        QFETCH(QString, title);
        QFETCH(QString, project);
        const QString step = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
        if (road == QLatin1String("window"))
            addInQuickAddWindow(line, QStringLiteral("add-typed-%1.png").arg(step));
        else if (road == QLatin1String("inbox"))
            QVERIFY(quickAdd(line));
        else
            QVERIFY2(!addWithSecondStart(line).isEmpty(), qPrintable(m_output));
        if (QTest::currentTestFailed())
            return;

        const QString store = programStorePath();
        const QString sql = QStringLiteral("select coalesce(p.zname, '') from ztask t left join zproject p "
                                           "on p.zuuid = t.zproject_id where t.ztitle = '%1'").arg(title);
        QStringList filed;
        QVERIFY2(QTest::qWaitFor([&] { return !(filed = DesktopStores::queryWhileInUse(store, sql)).isEmpty(); },
                                 kWindowMilliseconds),
                 qPrintable(title));
        // The sidebar lists each project once, also after it heard of the task.
        QVERIFY(pictureStill(m_mainWindow));
        saveScreen(QStringLiteral("add-filed-%1.png").arg(step));
        QCOMPARE(projectRowsListed(), 2);
        QCOMPARE(filed, QStringList{project});
        QStringList names = DesktopStores::queryWhileInUse(store, QStringLiteral("select zname from zproject"));
        names.sort();
        QCOMPARE(names, kProjects);
    }

    void addCommand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::newRow("a line") << QStringLiteral("Buy milk #Errands") << 0;
        QTest::newRow("the longest line") << wordsLine(QVQuickAddMaximumLength) << 0;
        QTest::newRow("a line one over") << wordsLine(QVQuickAddMaximumLength + 1) << 1;
    }
    void addCommand()
    {
        QFETCH(QString, line);
        QFETCH(int, status);
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        QProcess second;
        second.start(buildDirectory() + QStringLiteral("/Quorva"), {QStringLiteral("--add"), line});
        QVERIFY(second.waitForFinished(kStartMilliseconds));
        const QString out = QString::fromUtf8(second.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(second.readAllStandardError()).trimmed();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == status, qPrintable(out + QLatin1Char('\n') + err));
        if (status == 0) {
            QVERIFY2(!QUuid::fromString(out).isNull() || out.size() >= 32, qPrintable(out));
            m_stored << out;
        } else {
            QVERIFY2(err.contains(QString::number(QVQuickAddMaximumLength)), qPrintable(err));
            QVERIFY(out.isEmpty());
        }
    }

    void smartAddOverTheBus()
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("net.quorva.Quorva"), QStringLiteral("/net/quorva/Quorva"),
                                                              QStringLiteral("net.quorva.Quorva"), QStringLiteral("SmartAdd"));
        message << wordsLine(QVQuickAddMaximumLength + 1);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 60000);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("net.quorva.Quorva.Error.NotAdded"));
        QVERIFY2(reply.errorMessage().contains(QString::number(QVQuickAddMaximumLength)), qPrintable(reply.errorMessage()));
    }

    // What the store holds once the program quit: each stored line once, nothing refused.
    void storedOnce()
    {
        QCOMPARE(m_stored.size(), 2);
        QVERIFY(DesktopWindows::pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QVERIFY(withProgramStore([this] {
            for (const QString &id : std::as_const(m_stored))
                QVERIFY2(QVDatabase::current()->dbTask().findById(id, QString()), qPrintable(id));
            int words = 0;
            for (const TaskPtr &task : QVDatabase::current()->dbTask().findInInbox())
                words += task->title().startsWith(QStringLiteral("word word")) ? 1 : 0;
            QCOMPARE(words, 1);
        }));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaAddCommand)
#include "tst_QuorvaAddCommand_x11.moc"
