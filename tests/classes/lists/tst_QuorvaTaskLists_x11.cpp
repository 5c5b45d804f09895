// The task lists as a user meets them in the program started by the run command: the account
// holds two tasks for Today and three in Next before the program starts; in the running program
// a task typed on the Inbox page's quick-add line appears in the Inbox, a Today row dragged above
// another stays where it was (Today keeps no order of the user's there), a click on a Today task's
// check box completes it, a Next task dragged with the mouse to the top of Next stays there, and a
// right-click on a row opens the action menu, which Escape closes. After a sync (Ctrl+R) the
// service holds every change; after Quit (Ctrl+Q) so does the store the program left, and a second
// computer of the account (a fresh store in this process, synced by the engine's own synchroniser
// against the service restarted on its own data) sees the same lists. Then, with two projects
// more, Next is grouped in three sections, the first holding one task: Delete on that task takes
// its section away, and the list is drawn as its heights lay out the rest. Last, a project
// completed with its tasks and reopened by its check box in Completed leaves its tasks there,
// completed, as the box shows them when picked again. A project made inactive from the sidebar's
// menu while Today shows takes its tasks for today out of Today, as picking it again shows; a
// context renamed from the sidebar's menu while Today shows is named anew in Today's rows at once,
// as picking it again shows; Today narrowed by its in-list search and a row highlighted then stay
// so while a task of the other computer syncs in, and Return opens its task. Input goes through
// the X server as real key presses, clicks and drags (xdotool). Runs under an X server with a
// window manager and a private keyring (tests/run-with-xvfb.sh --window-manager
// tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "QVDBContext.h"
#include "QVDefines.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include <QSignalSpy>

namespace {
constexpr int kWaitMilliseconds = 30000;

// Where the list pages draw (the main window's own pixels): the content panel starts right of the
// 180-pixel sidebar and its 1-pixel line, below the 36-pixel title strip; the page's list sits 10
// in from its left and, on the box pages, 10 below its top. Rows are their height plus 2 apart:
// a header 47, an item 36; a row's cell begins 1 right of the list and 1 below the row.
constexpr int kContentLeft = 181;
constexpr int kContentTop = 36;
constexpr int kListLeft = kContentLeft + 10;
constexpr int kListTop = kContentTop + 10;
constexpr int kHeaderRow = 49;
constexpr int kItemRow = 38;
constexpr int kStripX = kListLeft + 1 + 3;        // the priority strip, 1 to 6 in the cell
constexpr int kCheckBoxX = kListLeft + 1 + 16 + 9;   // the check box, 18 wide from 16 in the cell
constexpr int kTitleX = kListLeft + 300;
constexpr int kSearchButtonX = 866;   // the title bar's search button
constexpr int kSearchFieldX = 720;    // inside the opened search field

// The top of item row `row` (from 0) of a box page's list that starts with one section header.
int groupedItemTop(int row)
{
    return kListTop + kHeaderRow + row * kItemRow;
}

// The cards of a box page's grouped list whose sections hold `counts` rows, where the list's own
// heights lay them out: each section's header as high as the task lists make the header of that
// section, each row as high as they make a task's row, each card its row less the spacing between
// rows.
QList<QRect> laidOutCards(const QList<qint64> &counts)
{
    QuorvaTableViewController list;
    const QRect probe(0, 0, 100, 100);
    const int spacing = probe.height() - QVTableView::cellRect(probe).height();
    QList<QRect> cards;
    int top = kListTop;
    for (qint64 section = 0; section < counts.size(); ++section) {
        top += qRound(list.tableViewHeightForHeaderInSection(nullptr, section).value_or(0)) + spacing;
        for (qint64 row = 0; row < counts.at(section); ++row) {
            const int height =
                qRound(list.tableViewHeightForRowAtIndexPath(nullptr, QVIndexPath(section, row)).value_or(0)) + spacing;
            cards << QVTableView::cellRect(QRect(kListLeft, top, 400, height));
            top += height;
        }
    }
    return cards;
}

struct Seeded {
    QString today[2];   // high, medium priority
    QString next[3];    // high, medium, low priority; in this order by position
};

// What one copy of the account holds of the lists this test changes.
struct ListsView {
    QStringList inboxTitles;
    QStringList completedIds;
    QStringList nextIds;   // by position
    QHash<QString, qint64> todayPositions;
};

ListsView listsOfStore()
{
    ListsView view;
    const QVDBTask &tasks = QVDatabase::current()->dbTask();
    for (const TaskPtr &task : tasks.findInInbox())
        view.inboxTitles.append(task->title());
    for (const TaskPtr &task : tasks.findInToday())
        view.todayPositions.insert(task->uuid(), task->position());
    for (const TaskPtr &task : tasks.findInCompleted())
        view.completedIds.append(task->uuid());
    QList<TaskPtr> next = tasks.findInNext();
    std::stable_sort(next.begin(), next.end(), [](const TaskPtr &a, const TaskPtr &b) { return a->position() < b->position(); });
    for (const TaskPtr &task : next)
        view.nextIds.append(task->uuid());
    return view;
}

QColor colourOf(qint64 priority)
{
    return QVDefines::priorityColor(priority);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 10 && qAbs(a.green() - b.green()) < 10 && qAbs(a.blue() - b.blue()) < 10;
}
} // namespace

class tst_QuorvaTaskLists : public QuorvaDesktopFixture
{
    Q_OBJECT

    Seeded m_seeded;
    const QString m_typedTitle = QStringLiteral("Buy stamps");

    // The run command's account made at the service before its first start (as the run command
    // would make it, with its password file), holding two tasks for Today and three in Next.
    bool seedAccount()
    {
        SyncServiceStore store;
        const std::optional<SyncServiceStore::Account> account = makeRunCommandAccount(store);
        if (!account)
            return false;
        const QVDate now = QVDate::now();
        std::vector<nlohmann::json> tasks;
        auto task = [&](const QString &title, QVTaskAttribute attribute, qint64 priority, qint64 position) {
            Task made;
            made.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
            made.setCreated(now);
            made.setUpdated(now);
            made.setTitle(title);
            made.setAttribute(attribute);
            made.setPriority(priority);
            made.setPosition(position);
            if (attribute == QVTaskAttributePlan)
                made.setStoredStartAt(QVDate::today());
            tasks.push_back(made.toDictionary());
            return made.uuid();
        };
        m_seeded.today[0] = task(QStringLiteral("Call the bank"), QVTaskAttributePlan, 3, 1000);
        m_seeded.today[1] = task(QStringLiteral("Water the plants"), QVTaskAttributePlan, 2, 2000);
        m_seeded.next[0] = task(QStringLiteral("Write the report"), QVTaskAttributeNext, 3, 1000);
        m_seeded.next[1] = task(QStringLiteral("Book the flights"), QVTaskAttributeNext, 2, 2000);
        m_seeded.next[2] = task(QStringLiteral("Clean the garage"), QVTaskAttributeNext, 1, 3000);
        store.addObjects(account->uuid, QStringLiteral("tasks"), tasks);
        return true;
    }

    // The lists in the service's copy of the account (read while the service runs).
    ListsView listsAtService() const
    {
        ListsView view;
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = 'tasks'");
            QList<QPair<qint64, QString>> next;
            while (query.executeStep()) {
                const nlohmann::json body = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
                if (!body.is_object())
                    continue;
                const QString id = QString::fromStdString(body.value("uuid", std::string()));
                const QString attribute = QString::fromStdString(body.value("attribute", std::string()));
                // Dates travel as milliseconds, none as 0.
                const bool completed = body.contains("completed") && body["completed"].is_number()
                                       && body["completed"].get<double>() != 0;
                if (completed)
                    view.completedIds.append(id);
                else if (attribute == QLatin1String("inbox"))
                    view.inboxTitles.append(QString::fromStdString(body.value("title", std::string())));
                else if (attribute == QLatin1String("next"))
                    next.append({body.value("pos", qint64(0)), id});
                else if (attribute == QLatin1String("plan"))
                    view.todayPositions.insert(id, body.value("pos", qint64(0)));
            }
            std::stable_sort(next.begin(), next.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &entry : std::as_const(next))
                view.nextIds.append(entry.second);
        } catch (const std::exception &) {
        }
        return view;
    }

    QString describe(const ListsView &view) const
    {
        QStringList next;
        for (const QString &id : view.nextIds)
            next.append(QString::number(std::find(std::begin(m_seeded.next), std::end(m_seeded.next), id) - std::begin(m_seeded.next)));
        return QStringLiteral("inbox [%1], completed [%2], next [%3]\n")
            .arg(view.inboxTitles.join(u','), view.completedIds.join(u','), next.join(u','));
    }

    QStringList movedNextOrder() const { return {m_seeded.next[2], m_seeded.next[0], m_seeded.next[1]}; }

    void expectChangedLists(const ListsView &view)
    {
        QCOMPARE(view.inboxTitles, QStringList{m_typedTitle});
        QVERIFY2(view.completedIds.contains(m_seeded.today[0]), qPrintable(view.completedIds.join(u',')));
        QVERIFY(!view.completedIds.contains(m_seeded.today[1]));
        QCOMPARE(view.nextIds, movedNextOrder());
        QCOMPARE(view.todayPositions.value(m_seeded.today[1]), qint64(2000));   // the refused drag changed nothing
    }

    QColor pixelAt(int x, int y) const { return mainWindowPicture().pixelColor(x, y); }

    // The priority strips of the first `count` item rows of a list with one header, top to bottom.
    bool stripsShow(const QList<qint64> &priorities) const
    {
        const QImage picture = mainWindowPicture();
        for (int row = 0; row < priorities.size(); ++row)
            if (!near(picture.pixelColor(kStripX, groupedItemTop(row) + kItemRow / 2), colourOf(priorities.at(row))))
                return false;
        return true;
    }

    // Whether a row's white card is drawn below `top` in the page's list (the page's own
    // background is grey).
    bool listShowsACard(int top) const
    {
        const QImage picture = mainWindowPicture();
        for (int y = top; y < top + 150; ++y) {
            const QColor colour = picture.pixelColor(kTitleX + 100, y);
            if (colour.red() > 0xFA && colour.green() > 0xFA && colour.blue() > 0xFA)
                return true;
        }
        return false;
    }

    bool click(int x, int y, int button = 1)
    {
        return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QString::number(x),
                            QString::number(y), QStringLiteral("click"), QString::number(button)});
    }
    bool pointerTo(int x, int y)
    {
        return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QString::number(x),
                            QString::number(y)});
    }

    // Presses on item row `from` of a list with one header and drags it into the top quarter of
    // row `to` (the gap above it). With `gapFirst`, lets go only once the list shows that gap (its
    // blue line, away from the pointer); false when it never did. A picture is taken before the
    // button goes up.
    bool dragRow(int from, int to, bool gapFirst, const QString &picture)
    {
        const int start = groupedItemTop(from) + kItemRow / 2;
        const int end = groupedItemTop(to) + 4;
        if (!pointerTo(kTitleX, start) || !xdotoolDoes({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        // The drag comes in over the middle of the target row, where no drop goes, and stays there
        // a few moves before it goes on to the gap above the row: the list must follow it from
        // wherever it came in.
        const int middle = groupedItemTop(to) + kItemRow / 2;
        for (int step = 0; step < 6; ++step)
            pointerTo(kTitleX + (step % 2 ? 12 : 0), middle);
        for (int y = middle - 4; y > end; y -= 4)
            pointerTo(kTitleX, y);
        pointerTo(kTitleX + 2, end);
        int nudge = 0;
        const bool gapShown = !gapFirst || QTest::qWaitFor([this, end, &nudge] {
            const QImage grabbed = mainWindowPicture();
            for (int y = end - 8; y <= end; ++y)
                if (near(grabbed.pixelColor(kListLeft + 40, y), QColor(0x00, 0x7A, 0xFF)))
                    return true;
            // Another move keeps the drag asking (a drag that began late saw none of the others);
            // it goes to and fro, as a move to where the pointer is already makes no event.
            pointerTo(kTitleX + 1 + (++nudge % 2), end);
            return false;
        }, kWaitMilliseconds);
        saveScreen(picture);
        return xdotoolDoes({QStringLiteral("mouseup"), QStringLiteral("1")}) && gapShown;
    }

    // Whether the list shows its cards as `cards` lays them out, down the column through the
    // titles: each card white from just below its top to just above its bottom (its border and
    // rounded corners aside), so at full height; no card between the list's top and the first
    // card (a band left above the first section); none right below the last. What differs goes
    // to `differences`.
    bool drawnAsLaidOut(const QList<QRect> &cards, QString *differences) const
    {
        constexpr int kBorder = 2;
        const QImage picture = mainWindowPicture();
        const int x = kTitleX + 100;
        const auto white = [&picture, x](int y) {
            const QColor colour = picture.pixelColor(x, y);
            return colour.red() >= 249 && colour.green() >= 249 && colour.blue() >= 248;
        };
        QStringList found;
        for (qsizetype card = 0; card < cards.size(); ++card) {
            QList<int> grey;
            for (int y = cards.at(card).top() + kBorder; y <= cards.at(card).bottom() - kBorder; ++y)
                if (!white(y))
                    grey << y;
            if (!grey.isEmpty())
                found << QStringLiteral("card %1 (%2 to %3) not drawn at y %4 to %5")
                             .arg(card).arg(cards.at(card).top()).arg(cards.at(card).bottom())
                             .arg(grey.first()).arg(grey.last());
        }
        const auto cardIn = [&white](int from, int to) {
            for (int y = from; y <= to; ++y)
                if (white(y))
                    return y;
            return -1;
        };
        if (!cards.isEmpty()) {
            if (const int y = cardIn(kListTop, cards.first().top() - kBorder); y >= 0)
                found << QStringLiteral("a card at y %1, above the first one").arg(y);
            if (const int y = cardIn(cards.last().bottom() + kBorder, cards.last().bottom() + 60); y >= 0)
                found << QStringLiteral("a card at y %1, below the last one").arg(y);
        }
        if (differences)
            *differences = found.join(QLatin1String("; "));
        return found.isEmpty();
    }

    // A click on the sidebar's row; true once it shows as selected. The click is made again until
    // it does: one the sidebar takes while a sync's download rebuilds its rows (right after a
    // start, on a loaded machine) may select nothing. Picking a row again changes nothing.
    bool pick(SidebarRow row)
    {
        const auto [top, height] = rowBand(row);
        return QTest::qWaitFor([&] {
            return click(100, top + height / 2) && QTest::qWaitFor([&] { return rowIsSelected(row); }, 10000);
        }, 2 * kWaitMilliseconds);
    }

    // The tops of the high-priority rows of a box page's list, found down the priority strips.
    QList<int> highPriorityRowTops() const
    {
        const QImage picture = mainWindowPicture();
        QList<int> tops;
        bool inStrip = false;
        for (int y = kListTop; y < qMin(picture.height(), kListTop + 600); ++y) {
            const bool high = near(picture.pixelColor(kStripX, y), colourOf(3));
            if (high && !inStrip)
                tops << y;
            inStrip = high;
        }
        return tops;
    }
    int highPriorityRows() const { return int(highPriorityRowTops().size()); }

    // The page and its title: the main window right of the sidebar.
    QImage pagePicture() const
    {
        const QImage picture = mainWindowPicture();
        return picture.copy(QRect(kContentLeft, 0, picture.width() - kContentLeft, picture.height()));
    }

    // Another page and back: Today shows the page `live` again; a picture of it is kept.
    bool todayPickedAgainShows(const QImage &live, const QString &picture)
    {
        const bool same = pick(SidebarRow::Next) && pick(SidebarRow::Today)
                          && QTest::qWaitFor([&] { return pagePicture() == live; }, kWaitMilliseconds);
        saveScreen(picture);
        return same;
    }

    // The run command started again, its main window moved to the screen's top left corner, the
    // Projects group shut, as the fixture's sidebar rows expect, and the download in: the saved
    // filter's group shows its fold button.
    bool startInTheTopLeftCorner()
    {
        startRunCommand();
        return !QTest::currentTestFailed()
               && xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                            QStringLiteral("0")})
               && setFold(SidebarRow::Projects, false)
               && QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Filters, 4, 13); }, kStartMilliseconds);
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    void listsAreChangedWithTheMouseAndKeys()
    {
        QVERIFY(seedAccount());
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        // The download is in once Today shows its count.
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Today, 140, 178); }, kStartMilliseconds),
                 qPrintable(m_output));

        // A task typed on the Inbox page's quick-add line.
        QVERIFY(pick(SidebarRow::Inbox));
        QVERIFY(!listShowsACard(kContentTop + 60));
        saveScreen(QStringLiteral("lists-1-inbox-empty.png"));
        // The line's image button brings the guide under the line (its text and, at the right,
        // its settings button) and takes it away again.
        const int pageWidth = DesktopWindows::windowSize(m_mainWindow).width() - kContentLeft;
        const QRect guideText(kContentLeft + 70, kContentTop + 47 + 9, 200, 20);
        const QRect guideSettings(kContentLeft + pageWidth - 30, kContentTop + 47 + 8, 20, 20);
        // The guide's grey, lighter than text elsewhere, on the page's background.
        const auto shows = [this](const QRect &area) { return DesktopWindows::hasInk(m_mainWindow, area, DesktopWindows::kGreyInk); };
        QVERIFY(click(kContentLeft + 10 + 23, kContentTop + 10 + 18));
        QVERIFY2(QTest::qWaitFor([&] { return shows(guideText) && shows(guideSettings); },
                                 kWaitMilliseconds),
                 "the guide does not show");
        saveScreen(QStringLiteral("lists-1-inbox-guide.png"));
        QVERIFY(click(kContentLeft + 10 + 23, kContentTop + 10 + 18));
        QVERIFY2(QTest::qWaitFor([&] { return !shows(guideText) && !shows(guideSettings); },
                                 kWaitMilliseconds),
                 "the guide stays");
        QVERIFY(click(kContentLeft + 200, kContentTop + 10 + 18));
        QVERIFY(xdotoolDoes({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), m_typedTitle}));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("Return")}));
        QVERIFY2(QTest::qWaitFor([this] { return listShowsACard(kContentTop + 60); }, kWaitMilliseconds),
                 "the Inbox shows no task");
        saveScreen(QStringLiteral("lists-2-inbox-added.png"));

        // Today's first task (high priority) ticked: the medium one moves up, nothing below it.
        QVERIFY(pick(SidebarRow::Today));
        QVERIFY2(QTest::qWaitFor([this] { return stripsShow({3, 2}); }, kWaitMilliseconds), "Today's rows are not where expected");
        saveScreen(QStringLiteral("lists-3-today.png"));
        // Today keeps no order of the user's outside do-it-now: a row dragged above another stays.
        QVERIFY(dragRow(1, 0, false, QStringLiteral("lists-4-today-drag-refused.png")));
        // Once the drag's picture has gone from over the rows.
        QVERIFY(QTest::qWaitFor([this] { return stripsShow({3, 2}); }, kWaitMilliseconds));
        QVERIFY(click(kCheckBoxX, groupedItemTop(0) + kItemRow / 2));
        QVERIFY2(QTest::qWaitFor([this] { return stripsShow({2}) && !stripsShow({2, 2}) && !stripsShow({2, 3}); },
                                 kWaitMilliseconds),
                 "the ticked task is still in Today");
        saveScreen(QStringLiteral("lists-5-today-completed.png"));

        // Next's last task dragged above its first.
        QVERIFY(pick(SidebarRow::Next));
        QVERIFY2(QTest::qWaitFor([this] { return stripsShow({3, 2, 1}); }, kWaitMilliseconds), "Next's rows are not where expected");
        saveScreen(QStringLiteral("lists-6-next.png"));
        // Let go once the list shows the gap the drop goes to.
        QVERIFY(dragRow(2, 0, true, QStringLiteral("lists-7-next-dragging.png")));
        QVERIFY2(QTest::qWaitFor([this] { return stripsShow({1, 3, 2}); }, kWaitMilliseconds), "the dragged row did not move");
        saveScreen(QStringLiteral("lists-8-next-moved.png"));

        // The action menu of a row: a window of its own, closed with Escape.
        const int windows = visibleProgramWindows();
        QVERIFY(click(kTitleX, groupedItemTop(1) + kItemRow / 2, 3));
        QVERIFY2(QTest::qWaitFor([windows] { return visibleProgramWindows() > windows; }, kWaitMilliseconds), "no menu opened");
        saveScreen(QStringLiteral("lists-9-action-menu.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY2(QTest::qWaitFor([windows] { return visibleProgramWindows() == windows; }, kWaitMilliseconds),
                 "the menu stayed open");
        QVERIFY(stripsShow({1, 3, 2}));

        // A sync takes every change to the service.
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([this] {
            const ListsView service = listsAtService();
            return service.inboxTitles.size() == 1 && service.completedIds.contains(m_seeded.today[0])
                   && service.nextIds == movedNextOrder();
        }, 60000), qPrintable(describe(listsAtService()) + m_output));
        expectChangedLists(listsAtService());
        saveScreen(QStringLiteral("lists-10-synced.png"));

        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        ListsView stored;
        QVERIFY(withProgramStore([&stored] { stored = listsOfStore(); }));
        expectChangedLists(stored);
    }

    // A second computer of the account: a fresh store synced by the engine against the service
    // (started again on the data the run command's service kept) holds the same lists.
    void secondComputerSeesTheChanges()
    {
        QVERIFY2(!m_seeded.next[0].isEmpty() && m_run.state() == QProcess::NotRunning,
                 "runs after listsAreChangedWithTheMouseAndKeys, on what it left");
        SyncServiceThread service;
        const QString tls = QDir(serviceDataFolder()).filePath(QStringLiteral("tls"));
        QString error;
        QVERIFY2(service.start(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")),
                               tls + QStringLiteral("/cert.pem"), tls + QStringLiteral("/key.pem"), 0, 0, &error),
                 qPrintable(error));
        LocalServiceTest::resetClientState();
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("localhost:%1").arg(service.service().port(QString::fromLatin1(SyncService::international))),
                           QVKeyAPIHostInternational);
        defaults.setObject(tls + QStringLiteral("/cert.pem"), QVKeyServerCAFile);
        QVHttpClient::reset();
        LocalServiceTest::storeAccount(runCommandEmail(), runCommandPassword());

        const QString folder = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("second-computer"));
        QVERIFY(QDir().mkpath(folder));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        QSignalSpy done(&synchronizer, &QVSynchronizer::syncDone);
        synchronizer.startSyncOperations();
        const bool synced = done.wait(60000);
        const ListsView seen = listsOfStore();
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QDir::setCurrent(previous);
        QVERIFY(synced);
        QCOMPARE(done.first().first().toLongLong(), 200);
        expectChangedLists(seen);
    }

    // Next is grouped by project: its first section (Garden) holds one task, the later ones
    // (Kitchen, and the tasks of no project) more. Delete on that task takes its section away, and
    // the list is drawn again as its heights lay out the sections left: no band above the first
    // section, every row at full height, the last one too.
    void deletingTheFirstSectionsOnlyTaskLaysTheListOutAgain()
    {
        QVERIFY2(!m_seeded.next[0].isEmpty() && m_run.state() == QProcess::NotRunning,
                 "runs after the tests above, on the account they left");
        std::vector<nlohmann::json> projects, tasks;
        const auto project = [&projects](const QString &title, qint64 position) {
            Project made;
            stampNew(made);
            made.setTitle(title);
            made.setStatus(QVProjectStatusActive);
            made.setPosition(position);
            projects.push_back(made.toDictionary());
            return made.uuid();
        };
        const auto task = [&tasks](const QString &title, const QString &projectId, qint64 position) {
            Task made;
            stampNew(made);
            made.setTitle(title);
            made.setAttribute(QVTaskAttributeNext);
            made.setProjectId(projectId);
            made.setPosition(position);
            tasks.push_back(made.toDictionary());
            return made.uuid();
        };
        const QString garden = project(QStringLiteral("Garden"), 1000);
        const QString kitchen = project(QStringLiteral("Kitchen"), 2000);
        const QString sow = task(QStringLiteral("Sow the seeds"), garden, 1000);
        task(QStringLiteral("Fix the tap"), kitchen, 2000);
        task(QStringLiteral("Paint the shelf"), kitchen, 3000);
        QVERIFY(addServiceObjects(QStringLiteral("projects"), projects));
        QVERIFY(addServiceObjects(QStringLiteral("tasks"), tasks));

        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        QVERIFY(pick(SidebarRow::Next));
        // Garden's task, Kitchen's two and the three of no project.
        const QList<QRect> before = laidOutCards({1, 2, 3});
        QString differences;
        QVERIFY2(QTest::qWaitFor([&] { return drawnAsLaidOut(before, &differences); }, kStartMilliseconds),
                 qPrintable(differences));
        saveScreen(QStringLiteral("lists-11-next-sections.png"));

        QVERIFY(click(kTitleX, before.first().center().y()));
        const QImage selected = mainWindowPicture();
        const QSet<QString> windows = DesktopWindows::programWindows();
        QVERIFY(DesktopWindows::pressKeys({QStringLiteral("Delete")}));
        // A question, should one come, is answered with its default button.
        if (const QString question = windowAfter(windows, 1500); !question.isEmpty())
            QVERIFY(DesktopWindows::pressKeys({QStringLiteral("Return")}) && waitUntilGone(question));
        // The pointer away from the rows, then the list as it stays.
        QVERIFY(pointerTo(kContentLeft + 700, 640));
        QVERIFY2(QTest::qWaitFor([&] { return mainWindowPicture() != selected; }, kWaitMilliseconds), "Delete changed nothing");
        QVERIFY(DesktopWindows::pictureStill(m_mainWindow));
        saveScreen(QStringLiteral("lists-12-next-first-section-gone.png"));
        QVERIFY2(drawnAsLaidOut(laidOutCards({2, 3}), &differences), qPrintable(differences));

        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        bool trashed = false;
        QVERIFY(withProgramStore([&trashed, &sow] {
            const TaskPtr stored = QVDatabase::current()->dbTask().findById(sow, QString());
            trashed = stored && stored->trashed().isValid();
        }));
        QVERIFY(trashed);
    }

    // Completed after a project is reopened there. The project Home is completed with its three
    // tasks (low, medium and low priority, completed after it in that order), as completing a
    // project with its tasks leaves them; with the first test's completed task (high priority) the
    // box shows Home's row and that task. A click on Home's check box reopens Home: the list then
    // shows Home's three tasks, still completed, above the first test's task, as the box shows
    // when picked again after another page, and the store keeps them completed.
    void reopeningAProjectInCompletedKeepsItsCompletedTasks()
    {
        QVERIFY2(!m_seeded.next[0].isEmpty() && m_run.state() == QProcess::NotRunning,
                 "runs after the tests above, on the account they left");
        const QVDate now = QVDate::now();
        const auto ago = [&now](int seconds) { return QVDate::fromTimeIntervalSince1970(now.timeIntervalSince1970() - seconds); };
        Project home;
        stampNew(home);
        home.setTitle(QStringLiteral("Home"));
        home.setStatus(QVProjectStatusActive);
        home.setCompleted(ago(4));
        std::vector<nlohmann::json> tasks;
        QStringList homeTasks;
        const qint64 priorities[] = {1, 2, 1};
        for (int i = 0; i < 3; ++i) {
            Task made;
            stampNew(made);
            made.setTitle(QStringLiteral("Home task %1").arg(i + 1));
            made.setAttribute(QVTaskAttributeNext);
            made.setProjectId(home.uuid());
            made.setPriority(priorities[i]);
            made.setCompleted(ago(3 - i));
            tasks.push_back(made.toDictionary());
            homeTasks << made.uuid();
        }
        QVERIFY(addServiceObjects(QStringLiteral("projects"), {home.toDictionary()}));
        QVERIFY(addServiceObjects(QStringLiteral("tasks"), tasks));
        // A saved filter: the sidebar then has the rows the fixture counts.
        QVERIFY(addServiceObjects(QStringLiteral("filters"), {urgentFilter()}));

        QVERIFY2(startInTheTopLeftCorner(), qPrintable(m_output));
        QVERIFY(pick(SidebarRow::Completed));
        // Home's row, then the first test's task; nothing below.
        const auto strip = [this](int row, qint64 priority) {
            return near(pixelAt(kStripX, groupedItemTop(row) + kItemRow / 2), colourOf(priority));
        };
        QVERIFY2(QTest::qWaitFor([&] { return strip(1, 3) && !listShowsACard(groupedItemTop(2) + 4); }, kStartMilliseconds),
                 "Completed does not show Home and the completed task");
        saveScreen(QStringLiteral("lists-13-completed-home.png"));

        QVERIFY(click(kCheckBoxX, groupedItemTop(0) + kItemRow / 2));
        const auto showsHomeTasks = [&] {
            return stripsShow({1, 2, 1, 3}) && !listShowsACard(groupedItemTop(4) + 4);
        };
        QVERIFY2(QTest::qWaitFor(showsHomeTasks, kWaitMilliseconds), "Home's completed tasks are not in Completed");
        saveScreen(QStringLiteral("lists-14-completed-home-reopened.png"));

        // Another page and back: the same list.
        QVERIFY(pick(SidebarRow::Today));
        QVERIFY(pick(SidebarRow::Completed));
        QVERIFY2(QTest::qWaitFor(showsHomeTasks, kWaitMilliseconds), "Completed shows other rows when picked again");
        saveScreen(QStringLiteral("lists-15-completed-picked-again.png"));

        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        bool reopened = false;
        int completed = 0;
        QVERIFY(withProgramStore([&] {
            const ProjectPtr stored = QVDatabase::current()->dbProject().findById(home.uuid());
            reopened = stored && stored->completed().isNull();
            for (const QString &id : std::as_const(homeTasks)) {
                const TaskPtr task = QVDatabase::current()->dbTask().findById(id, QString());
                completed += task && task->completed().isValid() ? 1 : 0;
            }
        }));
        QVERIFY(reopened);
        QCOMPARE(completed, 3);
    }

    // Made inactive from its sidebar menu while Today shows, a project (the first in the sidebar,
    // by name and by place) takes its two tasks for today out of the list at once, and the
    // title's count with them: the page shows what picking it again shows.
    void deactivatingAProjectFromTheSidebarTakesItsTasksOutOfToday()
    {
        QVERIFY2(!m_seeded.next[0].isEmpty() && m_run.state() == QProcess::NotRunning,
                 "runs after the tests above, on the account they left");
        Project balcony;
        stampNew(balcony);
        balcony.setTitle(QStringLiteral("Balcony"));
        balcony.setStatus(QVProjectStatusActive);
        balcony.setPosition(-(qint64(1) << 40));
        std::vector<nlohmann::json> tasks;
        for (const QString &title : {QStringLiteral("Weed the pots"), QStringLiteral("Paint the rail")}) {
            Task made;
            stampNew(made);
            made.setTitle(title);
            made.setAttribute(QVTaskAttributePlan);
            made.setStoredStartAt(QVDate::today());
            made.setProjectId(balcony.uuid());
            made.setPriority(3);
            tasks.push_back(made.toDictionary());
        }
        QVERIFY(addServiceObjects(QStringLiteral("projects"), {balcony.toDictionary()}));
        QVERIFY(addServiceObjects(QStringLiteral("tasks"), tasks));
        QVERIFY2(startInTheTopLeftCorner(), qPrintable(m_output));
        QVERIFY(pick(SidebarRow::Today));
        // The project's tasks are the only high-priority ones in Today.
        QVERIFY2(QTest::qWaitFor([&] { return highPriorityRows() == 2; }, kStartMilliseconds),
                 "Today does not show the project's tasks");
        saveScreen(QStringLiteral("lists-16-today-project-tasks.png"));

        QVERIFY(setFold(SidebarRow::Projects, true));
        const auto [top, height] = rowBand(SidebarRow::FirstChildOfProjects);
        const QSet<QString> before = DesktopWindows::programWindows();
        QVERIFY(click(100, top + height / 2, 3));
        QVERIFY(!windowAfter(before).isEmpty());
        saveScreen(QStringLiteral("lists-17-project-menu.png"));
        const QSet<QString> withMenu = DesktopWindows::programWindows();
        QVERIFY(keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));   // Deactivate
        const QString question = windowAfter(withMenu, DesktopWindows::kWindowMilliseconds);
        QVERIFY2(!question.isEmpty(), "no question before the project is made inactive");
        saveScreen(QStringLiteral("lists-18-deactivate-question.png"));
        QVERIFY(keys({QStringLiteral("Return")}) && waitUntilGone(question));
        backToTheMainWindow();
        QVERIFY2(QTest::qWaitFor([&] { return highPriorityRows() == 0; }, kWaitMilliseconds),
                 "the project's tasks stay in Today");
        saveScreen(QStringLiteral("lists-19-today-project-inactive.png"));
        const QImage live = pagePicture();

        // Another page and back: the same page, the same title.
        QVERIFY2(todayPickedAgainShows(live, QStringLiteral("lists-20-today-picked-again.png")),
                 "Today shows other rows or another count when picked again");

        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        bool inactive = false;
        QVERIFY(withProgramStore([&] {
            const ProjectPtr stored = QVDatabase::current()->dbProject().findById(balcony.uuid());
            inactive = stored && !stored->isActive();
        }));
        QVERIFY(inactive);
    }

    // Renamed from its sidebar menu's Edit while Today shows, the context "phone" (the only
    // context, first under Contexts) is "calls" at once in the row of its task for today (the
    // only high-priority task there): the page shows what picking it again shows, and the store
    // holds the new name in the context and in the task. Today narrowed to that row by its in-list
    // search and the row highlighted stay so while a task another computer put into the Inbox
    // syncs in, and Return opens its task.
    void renamingAContextFromTheSidebarRenamesItInTodaysRows()
    {
        QVERIFY2(!m_seeded.next[0].isEmpty() && m_run.state() == QProcess::NotRunning,
                 "runs after the tests above, on the account they left");
        Context phone;
        stampNew(phone);
        phone.setTitle(QStringLiteral("phone"));
        Task call;
        stampNew(call);
        call.setTitle(QStringLiteral("Call the plumber"));
        call.setAttribute(QVTaskAttributePlan);
        call.setStoredStartAt(QVDate::today());
        call.setContextId(phone.uuid());
        call.setPriority(3);
        QVERIFY(addServiceObjects(QStringLiteral("contexts"), {phone.toDictionary()}));
        QVERIFY(addServiceObjects(QStringLiteral("tasks"), {call.toDictionary()}));

        // Balcony, made inactive by the user with its tasks for today, is not offered to be made
        // active again for them: the download brings no question.
        QVERIFY2(startInTheTopLeftCorner(), qPrintable(m_output));
        QVERIFY(pick(SidebarRow::Today));
        QVERIFY2(QTest::qWaitFor([&] { return highPriorityRows() == 1; }, kStartMilliseconds),
                 "Today does not show the context's task");
        QVERIFY(DesktopWindows::pictureStill(m_mainWindow));
        saveScreen(QStringLiteral("lists-22-today-context-phone.png"));
        const QImage before = pagePicture();

        // The Contexts group open; its first row's menu, whose first entry (Edit) opens the sheet.
        QVERIFY(setFold(SidebarRow::Contexts, true));
        const int contextY = rowTop(SidebarRow::Contexts) + 26 + 13;
        QVERIFY(QTest::qWaitFor([&] { return DesktopWindows::hasInk(m_mainWindow, QRect(40, contextY - 8, 80, 16)); },
                                kWaitMilliseconds));
        const QSet<QString> windows = DesktopWindows::programWindows();
        QVERIFY(click(100, contextY, 3));
        QVERIFY2(!windowAfter(windows).isEmpty(), "no menu for the context");
        saveScreen(QStringLiteral("lists-23-context-menu.png"));
        QVERIFY(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
        const QString sheet = waitForWindow(QStringLiteral("Edit Context"));
        QVERIFY2(!sheet.isEmpty(), "no context sheet");
        QV_EXPECT_ACTIVE(sheet, 10000);
        QVERIFY(keys({QStringLiteral("ctrl+a")}));
        QVERIFY(DesktopWindows::typeText(QStringLiteral("calls")));
        saveScreen(QStringLiteral("lists-24-context-sheet.png"));
        QVERIFY(keys({QStringLiteral("Return")}));
        QVERIFY2(waitUntilGone(sheet), "the context sheet stayed open");
        QVERIFY2(rowIsSelected(SidebarRow::Today), "Today is no longer the page picked");

        // The row names the context anew, with nothing else moved.
        QVERIFY2(QTest::qWaitFor([&] { return pagePicture() != before; }, kWaitMilliseconds),
                 "Today's row still names the context as it was");
        QVERIFY(DesktopWindows::pictureStill(m_mainWindow));
        QCOMPARE(highPriorityRows(), 1);
        saveScreen(QStringLiteral("lists-25-today-context-calls.png"));
        const QImage live = pagePicture();

        // Another page and back: the same page.
        QVERIFY2(todayPickedAgainShows(live, QStringLiteral("lists-26-today-picked-again.png")),
                 "Today shows other rows when picked again");

        // Today narrowed by its in-list search to the task's row and that row highlighted by a
        // click stay so while a task the other computer put into the Inbox syncs in (Ctrl+R), and
        // Return then opens the task's window.
        const QList<int> tops = highPriorityRowTops();
        QCOMPARE(tops.size(), 1);
        QVERIFY(click(kSearchButtonX, 18));
        QVERIFY(QTest::qWaitFor([this] { return qGray(mainWindowPicture().pixel(kSearchFieldX, 18)) > 250; }, kWaitMilliseconds));
        // A click in the field, so that no key goes to the sidebar's search by typing.
        QVERIFY(click(kSearchFieldX, 18));
        QVERIFY(DesktopWindows::typeText(QStringLiteral("plumber")));
        QVERIFY2(QTest::qWaitFor([this] { return stripsShow({3}) && !stripsShow({3, 2}); }, kWaitMilliseconds),
                 "the search did not narrow Today to the task");
        const int pageWidth = DesktopWindows::windowSize(m_mainWindow).width() - kContentLeft;
        const QRect callRow(kListLeft + 40, tops.first() + 2, pageWidth - 60, kItemRow - 6);
        const QImage plain = mainWindowPicture().copy(callRow);
        QVERIFY(click(kTitleX, tops.first() + kItemRow / 2));
        QVERIFY2(QTest::qWaitFor([&] { return mainWindowPicture().copy(callRow) != plain; }, kWaitMilliseconds),
                 "the click highlighted nothing");
        QVERIFY(DesktopWindows::pictureStill(m_mainWindow));
        saveScreen(QStringLiteral("lists-27-today-narrowed-highlighted.png"));
        const QImage narrowed = pagePicture();
        const auto [inboxTop, inboxHeight] = rowBand(SidebarRow::Inbox);
        const QRect inboxRow(0, inboxTop, kContentLeft - 1, inboxHeight);
        const QImage inboxBefore = mainWindowPicture().copy(inboxRow);
        Task sent;
        stampNew(sent);
        sent.setTitle(QStringLiteral("Sent from the other computer"));
        sent.setAttribute(QVTaskAttributeInbox);
        QVERIFY(addServiceObjects(QStringLiteral("tasks"), {sent.toDictionary()}));
        QVERIFY(keys({QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([&] { return mainWindowPicture().copy(inboxRow) != inboxBefore; }, kWaitMilliseconds),
                 "the Inbox count did not change: no sync brought the other computer's task");
        QVERIFY(DesktopWindows::pictureStill(m_mainWindow));
        saveScreen(QStringLiteral("lists-28-today-after-sync.png"));
        QVERIFY2(pagePicture() == narrowed, "the sync changed Today: its narrowing or its highlight is gone");
        QVERIFY(keys({QStringLiteral("Return")}));
        const QString editor = waitForWindow(QStringLiteral("Call the plumber"));
        QVERIFY2(!editor.isEmpty(), "Return opened no task window after the sync");
        QV_EXPECT_ACTIVE(editor, 10000);
        QVERIFY(keys({QStringLiteral("Escape")}));
        QVERIFY2(waitUntilGone(editor), "the task window stayed open");
        backToTheMainWindow();

        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QString contextName, taskContextName;
        QVERIFY(withProgramStore([&] {
            if (const ContextPtr stored = QVDatabase::current()->dbContext().findById(phone.uuid()))
                contextName = stored->title();
            if (const TaskPtr stored = QVDatabase::current()->dbTask().findById(call.uuid(), QString()))
                taskContextName = stored->contextTitle();
        }));
        QCOMPARE(contextName, QStringLiteral("calls"));
        QCOMPARE(taskContextName, QStringLiteral("calls"));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaTaskLists)
#include "tst_QuorvaTaskLists_x11.moc"
