// The quick-add window over a small store: what a typed line becomes (attribute, label, the
// project, context and tags found or created), the length limits, the Return keys, the label's
// time, a failing save, a closed session, the help panel, and the menu commands that open it.

#include "QuorvaLabels.h"
#include "QuorvaTestAlerts.h"
#include "ShellTestFakes.h"
#include "ShellTestFixture.h"

#include "QVChangeBroadcast.h"
#include "QVItemUpdateDelegate.h"
#include "QVLocalizedString.h"
#include "QVMenuActions.h"
#include "QVStringHelpers.h"
#include "SmartAddWindowController.h"
#include "QVQuickAddLimit.h"

#include "Project.h"
#include "Task.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

using namespace ShellTest;

namespace {
// The main window as the broadcast knows it: what it hears of.
class WindowRecorder : public QObject, public QVItemUpdateDelegate
{
public:
    QStringList heard;
    void didUpdateItem(const QVObjectPtr &item) override
    {
        if (const auto project = std::dynamic_pointer_cast<Project>(item))
            heard << QStringLiteral("project ") + project->title();
    }
};
} // namespace

class TestSmartAddWindowController : public QObject
{
    Q_OBJECT

    QString m_path;
    QList<TaskPtr> m_added;
    int m_loginRequests = 0;

    std::unique_ptr<SmartAddWindowController> makeController(DelayedCalls *delayed, bool session = true)
    {
        auto controller = std::make_unique<SmartAddWindowController>(true);
        controller->setSessionCheck([session] { return session; });
        controller->setDelayedCall(delayed->recorder());
        connect(controller.get(), &SmartAddWindowController::taskAdded, this,
                [this](const TaskPtr &task) { m_added.append(task); });
        connect(controller.get(), &SmartAddWindowController::loginRequired, this, [this] { ++m_loginRequests; });
        return controller;
    }

    int count(const QString &sql) const { return queryPlain(m_path, sql).value(0).toInt(); }

    static QString text(const char *key) { return QVLocalizedString(key); }

private Q_SLOTS:
    void init()
    {
        QuorvaTest::setLocalTimeZone("UTC");
        // Tuesday 10 March 2026, 10:00.
        QVDate::setFixedNow(localDate(2026, 3, 10, 10, 0));
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVERIFY(storeProject(QStringLiteral("Home"), QVProjectStatusActive));
        QVERIFY(storeProject(QStringLiteral("Later"), QVProjectStatusInactive));
        // Starts next Tuesday.
        QVERIFY(storeProject(QStringLiteral("Soon"), QVProjectStatusInactive, localDate(2026, 3, 17)));
        QVERIFY(storeProject(QStringLiteral("Done"), QVProjectStatusActive, QVDate(),
                             [](Project &p) { p.setCompleted(localDate(2026, 3, 1)); }));
        QVERIFY(storeProject(QStringLiteral("Old"), QVProjectStatusActive, QVDate(),
                             [](Project &p) { p.setArchived(localDate(2026, 3, 1)); }));
        QVERIFY(storeProject(QStringLiteral("Gone"), QVProjectStatusActive, QVDate(),
                             [](Project &p) { p.setTrashed(localDate(2026, 3, 1)); }));
        QVERIFY(storeProject(QStringLiteral("Kitchen Renovation"), QVProjectStatusActive));
        QVERIFY(storeProject(QStringLiteral("Quarterly Report"), QVProjectStatusActive));
        QVERIFY(storeContext(QStringLiteral("phone")));
        QVERIFY(storeBoxes({QVBoxTypeToday, QVBoxTypeTomorrow}));
        auto tag = std::make_shared<Tag>();
        tag->setUuid(newUuid());
        tag->setTitle(QStringLiteral("known"));
        QVERIFY(QVDatabase::current()->dbTag().save(tag, true));
        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadData();
        // The parser only knows names of the projects it may match: add the ones it must see.
        QVERIFY(data.projectsName().contains(QStringLiteral("Home")));
        m_added.clear();
        m_loginRequests = 0;
    }

    void cleanup()
    {
        QVDatabase::replaceCurrent(nullptr);
        QVDate::setFixedNow(QVDate());
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("project");      // the task's project title, "" for none
        QTest::addColumn<QString>("context");
        QTest::addColumn<bool>("startIsDeadline");
        QTest::addColumn<int>("projectsNamed");    // live projects of that name afterwards

        const QString none;
        QTest::newRow("plain line: inbox") << "Buy milk" << 1 << text("smartadd_success_inbox") << none << none
                                           << false << 0;
        QTest::newRow("start today") << "Call ^today" << 3 << text("smartadd_success_today") << none << none
                                     << false << 0;
        QTest::newRow("start tomorrow") << "Call ^tomorrow" << 3 << text("smartadd_success_tomorrow") << none
                                        << none << false << 0;
        QTest::newRow("start later") << "Call ^friday" << 3 << text("smartadd_success_scheduled") << none << none
                                     << false << 0;
        QTest::newRow("deadline today is also the start")
            << "Pay due today" << 3 << text("smartadd_success_today") << none << none << true << 0;
        QTest::newRow("later deadline alone stays in the inbox")
            << "Pay due friday" << 1 << text("smartadd_success_inbox") << none << none << false << 0;
        QTest::newRow("open project: next") << "Fix sink #Home" << 2 << text("smartadd_success_next") << "Home"
                                            << none << false << 1;
        QTest::newRow("inactive project names it")
            << "Fix #Later" << 2 << text("smartadd_success_to_formatter") + QStringLiteral(" Later") << "Later"
            << none << false << 1;
        QTest::newRow("project with a start today") << "Fix ^today #Home" << 3 << text("smartadd_success_today")
                                                    << "Home" << none << false << 1;
        QTest::newRow("only a completed project: none, nothing made")
            << "Fix #Done" << 1 << text("smartadd_success_inbox") << none << none << false << 0;
        QTest::newRow("only an archived project: a new one") << "Fix #Old" << 2 << text("smartadd_success_next")
                                                             << "Old" << none << false << 1;
        QTest::newRow("only a trashed project: a new one") << "Fix #Gone" << 2 << text("smartadd_success_next")
                                                           << "Gone" << none << false << 1;
        QTest::newRow("unknown project: a new one") << "#Garden weed" << 2 << text("smartadd_success_next")
                                                    << "Garden" << none << false << 1;
        QTest::newRow("known context") << "Ring Bob @phone" << 1 << text("smartadd_success_inbox") << none
                                       << "phone" << false << 0;
        // "#two words#": the parser hands the name over with a blank before the closing marker.
        QTest::newRow("stored project of two words")
            << "Call plumber @phone #Kitchen Renovation# today 3pm !!" << 3 << text("smartadd_success_today")
            << "Kitchen Renovation" << "phone" << false << 1;
        QTest::newRow("stored project of two words at the end")
            << "Send figures #Quarterly Report#" << 2 << text("smartadd_success_next") << "Quarterly Report" << none
            << false << 1;
        QTest::newRow("new project of two words") << "Dig beds #New Garden#" << 2 << text("smartadd_success_next")
                                                  << "New Garden" << none << false << 1;
    }

    // The line under the input names an inactive project by its title, shown as it stands.
    void savedToProjectNamedAsPlainText()
    {
        const QString title = QStringLiteral("<b>Plan</b><img/src=x>");
        QVERIFY(storeProject(title, QVProjectStatusInactive));
        QVGlobalData::sharedInstance().reloadData();
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        const QString line = QStringLiteral("Fix #") + title;
        controller->inputTextField()->setText(line);
        QVERIFY(controller->addNewTaskWithString(line));
        QCOMPARE(controller->saveInfoLabel()->text(), text("smartadd_success_to_formatter") + QLatin1Char(' ') + title);
        QVERIFY(QuorvaTest::showsPlainText(*controller->saveInfoLabel()));
    }

    void lines()
    {
        QFETCH(QString, line);
        QFETCH(int, attribute);
        QFETCH(QString, label);
        QFETCH(QString, project);
        QFETCH(QString, context);
        QFETCH(bool, startIsDeadline);
        QFETCH(int, projectsNamed);

        const auto liveNamed = [this](const QString &name) {
            return count(QStringLiteral("select count(*) from zproject where zname = '%1' and zarchived is null "
                                        "and ztrashed is null and zcompleted is null")
                             .arg(name));
        };
        QStringList made;
        if (!project.isEmpty() && liveNamed(project) == 0)
            made << QStringLiteral("project ") + project;
        WindowRecorder mainWindow;
        QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, &mainWindow);
        const auto unset = qScopeGuard(
            [] { QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, nullptr); });

        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        controller->inputTextField()->setText(line);
        QVERIFY(controller->addNewTaskWithString(line));
        QCOMPARE(m_added.size(), 1);
        // A project the line made is announced to the windows (the sidebar lists it), once.
        QCOMPARE(mainWindow.heard, made);
        const TaskPtr task = m_added.first();
        QCOMPARE(qint32(task->attribute()), attribute);
        QCOMPARE(controller->saveInfoLabel()->text(), label);
        QVERIFY(controller->saveInfoLabel()->isVisibleTo(controller->window()));
        QVERIFY(controller->inputTextField()->text().isEmpty());
        QCOMPARE(task->contextTitle(), context);
        if (startIsDeadline) {
            QVERIFY(task->startAt().isValid());
            QCOMPARE(task->startAt().timeIntervalSince1970(), task->endAt().timeIntervalSince1970());
        }
        const QStringList stored = queryPlain(
            m_path, QStringLiteral("select coalesce(p.zname, '') from ztask t "
                                   "left join zproject p on p.zuuid = t.zproject_id"));
        QCOMPARE(stored, QStringList{project});
        if (!project.isEmpty()) {
            QCOMPARE(count(QStringLiteral("select count(*) from zproject where zname = '%1' and zarchived is null "
                                          "and ztrashed is null")
                               .arg(project)),
                     projectsNamed);
        }
        QCOMPARE(count(QStringLiteral("select count(*) from zproject where zname = 'Done'")), 1);
    }

    // Two open projects of one name: the project list's order decides (status, then position),
    // not the order they were stored in; the last one found is taken.
    void sameNamedProjects()
    {
        const ProjectPtr inactive = storeProject(QStringLiteral("Twin"), QVProjectStatusInactive);
        const ProjectPtr active = storeProject(QStringLiteral("Twin"), QVProjectStatusActive);
        QVERIFY(inactive && active);
        QVGlobalData::sharedInstance().reloadProjects();
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        QVERIFY(controller->addNewTaskWithString(QStringLiteral("Fix #Twin")));
        QCOMPARE(m_added.first()->projectId(), inactive->uuid());
        QCOMPARE(controller->saveInfo(), text("smartadd_success_to_formatter") + QStringLiteral(" Twin"));
    }

    // A named project whose dates do not fit the task's start: no task, nothing made, the line
    // stays and the label says why.
    void projectDateConflict()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        const QString line = QStringLiteral("Plan ^today #Soon");
        controller->inputTextField()->setText(line);
        QVERIFY(!controller->addNewTaskWithString(line));
        QVERIFY(m_added.isEmpty());
        QCOMPARE(controller->saveInfoLabel()->text(), text("alert_msg_task_time_not_right"));
        QCOMPARE(controller->inputTextField()->text(), line);
        QCOMPARE(count(QStringLiteral("select count(*) from ztask")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from zproject")), 8);
    }

    void blankTitleAddsNothing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("blanks") << "   ";
        QTest::newRow("markers only") << "#Home @phone";
    }

    void blankTitleAddsNothing()
    {
        QFETCH(QString, line);
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        QVERIFY(!controller->addNewTaskWithString(line));
        QVERIFY(m_added.isEmpty());
        QVERIFY(!controller->saveInfoLabel()->isVisibleTo(controller->window()));
        QCOMPARE(count(QStringLiteral("select count(*) from ztask")), 0);
    }

    void titleLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("titleLength");
        QTest::addColumn<int>("notesLength");
        QTest::newRow("254 stays whole") << 254 << 254 << 0;
        QTest::newRow("255 is cut, kept whole as notes") << 255 << 50 << 255;
        QTest::newRow("the longest line is cut, kept whole as notes")
            << int(QVQuickAddMaximumLength) << 50 << int(QVQuickAddMaximumLength);
    }

    void titleLength()
    {
        QFETCH(int, length);
        QFETCH(int, titleLength);
        QFETCH(int, notesLength);
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        QString line;
        for (int i = 0; line.size() < length; ++i)
            line += QChar(u'a' + i % 26);
        QVERIFY(controller->addNewTaskWithString(line));
        QCOMPARE(m_added.first()->title().size(), titleLength);
        QCOMPARE(m_added.first()->notes().size(), notesLength);
        QVERIFY(line.startsWith(m_added.first()->title()));
        if (notesLength > 0)
            QCOMPARE(m_added.first()->notes(), line);
    }

    // New tags: names cut to 30 characters; a known name and a repeated one make nothing.
    void newTags()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        const QString thirty(30, u't');
        const QString thirtyOne = QString(30, u'u') + QStringLiteral("v");
        QVERIFY(controller->addNewTaskWithString(QStringLiteral("Read &known &%1 &%2 &%1").arg(thirty, thirtyOne)));
        const QStringList tags = queryPlain(m_path, QStringLiteral("select zname from ztag order by zname"));
        QCOMPARE(tags, (QStringList{QStringLiteral("known"), thirty, QString(30, u'u')}));
        // A new tag's word runs to the next space, a tab before it included: the task's tag is
        // the one stored.
        QVERIFY(controller->addNewTaskWithString(QStringLiteral("Paint &errand\t!!")));
        QCOMPARE(m_added.last()->tags(), QStringList{QStringLiteral("errand")});
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zname from ztag where zname like '%errand%'")),
                 QStringList{QStringLiteral("errand")});
    }

    // Return adds and keeps the window; Shift+Return adds and closes 0.3 s later, also for a
    // line that adds nothing; Return on an empty field is handled and does nothing.
    void returnKeys()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        controller->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        QLineEdit *field = controller->inputTextField();

        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(m_added.isEmpty());
        QVERIFY(delayed.calls.isEmpty());

        field->setText(QStringLiteral("first"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(m_added.size(), 1);
        QCOMPARE(delayed.delays(), QList<int>{SmartAddWindowController::labelHideMilliseconds});
        QVERIFY(controller->window()->isVisible());

        delayed.calls.clear();
        field->setText(QStringLiteral("#Home"));
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(m_added.size(), 1);
        QCOMPARE(delayed.delays(), QList<int>{SmartAddWindowController::closeDelayMilliseconds});
        QVERIFY(controller->window()->isVisible());
        delayed.runFirst();
        QVERIFY(!controller->window()->isVisible());

        // Escape puts the window away and keeps the line.
        controller->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        field->setText(QStringLiteral("half typed"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!controller->window()->isVisible());
        QCOMPARE(field->text(), QStringLiteral("half typed"));

        // Shown again, the kept line is selected: typing replaces it.
        controller->window()->show();
        QVERIFY(QTest::qWaitForWindowActive(controller->window()));
        QCOMPARE(field->selectedText(), QStringLiteral("half typed"));
        QTest::keyClicks(field, QStringLiteral("Pay rent"));
        QCOMPARE(field->text(), QStringLiteral("Pay rent"));
    }

    // A pasted line up to the longest quick add takes is stored whole (a 50-character title, the
    // whole line in the notes); a longer one is refused
    // with the limit and stays in the field, cut to one character over (never stored cut short).
    void pastedLineLength_data() { addQuickAddLengthRows(); }
    void pastedLineLength()
    {
        QFETCH(qsizetype, length);
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        controller->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        QLineEdit *field = controller->inputTextField();
        pasteLineAndReturn(field, length);
        if (length <= QVQuickAddMaximumLength) {
            QCOMPARE(m_added.size(), 1);
            QCOMPARE(m_added.first()->notes(), QString(length, QLatin1Char('w')));
            QVERIFY(field->text().isEmpty());
            return;
        }
        QVERIFY(m_added.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from ztask")), 0);
        QCOMPARE(field->text().size(), QVQuickAddMaximumLength + 1);
        QCOMPARE(controller->saveInfoLabel()->text(), QVQuickAddLengthRefusal(length));
        QVERIFY(controller->saveInfoLabel()->isVisibleTo(controller->window()));
        // The whole message fits beside the window's edge.
        QVERIFY(controller->saveInfoLabel()->sizeHint().width() <= controller->saveInfoLabel()->width());
        QVERIFY(grabToPng(controller->window(), QStringLiteral("quick-add-too-long")));
    }

    // Two adds within the label's time: the first pending hide ends the display.
    void labelTime()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        QVERIFY(controller->addNewTaskWithString(QStringLiteral("one")));
        QVERIFY(controller->addNewTaskWithString(QStringLiteral("two ^tomorrow")));
        QCOMPARE(delayed.delays(), (QList<int>{1200, 1200}));
        QCOMPARE(controller->saveInfoLabel()->text(), text("smartadd_success_tomorrow"));
        delayed.runFirst();
        QVERIFY(!controller->saveInfoLabel()->isVisibleTo(controller->window()));
        QVERIFY(controller->saveInfoLabel()->text().isEmpty());
    }

    // A line that puts a task into Today in an inactive project offers the project's activation
    // at this window, where the user acted, and spends the project's notice, so that the other
    // computer, hearing of the task and the project by a sync, does not offer it too. A line
    // without a window (a script's) shows nothing.
    void activationOfferedWhereTheLineIsTyped_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("offered");
        QTest::newRow("today in an inactive project") << true << "Water ^today #Later" << true;
        QTest::newRow("deadline today in an inactive project") << true << "Water due today #Later" << true;
        QTest::newRow("no date in an inactive project") << true << "Water #Later" << false;
        QTest::newRow("today in an active project") << true << "Water ^today #Home" << false;
        QTest::newRow("a script's line") << false << "Water ^today #Later" << false;
    }
    void activationOfferedWhereTheLineIsTyped()
    {
        QFETCH(bool, withWindow);
        QFETCH(QString, line);
        QFETCH(bool, offered);
        QuorvaTest::RecordingAlertPresenter alerts;
        DelayedCalls delayed;
        SmartAddWindowController controller(withWindow);
        controller.setSessionCheck([] { return true; });
        controller.setDelayedCall(delayed.recorder());
        QVERIFY(controller.addNewTaskWithString(line));
        QCOMPARE(alerts.shown(), offered ? QStringList{QStringLiteral("suggest 5")} : QStringList());
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zactive_notice from zproject where zname = 'Later'")),
                 QStringList{offered ? QStringLiteral("0") : QStringLiteral("1")});
    }

    // A save that fails keeps the line, shows the failure, announces nothing and keeps the
    // window open on Shift+Return.
    void failingSave()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on ztask "
                                         "begin select raise(abort, 'refused by test'); end"));
        controller->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        const QString line = QStringLiteral("Lost? #Home");
        controller->inputTextField()->setText(line);
        QTest::keyClick(controller->inputTextField(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(m_added.isEmpty());
        QCOMPARE(controller->inputTextField()->text(), line);
        QCOMPARE(controller->saveInfoLabel()->text(), text("smartadd_save_failed"));
        QCOMPARE(delayed.delays(), QList<int>{SmartAddWindowController::labelHideMilliseconds});
        QCOMPARE(count(QStringLiteral("select count(*) from ztask")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from ZOperationLogs where zitemtype = 50")), 0);
    }

    // A new project that cannot be stored leaves the task without one.
    void failingNewProject()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on zproject "
                                         "begin select raise(abort, 'refused by test'); end"));
        QVERIFY(controller->addNewTaskWithString(QStringLiteral("Dig #Garden")));
        QCOMPARE(m_added.size(), 1);
        QVERIFY(m_added.first()->projectId().isEmpty());
        QCOMPARE(qint32(m_added.first()->attribute()), 1);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select coalesce(zproject_id, '') from ztask")), QStringList{QString()});
    }

    // Without a signed-in user and an open store the line stays and the login window is asked for.
    void closedSession()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed, false);
        const QString line = QStringLiteral("After sign-out");
        controller->inputTextField()->setText(line);
        QVERIFY(!controller->addNewTaskWithString(line));
        QCOMPARE(m_loginRequests, 1);
        QVERIFY(m_added.isEmpty());
        QCOMPARE(controller->inputTextField()->text(), line);
        QCOMPARE(count(QStringLiteral("select count(*) from ztask")), 0);
    }

    // The help panel grows the window by 185 points downwards and back; the top edge stays.
    void helpPanel()
    {
        DelayedCalls delayed;
        auto controller = makeController(&delayed);
        QWidget *window = controller->window();
        window->move(120, 140);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect closed = window->geometry();
        QVERIFY(grabToPng(window, QStringLiteral("quick-add")));

        controller->helpButton()->click();
        QVERIFY(controller->isShowHelp());
        QTRY_COMPARE(window->geometry(), QRect(closed.x(), closed.y(), closed.width(), closed.height() + 185));
        QCOMPARE(controller->shortCutsTable()->rowCount(), 6);
        QCOMPARE(controller->dateFormatsTable()->rowCount(), 3);
        QCOMPARE(controller->dateFormatsTable()->item(2, 1)->text(), QStringLiteral("mmdd-mmdd yyyymmdd-yyyymmdd"));
        QCOMPARE(controller->shortCutsTable()->selectionMode(), QAbstractItemView::NoSelection);
        controller->inputTextField()->setText(QStringLiteral("Call Bob @phone #Home ^tomorrow !!"));
        QVERIFY(grabToPng(window, QStringLiteral("quick-add-help")));
        // The panel lies right under the field, and shows every row whole on one line.
        const QWidget *panel = controller->helpPanel();
        QCOMPARE(panel->y(), controller->inputTextField()->geometry().bottom() + 1 + 6);
        QVERIFY(window->rect().contains(panel->geometry()));
        for (const QAbstractItemView *view : {controller->shortCutsTable(), controller->dateFormatsTable()}) {
            const auto *table = static_cast<const QTableWidget *>(view);
            for (int column = 0; column < table->columnCount(); ++column)
                QVERIFY2(view->sizeHintForColumn(column) <= table->columnWidth(column),
                         qPrintable(QStringLiteral("%1 > %2").arg(view->sizeHintForColumn(column)).arg(table->columnWidth(column))));
            QVERIFY(table->verticalHeader()->length() <= table->viewport()->height());
            QVERIFY(window->rect().contains(table->mapTo(window, table->rect().bottomRight())));
        }

        controller->helpButton()->click();
        QVERIFY(!controller->isShowHelp());
        QTRY_COMPARE(window->geometry(), closed);
    }

    // The menu's quick add: asks for the login window without a session; otherwise makes the
    // window once and shows it. Sync starts a pass.
    void menuCommands()
    {
        bool session = false;
        QVMenuActions actions;
        actions.setSessionCheck([&session] { return session; });
        QSignalSpy login(&actions, &QVMenuActions::loginWindowRequested);
        FakeShellSync pass;
        QVShellSync::install(&pass);

        actions.quickAddAction()->trigger();
        actions.syncAction()->trigger();
        QCOMPARE(login.size(), 2);
        QVERIFY(!actions.smartAddController());
        QCOMPARE(pass.starts(), 0);

        session = true;
        actions.showSmartAdd();
        SmartAddWindowController *made = actions.smartAddController();
        QVERIFY(made);
        QVERIFY(QTest::qWaitForWindowExposed(made->window()));
        actions.showSmartAdd();
        QCOMPARE(actions.smartAddController(), made);

        // Without an application delegate the pass starts directly.
        actions.sync();
        QCOMPARE(pass.starts(), 1);

        // Signed out while the window is kept: its next line asks for the login window.
        session = false;
        made->inputTextField()->setText(QStringLiteral("late line"));
        QTest::keyClick(made->inputTextField(), Qt::Key_Return);
        QCOMPARE(login.size(), 3);
        QCOMPARE(count(QStringLiteral("select count(*) from ztask")), 0);
        QVShellSync::install(nullptr);
    }
};

QUORVA_TEST_MAIN(TestSmartAddWindowController)
#include "tst_SmartAddWindowController_widgets.moc"
