// The editors as a user meets them in the program started by the run command: a task made with
// every field of the task edit window (opened with New on the Next page; title, notes, a new
// project, a new context, tags, a start picked through the box picker, a deadline through the
// date picker, a reminder through the reminder list), reopened from its list and changed; a task
// sent to a contact (put into the account at the service before start); a project and a context
// made with Add on their pages and a filter renamed through the sidebar's menu; Escape and Ctrl+W
// cancelling the task window after each of its pickers and after the notices popover, and the
// project and goal windows taking the keyboard and closing with Escape; then a sync and
// Quit, after which the service's copy and the store the program left hold all of it. A picture of
// the screen is kept at each step (also in QUORVA_DESKTOP_PNG_DIR when set). Input goes through the X server as real clicks and keys (xdotool). Runs under an X
// server with a window manager and a private keyring (tests/run-with-xvfb.sh --window-manager
// tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include <QLabel>
#include <QProcess>

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Contact.h"
#include "QVDBContext.h"
#include "QVDBFilter.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "Reminder.h"
#include "Tag.h"

using namespace DesktopWindows;

namespace {
const QString kTitle = QStringLiteral("Buy tomato seeds");
const QString kNotes = QStringLiteral("Ask at the market first");
const QString kProject = QStringLiteral("Balcony");
const QString kContext = QStringLiteral("Errands");
const QString kChangedTitle = QStringLiteral("Buy basil seeds");
const QString kNewProject = QStringLiteral("Garage");
const QString kNewContext = QStringLiteral("Car");
const QString kRenamedFilter = QStringLiteral("Urgent today");
const QString kSentTitle = QStringLiteral("Return the drill");
const QString kContactEmail = QStringLiteral("bob@example.com");
} // namespace

class tst_QuorvaEditors : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_taskId;

    QSize mainWindowSize() const { return windowSize(m_mainWindow); }

    // A task's title; the name of a project, context, filter or tag.
    static QString titleOf(const nlohmann::json &body)
    {
        for (const char *key : {"title", "name"})
            if (body.contains(key) && body[key].is_string())
                return QString::fromStdString(body[key].get<std::string>());
        return {};
    }

    QStringList serviceTitles(const QString &kind) const
    {
        QStringList titles;
        for (const nlohmann::json &body : serviceObjects(kind))
            titles << titleOf(body);
        return titles;
    }

    std::optional<Task> serviceTask(const QString &title) const
    {
        for (const nlohmann::json &body : serviceObjects(QStringLiteral("tasks")))
            if (titleOf(body) == title) {
                Task task;
                task.initWithDictionay(body);
                return task;
            }
        return std::nullopt;
    }

    // The last day of a dates-only picker's calendar (an all-day task's), which picks it: the
    // bottom right cell, past the month shown and so past any earliest day the picker allows. The
    // calendar fills the picker but for a 6-pixel margin; a cell is about a seventh wide and 17
    // pixels high.
    void pickLastDay(const QString &picker)
    {
        const QSize size = windowSize(picker);
        QVERIFY(size.isValid());
        QVERIFY(clickAt(picker, size.width() - 6 - size.width() / 16, size.height() - 6 - 8));
    }

    // The window manager's frame around a window (left, right, top, bottom), as it tells it;
    // empty for a window it does not frame.
    static QList<int> frameExtents(const QString &window)
    {
        const QString said = command(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
        const qsizetype equals = said.indexOf(QLatin1Char('='));
        QList<int> extents;
        if (equals < 0)
            return extents;
        for (const QString &part : said.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            extents << part.trimmed().toInt();
        return extents;
    }

    // Escape in an edit window that has the keyboard closes it, saving nothing.
    bool escapeCloses(const QString &editor)
    {
        return pressKeys({QStringLiteral("Escape")}) && waitUntilGone(editor);
    }

    QList<int> m_taskWindowFrame;   // the task edit window's frame, which the others share

    // A contact who accepted the account's invitation, at the service.
    void seedContact()
    {
        SyncServiceStore store;
        QString error;
        QVERIFY2(store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error), qPrintable(error));
        const std::optional<SyncServiceStore::Account> account = runCommandAccount(store);
        QVERIFY(account);
        Contact contact;
        contact.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
        contact.setCreated(QVDate::now());
        contact.setUpdated(QVDate::now());
        contact.setName(QStringLiteral("Bob"));
        contact.setEmail(kContactEmail);
        contact.setUserId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        contact.setStatus(QVStrContactStatusPassed);
        store.addObjects(account->uuid, QStringLiteral("contacts"), {contact.toDictionary()});
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup()
    {
        // After a failure: the program's log and what the service holds, beside the pictures.
        keepProgramLogsOfAFailure();
        const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
        if (QTest::currentTestFailed() && !folder.isEmpty()) {
            QFile held(QDir(folder).filePath(QStringLiteral("service-titles.txt")));
            if (held.open(QIODevice::WriteOnly))
                for (const char *kind : {"tasks", "projects", "contexts", "filters", "tags"})
                    held.write(QStringLiteral("%1: %2\n").arg(QLatin1String(kind), serviceTitles(QLatin1String(kind)).join(QLatin1Char(','))).toUtf8());
        }
        keepTracesOfAFailure();
    }
    void cleanupTestCase() { stopRunCommand(); }

    // The account exists once the run command ran; then it gets a project, a goal, a context, a
    // filter and an Inbox task at the service, which the next start downloads.
    void startsWithTheAccountsLists()
    {
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QVERIFY(!seedServiceLists().isEmpty());
        seedContact();
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Inbox, 140, 178); }, kStartMilliseconds),
                 qPrintable(m_output));
    }

    // New on the Next page opens the task edit window; every field is filled as a user does.
    void newTaskWithEveryField()
    {
        const QString editor = openFromBottomBar(SidebarRow::Next, false, QStringLiteral("New Task"));
        QVERIFY2(!editor.isEmpty(), "no task edit window");
        saveScreen(QStringLiteral("task-new-empty.png"));

        // The title has the focus; the notes below it.
        QVERIFY(typeText(kTitle));
        QVERIFY(clickAt(editor, 300, 70));
        QVERIFY(typeText(kNotes));
        // Project and context: a new name each, ended with Return.
        QVERIFY(clickAt(editor, 100, 164));
        QVERIFY(typeText(kProject));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        QVERIFY(clickAt(editor, 400, 164));
        QVERIFY(typeText(kContext));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        // Two tags, the first ended with a comma.
        QVERIFY(clickAt(editor, 400, 200));
        QVERIFY(typeText(QStringLiteral("seeds,spring")));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        saveScreen(QStringLiteral("task-new-tokens.png"));

        // The start: Scheduled in the box list (a task in a project has no Inbox row: Today, Next,
        // Tomorrow, Scheduled, …, 23 pixels each), then a day in the date picker beside it.
        const QString boxes = clickForPopup(editor, 80, 124, QStringLiteral("task-box-picker.png"));
        QVERIFY2(!boxes.isEmpty(), "no box picker");
        const QString startPicker = clickForPopup(boxes, 60, 3 * 23 + 11, QStringLiteral("task-start-picker.png"));
        QVERIFY2(!startPicker.isEmpty(), "no date picker for the start");
        pickLastDay(startPicker);
        QVERIFY(waitUntilGone(startPicker));
        saveScreen(QStringLiteral("task-new-start.png"));

        // The deadline through its date picker.
        const QString deadlinePicker = clickForPopup(editor, 330, 124, QStringLiteral("task-deadline-picker.png"));
        QVERIFY2(!deadlinePicker.isEmpty(), "no deadline picker");
        pickLastDay(deadlinePicker);
        QVERIFY(waitUntilGone(deadlinePicker));

        // Show More brings the reminder row; its list adds a reminder through its date picker. The
        // list and its date picker closed with Escape open again whole.
        QVERIFY2(showAllTaskRows(editor), "Show More did not bring the repeat, reminder and send-to rows");
        const QString firstList = clickForPopup(editor, 200, 275, QStringLiteral("task-reminder-picker-first.png"));
        QVERIFY2(!firstList.isEmpty(), "no reminder list");
        const QSize firstListSize = windowSize(firstList);
        const QString firstPicker = clickForPopup(firstList, firstListSize.width() / 2, firstListSize.height() - 18,
                                                  QStringLiteral("task-reminder-add-picker-first.png"));
        QVERIFY2(!firstPicker.isEmpty(), "no date picker for the reminder");
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(firstPicker));
        QVERIFY(waitUntilGone(firstList));
        const QString reminders = clickForPopup(editor, 200, 275, QStringLiteral("task-reminder-picker.png"));
        QVERIFY2(!reminders.isEmpty(), "no reminder list");
        const QSize listSize = windowSize(reminders);
        const QString addPicker = clickForPopup(reminders, listSize.width() / 2, listSize.height() - 18,
                                                QStringLiteral("task-reminder-add-picker.png"));
        QVERIFY2(!addPicker.isEmpty(), "no date picker for the reminder");
        const QSize addSize = windowSize(addPicker);
        QVERIFY(clickAt(addPicker, addSize.width() - 30, addSize.height() - 18));   // OK
        QVERIFY(waitUntilGone(addPicker));
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(reminders));
        saveScreen(QStringLiteral("task-new-filled.png"));

        QVERIFY2(clickFromCornerUntilGone(editor, 55, 25), "the edit window stayed open");   // Save

        // A task with a start later than today is listed under Scheduled.
        clickRow(SidebarRow::Scheduled);
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelected(SidebarRow::Scheduled); }, 10000));
        const QSize size = mainWindowSize();
        QVERIFY(QTest::qWaitFor([&] { return hasInk(m_mainWindow, QRect(200, 80, size.width() - 260, 60)); }, 10000));
        saveScreen(QStringLiteral("task-listed.png"));
    }

    // Return on its row (a click selects it) opens the stored task; a new title and a changed tag
    // are saved.
    void reopenedTaskTakesChanges()
    {
        QVERIFY(clickAt(m_mainWindow, 400, 113));
        saveScreen(QStringLiteral("task-row-selected.png"));
        // The row and a point of the page below it as they are drawn without the editor and its mask.
        const QRect row(300, 100, 300, 26);
        const QImage rowBefore = mainWindowPicture().copy(row);
        const QRgb page = mainWindowPicture().pixel(600, 480);
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        const QString editor = waitForWindow(kTitle);
        QVERIFY2(!editor.isEmpty(), "the task did not open");
        QV_EXPECT_ACTIVE(editor, 10000);
        saveScreen(QStringLiteral("task-reopened.png"));
        // While the program is the active one its edit window stays above every other window;
        // another program's window taking the activation lets it go back among the others, and
        // the program active again keeps it above once more.
        const auto keptAbove = [&editor] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), editor, QStringLiteral("_NET_WM_STATE")});
            return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE");
        };
        QTRY_VERIFY_WITH_TIMEOUT(keptAbove(), 10000);
        QLabel other(QStringLiteral("Another program"));
        other.setWindowTitle(QStringLiteral("Another program"));
        other.resize(240, 80);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const QString otherWindow = QString::number(other.winId());
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), otherWindow}));
        QV_EXPECT_ACTIVE(otherWindow, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!keptAbove(), 10000);
        saveScreen(QStringLiteral("task-reopened-program-inactive.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), editor}));
        QV_EXPECT_ACTIVE(editor, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(keptAbove(), 10000);
        other.hide();
        // Ctrl+T is the title; the tags field drops its last tag with Backspace.
        QVERIFY(pressKeys({QStringLiteral("ctrl+t"), QStringLiteral("ctrl+a")}));
        QVERIFY(typeText(kChangedTitle));
        QVERIFY(clickAt(editor, 520, 200));
        QVERIFY(pressKeys({QStringLiteral("BackSpace")}));
        QVERIFY(typeText(QStringLiteral("summer")));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        saveScreen(QStringLiteral("task-reopened-changed.png"));
        QVERIFY2(clickFromCornerUntilGone(editor, 55, 25), "the edit window stayed open");   // Save
        // The page shows again, the row with its new title.
        QVERIFY2(QTest::qWaitFor([&] {
                     const QImage now = mainWindowPicture();
                     return now.pixel(600, 480) == page && now.copy(row) != rowBefore;
                 }, 10000),
                 "the row did not change");
        saveScreen(QStringLiteral("task-changed-listed.png"));
    }

    // The assignee row (after Show More): the contact picked from the list the field shows on a
    // click; Save, now Send, makes the task wait for the contact.
    void taskSentToAContact()
    {
        const QString editor = openFromBottomBar(SidebarRow::Next, false, QStringLiteral("New Task"));
        QVERIFY2(!editor.isEmpty(), "no task edit window");
        QVERIFY(typeText(kSentTitle));
        QVERIFY2(showAllTaskRows(editor), "Show More did not bring the repeat, reminder and send-to rows");
        // A click on the empty field lists the contacts; a click on one makes it the assignee.
        const QString completions = clickForPopup(editor, 150, 314, QStringLiteral("task-send-to-list.png"));
        QVERIFY2(!completions.isEmpty(), "no list of contacts");
        QVERIFY(clickAt(completions, 60, 8));
        QVERIFY(waitUntilGone(completions));
        saveScreen(QStringLiteral("task-send-to-filled.png"));
        QVERIFY2(clickFromCornerUntilGone(editor, 55, 25), "the edit window stayed open");   // Send
    }

    // Add on the Projects page opens the project window; Add on the Contexts page the context
    // sheet; the sidebar's menu of a filter opens the filter sheet, which renames it.
    void projectContextAndFilter()
    {
        const QString project = openFromBottomBar(SidebarRow::Projects, true, QStringLiteral("New Project"));
        QVERIFY2(!project.isEmpty(), "no project window");
        QVERIFY(typeText(kNewProject));
        saveScreen(QStringLiteral("project-new.png"));
        QVERIFY2(clickFromCornerUntilGone(project, 50, 24), "the project window stayed open");   // Save

        // A new project or context opens its group: shut it, so the rows below are where the
        // sidebar's bands say.
        shutGroup(SidebarRow::Projects, SidebarRow::Goals);
        saveScreen(QStringLiteral("project-added.png"));
        const QString context = openFromBottomBar(SidebarRow::Contexts, true, QStringLiteral("New Context"));
        QVERIFY2(!context.isEmpty(), "no context sheet");
        QVERIFY(typeText(kNewContext));
        saveScreen(QStringLiteral("context-new.png"));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        QVERIFY2(waitUntilGone(context), "the context sheet stayed open");
        saveScreen(QStringLiteral("context-added.png"));
        shutGroup(SidebarRow::Contexts, SidebarRow::Filters);

        // The Filters group folded open shows the account's filter; its menu's first entry, Edit,
        // opens the filter sheet.
        const int filterY = rowTop(SidebarRow::Filters) + 26 + 13;
        QVERIFY(clickAt(m_mainWindow, 9, rowTop(SidebarRow::Filters) + 13));
        QVERIFY(QTest::qWaitFor([&] { return hasInk(m_mainWindow, QRect(40, filterY - 8, 80, 16)); }, 10000));
        const QString menu = clickForPopup(m_mainWindow, 80, filterY, QStringLiteral("filter-menu.png"), 3);
        QVERIFY2(!menu.isEmpty(), "no menu for the filter");
        QVERIFY(pressKeys({QStringLiteral("Down"), QStringLiteral("Return")}));
        const QString filter = waitForWindow(QStringLiteral("Edit Filter"));
        QVERIFY2(!filter.isEmpty(), "no filter sheet");
        QV_EXPECT_ACTIVE(filter, 10000);
        saveScreen(QStringLiteral("filter-sheet.png"));
        QVERIFY(clickAt(filter, 250, 53));
        QVERIFY(pressKeys({QStringLiteral("ctrl+a")}));
        QVERIFY(typeText(kRenamedFilter));
        saveScreen(QStringLiteral("filter-renamed.png"));
        QVERIFY2(clickFromCornerUntilGone(filter, 62, 30), "the filter sheet stayed open");   // Save
        saveScreen(QStringLiteral("filter-saved.png"));
    }

    // A picker of the task edit window opened and closed, by Escape or by a click outside it on
    // the window: the window has the keyboard again and Escape cancels it. Ctrl+W cancels it too.
    void escapeCancelsTheTaskWindowAfterAPicker_data()
    {
        QTest::addColumn<QPoint>("picker");   // where its field is clicked; none for no picker
        QTest::addColumn<bool>("showMore");   // the field is one of the rows Show More brings
        QTest::addColumn<QString>("closedBy");
        QTest::addColumn<QString>("keys");    // that close the window
        const QPoint start(80, 124), deadline(330, 124), priority(100, 200), repeat(200, 240), reminders(200, 275);
        const QString escape = QStringLiteral("Escape"), click = QStringLiteral("click outside");
        QTest::newRow("start, Escape") << start << false << escape << escape;
        QTest::newRow("start, click outside") << start << false << click << escape;
        QTest::newRow("deadline, Escape") << deadline << false << escape << escape;
        QTest::newRow("priority, Escape") << priority << false << escape << escape;
        QTest::newRow("priority, click outside") << priority << false << click << escape;
        QTest::newRow("repeat, Escape") << repeat << true << escape << escape;
        QTest::newRow("repeat, click outside") << repeat << true << click << escape;
        QTest::newRow("reminders, Escape") << reminders << true << escape << escape;
        QTest::newRow("reminders, click outside") << reminders << true << click << escape;
        QTest::newRow("no picker, Ctrl+W") << QPoint() << false << QString() << QStringLiteral("ctrl+w");
    }

    void escapeCancelsTheTaskWindowAfterAPicker()
    {
        QFETCH(QPoint, picker);
        QFETCH(bool, showMore);
        QFETCH(QString, closedBy);
        QFETCH(QString, keys);
        const QString step = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString editor = openFromBottomBar(SidebarRow::Next, false, QStringLiteral("New Task"));
        QVERIFY2(!editor.isEmpty(), "no task edit window");
        m_taskWindowFrame = frameExtents(editor);
        if (showMore)
            QVERIFY2(showAllTaskRows(editor), "Show More did not bring the repeat and reminder rows");
        if (!picker.isNull()) {
            const QString popup = clickForPopup(editor, picker.x(), picker.y(), QStringLiteral("escape-%1-open.png").arg(step));
            QVERIFY2(!popup.isEmpty(), "no picker");
            if (closedBy == QLatin1String("Escape"))
                QVERIFY(pressKeys({QStringLiteral("Escape")}));
            else
                QVERIFY(clickAt(editor, 20, 20));   // the title's row, left of the field: above every picker
            QVERIFY2(waitUntilGone(popup), "the picker stayed");
            QV_EXPECT_ACTIVE(editor, kWindowMilliseconds);
        }
        saveScreen(QStringLiteral("escape-%1-before.png").arg(step));
        QVERIFY(pressKeys({keys}));
        QVERIFY2(waitUntilGone(editor), qPrintable(QStringLiteral("%1 left the task window open").arg(keys)));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
    }

    // The bell's notices popover opened and closed with Escape: the edit windows opened later
    // still close with Escape.
    void escapeCancelsTheTaskWindowAfterTheNotices()
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        const QString notices = clickForPopup(m_mainWindow, mainWindowSize().width() - 97, 17, QStringLiteral("escape-notices-open.png"));
        QVERIFY2(!notices.isEmpty(), "the bell opened no notices");
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY2(waitUntilGone(notices), "Escape left the notices open");
        for (int time = 0; time < 2; ++time) {
            const QString editor = openFromBottomBar(SidebarRow::Next, false, QStringLiteral("New Task"));
            QVERIFY2(!editor.isEmpty(), "no task edit window");
            QVERIFY2(escapeCloses(editor), "Escape left the task window open after the notices");
        }
    }

    // The project window (Edit in a project's menu in the sidebar) and the goal window (New Goal in
    // the Quorva menu) take the keyboard as they open, have the task window's frame, and close with
    // Escape, also after a click inside them.
    void projectAndGoalWindowsTakeTheKeyboard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("clickInside");
        for (const char *kind : {"project", "goal"}) {
            QTest::addRow("%s", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, a click inside", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void projectAndGoalWindowsTakeTheKeyboard()
    {
        QFETCH(QString, kind);
        QFETCH(bool, clickInside);
        QVERIFY(!m_taskWindowFrame.isEmpty());
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        const QSet<QString> before = programWindows();
        if (kind == QLatin1String("project")) {
            QVERIFY(setFold(SidebarRow::Projects, true));
            const QString menu = clickForPopup(m_mainWindow, 80, rowTop(SidebarRow::FirstChildOfProjects) + 13,
                                               QStringLiteral("escape-project-menu.png"), 3);
            QVERIFY2(!menu.isEmpty(), "no menu for the project");
            QVERIFY(clickAt(menu, 40, 14));   // Edit, its first entry
        } else {
            // The Quorva menu's New Goal, seventh from its bottom.
            QVERIFY(clickAt(m_mainWindow, 28, 18));
            QVERIFY(pressKeys(QStringList(7, QStringLiteral("Up")) + QStringList{QStringLiteral("Return")}));
        }
        QString editor;
        QVERIFY(QTest::qWaitFor([&] {
            for (const QString &window : programWindows())
                if (!before.contains(window) && window != m_mainWindow && windowSize(window).width() > 300)
                    editor = window;
            return !editor.isEmpty();
        }, kWindowMilliseconds));
        QV_EXPECT_ACTIVE(editor, kWindowMilliseconds);
        saveScreen(QStringLiteral("escape-%1-window%2.png").arg(kind, clickInside ? QStringLiteral("-clicked") : QString()));
        // Framed as the task window is: the same title bar (the frame's other edges follow the
        // window's resizing hints).
        QVERIFY(frameExtents(editor).value(2) > 0);
        QCOMPARE(frameExtents(editor).value(2), m_taskWindowFrame.value(2));
        if (clickInside)
            QVERIFY(clickAt(editor, 4, 4));   // the window's own margin, around the form
        QVERIFY2(escapeCloses(editor), qPrintable(QStringLiteral("Escape left the %1 window open").arg(kind)));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        if (kind == QLatin1String("project"))
            QVERIFY(setFold(SidebarRow::Projects, false));
    }

    void syncAndQuitKeepEverything()
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([this] { return serviceTask(kChangedTitle).has_value(); }, 60000),
                 qPrintable(serviceTitles(QStringLiteral("tasks")).join(QLatin1Char(','))));
        QVERIFY(QTest::qWaitFor([this] { return serviceTitles(QStringLiteral("contexts")).contains(kNewContext); }, 60000));
        const Task task = *serviceTask(kChangedTitle);
        QCOMPARE(task.notes(), kNotes);
        QCOMPARE(task.tags(), (QStringList{QStringLiteral("seeds"), QStringLiteral("summer")}));
        // Scheduled, all day, on a later day; the deadline after the start; one reminder at the
        // time the reminder list proposed, five minutes before the start.
        QCOMPARE(task.attribute(), qint32(QVTaskAttributePlan));
        QVERIFY(task.allday());
        QVERIFY(task.startAt().isValid() && !task.startAt().isTodayOrBefore());
        QVERIFY(task.endAt().isValid() && QVDate::isBefore(task.startAt(), task.endAt()));
        QCOMPARE(task.reminders().size(), 1);
        QVERIFY(task.reminders().first()->isAbsolute());
        QCOMPARE(task.reminders().first()->time(), task.startAt().addSomeMinites(-5));
        // The project and the context the window made are the task's.
        const auto idOf = [this](const QString &kind, const QString &name) {
            for (const nlohmann::json &body : serviceObjects(kind))
                if (titleOf(body) == name)
                    return QString::fromStdString(body.value("uuid", std::string()));
            return QString();
        };
        QCOMPARE(task.projectId(), idOf(QStringLiteral("projects"), kProject));
        QCOMPARE(task.contextId(), idOf(QStringLiteral("contexts"), kContext));
        QVERIFY(serviceTitles(QStringLiteral("projects")).contains(kProject));
        QVERIFY(serviceTitles(QStringLiteral("projects")).contains(kNewProject));
        QVERIFY(serviceTitles(QStringLiteral("contexts")).contains(kContext));
        QVERIFY(serviceTitles(QStringLiteral("tags")).contains(QStringLiteral("summer")));
        QVERIFY(QTest::qWaitFor([this] { return serviceTitles(QStringLiteral("filters")) == QStringList{kRenamedFilter}; },
                                60000));
        m_taskId = task.uuid();
        const std::optional<Task> sent = serviceTask(kSentTitle);
        QVERIFY(sent);
        QCOMPARE(sent->attribute(), qint32(QVTaskAttributeWaiting));
        QVERIFY(sent->assignment() && sent->assignment()->items().size() == 1);
        QCOMPARE(sent->assignment()->items().first()->email(), kContactEmail);

        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        TaskPtr stored;
        QVERIFY(withProgramStore([&] { stored = QVDatabase::current()->dbTask().findById(m_taskId, QString()); }));
        QVERIFY(stored);
        QCOMPARE(stored->title(), kChangedTitle);
        QCOMPARE(stored->notes(), kNotes);
        QCOMPARE(stored->tags(), task.tags());
        QCOMPARE(stored->projectTitle(), kProject);
        QCOMPARE(stored->contextTitle(), kContext);
        QCOMPARE(stored->startAt(), task.startAt());
        QCOMPARE(stored->endAt(), task.endAt());
        QCOMPARE(stored->reminders().size(), task.reminders().size());
        QStringList projects, contexts, filters, tags;
        QVERIFY(withProgramStore([&] {
            const std::shared_ptr<QVDatabase> database = QVDatabase::current();
            for (const ProjectPtr &project : database->dbProject().findAll())
                projects << project->title();
            for (const ContextPtr &context : database->dbContext().findAll())
                contexts << context->title();
            for (const FilterPtr &filter : database->dbFilter().findAll())
                filters << filter->title();
            for (const TagPtr &tag : database->dbTag().findAll())
                tags << tag->title();
        }));
        QVERIFY2(projects.contains(kProject) && projects.contains(kNewProject), qPrintable(projects.join(QLatin1Char(','))));
        QVERIFY2(contexts.contains(kContext) && contexts.contains(kNewContext), qPrintable(contexts.join(QLatin1Char(','))));
        QCOMPARE(filters, QStringList{kRenamedFilter});
        QVERIFY2(tags.contains(QStringLiteral("seeds")) && tags.contains(QStringLiteral("summer")), qPrintable(tags.join(QLatin1Char(','))));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaEditors)
#include "tst_QuorvaEditors_x11.moc"
