// The smaller panes as a user meets them in the program started by the run command: a project (put
// into the account at the service before start, with notes, a link and tasks) whose page is topped
// by its header; a goal made in the goal editor (Add on the Goals page), whose page then shows its
// header; a contact added in the contact sheet (the title strip's menu, New Contact); a task given
// a weekly rule on two days in the task editor's repeat popups (the mode list, then the detail
// beside it). A sync and Quit follow, after which the service's copy and the store the program left
// hold all of it. A picture of the screen is kept at each step (also in QUORVA_DESKTOP_PNG_DIR when
// set). Input goes through the X server as real clicks and keys (xdotool). Runs under an X server
// with a window manager and a private keyring (tests/run-with-xvfb.sh --window-manager
// tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "Contact.h"
#include "LegacyRepeater.h"
#include "QVDBContact.h"
#include "QVDBGoal.h"

using namespace DesktopWindows;

namespace {
const QString kProject = QStringLiteral("Garden");
const QString kProjectNotes = QStringLiteral("Seeds from https://example.com/seeds");
const QString kGoal = QStringLiteral("Learn Italian");
const QString kGoalNotes = QStringLiteral("Two lessons a week");
const QString kContactEmail = QStringLiteral("carol@example.com");
const QString kRepeatingTitle = QStringLiteral("Water the plants");
// The week days the rule is given (zero-based from Sunday): Monday and Thursday.
const QList<int> kRepeatDays = {1, 4};

// The week days of a stored weekly rule, in order (zero-based from Sunday).
QList<int> ruleDays(const LegacyRepeaterPtr &rule)
{
    QList<int> days;
    if (rule)
        for (const QString &day : rule->day().split(QLatin1Char(','), Qt::SkipEmptyParts))
            days << day.trimmed().toInt();
    std::sort(days.begin(), days.end());
    return days;
}
} // namespace

class tst_QuorvaPanes : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_projectId;

    static QString textOf(const nlohmann::json &body, const char *key)
    {
        return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>()) : QString();
    }

    std::optional<nlohmann::json> serviceObject(const QString &kind, const char *key, const QString &value) const
    {
        for (const nlohmann::json &body : serviceObjects(kind))
            if (textOf(body, key) == value)
                return body;
        return std::nullopt;
    }

    // The project with its notes and three tasks (one completed), at the service.
    void seedProject()
    {
        SyncServiceStore store;
        QString error;
        QVERIFY2(store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error), qPrintable(error));
        const std::optional<SyncServiceStore::Account> account = runCommandAccount(store);
        QVERIFY(account);
        Project project;
        stampNew(project);
        project.setTitle(kProject);
        project.setNotes(kProjectNotes);
        project.setStatus(QVProjectStatusActive);
        m_projectId = project.uuid();
        std::vector<nlohmann::json> tasks;
        for (const QString &title : {QStringLiteral("Dig the beds"), QStringLiteral("Sow the beans"), QStringLiteral("Buy a rake")}) {
            Task task;
            stampNew(task);
            task.setTitle(title);
            task.setAttribute(QVTaskAttributeNext);
            task.setProjectId(project.uuid());
            if (title.startsWith(QLatin1String("Buy")))
                task.setCompleted(QVDate::now());
            tasks.push_back(task.toDictionary());
        }
        store.addObjects(account->uuid, QStringLiteral("projects"), {project.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("tasks"), tasks);
    }

    // A click on the group's fold button; waits until the rows below it moved.
    void foldAndWait(SidebarRow group)
    {
        const QRect sidebar(0, 36, 176, 400);
        const QImage before = mainWindowPicture().copy(sidebar);
        QVERIFY(clickAt(m_mainWindow, 9, rowTop(group) + 13));
        QVERIFY2(QTest::qWaitFor([&] { return mainWindowPicture().copy(sidebar) != before; }, 10000), qPrintable(rowName(group)));
    }

    // The widest run of the progress bar's fill in the band of rows.
    int progressFillWidth(int top, int bottom) const
    {
        const QImage picture = mainWindowPicture();
        int widest = 0;
        for (int y = top; y <= bottom; ++y) {
            int run = 0;
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                const bool fill = qAbs(colour.red() - 0xD0) < 6 && qAbs(colour.green() - 0xE2) < 6 && qAbs(colour.blue() - 0xF2) < 6;
                run = fill ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        return widest;
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup()
    {
        keepProgramLogsOfAFailure();
        keepTracesOfAFailure();
    }
    void cleanupTestCase() { stopRunCommand(); }

    // The account exists once the run command ran; then it gets the project at the service, which
    // the next start downloads.
    void startsWithTheSeededProject()
    {
        startRunCommand();
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        seedProject();
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        // The project's row under the opened Projects group, once the group has a child to show.
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Projects, 4, 13); }, kStartMilliseconds),
                 qPrintable(m_output));
        QVERIFY2(setFold(SidebarRow::Projects, true), qPrintable(m_output));
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::FirstChildOfProjects, 30, 120); }, kStartMilliseconds),
                 qPrintable(m_output));
    }

    // The project's page is topped by its header: the title, the notes with their link and the
    // progress of its tasks, above the list.
    void projectPageShowsItsHeader()
    {
        clickRow(SidebarRow::FirstChildOfProjects);
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelected(SidebarRow::FirstChildOfProjects); }, 10000));
        const int width = windowSize(m_mainWindow).width();
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(m_mainWindow, QRect(200, 50, width - 240, 40)); }, 10000),
                 "no header on the project page");
        saveScreen(QStringLiteral("panes-project-page.png"));
        // Its bar along the header's top edge is filled for the one done task of three.
        const int headerWidth = width - 180 - 2 * 10;
        const int fill = progressFillWidth(40, 60);
        QVERIFY2(qAbs(fill - headerWidth / 3) < 24, qPrintable(QStringLiteral("fill %1 of %2").arg(fill).arg(headerWidth)));
        foldAndWait(SidebarRow::Projects);
        m_projectsOpen = false;
    }

    // Add on the Goals page opens the goal editor with the focus in its title; Tab leads to the
    // description; Save stores the goal, which the Goals group then lists.
    void goalMadeInTheGoalEditor()
    {
        const QString editor = openFromBottomBar(SidebarRow::Goals, true, QStringLiteral("New Goal"));
        QVERIFY2(!editor.isEmpty(), "no goal editor");
        saveScreen(QStringLiteral("panes-goal-editor-empty.png"));
        QVERIFY(typeText(kGoal));
        QVERIFY(pressKeys({QStringLiteral("Tab")}));
        QVERIFY(typeText(kGoalNotes));
        saveScreen(QStringLiteral("panes-goal-editor-filled.png"));
        QVERIFY2(clickFromCornerUntilGone(editor, 55, 25), "the goal editor stayed open");   // Save
        saveScreen(QStringLiteral("panes-goal-saved.png"));
        // The new goal's row: the first child of the Goals group, opened for it.
        const int goalRowY = rowTop(SidebarRow::Goals) + 26 + 13;
        if (!hasInk(m_mainWindow, QRect(40, goalRowY - 8, 80, 16)))
            QVERIFY(clickAt(m_mainWindow, 9, rowTop(SidebarRow::Goals) + 13));
        QVERIFY(QTest::qWaitFor([&] { return hasInk(m_mainWindow, QRect(40, goalRowY - 8, 80, 16)); }, 10000));
        QVERIFY(clickAt(m_mainWindow, 100, goalRowY));
        const int width = windowSize(m_mainWindow).width();
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(m_mainWindow, QRect(200, 50, width - 240, 40)); }, 10000),
                 "no header on the goal page");
        saveScreen(QStringLiteral("panes-goal-page.png"));
        foldAndWait(SidebarRow::Goals);
    }

    // New Contact in the title strip's menu (the fourth item from its end, above Preferences)
    // opens the contact sheet; an address and Return add the contact and close it.
    void contactAddedInTheSheet()
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        const QSet<QString> before = programWindows();
        QVERIFY(clickAt(m_mainWindow, 28, 18));
        const QString menu = newWindowSince(before);
        QVERIFY2(!menu.isEmpty(), "the menu did not open");
        saveScreen(QStringLiteral("panes-menu.png"));
        QVERIFY(pressKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                           QStringLiteral("Return")}));
        QVERIFY(waitUntilGone(menu));
        const QString sheet = newWindowSince(before);
        QVERIFY2(!sheet.isEmpty(), "no contact sheet");
        QV_EXPECT_ACTIVE(sheet, 10000);
        saveScreen(QStringLiteral("panes-contact-sheet-empty.png"));
        QVERIFY(typeText(kContactEmail));
        saveScreen(QStringLiteral("panes-contact-sheet-filled.png"));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        QVERIFY2(waitUntilGone(sheet), "the contact sheet stayed open");
    }

    // A new task on the Next page; after Show More its repeat field opens the mode list, Weekly
    // opens the detail beside it, two week days are ticked there (today's, ticked first, untied
    // before them) and Save writes the rule, which the field then names; Save stores the task.
    void weeklyRuleFromTheRepeatPopups()
    {
        const QString editor = openFromBottomBar(SidebarRow::Next, false, QStringLiteral("New Task"));
        QVERIFY2(!editor.isEmpty(), "no task edit window");
        QVERIFY(typeText(kRepeatingTitle));
        const int shortHeight = windowSize(editor).height();
        QVERIFY(clickAt(editor, 85, 245));   // Show More
        QTRY_COMPARE_WITH_TIMEOUT(windowSize(editor).height(), shortHeight + 113, 10000);
        const QRect repeatField(40, 228, 480, 22);
        QVERIFY(!hasInk(editor, repeatField.adjusted(4, 4, -4, -4)));
        // The mode list opens with its first mode chosen, so the daily detail comes up beside it:
        // the list is the new window 150 pixels wide.
        const QSet<QString> beforeModes = programWindows();
        QVERIFY(clickAt(editor, 200, 239));
        QString modes;
        QVERIFY2(QTest::qWaitFor([&] {
                     for (const QString &window : programWindows())
                         if (!beforeModes.contains(window) && windowSize(window).width() == 150)
                             modes = window;
                     return !modes.isEmpty();
                 }, kWindowMilliseconds),
                 "no mode list");
        saveScreen(QStringLiteral("panes-repeat-modes.png"));
        // Weekly is the second of the 20-pixel rows.
        const QString detail = clickForPopup(modes, 40, 30, QStringLiteral("panes-repeat-weekly.png"));
        QVERIFY2(!detail.isEmpty(), "no repeat detail");
        // The week-day buttons: 38 wide every 40 pixels, from x 12, 44 pixels down.
        // Today's day, preselected, is untied first: every click turns its day on or off.
        const int today = QDate::currentDate().dayOfWeek() % 7;
        QList<int> clicks = kRepeatDays;
        if (!kRepeatDays.contains(today))
            clicks.prepend(today);
        else
            clicks.removeAll(today);
        for (int day : clicks)
            QVERIFY(clickAt(detail, 12 + day * 40 + 19, 44 + 12));
        saveScreen(QStringLiteral("panes-repeat-weekly-days.png"));
        const QSize detailSize = windowSize(detail);
        QVERIFY(clickAt(detail, detailSize.width() - 12 - 40, detailSize.height() - 10 - 12));   // Save
        QVERIFY2(waitUntilGone(detail) && waitUntilGone(modes), "the repeat popups stayed open");
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(editor, repeatField.adjusted(4, 4, -4, -4)); }, 10000),
                 "the repeat field names no rule");
        saveScreen(QStringLiteral("panes-repeat-field.png"));
        const QImage withEditor = mainWindowPicture();
        QVERIFY2(clickFromCornerUntilGone(editor, 55, 25), "the edit window stayed open");   // Save
        // The page is drawn again where the editor and its mask were.
        QVERIFY(QTest::qWaitFor([&] { return mainWindowPicture() != withEditor; }, 10000));
        saveScreen(QStringLiteral("panes-repeat-saved.png"));
    }

    void syncAndQuitKeepEverything()
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        std::optional<nlohmann::json> goal, contact, task;
        QVERIFY2(QTest::qWaitFor([&] {
                     goal = serviceObject(QStringLiteral("goals"), "name", kGoal);
                     contact = serviceObject(QStringLiteral("contacts"), "email", kContactEmail);
                     task = serviceObject(QStringLiteral("tasks"), "title", kRepeatingTitle);
                     return goal && contact && task;
                 }, 60000),
                 "the service lacks the goal, the contact or the task");
        QCOMPARE(textOf(*goal, "notes"), kGoalNotes);
        Task serviceTask;
        serviceTask.initWithDictionay(*task);
        QVERIFY(serviceTask.legacyRepeater());
        QCOMPARE(serviceTask.legacyRepeater()->mode(), QString(QVStrRepeaterModeWeekly));
        QCOMPARE(ruleDays(serviceTask.legacyRepeater()), kRepeatDays);
        // The undated task became a plan task starting today, all day.
        QCOMPARE(serviceTask.attribute(), qint32(QVTaskAttributePlan));
        QVERIFY(serviceTask.allday());
        QVERIFY(serviceTask.startAt().isToday());

        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QStringList goals, goalNotes, contacts;
        TaskPtr stored;
        QVERIFY(withProgramStore([&] {
            const std::shared_ptr<QVDatabase> database = QVDatabase::current();
            for (const GoalPtr &each : database->dbGoal().findAll()) {
                goals << each->title();
                goalNotes << each->notes();
            }
            for (const ContactPtr &each : database->dbContact().findAll().value_or(QList<ContactPtr>()))
                contacts << each->email();
            stored = database->dbTask().findById(serviceTask.uuid(), QString());
        }));
        QCOMPARE(goals, QStringList{kGoal});
        QCOMPARE(goalNotes, QStringList{kGoalNotes});
        QCOMPARE(contacts, QStringList{kContactEmail});
        QVERIFY(stored);
        QCOMPARE(stored->title(), kRepeatingTitle);
        QVERIFY(stored->legacyRepeater());
        QCOMPARE(stored->legacyRepeater()->mode(), QString(QVStrRepeaterModeWeekly));
        QCOMPARE(ruleDays(stored->legacyRepeater()), kRepeatDays);
        QCOMPARE(stored->startAt(), serviceTask.startAt());
    }
};

QUORVA_TEST_MAIN(tst_QuorvaPanes)
#include "tst_QuorvaPanes_x11.moc"
