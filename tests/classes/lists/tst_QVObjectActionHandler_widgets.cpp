// The row context menu's own actions on a store: copying titles and comments to the clipboard,
// the comments mail (its address recorded), the now flag, and the priority, tag, context,
// project and goal picks with what they store and report.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "Contact.h"
#include "QVDBContact.h"
#include "QVAlertPresenter.h"
#include "QVDBTaskComment.h"
#include "QVLocalizedString.h"
#include "QVObjectActionHandler.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "TaskComment.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

namespace {

// The fields a pick may change, as stored.
QString describeTask(const TaskPtr &stale)
{
    // Reads the row again by uuid, so the text shows what was saved and not what the caller's
    // object holds in memory.
    const TaskPtr task = QVDatabase::current()->dbTask().findById(stale->uuid(), QString());
    if (!task)
        return QStringLiteral("gone");
    // The priority is listed even when it is 0, while the other parts appear only when set. A
    // plain task thus reads "priority 0".
    QStringList parts{QStringLiteral("priority %1").arg(task->priority())};
    if (!task->projectId().isEmpty())
        parts << QStringLiteral("project %1").arg(task->projectTitle());
    // A title alone is enough to list the goal, marked "(no id)", so a name stored without its id
    // shows up in a comparison. The context below works the same way.
    if (!task->goalId().isEmpty() || !task->goalTitle().isEmpty())
        parts << QStringLiteral("goal %1%2").arg(task->goalTitle(), task->goalId().isEmpty() ? "(no id)" : "");
    if (!task->contextId().isEmpty() || !task->contextTitle().isEmpty())
        parts << QStringLiteral("context %1%2").arg(task->contextTitle(), task->contextId().isEmpty() ? "(no id)" : "");
    if (!task->tags().isEmpty())
        parts << QStringLiteral("tags %1").arg(task->tags().join(QLatin1Char(' ')));
    if (task->now())
        parts << QStringLiteral("now");
    if (task->hasRepeater())
        parts << QStringLiteral("repeats");
    if (task->hasReminders())
        parts << QStringLiteral("%1 reminders").arg(task->reminders().size());
    return parts.join(QStringLiteral(", "));
}

// The counterpart of describeTask() for projects, with the same "(no id)" mark. The project must
// still be in the store, as there is no "gone" answer here.
QString describeProject(const ProjectPtr &stale)
{
    const ProjectPtr project = QVDatabase::current()->dbProject().findById(stale->uuid());
    QStringList parts{QStringLiteral("project")};
    if (!project->goalId().isEmpty() || !project->goalTitle().isEmpty())
        parts << QStringLiteral("goal %1%2").arg(project->goalTitle(), project->goalId().isEmpty() ? "(no id)" : "");
    if (!project->contextId().isEmpty() || !project->contextTitle().isEmpty())
        parts << QStringLiteral("context %1%2").arg(project->contextTitle(), project->contextId().isEmpty() ? "(no id)" : "");
    return parts.join(QStringLiteral(", "));
}

// A task as a list holds it: read back from the store, its repeat rule and reminders left in
// their stored texts until loadDetail().
TaskPtr listed(const TaskPtr &task)
{
    const TaskPtr stored = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
    const TaskPtr copy = stored->copy();
    // The texts are taken from the stored object, so clearing the parsed rule and reminders on the
    // copy can't affect them.
    const QString repeaterJson = stored->repeaterJson();
    const QString remindersJson = stored->remindersJson();
    copy->setLegacyRepeater(nullptr);
    copy->setReminders({});
    copy->setRepeaterJson(repeaterJson);
    copy->setRemindersJson(remindersJson);
    // Marks the rule and reminders as still to be loaded. Without it the copy would look like a
    // task that has none.
    copy->setDetailDataUnloaded(true);
    return copy;
}

} // namespace

// Most tests store objects, run one action through the handler, then read the rows back with
// describeTask() or describeProject() and compare them with a short text. The store, the account,
// the alert presenter and the clipboard are shared by the whole process, so init() sets them up
// and cleanup() takes down all but the clipboard around each test.
class TestQVObjectActionHandler : public QObject
{
    Q_OBJECT

    QString m_path;
    // Owned by this class and deleted in cleanup(). The handler gets the bare pointer, so it has
    // to go first.
    RecordingObserver *m_observer = nullptr;
    RecordingAlertPresenter *m_alerts = nullptr;
    std::unique_ptr<QVObjectActionHandler> m_handler;
    // Addresses the handler asked to open, in order; they are recorded and not launched.
    QList<QUrl> m_opened;

    // Makes a choice whose target is named by its title. The number stays -1, as only the priority
    // pick carries a value there. The checked flag says the entry was marked in the menu, which
    // turns the pick into a removal.
    static QVObjectActionChoice pick(QVObjectAction action, const QString &title, bool checked, const QList<QVObjectPtr> &objects)
    {
        return {action, title, checked, -1, objects};
    }

    // Saves a comment written at 9:minute, so a test can store comments in an order other than
    // their times. The author is a user id, and the e-mail is derived from it.
    void storeComment(const TaskPtr &task, const QString &author, const QString &content, int minute)
    {
        auto comment = std::make_shared<TaskComment>();
        comment->setUuid(ShellTest::newUuid());
        comment->setTaskId(task->uuid());
        comment->setAuthor(author);
        comment->setAuthorEmail(author + "@example.org");
        comment->setContent(content);
        comment->setCreated(localDate(2026, 12, 14, 9, minute));
        // A failure here is recorded and leaves this helper only; the calling test goes on.
        QVERIFY(QVDatabase::current()->dbComment().save(comment, true));
    }

private Q_SLOTS:
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
        m_observer = new RecordingObserver;
        m_alerts = new RecordingAlertPresenter;
        // Installed for the whole process, so alerts raised during an action are recorded for
        // pickTag() to compare.
        QVAlertPresenter::install(m_alerts);
        m_handler = std::make_unique<QVObjectActionHandler>(m_observer);
        m_opened.clear();
        // Answering true tells the handler that the address was opened.
        m_handler->setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        QVUserAccount &account = QVUserAccount::currentAccount();
        // Comments by the author "me" count as the user's own because of this id.
        account.setUserId("me");
        account.setAccountName("Ann");
        account.setEmail("ann@example.org");
        // The clipboard outlives a test, so text left by the previous one is removed.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The order matters: the handler goes before the observer it was given, and the presenter
        // is uninstalled before it is deleted, so neither is left pointing at freed memory.
        m_handler.reset();
        QVAlertPresenter::install(nullptr);
        delete m_alerts;
        delete m_observer;
        // Leaves no signed-in user id behind; the next init() sets it again.
        QVUserAccount::currentAccount().setUserId(QString());
        closeRuleStore();
    }

    void copyTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("task") << "task" << "a task";
        QTest::newRow("project") << "project" << "a project";
        QTest::newRow("goal") << "goal" << "a goal";
        // A context has no title to copy here, yet the action still overwrites the clipboard.
        QTest::newRow("context: empty text") << "context" << "";
    }
    void copyTitle()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QVObjectPtr object;
        if (kind == "task")
            object = storedTask("a task");
        else if (kind == "project")
            object = storedProject("a project");
        else if (kind == "goal")
            object = storedGoal("a goal");
        else
            object = storedContext("a context");
        // A marker that must be gone afterwards. Without it the context row, which expects empty
        // text, would pass even if nothing were written.
        QGuiApplication::clipboard()->setText("before");
        // Two objects are handed over, but only the first one's title is expected.
        QVERIFY(m_handler->perform({QVObjectAction::CopyTitle, QString(), false, -1, {object, storedTask("second")}}));
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // Oldest first; the user by account name and e-mail, a contact by its name, an unknown
    // author as such.
    void copyComments()
    {
        auto contact = std::make_shared<Contact>();
        contact->setUuid(ShellTest::newUuid());
        contact->setUserId("bob");
        contact->setName("Bob");
        contact->setEmail("bob@example.org");
        contact->setStatus(QString(QVStrContactStatusPassed));
        QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
        // The contact was saved straight to the store, so the shared contact list is read again to
        // include it before the comments are copied.
        QVGlobalData::sharedInstance().reloadContacts();

        const TaskPtr task = storedTask("T");
        // Stored out of order, at minutes 5, 1 and 3, so the expected first, second, third can
        // only come from sorting by time.
        storeComment(task, "someone", "third", 5);
        storeComment(task, "me", "first", 1);
        storeComment(task, "bob", "second", 3);
        m_handler->perform({QVObjectAction::CopyComments, QString(), false, -1, {task}});
        // Each entry is an author line, the content and an empty line. The user's name has no
        // space before the bracket, a contact's has one.
        QCOMPARE(QGuiApplication::clipboard()->text(), "Ann(ann@example.org)\nfirst\n\nBob (bob@example.org)\nsecond\n\n"
                                                           + QVLocalizedString("unknown_contact") + "\nthird\n\n");
    }

    void copyCommentsWithoutUser()
    {
        const TaskPtr task = storedTask("T");
        storeComment(task, "me", "first", 1);
        // The id is cleared after the comment is stored, so there is something to copy but no
        // current user.
        QVUserAccount::currentAccount().setUserId(QString());
        // Starts the log afresh, so that the single line counted below belongs to this action.
        restartLog();
        QGuiApplication::clipboard()->setText("before");
        m_handler->perform({QVObjectAction::CopyComments, QString(), false, -1, {task}});
        // The marker is replaced by empty text: a copy without a user clears the clipboard and
        // doesn't leave the old content there.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(logLines("fatal: current without user id").size(), 1);
    }

    // The mail names no recipient, the title as subject, and a body of the signature line, three
    // line breaks and the comments, all percent-encoded.
    void emailComments()
    {
        // The ampersand is the point of this title: left unencoded, it would end the subject and
        // start another query field.
        const TaskPtr bare = storedTask("Plan & go");
        QVERIFY(m_handler->perform({QVObjectAction::EmailComments, QString(), false, -1, {bare}}));
        // A task without comments still gets a mail, whose body is just this text.
        const QString signature = "---------------------------Sent from Quorva for Linux---------------------------\n\n\n";
        QCOMPARE(m_opened.size(), 1);
        // Compared fully encoded, since a decoded form could hide a missing escape.
        QCOMPARE(m_opened.last().toString(QUrl::FullyEncoded),
                 "mailto:?subject=Plan%20%26%20go&BODY=" + urlEncode(signature));

        const TaskPtr commented = storedTask("T");
        storeComment(commented, "me", "hi?", 1);
        m_handler->perform({QVObjectAction::EmailComments, QString(), false, -1, {commented}});
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.last().scheme(), "mailto");
        // The part before the question mark holds the recipient, so an empty path means none.
        QCOMPARE(m_opened.last().path(), QString());
        const QString query = m_opened.last().query(QUrl::FullyEncoded);
        // The comments follow the signature in the same form copyComments() expects, and the
        // question mark in "hi?" must be encoded with the rest.
        QCOMPARE(query, "subject=T&BODY=" + urlEncode(signature + "Ann(ann@example.org)\nhi?\n\n"));
        QVERIFY(!query.contains("Mac"));
    }

    // The flag is set and cleared on open tasks; trashed and archived ones are passed over.
    void nowFlag()
    {
        const TaskPtr open = storedTask("open", storedProject("P"));
        const TaskPtr trashed = storedTask("trashed");
        // Trashed through the same shared object the application code uses, before both tasks go
        // into one action.
        QVBizTaskState::sharedInstance().trash(trashed);
        m_handler->perform({QVObjectAction::SetNow, QString(), false, -1, {open, trashed}});
        QCOMPARE(describeTask(open), "priority 0, project P, now");
        QCOMPARE(describeTask(trashed), "priority 0");
        // Only the open task is reported to the observer, so passing over a task also means no
        // edit notice for it.
        QCOMPARE(m_observer->edits, QStringList{"task open 2"});
        m_handler->perform({QVObjectAction::UnsetNow, QString(), false, -1, {open}});
        QCOMPARE(describeTask(open), "priority 0, project P");
    }

    // A task read as lists hold it keeps its repeat rule and reminders when its priority is
    // picked; trashed tasks are passed over.
    void priorityKeepsDetails()
    {
        const TaskPtr repeating = storedRepeatingTaskWithReminder("R");
        QVERIFY(repeating);
        // Checked before the pick, so that the rule and reminder seen afterwards are known to have
        // been there from the start.
        QCOMPARE(describeTask(repeating), "priority 0, repeats, 1 reminders");
        const TaskPtr trashed = storedTask("trashed");
        QVBizTaskState::sharedInstance().trash(trashed);
        // The number 3 is what gets stored; "High" is only the entry's title. The task is passed
        // as listed() makes it, with its details unloaded, so a save that wrote those empty fields
        // would lose "repeats, 1 reminders".
        QVERIFY(m_handler->perform({QVObjectAction::PickPriority, "High", false, 3, {listed(repeating), trashed}}));
        QCOMPARE(describeTask(repeating), "priority 3, repeats, 1 reminders");
        QCOMPARE(describeTask(trashed), "priority 0");
    }

    void pickTag_data()
    {
        QTest::addColumn<QStringList>("tagsA");
        QTest::addColumn<QStringList>("tagsB");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("expectedA");
        QTest::addColumn<QString>("expectedB");
        QTest::addColumn<QStringList>("shown");
        // The mark applies to the whole selection: x is taken from both tasks. The second had no
        // other tag, so its text has no tags part.
        QTest::newRow("marked: removed") << QStringList{"x", "y"} << QStringList{"x"} << "x" << true
                                         << "priority 0, tags y" << "priority 0" << QStringList();
        // A already has x and doesn't get it twice; B gets it after its own tag, giving "y x".
        QTest::newRow("unmarked: added where missing")
            << QStringList{"x"} << QStringList{"y"} << "x" << false << "priority 0, tags x" << "priority 0, tags y x"
            << QStringList();
        // A holds five tags and is refused with an alert. B has room but comes later in the
        // selection, so it stays without the tag.
        QTest::newRow("a sixth tag ends the pick")
            << QStringList{"a", "b", "c", "d", "e"} << QStringList() << "x" << false << "priority 0, tags a b c d e"
            << "priority 0"
            << QStringList{"tell " + QVLocalizedString("limits_tag_max_length_formatter").replace("%d", "5")};
    }
    void pickTag()
    {
        QFETCH(QStringList, tagsA);
        QFETCH(QStringList, tagsB);
        QFETCH(QString, tag);
        QFETCH(bool, checked);
        QFETCH(QString, expectedA);
        QFETCH(QString, expectedB);
        QFETCH(QStringList, shown);
        const TaskPtr a = storedTask("A");
        a->setTags(tagsA);
        // The tags must be in the store before the pick, as describeTask() reads only from there.
        QVERIFY(QVBizTask::sharedInstance().save(a));
        const TaskPtr b = storedTask("B");
        b->setTags(tagsB);
        QVERIFY(QVBizTask::sharedInstance().save(b));
        m_handler->perform(pick(QVObjectAction::PickTag, tag, checked, {a, b}));
        QCOMPARE(describeTask(a), expectedA);
        QCOMPARE(describeTask(b), expectedB);
        // The rows without a refused tag expect an empty list, so an unneeded alert fails them
        // too.
        QCOMPARE(m_alerts->shown(), shown);
    }

    // An unmarked project takes the task out of its goal; a marked one takes it out of the
    // project; a name without a live project ends the pick.
    void pickProject()
    {
        const GoalPtr goal = storedGoal("G");
        const ProjectPtr p = storedProject("P");
        // A second live project, so the pick has to find P by its name and can't just take the
        // only one.
        storedProject("Q");
        const TaskPtr inGoal = storedTask("in goal", nullptr, goal);
        m_handler->perform(pick(QVObjectAction::PickProject, "P", false, {inGoal}));
        // No goal part is left: describeTask() would list even a goal title that had lost its id.
        QCOMPARE(describeTask(inGoal), "priority 0, project P");
        QCOMPARE(m_observer->edits, QStringList{"task in goal 2"});

        // The same entry, now marked, undoes the pick, but the goal the task had before doesn't
        // come back.
        m_handler->perform(pick(QVObjectAction::PickProject, "P", true, {inGoal}));
        QCOMPARE(describeTask(inGoal), "priority 0");

        const TaskPtr inQ = storedTask("in Q", storedProject("Q2"));
        // No project of this title was stored, and the task keeps the one it has.
        m_handler->perform(pick(QVObjectAction::PickProject, "gone", false, {inQ}));
        QCOMPARE(describeTask(inQ), "priority 0, project Q2");
    }

    // An unmarked goal takes a task out of its project; a marked one is cleared; projects take
    // the goal too.
    void pickGoal()
    {
        storedGoal("G");
        const ProjectPtr p = storedProject("P");
        const TaskPtr inProject = storedTask("in project", p);
        const ProjectPtr other = storedProject("other");
        // A mixed selection: the same pick must handle a task and a project in one pass.
        m_handler->perform(pick(QVObjectAction::PickGoal, "G", false, {inProject, other}));
        QCOMPARE(describeTask(inProject), "priority 0, goal G");
        QCOMPARE(describeProject(other), "project, goal G");
        // One notice for each object, in the order of the selection.
        QCOMPARE(m_observer->edits, QStringList({"task in project 2", "project other 2"}));
        // Marked now, so the goal is cleared from both. The task's earlier project isn't restored,
        // as the next line shows.
        m_handler->perform(pick(QVObjectAction::PickGoal, "G", true, {inProject, other}));
        QCOMPARE(describeTask(inProject), "priority 0");
        QCOMPARE(describeProject(other), "project");
    }

    // A goal or context name with no live row (gone since the menu was made) changes nothing:
    // no name without its id is stored, and a task stays in its project.
    void pickNameWithoutRow_data()
    {
        // The action is passed as an int and turned back into the enum in the test.
        QTest::addColumn<int>("action");
        QTest::newRow("goal") << int(QVObjectAction::PickGoal);
        QTest::newRow("context") << int(QVObjectAction::PickContext);
    }
    void pickNameWithoutRow()
    {
        QFETCH(int, action);
        const ProjectPtr p = storedProject("P");
        const TaskPtr inProject = storedTask("in project", p);
        const ProjectPtr other = storedProject("other");
        // Neither a goal nor a context was stored, so the name can't be matched for either action.
        m_handler->perform(pick(QVObjectAction(action), "gone", false, {inProject, other}));
        // A name stored without its row would show here as a part ending in "(no id)".
        QCOMPARE(describeTask(inProject), "priority 0, project P");
        QCOMPARE(describeProject(other), "project");
        // Nothing was changed, so no edit may be reported either.
        QCOMPARE(m_observer->edits, QStringList());
    }

    void pickContext()
    {
        storedContext("C");
        const TaskPtr task = storedTask("T");
        const ProjectPtr project = storedProject("P");
        // Starts unmarked, which sets the context on both objects; the second call passes the same
        // title as marked and clears it.
        m_handler->perform(pick(QVObjectAction::PickContext, "C", false, {task, project}));
        QCOMPARE(describeTask(task), "priority 0, context C");
        QCOMPARE(describeProject(project), "project, context C");
        m_handler->perform(pick(QVObjectAction::PickContext, "C", true, {task, project}));
        QCOMPARE(describeTask(task), "priority 0");
        QCOMPARE(describeProject(project), "project");
    }

    // An archived task ends a pick; the objects before it stay changed.
    void archivedEndsPick()
    {
        storedContext("C");
        const TaskPtr first = storedTask("first");
        const TaskPtr archived = storedTask("archived");
        const TaskPtr last = storedTask("last");
        // No save follows, so the archived state is found on the object handed to the handler.
        archived->setArchived(QVDate::now());
        // The archived task stands in the middle to show both sides: the one before it is changed
        // and the one after it is not reached. This differs from nowFlag(), where a trashed task
        // is merely passed over.
        m_handler->perform(pick(QVObjectAction::PickContext, "C", false, {first, archived, last}));
        QCOMPARE(describeTask(first), "priority 0, context C");
        QCOMPARE(describeTask(last), "priority 0");
    }

    // The list's own entries are not taken here.
    void listEntriesNotHandled()
    {
        const TaskPtr task = storedTask("T");
        for (QVObjectAction action : {QVObjectAction::Edit, QVObjectAction::Delete, QVObjectAction::Untrash,
                                      QVObjectAction::Convert, QVObjectAction::Activate, QVObjectAction::Deactivate}) {
            // handles() and perform() have to agree: an action the first one denies makes the
            // second return false.
            QVERIFY(!QVObjectActionHandler::handles(action));
            QVERIFY(!m_handler->perform({action, QString(), false, -1, {task}}));
        }
        // The opposite case, so that a handles() answering false to everything would fail.
        QVERIFY(QVObjectActionHandler::handles(QVObjectAction::EmailComments));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here as well.
QUORVA_TEST_MAIN(TestQVObjectActionHandler)
#include "tst_QVObjectActionHandler_widgets.moc"
