// The list pages beyond the boxes as a user meets them in the program started by the run command.
// The account holds a project, a goal, a context, a saved filter for high priority and tasks of
// each before the program starts. In the running program the sidebar opens the context, whose
// page has its one-line input focused: a line typed there and Return make a task of the context;
// the sidebar opens the filter, whose page lists the two high-priority tasks; a double click on the
// project's row of the Projects page opens the project's page, where a typed line becomes a task of
// the project, and its path bar leads back; the same for the goal from the Goals page; the title
// bar's search shows the tasks whose title holds a word and, emptied, gives back the page it
// covered. After a sync (Ctrl+R) the service holds the new tasks with their owners; after Quit
// (Ctrl+Q) so does the store the program left. Started again, Delete on the goal's row asks whether
// its unfinished projects and tasks may go to the Trash with it, and OK takes the goal's task out of
// Next. Input goes through the X server as real clicks and keys (xdotool). Runs under an X server
// with a window manager and a private keyring (tests/run-with-xvfb.sh --window-manager
// tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include <QClipboard>

namespace {
constexpr int kWaitMilliseconds = 30000;

// The content panel of the main window starts right of the 180-pixel sidebar and its line, below
// the 36-pixel title strip; the window is 1000 by 660. Rows of a list are white cards on the
// page's grey; a column through the titles meets each card once. The one-line input of the
// context, project and goal pages is 36 high, 10 below the page's top (its label line's bottom on
// the project and goal pages).
constexpr int kContentLeft = 181;
constexpr int kContentTop = 36;
constexpr int kWindowWidth = 1000;
constexpr int kCardColumn = kContentLeft + 400;

// Found in the pictures: the path bar's first component, the search button, the one-line input
// of the project and goal pages.
constexpr int kPathBarX = kContentLeft + 40;
constexpr int kSearchButtonX = 866;
constexpr int kSearchFieldX = 720;   // inside the opened search field
constexpr int kContextInputY = kContentTop + 10 + 18;
constexpr int kInputY = kContentTop + 48 + 28;
// From a project's or goal's header to the middle of the page's input line.
constexpr int kInputBelowHeader = 59;

// The list sits 10 below the page's top; every section's header, the first one included, is 47
// high with its text in the 24-high band at its bottom.
constexpr int kListTop = kContentTop + 10;
constexpr int kHeaderHeight = 47;
constexpr int kHeaderBand = 24;
constexpr int kHeaderTextX = kContentLeft + 10 + 17;

// A sidebar group's rows when open: each child 27 high under the group's 26-high row.
constexpr int kGroupRow = 26;
constexpr int kChildRow = 27;

const QString kContextLine = QStringLiteral("Phone the landlord");
const QString kProjectLine = QStringLiteral("Plant the tulips");
const QString kGoalLine = QStringLiteral("Buy running shoes");
const QString kSearchWord = QStringLiteral("lawn");

// What a copy of the account holds of a task found by its title.
struct TaskOwners {
    bool found = false;
    QString context, project, goal;
};

} // namespace

class tst_QuorvaListPages : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_contextId, m_projectId, m_goalId;
    QString m_goalTaskId;   // the goal's task in Next

    QString accountId()
    {
        SyncServiceStore store;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite"))))
            return {};
        const auto account = store.account(command(QStringLiteral("id"), {QStringLiteral("-un")})
                                           + QStringLiteral("@quorva.localhost"));
        return account ? account->uuid : QString();
    }

    // After seedServiceLists: the filter asks for high priority, and there are two high-priority
    // Next tasks (one in the context), a task of the project and one of the goal.
    bool seedPageTasks()
    {
        SyncServiceStore store;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite"))))
            return false;
        const QString account = accountId();
        auto firstOf = [&](const char *kind) {
            const std::vector<nlohmann::json> objects = store.objectsOfKind(account, QString::fromLatin1(kind));
            return objects.empty() ? nlohmann::json() : objects.front();
        };
        nlohmann::json filter = firstOf("filters");
        m_contextId = QString::fromStdString(firstOf("contexts").value("uuid", std::string()));
        m_projectId = QString::fromStdString(firstOf("projects").value("uuid", std::string()));
        m_goalId = QString::fromStdString(firstOf("goals").value("uuid", std::string()));
        if (!filter.is_object() || m_contextId.isEmpty() || m_projectId.isEmpty() || m_goalId.isEmpty())
            return false;
        filter["priority"] = nlohmann::json::array({3});
        store.addObjects(account, QStringLiteral("filters"), {filter});

        const QVDate now = QVDate::now();
        std::vector<nlohmann::json> tasks;
        auto task = [&](const QString &title, qint64 priority, qint64 position) {
            Task made;
            made.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
            made.setCreated(now);
            made.setUpdated(now);
            made.setTitle(title);
            made.setAttribute(QVTaskAttributeNext);
            made.setPriority(priority);
            made.setPosition(position);
            return made;
        };
        Task invoices = task(QStringLiteral("Print the invoices"), 3, 1000);
        invoices.setContextId(m_contextId);
        Task plumber = task(QStringLiteral("Call the plumber"), 3, 2000);
        Task lawn = task(QStringLiteral("Mow the lawn"), 1, 3000);
        lawn.setProjectId(m_projectId);
        Task run = task(QStringLiteral("Run ten kilometres"), 2, 4000);
        run.setGoalId(m_goalId);
        m_goalTaskId = run.uuid();
        for (const Task *made : {&invoices, &plumber, &lawn, &run})
            tasks.push_back(made->toDictionary());
        store.addObjects(account, QStringLiteral("tasks"), tasks);
        return true;
    }

    // The owners of the task titled `title` in the service's copy (read while the service runs).
    TaskOwners serviceTask(const QString &title)
    {
        TaskOwners owners;
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = 'tasks'");
            while (query.executeStep()) {
                const nlohmann::json body = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
                if (!body.is_object() || body.value("title", std::string()) != title.toStdString())
                    continue;
                auto text = [&body](const char *key) {
                    return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>())
                                                                       : QString();
                };
                owners = {true, text("context"), text("project"), text("goal")};
            }
        } catch (const std::exception &) {
        }
        return owners;
    }

    TaskOwners storedTask(const QString &title)
    {
        TaskOwners owners;
        withProgramStore([&owners, &title] {
            for (const TaskPtr &task : QVDatabase::current()->dbTask().findTaskByKey(title))
                if (task->title() == title)
                    owners = {true, task->contextId(), task->projectId(), task->goalId()};
        });
        return owners;
    }

    // The white cards a column of the content panel meets below `top`, as (top, bottom) pairs.
    QList<QPair<int, int>> cards(int top = kContentTop + 4) const { return whiteCards(kCardColumn, top); }
    int cardCount(int top = kContentTop + 4) const { return int(cards(top).size()); }

    bool click(int x, int y, int repeat = 1)
    {
        return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QString::number(x),
                            QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                            QString::number(repeat), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }
    bool typeLine(const QString &text)
    {
        return xdotoolDoes({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text})
               && xdotoolDoes({QStringLiteral("key"), QStringLiteral("Return")});
    }

    // A click on a sidebar row; true once it shows as selected.
    bool pickAt(int top)
    {
        return click(100, top + 13) && QTest::qWaitFor([this, top] { return rowIsSelectedAt(top); }, kWaitMilliseconds);
    }
    bool pick(SidebarRow row) { return pickAt(rowTop(row)); }

    // Folds a group open (the button at its left end, clicked until it shows open) and waits for
    // its first child's text.
    bool unfold(int groupTop)
    {
        if (!setFoldAt(groupTop, kGroupRow, true))
            return false;
        const QRect child(30, groupTop + kGroupRow + 4, 90, kChildRow - 8);
        return QTest::qWaitFor([this, child] { return DesktopWindows::hasInk(m_mainWindow, child, DesktopWindows::kGreyInk); },
                               kWaitMilliseconds);
    }

    // The Projects or Goals page again: a row (drawn white, or blue while selected) where the page
    // before had its one-line input (247, 248, 249), or the page's grey.
    bool showsBoxPage() const
    {
        const QColor shown = mainWindowPicture().pixelColor(kCardColumn, kInputY);
        return shown != QColor(247, 248, 249) && shown != QColor(255, 255, 255);
    }

    // The page opens on its first section: a header as high as the others, its text in the band
    // at its bottom, and the first card right under it.
    void expectFirstSectionAtTheTop(const char *page)
    {
        const QList<QPair<int, int>> shown = cards();
        QVERIFY2(!shown.isEmpty(), page);
        const int firstRow = kListTop + kHeaderHeight + 2;
        QVERIFY2(qAbs(shown.first().first - firstRow) <= 4,
                 qPrintable(QStringLiteral("%1: the first card starts at %2, not %3").arg(QLatin1String(page)).arg(shown.first().first).arg(firstRow)));
        const QRect band(kHeaderTextX, kListTop + kHeaderHeight - kHeaderBand, 200, kHeaderBand);
        QVERIFY2(DesktopWindows::hasInk(m_mainWindow, band, DesktopWindows::kGreyInk), page);
    }

    // The first component of the path bar in the top strip (the list the page was opened from).
    bool clickPathBarFirst() { return click(kPathBarX, 18); }

    // Double-clicks the first card of the page's list; true once the page shows `expected` cards
    // (the opened page's own).
    bool openFirstRow()
    {
        const QList<QPair<int, int>> shown = cards();
        return !shown.isEmpty() && click(kCardColumn, (shown.first().first + shown.first().second) / 2, 2);
    }

    // Starts the run command with its main window at the screen's top left; true once the sidebar
    // shows the Inbox's count.
    bool startAtTopLeft()
    {
        startRunCommand();
        return xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                            QStringLiteral("0")})
               && QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Inbox, 140, 178); }, kStartMilliseconds);
    }

    // Chooses Delete from the menu of the sidebar row whose top is `top` (`downs` presses of Down
    // reach it) and answers the question window that asks, its title naming `name`; empty when
    // none came or another name is asked about.
    QString askDeleteAt(int top, int downs, const QString &menuPicture, const QString &name)
    {
        const QString menu = clickForPopup(m_mainWindow, 100, top + kChildRow / 2, menuPicture, 3);
        if (menu.isEmpty())
            return {};
        const QSet<QString> before = DesktopWindows::programWindows();
        QStringList keys(downs, QStringLiteral("Down"));
        keys << QStringLiteral("Return");
        if (!DesktopWindows::pressKeys(keys))
            return {};
        const QString question = newWindowSince(before);
        const QString asked = question.isEmpty() ? QString() : xdotool({QStringLiteral("getwindowname"), question});
        if (!asked.contains(QStringLiteral("\u201c%1\u201d").arg(name))) {
            qWarning("Delete asked \"%s\"", qPrintable(asked));
            return {};
        }
        return question;
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // The account exists once the run command ran; then it gets its lists and tasks at the
    // service, which the next start downloads.
    void startsWithTheAccountsLists()
    {
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QVERIFY(!seedServiceLists().isEmpty());
        QVERIFY(seedPageTasks());
        QVERIFY2(startAtTopLeft(), qPrintable(m_output));
    }

    // The context from the sidebar: its page lists its task, and a typed line becomes another.
    void contextPageTakesATypedLine()
    {
        const int contextsTop = rowTop(SidebarRow::Contexts);
        QVERIFY(unfold(contextsTop));
        QVERIFY(pickAt(contextsTop + kGroupRow));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 1; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-1-context.png"));
        // A click in the sidebar leaves the keyboard there: the user clicks into the input.
        QVERIFY(click(kCardColumn, kContextInputY));
        QVERIFY(typeLine(kContextLine));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 2; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-2-context-added.png"));
    }

    // The saved filter from the sidebar lists the two high-priority tasks.
    void filterPageListsItsTasks()
    {
        const int filtersTop = rowTop(SidebarRow::Filters) + kChildRow;   // below the open Contexts
        QVERIFY(unfold(filtersTop));
        QVERIFY(pickAt(filtersTop + kGroupRow));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 2; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-3-filter.png"));
    }

    // A double click on the project's row opens its page; a typed line becomes its task; the path
    // bar leads back. The same for the goal.
    void projectAndGoalPagesOpenWithADoubleClick()
    {
        QVERIFY(pick(SidebarRow::Projects));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 1; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-4-projects.png"));
        expectFirstSectionAtTheTop("Projects");
        const QImage before = mainWindowPicture();
        QVERIFY(openFirstRow());
        QVERIFY2(QTest::qWaitFor([this, &before] { return mainWindowPicture() != before && cardCount() >= 2; }, kWaitMilliseconds),
                 qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-5-project.png"));
        // The page's header is the first card; the input line sits below it.
        const int projectCards = cardCount();
        QVERIFY(click(kCardColumn, cards().first().second + kInputBelowHeader));
        QVERIFY(typeLine(kProjectLine));
        QVERIFY2(QTest::qWaitFor([this, projectCards] { return cardCount() == projectCards + 1; }, kWaitMilliseconds),
                 qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-6-project-added.png"));
        // A right click on the header, right of its texts, opens the project's own menu: Edit,
        // Deactivate, Copy Title, Copy as JSON, ...; Copy as JSON puts the project on the clipboard.
        QGuiApplication::clipboard()->clear();
        const QString menu = clickForPopup(m_mainWindow, kWindowWidth - 40, cards().first().first + 8,
                                           QStringLiteral("pages-6-project-menu.png"), 3);
        QVERIFY2(!menu.isEmpty(), "the header opened no menu");
        const QString down = QStringLiteral("Down");
        QVERIFY(DesktopWindows::pressKeys({down, down, down, down, QStringLiteral("Return")}));
        QVERIFY(waitUntilGone(menu));
        QVERIFY2(QTest::qWaitFor([this] { return QGuiApplication::clipboard()->text().contains(m_projectId); },
                                 kWaitMilliseconds),
                 qPrintable(QGuiApplication::clipboard()->text()));
        QVERIFY(clickPathBarFirst());
        QVERIFY(QTest::qWaitFor([this] { return showsBoxPage(); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pages-7-projects-again.png"));

        QVERIFY(pick(SidebarRow::Goals));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 1; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        const QImage goals = mainWindowPicture();
        QVERIFY(openFirstRow());
        QVERIFY2(QTest::qWaitFor([this, &goals] { return mainWindowPicture() != goals && cardCount() >= 2; }, kWaitMilliseconds),
                 qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-8-goal.png"));
        const int goalCards = cardCount();
        QVERIFY(click(kCardColumn, cards().first().second + kInputBelowHeader));
        QVERIFY(typeLine(kGoalLine));
        QVERIFY2(QTest::qWaitFor([this, goalCards] { return cardCount() == goalCards + 1; }, kWaitMilliseconds),
                 qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-9-goal-added.png"));
        QVERIFY(clickPathBarFirst());
        QVERIFY(QTest::qWaitFor([this] { return showsBoxPage(); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pages-10-goals-again.png"));
    }

    // The title bar's search over the filter's page pushes the results page, which lists the one
    // task with the word; emptying the field takes it off and shows the filter's page again.
    void searchShowsResultsAndClearingGoesBack()
    {
        const int filterTop = rowTop(SidebarRow::Filters) + kChildRow + kGroupRow;   // Contexts open
        QVERIFY(pickAt(filterTop));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 2; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        QVERIFY(click(kSearchButtonX, 18));
        // Typed once the field has opened (white where the title bar is grey).
        QVERIFY(QTest::qWaitFor([this] { return qGray(mainWindowPicture().pixel(kSearchFieldX, 18)) > 250; }, kWaitMilliseconds));
        QVERIFY(xdotoolDoes({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), kSearchWord}));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 1; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-11-search.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("ctrl+a"),
                             QStringLiteral("BackSpace")}));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 2; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        QVERIFY(rowIsSelectedAt(filterTop));
        saveScreen(QStringLiteral("pages-12-search-cleared.png"));
        // Escape closes the emptied field before the page changes: a field still closing when the
        // next page is picked would look open to the check below and then go, with what is typed.
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(QTest::qWaitFor([this] { return qGray(mainWindowPicture().pixel(kSearchFieldX, 18)) <= 250; }, kWaitMilliseconds));

        // On a box page the field narrows the page's own list instead.
        QVERIFY(pick(SidebarRow::Next));
        QVERIFY(QTest::qWaitFor([this] { return cardCount() >= 4; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pages-12-next.png"));
        expectFirstSectionAtTheTop("Next");
        // The field may still be closing after the page changed: the magnifier is clicked until
        // the field stands open (a click on the open field only puts the cursor there).
        QVERIFY(QTest::qWaitFor([this] {
            return qGray(mainWindowPicture().pixel(kSearchFieldX, 18)) > 250 || (click(kSearchButtonX, 18) && false);
        }, kWaitMilliseconds));
        QVERIFY(click(kSearchFieldX, 18));
        QVERIFY(xdotoolDoes({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), kSearchWord}));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 1; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-13-next-searched.png"));
    }

    // Delete on the project's sidebar row, the project having an open task, asks first: the
    // question names the project, lies on the screen and is wide enough for its text; Escape
    // cancels it and nothing is trashed (the sync below finds the project's task still in it).
    void deleteQuestionNamesTheProject()
    {
        const int projectsTop = rowTop(SidebarRow::Projects);
        QVERIFY(unfold(projectsTop));
        // Edit, Deactivate, and Delete below the separator.
        const QString question = askDeleteAt(projectsTop + kGroupRow, 3, QStringLiteral("pages-14-project-row-menu.png"),
                                             QStringLiteral("Garden"));
        QVERIFY(!question.isEmpty());
        const QSize size = DesktopWindows::windowSize(question);
        QVERIFY2(size.width() >= 400, qPrintable(describeWindow(question)));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), question});
        const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("X=(-?\\d+)\\s+Y=(-?\\d+)")).match(shell);
        QVERIFY2(at.hasMatch(), qPrintable(shell));
        QVERIFY2(screen.contains(QRect(QPoint(at.captured(1).toInt(), at.captured(2).toInt()), size)),
                 qPrintable(describeWindow(question)));
        saveScreen(QStringLiteral("pages-15-delete-question.png"));
        QV_EXPECT_ACTIVE(question, kWaitMilliseconds);
        QVERIFY(DesktopWindows::pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(question));
    }

    // A sync takes the typed tasks with their owners to the service; Quit leaves them in the store.
    void syncAndQuitKeepTheTypedTasks()
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([this] {
            return serviceTask(kContextLine).found && serviceTask(kProjectLine).found && serviceTask(kGoalLine).found;
        }, 60000), qPrintable(m_output));
        const struct { QString title; TaskOwners owners; } expected[] = {
            {kContextLine, {true, m_contextId, {}, {}}},
            {kProjectLine, {true, {}, m_projectId, {}}},
            {kGoalLine, {true, {}, {}, m_goalId}},
        };
        for (const auto &entry : expected) {
            const TaskOwners seen = serviceTask(entry.title);
            QCOMPARE(seen.context, entry.owners.context);
            QCOMPARE(seen.project, entry.owners.project);
            QCOMPARE(seen.goal, entry.owners.goal);
        }
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        for (const auto &entry : expected) {
            const TaskOwners seen = storedTask(entry.title);
            QVERIFY2(seen.found, qPrintable(entry.title));
            QCOMPARE(seen.context, entry.owners.context);
            QCOMPARE(seen.project, entry.owners.project);
            QCOMPARE(seen.goal, entry.owners.goal);
        }
    }

    // Delete on the goal's sidebar row, the goal having an open task in Next, asks first; the
    // question names the goal and says that its unfinished projects and tasks go to the Trash with
    // it (pages-17). OK (Return) does that: the goal's task leaves Next on the screen and, after
    // Quit, is in the Trash in the store.
    void trashingAGoalTakesItsOpenTasksAlong()
    {
        QVERIFY2(startAtTopLeft(), qPrintable(m_output));
        QVERIFY(pick(SidebarRow::Next));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() >= 4; }, kWaitMilliseconds),
                 qPrintable(QString::number(cardCount())));
        const int nextCards = cardCount();
        saveScreen(QStringLiteral("pages-16-next-before-goal-trash.png"));

        // The goal is the first row of the Goals group, below a shut Projects group.
        QVERIFY(setFold(SidebarRow::Projects, false));
        const int goalsTop = rowTop(SidebarRow::Goals);
        QVERIFY(unfold(goalsTop));
        // Edit, and Delete below the separator.
        const QString question = askDeleteAt(goalsTop + kGroupRow, 2, QStringLiteral("pages-17-goal-row-menu.png"),
                                             QStringLiteral("Run a marathon"));
        QVERIFY(!question.isEmpty());
        QV_EXPECT_ACTIVE(question, kWaitMilliseconds);
        saveScreen(QStringLiteral("pages-18-goal-trash-question.png"));
        QVERIFY(DesktopWindows::pressKeys({QStringLiteral("Return")}));
        QVERIFY(waitUntilGone(question));

        // Both of the goal's tasks in Next leave it: the seeded one and the one typed on its page.
        QVERIFY(pick(SidebarRow::Next));
        QVERIFY2(QTest::qWaitFor([this, nextCards] { return cardCount() == nextCards - 2; }, kWaitMilliseconds),
                 qPrintable(QString::number(cardCount())));
        saveScreen(QStringLiteral("pages-19-next-after-goal-trash.png"));

        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        bool trashed = false, inNext = true;
        QVERIFY(withProgramStore([this, &trashed, &inNext] {
            const TaskPtr task = QVDatabase::current()->dbTask().findByIdWithoutFilter(m_goalTaskId, QString());
            trashed = task && task->trashed().isValid();
            inNext = false;
            for (const TaskPtr &listed : QVDatabase::current()->dbTask().findInNext())
                inNext = inNext || listed->uuid() == m_goalTaskId;
        }));
        QVERIFY(trashed);
        QVERIFY(!inNext);
    }
};

QUORVA_TEST_MAIN(tst_QuorvaListPages)
#include "tst_QuorvaListPages_x11.moc"
