// The daily plan and review as a user meets them in the program started by the run command. The
// account at the service holds plan and review times of this very minute, so each prompt is due as
// soon as the program has started: the plan prompt's Start Now opens the plan, where a task of Next
// is pulled into Today with its row's Today button and a second one is typed into the quick input;
// each gets an estimate in the field beside its row; a task the other computer puts into Next
// meanwhile comes into the open plan with the next sync, and Done closes the window. After a sync and
// Quit the service's copy and the store hold both tasks planned for today with their estimates.
// The next start brings the review prompt; its Start Now walks the day item by item: the first task
// goes to tomorrow, the second is ticked done, the last Next shows the day's performance, which is
// rated with stars. The Quorva menu's Performance then shows that record, and its left arrow the
// day before, which has none. A sync and Quit again: the service and the store hold the moved
// task, the completed one and the rated day. A picture of the screen is kept at each step (also in
// QUORVA_DESKTOP_PNG_DIR when set). Input goes through the X server as real clicks and keys
// (xdotool). Runs under an X server with a window manager and a private keyring
// (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "DailyReview.h"
#include "QVDBDailyReview.h"
#include "QVDailyFigures.h"

#include <QTime>

using namespace DesktopWindows;

namespace {
const QString kNextTitle = QStringLiteral("Book the dentist");
const QString kTypedTitle = QStringLiteral("Water the plants");
const QString kOtherTitle = QStringLiteral("Post the forms");   // put into Next on the other computer
constexpr int kNextEstimate = 90;    // typed as 1 h 30 min
constexpr int kTypedEstimate = 45;   // typed as 0 h 45 min
constexpr int kStars = 4;

// The plan and review window's parts, in its own coordinates: the title bar is 36 high; the
// plan's page starts below it with the quick input (10 from its edges, 37 high) and the scrolled
// lists 57 from its top.
constexpr int kTitleBar = 36;
constexpr int kPlanListsTop = kTitleBar + 57;

QString textOf(const nlohmann::json &body, const char *key)
{
    return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>()) : QString();
}

// The centres of the clusters of pixels of `colour` (within a few levels) along the band's
// columns, left to right: the arrows of a title bar, drawn in one grey.
QList<QPoint> clustersOfColour(const QImage &picture, const QRect &band, QRgb colour, int minimum = 6)
{
    QList<QPoint> centres;
    int first = -1, last = -1, count = 0, ySum = 0;
    const auto close = [&] {
        if (count >= minimum)
            centres.append(QPoint((first + last) / 2, ySum / count));
        first = last = -1;
        count = ySum = 0;
    };
    for (int x = band.left(); x <= band.right() && x < picture.width(); ++x) {
        int inColumn = 0;
        for (int y = band.top(); y <= band.bottom() && y < picture.height(); ++y) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAbs(qRed(pixel) - qRed(colour)) <= 8 && qAbs(qGreen(pixel) - qGreen(colour)) <= 8
                && qAbs(qBlue(pixel) - qBlue(colour)) <= 8) {
                ++inColumn;
                ySum += y;
            }
        }
        if (inColumn > 0) {
            if (first < 0)
                first = x;
            last = x;
            count += inColumn;
        } else if (first >= 0 && x - last > 3) {
            close();
        }
    }
    if (first >= 0)
        close();
    return centres;
}
} // namespace

class tst_QuorvaDailyPlan : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_nextTaskId;
    QString m_typedTaskId;

    // Gives the run command's account at the service (not running) prompt times of this minute
    // on every day of the week, weekends included: what the account says is due now. `plan` and
    // `review` turn each prompt on or off.
    bool seedPromptTimes(bool plan, bool review)
    {
        SyncServiceStore store;
        QString error;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error)) {
            qWarning() << error;
            return false;
        }
        std::optional<SyncServiceStore::Account> account = runCommandAccount(store);
        if (!account)
            return false;
        const std::string now = QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString();
        const nlohmann::json times = nlohmann::json::array({now, now, now, now, now, now, now});
        account->profile["daily_planning_times"] = times;
        account->profile["daily_review_times"] = times;
        account->profile["remind_daily_plan"] = plan;
        account->profile["remind_daily_review"] = review;
        account->profile["plan_review_remind_on_weekends"] = true;
        store.saveProfile(*account);
        return true;
    }

    // Puts a task into Next of the run command's account at the service (not running); its id.
    QString seedNextTask() { return seedServiceTask(kNextTitle, QVTaskAttributeNext); }

    std::optional<nlohmann::json> serviceTask(const QString &title) const
    {
        for (const nlohmann::json &body : serviceObjects(QStringLiteral("tasks")))
            if (textOf(body, "title") == title)
                return body;
        return std::nullopt;
    }

    // Waits for the prompt panel of that title and presses its Start Now; the window that opens.
    QString startFromPrompt(const QString &title, const QString &picture)
    {
        // The title's apostrophe does not survive xdotool's pattern escaped: the words after it.
        QString panel;
        (void)QTest::qWaitFor([&] {
            panel = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             title.section(QLatin1Char('\''), 1)})
                        .section(QLatin1Char('\n'), 0, 0);
            return !panel.isEmpty();
        }, kWindowMilliseconds);
        if (panel.isEmpty())
            return {};
        saveScreen(picture);
        const QSize size = windowSize(panel);
        QSet<QString> before = programWindows();
        // Start Now spans the panel's width, 56 to 94 from its top.
        if (!clickAt(panel, size.width() / 2, 75) || !waitUntilGone(panel))
            return {};
        before.remove(panel);
        return newWindowSince(before);
    }

    // Types hours and minutes into the estimate field whose hour digits are at (x, y), and commits.
    static bool typeEstimate(const QString &window, int x, int y, int minutes)
    {
        QStringList keys = {QString::number(minutes / 60), QStringLiteral("Right")};
        for (const QChar digit : QString::number(minutes % 60))
            keys << QString(digit);
        keys << QStringLiteral("Return");
        return clickAt(window, x, y) && pressKeys(keys);
    }

    // Does `act` and waits until the area of the window looks different; false when it did not.
    static bool changesAfter(const QString &window, const QRect &area, const std::function<bool()> &act)
    {
        const QImage before = windowPicture(window).copy(area);
        return act() && QTest::qWaitFor([&] { return windowPicture(window).copy(area) != before; }, kWindowMilliseconds);
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepAllTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // The first start makes the account at the service and answers the setup; then the account
    // gets a task in Next and a plan prompt due now.
    void firstStartMakesTheAccount()
    {
        makeTheAccountAtTheService();
        m_nextTaskId = seedNextTask();
        QVERIFY(!m_nextTaskId.isEmpty());
        QVERIFY(seedPromptTimes(true, false));
    }

    void planTheDay()
    {
        // Syncs every 2 s, so that what the other computer planned comes in while the plan is open.
        startRunCommand(true, {QStringLiteral("--sync-interval"), QStringLiteral("2000")}, MainWindow::Shown);
        const QString plan = startFromPrompt(QStringLiteral("It's time to plan your day."), QStringLiteral("plan-prompt.png"));
        QVERIFY2(!plan.isEmpty(), "Start Now opened no plan window");
        QV_EXPECT_ACTIVE(plan, 20000);
        const QSize size = windowSize(plan);
        QVERIFY(size.width() > 400 && size.height() > 300);
        const int w = size.width();
        // Today is empty: the dashed notice stands in its place and Next shows below it, its one
        // task under the group's header; the estimate fields' column holds no field yet.
        const QRect firstEstimate(w - 148, kPlanListsTop + 54, 128, 25);
        QTRY_VERIFY(hasInk(plan, QRect(20, kPlanListsTop + 124 + 47, w - 60, 36)));
        QVERIFY(!hasInk(plan, firstEstimate));
        saveScreen(QStringLiteral("plan-opened.png"));

        // The Next row's Today button, at its right end, pulls it into Today: its estimate field shows.
        QVERIFY(clickAt(plan, w - 21, kPlanListsTop + 124 + 47 + 18));
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(plan, firstEstimate); }, kWindowMilliseconds),
                 "the pulled task shows no estimate field");
        saveScreen(QStringLiteral("plan-pulled.png"));

        // A line typed into the quick input lands in Today too, after the older task.
        QVERIFY(clickAt(plan, w / 2, kTitleBar + 28));
        QVERIFY(typeText(kTypedTitle));
        QVERIFY(pressKeys({QStringLiteral("Return")}));
        const QRect secondEstimate = firstEstimate.translated(0, 38);
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(plan, secondEstimate); }, kWindowMilliseconds),
                 "the typed task shows no estimate field");
        saveScreen(QStringLiteral("plan-typed.png"));

        // The estimates, typed into the fields (hours, Right, minutes, Return).
        QVERIFY(typeEstimate(plan, firstEstimate.left() + 10, firstEstimate.center().y(), kNextEstimate));
        QVERIFY(typeEstimate(plan, secondEstimate.left() + 10, secondEstimate.center().y(), kTypedEstimate));
        saveScreen(QStringLiteral("plan-estimated.png"));

        // The other computer puts a task into Next: the next sync brings it into the open plan's
        // Next list below the two Today rows, and the two typed estimates stay (Done stores them
        // below).
        const QRect nextRow(20, kPlanListsTop + 76 + 48 + 28 + 47, w - 60, 36);
        QVERIFY(!hasInk(plan, nextRow));
        Task other;
        stampNew(other);
        other.setTitle(kOtherTitle);
        other.setAttribute(QVTaskAttributeNext);
        QVERIFY(addServiceObjects(QStringLiteral("tasks"), {other.toDictionary()}));
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(plan, nextRow); }, 60000),
                 "the task the other computer put into Next did not come into the open plan");
        QVERIFY(pictureStill(plan));
        QVERIFY(hasInk(plan, firstEstimate) && hasInk(plan, secondEstimate));
        saveScreen(QStringLiteral("plan-synced-in.png"));

        // A double click on the pulled task's row opens its task pane in the plan window. The
        // pane's Edit (the card's buttons keep to its right end, under the task's detail, Edit
        // rightmost) opens the task editor over the plan; its Cancel closes it, Back leaves the pane.
        QVERIFY(clickAt(plan, w / 3, firstEstimate.center().y(), 1, 2));
        int barTop = -1;
        QVERIFY2(QTest::qWaitFor([&] {
                     const QImage picture = windowPicture(plan);
                     for (int y = kTitleBar + 10; y < size.height() - 60 && y < picture.height(); ++y)
                         for (int x = w - 40; x < w - 20; ++x)
                             if (qGray(picture.pixel(x, y)) < 120) {
                                 barTop = y;
                                 return true;
                             }
                     return false;
                 }, kWindowMilliseconds),
                 "the row opened no task pane with its buttons");
        saveScreen(QStringLiteral("plan-task-pane.png"));
        const QSet<QString> beforeEditor = programWindows();
        QVERIFY(clickAt(plan, w - 30, barTop + 8));
        const QString editor = newWindowSince(beforeEditor);
        QVERIFY2(!editor.isEmpty(), "the pane's Edit opened no editor");
        saveScreen(QStringLiteral("plan-task-editor.png"));
        QVERIFY2(clickFromCornerUntilGone(editor, 155, 25), "the editor stayed open");   // Cancel
        // Back, at the title bar's left end, shows the plan again with its estimates.
        QVERIFY(clickAt(plan, 30, 18));
        QVERIFY2(QTest::qWaitFor([&] { return hasInk(plan, secondEstimate); }, kWindowMilliseconds),
                 "Back did not show the plan again");

        // Done, at the title bar's right end, saves them and closes the window.
        QVERIFY(clickAt(plan, w - 46, 18));
        QVERIFY(waitUntilGone(plan));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        saveScreen(QStringLiteral("plan-done-today.png"));

        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        std::optional<nlohmann::json> pulled, typed;
        QVERIFY2(QTest::qWaitFor([&] {
                     pulled = serviceTask(kNextTitle);
                     typed = serviceTask(kTypedTitle);
                     return pulled && typed && pulled->value("estimated_time", 0) == kNextEstimate
                            && typed->value("estimated_time", 0) == kTypedEstimate;
                 }, 60000),
                 "the service lacks the planned tasks with their estimates");
        for (const nlohmann::json *body : {&*pulled, &*typed}) {
            Task task;
            task.initWithDictionay(*body);
            QCOMPARE(task.attribute(), qint32(QVTaskAttributePlan));
            QVERIFY(task.allday());
            QVERIFY(task.startAt().isToday());
        }
        m_typedTaskId = textOf(*typed, "uuid");
        QCOMPARE(textOf(*pulled, "uuid"), m_nextTaskId);

        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        TaskPtr storedPulled, storedTyped;
        QVERIFY(withProgramStore([&] {
            storedPulled = QVDatabase::current()->dbTask().findById(m_nextTaskId, QString());
            storedTyped = QVDatabase::current()->dbTask().findById(m_typedTaskId, QString());
        }));
        QVERIFY(storedPulled && storedTyped);
        QCOMPARE(storedPulled->estimatedTime(), quint64(kNextEstimate));
        QCOMPARE(storedTyped->estimatedTime(), quint64(kTypedEstimate));
        QCOMPARE(storedTyped->attribute(), qint32(QVTaskAttributePlan));
        QVERIFY(storedTyped->startAt().isToday());
        // The review prompt, due now at the next start.
        QVERIFY(seedPromptTimes(true, true));
    }

    void reviewTheDay()
    {
        QVERIFY(!m_typedTaskId.isEmpty());
        startRunCommand(true, {}, MainWindow::Shown);
        const QString review = startFromPrompt(QStringLiteral("It's time to review your day."),
                                               QStringLiteral("review-prompt.png"));
        QVERIFY2(!review.isEmpty(), "Start Now opened no review window");
        QV_EXPECT_ACTIVE(review, 20000);
        const QSize size = windowSize(review);
        const int w = size.width();
        const int h = size.height();
        const QRect title(0, 0, w, kTitleBar);
        // The card of the first task (the older one, pulled from Next) fills the page.
        QTRY_VERIFY(hasInk(review, QRect(20, kTitleBar + 60, w - 40, 50)));
        saveScreen(QStringLiteral("review-first.png"));

        // Tomorrow, the first of the card's buttons under it (they keep to its right edge).
        QVERIFY(clickAt(review, w - 478, 270));
        saveScreen(QStringLiteral("review-first-tomorrow.png"));

        // Ctrl+Shift+Right, the review's key, shows the second task: the title counts on.
        QVERIFY(changesAfter(review, title, [] { return pressKeys({QStringLiteral("ctrl+shift+Right")}); }));
        saveScreen(QStringLiteral("review-second.png"));
        // Its check box, left of its title on the card, marks it done.
        const QRect checkBox(29, 109, 20, 20);
        QVERIFY(changesAfter(review, checkBox, [&] { return clickAt(review, 39, 119); }));
        saveScreen(QStringLiteral("review-second-done.png"));

        // The bottom bar's right arrow after the last item: the day's performance.
        QVERIFY(changesAfter(review, title, [&] { return clickAt(review, w / 2 + 294, h - 29); }));
        saveScreen(QStringLiteral("review-performance.png"));
        // The fourth star, in the row at the page's top right, rates the day.
        const QRect stars(w - 150, kTitleBar + 10, 140, 30);
        QVERIFY(changesAfter(review, stars, [&] { return clickAt(review, w - 55, kTitleBar + 24); }));
        saveScreen(QStringLiteral("review-rated.png"));
        // Rated, the window may close.
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(review));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);

        // The Quorva menu's Performance (ninth from the bottom) shows today's record.
        const QString performance = openPerformanceFromMenu(QStringLiteral("menu-performance.png"));
        QVERIFY(!performance.isEmpty());
        QV_EXPECT_ACTIVE(performance, 20000);
        QTRY_VERIFY(hasInk(performance, QRect(w - 150, kTitleBar + 10, 140, 30)));
        saveScreen(QStringLiteral("performance-today.png"));
        // Its left arrow, grey in the title bar left of the date, pages to the day before: no record.
        QList<QPoint> arrows;
        QTRY_VERIFY(!(arrows = clustersOfColour(windowPicture(performance), title, qRgb(0x8A, 0x92, 0x99))).isEmpty());
        QVERIFY(changesAfter(performance, title, [&] { return clickAt(performance, arrows.first().x(), arrows.first().y()); }));
        QTRY_VERIFY(!hasInk(performance, QRect(w - 150, kTitleBar + 10, 140, 30)));
        saveScreen(QStringLiteral("performance-day-before.png"));
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(performance));

        // The service's copy after a sync: the first task starts tomorrow, the second is done,
        // and the day is rated.
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        const QString todayKey = QVDailyFigures::performanceDateString(QVDate::now());
        std::optional<nlohmann::json> moved, done, day;
        QVERIFY2(QTest::qWaitFor([&] {
                     moved = serviceTask(kNextTitle);
                     done = serviceTask(kTypedTitle);
                     day.reset();
                     for (const nlohmann::json &body : serviceObjects(QStringLiteral("daily_reviews")))
                         if (textOf(body, "date") == todayKey)
                             day = body;
                     Task movedTask, doneTask;
                     if (moved)
                         movedTask.initWithDictionay(*moved);
                     if (done)
                         doneTask.initWithDictionay(*done);
                     return moved && done && day && movedTask.startAt().isTomorrow() && !doneTask.completed().isNull()
                            && day->value("rate", 0) == kStars;
                 }, 60000),
                 "the service lacks the reviewed tasks or the rated day");

        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        TaskPtr storedMoved, storedDone;
        DailyReviewPtr storedDay;
        QVERIFY(withProgramStore([&] {
            storedMoved = QVDatabase::current()->dbTask().findById(m_nextTaskId, QString());
            storedDone = QVDatabase::current()->dbTask().findById(m_typedTaskId, QString());
            storedDay = QVDatabase::current()->dbDailyReview().findByDateString(todayKey);
        }));
        QVERIFY(storedMoved && storedDone && storedDay);
        QVERIFY(storedMoved->startAt().isTomorrow());
        QVERIFY(storedMoved->completed().isNull());
        QVERIFY(!storedDone->completed().isNull());
        // Done, it keeps its estimate, and having no spent time of its own, spent its estimate.
        QCOMPARE(storedDone->estimatedTime(), quint64(kTypedEstimate));
        QCOMPARE(storedMoved->estimatedTime(), quint64(kNextEstimate));
        QCOMPARE(storedDay->rate(), qint64(kStars));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaDailyPlan)
#include "tst_QuorvaDailyPlan_x11.moc"
