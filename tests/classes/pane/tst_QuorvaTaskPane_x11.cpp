// The task pane as a user meets it in the program started by the run command. The account holds
// three Inbox tasks (one sent by a contact), two Next tasks (one with notes, reminders, subtasks and
// comments) and a trashed one before the program starts. Pictures of the rich and trashed panes and
// both popovers; Process walks the Inbox (Trash, Process next, Trash); on a task the add row takes
// two subtasks, one is retitled, dragged into order and ticked, and a comment is posted with Ctrl+S;
// a sync (Ctrl+R) and Quit (Ctrl+Q) leave the same in the service and the store. Real input through
// the X server (xdotool); runs under tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh.

#include "DesktopTestFixture.h"

#include "Contact.h"
#include "Reminder.h"
#include "SubTask.h"
#include "TaskComment.h"

namespace {
constexpr int kWaitMilliseconds = 30000;
constexpr int kContentLeft = 181;
constexpr int kContentTop = 36;
constexpr int kCardColumn = kContentLeft + 400;

// Found in the pictures of the pane (window 1000 by 660): the rows of a task's subtasks start
// with the add row's centre at 163 for a task without attributes and notes, 36 apart; their check
// boxes at x 261, titles from 284; the bottom bar's Trash and the Inbox's Process and Process next
// at its right end; the title strip's label in its middle; the sidebar's Trash row without
// filters; the task rows of Next and the subtask button of the second.
constexpr int kFirstSubtaskY = 163;
constexpr int kSubtaskRow = 36;
constexpr int kSubtaskBoxX = 261;
constexpr int kSubtaskTitleX = 300;
constexpr int kBottomBarY = 640;
constexpr int kTrashButtonX = 883;
constexpr int kRightEndButtonX = 940;
constexpr int kTrashRowY = 416;
constexpr int kNextFirstRowY = 114;
constexpr int kNextSecondRowY = 152;
constexpr int kRowSubtaskButtonX = 966;
constexpr int kRemindersChipX = 432;
constexpr int kRemindersChipY = 60;
const QRect kTitleLabel(380, 4, 420, 28);

const QString kFirstLine = QStringLiteral("Measure the gap");
const QString kSecondLine = QStringLiteral("Buy new hinges");
const QString kRetitled = QStringLiteral("Buy brass hinges");
const QString kComment = QStringLiteral("Hinges are in the shed, see https://example.org/hinges");

} // namespace

class tst_QuorvaTaskPane : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_account;
    QString m_gateId, m_richId, m_trashedId, m_passportId, m_fenceId, m_birdId;

    QString accountId()
    {
        SyncServiceStore store;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite"))))
            return {};
        const auto account = store.account(command(QStringLiteral("id"), {QStringLiteral("-un")})
                                           + QStringLiteral("@quorva.localhost"));
        return account ? account->uuid : QString();
    }

    // Inbox tasks to walk (the oldest plain, one sent by a contact, one more plain), a task of Next
    // to edit, a Next task with notes, subtasks and comments, and a trashed one.
    bool seedTasks()
    {
        SyncServiceStore store;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite"))))
            return false;
        m_account = accountId();
        if (m_account.isEmpty())
            return false;
        const QVDate now = QVDate::now();
        auto stamp = [&now](QVObject &object) {
            object.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
            object.setCreated(now);
            object.setUpdated(now);
        };
        auto task = [&](const QString &title, QVTaskAttribute attribute, int daysOld, qint64 position) {
            Task made;
            stamp(made);
            made.setCreated(QVDate::daySinceToday(-daysOld));
            made.setTitle(title);
            made.setAttribute(attribute);
            made.setPosition(position);
            return made;
        };
        Task passport = task(QStringLiteral("Renew the passport"), QVTaskAttributeInbox, 3, 1000);
        Task fence = task(QStringLiteral("Answer Ann about the fence"), QVTaskAttributeInbox, 2, 2000);
        fence.setSenderEmail(QStringLiteral("ann@example.org"));
        Task bird = task(QStringLiteral("Idea: a bird house"), QVTaskAttributeInbox, 1, 3000);
        Task gate = task(QStringLiteral("Fix the garden gate"), QVTaskAttributeNext, 1, 1000);
        Task rich = task(QStringLiteral("Plant the apple trees"), QVTaskAttributeNext, 1, 2000);
        rich.setNotes(QStringLiteral("Order from https://example.org/trees and ask tom@example.org about the soil."));
        rich.setPriority(3);
        rich.setTags({QStringLiteral("spring"), QStringLiteral("weekend")});
        QList<ReminderPtr> reminders;
        for (int day : {2, 1}) {
            auto reminder = std::make_shared<Reminder>();
            reminder->setAbsoluteReminder();
            reminder->setTime(QVDate::daySinceToday(day));
            reminders << reminder;
        }
        rich.setReminders(reminders);
        Task trashed = task(QStringLiteral("Renew the old magazine"), QVTaskAttributeNext, 4, 3000);
        trashed.setTrashed(now);
        m_passportId = passport.uuid();
        m_fenceId = fence.uuid();
        m_birdId = bird.uuid();
        m_gateId = gate.uuid();
        m_richId = rich.uuid();
        m_trashedId = trashed.uuid();
        std::vector<nlohmann::json> tasks;
        for (const Task *made : {&passport, &fence, &bird, &gate, &rich, &trashed})
            tasks.push_back(made->toDictionary());
        std::vector<nlohmann::json> subtasks;
        qint64 position = 1000;
        for (const QString &title : {QStringLiteral("Dig the holes"), QStringLiteral("Buy stakes"),
                                     QStringLiteral("Water twice a week")}) {
            SubTask line;
            stamp(line);
            line.setTitle(title);
            line.setTaskId(rich.uuid());
            line.setPosition(position);
            position += 1000;
            subtasks.push_back(line.toDictionary());
        }
        Contact ann;
        stamp(ann);
        ann.setName(QStringLiteral("Ann Baker"));
        ann.setEmail(QStringLiteral("ann@example.org"));
        // Only a contact who accepted names a sender.
        ann.setStatus(QVStrContactStatusPassed);
        ann.setUserId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        std::vector<nlohmann::json> comments;
        for (const QString &text : {QStringLiteral("The nursery opens at 9, see https://example.org/hours"),
                                    QStringLiteral("Tom has a spare spade.")}) {
            TaskComment comment;
            stamp(comment);
            comment.setContent(text);
            comment.setTaskId(rich.uuid());
            comment.setAuthor(m_account);
            comment.setAuthorEmail(QString());
            comments.push_back(comment.toDictionary());
        }
        store.addObjects(m_account, QStringLiteral("contacts"), {ann.toDictionary()});
        store.addObjects(m_account, QStringLiteral("tasks"), tasks);
        store.addObjects(m_account, QStringLiteral("subtasks"), subtasks);
        store.addObjects(m_account, QStringLiteral("comments"), comments);
        return true;
    }

        // What a copy of the account holds of a task's subtasks (in their order) and comments.
    struct Lines {
        QStringList subtasks;   // titles by position, a ticked one followed by " [x]"
        QStringList comments;
        bool operator==(const Lines &) const = default;
    };

    static QString subtaskText(const QString &title, bool ticked)
    {
        return ticked ? title + QStringLiteral(" [x]") : title;
    }

    Lines storedLines(const QString &taskId)
    {
        Lines lines;
        withProgramStore([&lines, &taskId] {
            QList<SubTaskPtr> subtasks = QVDatabase::current()->dbSubTask().findByTaskId(taskId, QString());
            std::stable_sort(subtasks.begin(), subtasks.end(),
                             [](const SubTaskPtr &a, const SubTaskPtr &b) { return a->position() < b->position(); });
            for (const SubTaskPtr &subtask : std::as_const(subtasks))
                if (subtask->trashed().isNull() && subtask->deleted().isNull())
                    lines.subtasks << subtaskText(subtask->title(), subtask->completed().isValid());
            for (const TaskCommentPtr &comment : QVDatabase::current()->dbComment().findByTaskId(taskId, QString()))
                lines.comments << comment->content();
        });
        return lines;
    }

    // Whether a time of an object at the service is set: the service writes 0 for one that is not.
    static bool isSet(const nlohmann::json &body, const char *key)
    {
        const auto found = body.find(key);
        return found != body.end() && !found->is_null() && *found != 0;
    }

    // The same from the service's copy (read while the service runs).
    Lines serviceLines(const QString &taskId) const
    {
        Lines lines;
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            auto bodies = [&db, &taskId](const char *kind) {
                std::vector<nlohmann::json> found;
                SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = ?");
                query.bind(1, kind);
                while (query.executeStep()) {
                    nlohmann::json body = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
                    if (body.is_object() && body.value("task", std::string()) == taskId.toStdString()
                        && !isSet(body, "trashed") && !isSet(body, "deleted"))
                        found.push_back(std::move(body));
                }
                return found;
            };
            std::vector<nlohmann::json> subtasks = bodies("subtasks");
            std::stable_sort(subtasks.begin(), subtasks.end(), [](const nlohmann::json &a, const nlohmann::json &b) {
                return a.value("pos", 0.0) < b.value("pos", 0.0);
            });
            for (const nlohmann::json &subtask : subtasks)
                lines.subtasks << subtaskText(QString::fromStdString(subtask.value("title", std::string())),
                                              isSet(subtask, "completed"));
            for (const nlohmann::json &comment : bodies("comments"))
                lines.comments << QString::fromStdString(comment.value("content", std::string()));
        } catch (const std::exception &) {
        }
        return lines;
    }

    // Whether the task is in the trash in the service's copy.
    bool serviceTaskTrashed(const QString &taskId) const
    {
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = 'tasks' AND uuid = ?");
            query.bind(1, taskId.toStdString());
            if (!query.executeStep())
                return false;
            const nlohmann::json body = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
            return body.is_object() && isSet(body, "trashed");
        } catch (const std::exception &) {
            return false;
        }
    }

    // The white cards a column of the content panel meets below `top`, as (top, bottom) pairs.
    QList<QPair<int, int>> cards(int top = kContentTop + 4) const { return whiteCards(kCardColumn, top); }
    int cardCount() const { return int(cards().size()); }

    bool click(int x, int y, int repeat = 1)
    {
        return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QString::number(x),
                            QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                            QString::number(repeat), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }
    bool typeText(const QString &text)
    {
        return xdotoolDoes({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    bool key(const QString &name) { return xdotoolDoes({QStringLiteral("key"), name}); }

    QImage region(const QRect &rect) const { return mainWindowPicture().copy(rect); }

    // Whether anything darker than light grey (a check box's frame) is drawn in the rectangle.
    bool hasInk(const QRect &rect) const { return DesktopWindows::hasInk(m_mainWindow, rect, 190); }

    static int subtaskY(int row) { return kFirstSubtaskY + row * kSubtaskRow; }
    static QRect subtaskBox(int row) { return QRect(kSubtaskBoxX - 8, subtaskY(row) - 8, 17, 17); }
    static QRect subtaskTitle(int row) { return QRect(kSubtaskTitleX - 16, subtaskY(row) - 10, 300, 21); }

    // The y of the drop line the subtask list draws while a drag is over it, or -1.
    int dropLineY() const
    {
        const QImage picture = mainWindowPicture();
        for (int y = kFirstSubtaskY - 30; y < kFirstSubtaskY + 4 * kSubtaskRow; ++y) {
            const QColor colour = picture.pixelColor(500, y);
            if (qAbs(colour.red() - 0x4A) < 10 && qAbs(colour.green() - 0x90) < 10 && qAbs(colour.blue() - 0xD9) < 10)
                return y;
        }
        return -1;
    }

    // Presses near the top of a subtask's title, drags it with the button held until the list
    // draws its drop line at the boundary below `belowRow`, and lets go there; the pointer stops a
    // little below the boundary. The picture of the dragged row hangs below the pointer, clear of
    // the line.
    bool dragSubtask(int row, int belowRow)
    {
        const QString x = QString::number(kSubtaskTitleX + 40);
        const int press = subtaskY(row) - kSubtaskRow / 2 + 8;
        const int boundary = subtaskY(belowRow) + kSubtaskRow / 2;
        const int target = boundary + 12;
        if (!xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, x,
                          QString::number(press), QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        int step = 0;
        const bool shown = QTest::qWaitFor([&] {
            const int line = dropLineY();
            if (line >= 0 && qAbs(line - (boundary - 1)) <= 3)
                return true;
            // Moves on towards the target, a pixel to and fro once there, so the drag hears motion.
            const int y = qMin(press + 6 * ++step, target + step % 2);
            xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, x, QString::number(y)});
            return false;
        }, kWaitMilliseconds);
        saveScreen(shown ? QStringLiteral("pane-8-dragging.png") : QStringLiteral("pane-8-drag-without-line.png"));
        const bool released = xdotoolDoes({QStringLiteral("mouseup"), QStringLiteral("1")});
        return shown && released && QTest::qWaitFor([this] { return dropLineY() < 0; }, kWaitMilliseconds);
    }

    // Whether a window of the program besides the main one is mapped and text shows where it
    // lies: a popover that has drawn itself, or (over the pane's title) one not yet painted.
    bool popoverDrawn() const
    {
        const QStringList found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--class"), QStringLiteral("^Quorva$")})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : found) {
            if (id == m_mainWindow)
                continue;
            const QImage picture = DesktopWindows::windowPicture(id);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qGray(picture.pixel(x, y)) < 120)
                        return true;
        }
        return false;
    }

    // Whether the content panel shows a card taller than a row: a pane.
    bool paneShown() const
    {
        const auto shown = cards();
        return std::any_of(shown.begin(), shown.end(), [](const QPair<int, int> &card) {
            return card.second - card.first > 60;
        });
    }

    bool pick(SidebarRow row)
    {
        const int top = rowTop(row);
        return click(100, top + 13) && QTest::qWaitFor([this, top] { return rowIsSelectedAt(top); }, kWaitMilliseconds);
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // The account exists once the run command ran; then it gets its tasks at the service, which
    // the next start downloads.
    void startsWithTheSeededTasks()
    {
        startRunCommand();
        QVERIFY(key(QStringLiteral("ctrl+q")));
        expectRunCommandEnded();
        QVERIFY(seedTasks());
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Inbox, 140, 178); }, kStartMilliseconds),
                 qPrintable(m_output));
        QVERIFY(pick(SidebarRow::Next));
        QVERIFY2(QTest::qWaitFor([this] { return cardCount() == 2; }, kWaitMilliseconds), qPrintable(QString::number(cardCount())));
    }

    // The task with notes, reminders, subtasks and comments; its reminders popover; the subtasks
    // popover of its row; a trashed task. Pictures to look at.
    void richAndTrashedTasksAsShown()
    {
        const QImage list = mainWindowPicture();
        QVERIFY(click(kRowSubtaskButtonX, kNextSecondRowY));
        QVERIFY(QTest::qWaitFor([this] { return popoverDrawn(); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-1-subtasks-popover.png"));
        QVERIFY(key(QStringLiteral("Escape")));
        QVERIFY(QTest::qWaitFor([this] { return visibleProgramWindows() == 1; }, kWaitMilliseconds));

        QVERIFY(click(kCardColumn, kNextSecondRowY, 2));
        QVERIFY(QTest::qWaitFor([this] { return paneShown(); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-2-rich.png"));
        QVERIFY(click(kRemindersChipX, kRemindersChipY));
        QVERIFY(QTest::qWaitFor([this] { return popoverDrawn(); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-3-reminders-popover.png"));
        QVERIFY(key(QStringLiteral("Escape")));
        QVERIFY(QTest::qWaitFor([this] { return visibleProgramWindows() == 1; }, kWaitMilliseconds));

        QVERIFY(click(100, kTrashRowY));
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelectedAt(kTrashRowY - 13); }, kWaitMilliseconds));
        QVERIFY(QTest::qWaitFor([this] { return cardCount() == 1; }, kWaitMilliseconds));
        const auto trashed = cards().first();
        QVERIFY(click(kCardColumn, (trashed.first + trashed.second) / 2, 2));
        // The pane's card, taller than the row was.
        QVERIFY(QTest::qWaitFor([this] { return paneShown(); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-4-trashed.png"));
    }

    // Process walks the Inbox oldest first: the plain task leaves by the Trash bar item, the sent
    // one by Process next, the last by Trash again, and the pane leaves for the Inbox.
    void processWalksTheInbox()
    {
        QVERIFY(pick(SidebarRow::Inbox));
        QVERIFY(QTest::qWaitFor([this] { return cardCount() >= 3; }, kWaitMilliseconds));
        const QImage label = region(kTitleLabel);
        QVERIFY(click(kRightEndButtonX, kBottomBarY));
        QVERIFY(QTest::qWaitFor([&] { return region(kTitleLabel) != label; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-11-process-1.png"));
        QImage counter = region(kTitleLabel);
        QVERIFY(click(kTrashButtonX, kBottomBarY));
        QVERIFY(QTest::qWaitFor([&] { return region(kTitleLabel) != counter; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-12-process-2.png"));
        counter = region(kTitleLabel);
        QVERIFY(click(kRightEndButtonX, kBottomBarY));
        QVERIFY(QTest::qWaitFor([&] { return region(kTitleLabel) != counter; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-13-process-3.png"));
        QVERIFY(click(kTrashButtonX, kBottomBarY));
        // Back on the Inbox, which keeps the sent task (its one row; the quick-add line is greyer).
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelected(SidebarRow::Inbox) && cardCount() == 1; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-14-process-done.png"));
    }

    // On a task of Next: two subtasks added in the add row, one retitled, dragged below the other,
    // ticked; a comment posted with Ctrl+S.
    void subtasksAndACommentOnATask()
    {
        QVERIFY(pick(SidebarRow::Next));
        QVERIFY(QTest::qWaitFor([this] { return cardCount() == 2; }, kWaitMilliseconds));
        QVERIFY(click(kCardColumn, kNextFirstRowY, 2));
        // The pane's bold title, above where the list's first row was.
        QVERIFY(QTest::qWaitFor([this] { return hasInk(QRect(260, 72, 150, 20)); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-5-task.png"));

        // A double click on "Add a subtask" opens the row for typing (its look changes) before keys go in.
        const QImage addRow = region(subtaskTitle(0));
        QVERIFY(click(kSubtaskTitleX + 20, subtaskY(0), 2));
        QVERIFY2(QTest::qWaitFor([&] { return region(subtaskTitle(0)) != addRow; }, kWaitMilliseconds),
                 "the add row did not open for typing");
        QVERIFY(typeText(kFirstLine) && key(QStringLiteral("Return")));
        QVERIFY(QTest::qWaitFor([this] { return hasInk(subtaskBox(1)); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-6-one-subtask.png"));
        // Still the pane, its title where the list would show its header.
        QVERIFY2(hasInk(QRect(260, 72, 150, 20)), "the pane left when the task got its first subtask");
        // The add row goes on taking lines.
        QVERIFY(typeText(kSecondLine) && key(QStringLiteral("Return")));
        QVERIFY(QTest::qWaitFor([this] { return hasInk(subtaskBox(2)); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-7-two-subtasks.png"));

        const QImage secondBefore = region(subtaskTitle(1));
        QVERIFY(click(kSubtaskTitleX, subtaskY(1), 2));
        QVERIFY(key(QStringLiteral("ctrl+a")));
        QVERIFY(typeText(kRetitled) && key(QStringLiteral("Return")));
        QVERIFY(QTest::qWaitFor([&] { return region(subtaskTitle(1)) != secondBefore; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-7-retitled.png"));

        // Dragged below the retitled one, the first row shows what the second showed.
        const QImage first = region(subtaskTitle(0));
        const QImage second = region(subtaskTitle(1));
        QVERIFY(dragSubtask(0, 1));
        QVERIFY(QTest::qWaitFor([&] { return region(subtaskTitle(0)) == second && region(subtaskTitle(1)) == first; },
                                kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-8-reordered.png"));

        const QImage unticked = region(subtaskBox(1));
        QVERIFY(click(kSubtaskBoxX, subtaskY(1)));
        QVERIFY(QTest::qWaitFor([&] { return region(subtaskBox(1)) != unticked; }, kWaitMilliseconds));
        QCOMPARE(region(subtaskBox(0)), unticked);
        saveScreen(QStringLiteral("pane-9-ticked.png"));

        // "Add a comment" at the left of the button bar, below the two rows and the add row.
        const QImage before = mainWindowPicture();
        QVERIFY(click(246, 232 + 2 * kSubtaskRow));
        QVERIFY(QTest::qWaitFor([&] { return mainWindowPicture() != before; }, kWaitMilliseconds));
        QVERIFY(typeText(kComment));
        const QImage typed = mainWindowPicture();
        QVERIFY(key(QStringLiteral("ctrl+s")));
        QVERIFY(QTest::qWaitFor([&] { return mainWindowPicture() != typed; }, kWaitMilliseconds));
        saveScreen(QStringLiteral("pane-10-commented.png"));
    }

    // A sync takes the lines, the comment and the trashed tasks to the service; Quit leaves them
    // in the store.
    void syncAndQuitKeepTheEdits()
    {
        const Lines expected{{subtaskText(kRetitled, false), subtaskText(kFirstLine, true)}, {kComment}};
        QVERIFY(key(QStringLiteral("ctrl+r")));
        QVERIFY2(QTest::qWaitFor([&] {
            return serviceLines(m_gateId) == expected && serviceTaskTrashed(m_passportId) && serviceTaskTrashed(m_birdId);
        }, 60000), qPrintable(serviceLines(m_gateId).subtasks.join(QLatin1Char('|')) + QLatin1Char('/')
                              + serviceLines(m_gateId).comments.join(QLatin1Char('|'))));
        QVERIFY(!serviceTaskTrashed(m_fenceId));
        QVERIFY(key(QStringLiteral("ctrl+q")));
        expectRunCommandEnded();
        const Lines stored = storedLines(m_gateId);
        QCOMPARE(stored.subtasks, expected.subtasks);
        QCOMPARE(stored.comments, expected.comments);
        QCOMPARE(storedTaskAttribute(m_fenceId), QStringLiteral("inbox"));
        bool trashedAsWalked = false;
        withProgramStore([&] {
            const auto &tasks = QVDatabase::current()->dbTask();
            const TaskPtr passport = tasks.findById(m_passportId, QString());
            const TaskPtr bird = tasks.findById(m_birdId, QString());
            const TaskPtr fence = tasks.findById(m_fenceId, QString());
            trashedAsWalked = passport && bird && fence && passport->trashed().isValid() && bird->trashed().isValid()
                              && fence->trashed().isNull();
        });
        QVERIFY(trashedAsWalked);
    }
};

QUORVA_TEST_MAIN(tst_QuorvaTaskPane)
#include "tst_QuorvaTaskPane_x11.moc"
