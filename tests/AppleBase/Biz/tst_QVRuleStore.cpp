/*
 * Checks, for twelve kinds of item, that a save the database refuses leaves the caller's object
 * looking unsaved, and that saving the same object again is logged as a create. Each data row
 * builds one unsaved item bound to its service's save, blocks the write with a trigger, saves,
 * drops the trigger and saves once more. A fresh database before each row means the operation log
 * starts empty and an old trigger cannot linger.
 */
#include "RuleTestFixture.h"

#include "Audio.h"
#include "Box.h"
#include "Contact.h"
#include "Filter.h"
#include "GuideTip.h"
#include "QVBizAudio.h"
#include "QVBizBox.h"
#include "QVBizComment.h"
#include "QVBizContact.h"
#include "QVBizFilter.h"
#include "QVBizGuideTip.h"
#include "QVBizSubTask.h"
#include "QVBizTag.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"
#include "SubTask.h"
#include "Tag.h"
#include "TaskComment.h"

using namespace RuleTest;

namespace {

// A new item of one kind (named, without uuid) and the rule service's save of it.
struct NewItem
{
    // Points to the same object that the save function has captured, so the test can see what a
    // save did to it through the common base class.
    QVObjectPtr item;
    std::function<bool()> save;
};

// The lambda keeps the concrete type, which the service's save needs, while the result exposes the
// base pointer. Both hold a shared pointer to one object, so calling save twice retries the very
// same item.
template <class T, class Save>
NewItem newItem(std::shared_ptr<T> item, Save save)
{
    return {item, [item, save] { return save(item); }};
}

// The names must match those listed in the test's data function. An unknown name falls through to
// an empty result, which the test catches by its null item before it calls the empty save
// function.
NewItem makeItem(const QString &kind)
{
    if (kind == "task") {
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Call"));
        task->setAttribute(QVTaskAttributeNext);
        return newItem(task, [](const TaskPtr &t) { return QVBizTask::sharedInstance().save(t); });
    }
    if (kind == "project") {
        auto project = std::make_shared<Project>();
        project->setTitle(QStringLiteral("House"));
        project->setStatus(QVProjectStatusActive);
        return newItem(project, [](const ProjectPtr &p) { return QVBizProject::sharedInstance().saveProject(p); });
    }
    if (kind == "goal") {
        auto goal = std::make_shared<Goal>();
        goal->setTitle(QStringLiteral("Health"));
        return newItem(goal, [](const GoalPtr &g) { return QVBizGoal::sharedInstance().saveGoal(g); });
    }
    if (kind == "context") {
        auto context = std::make_shared<Context>();
        context->setTitle(QStringLiteral("Office"));
        return newItem(context, [](const ContextPtr &c) { return QVBizContext::sharedInstance().saveContext(c); });
    }
    if (kind == "subtask") {
        auto subtask = std::make_shared<SubTask>();
        subtask->setTitle(QStringLiteral("Step"));
        // No task T1 is stored by this test; the subtask, comment and audio note just carry its
        // id.
        subtask->setTaskId(QStringLiteral("T1"));
        return newItem(subtask, [](const SubTaskPtr &s) { return QVBizSubTask::sharedInstance().saveSubTask(s); });
    }
    if (kind == "tag") {
        auto tag = std::make_shared<Tag>();
        tag->setTitle(QStringLiteral("home"));
        return newItem(tag, [](const TagPtr &t) { return QVBizTag::sharedInstance().saveTag(t); });
    }
    if (kind == "filter") {
        auto filter = std::make_shared<Filter>();
        filter->setTitle(QStringLiteral("Urgent"));
        filter->setCondition(std::make_shared<FilterCondition>());
        return newItem(filter, [](const FilterPtr &f) { return QVBizFilter::sharedInstance().saveFilter(f); });
    }
    if (kind == "contact") {
        auto contact = std::make_shared<Contact>();
        contact->setEmail(QStringLiteral("ann@example.org"));
        return newItem(contact, [](const ContactPtr &c) { return QVBizContact::sharedInstance().saveContact(c); });
    }
    if (kind == "guide tip") {
        auto tip = std::make_shared<GuideTip>();
        tip->setContent(QStringLiteral("Drag to reorder"));
        return newItem(tip, [](const GuideTipPtr &g) { return QVBizGuideTip::sharedInstance().saveGuideTip(g); });
    }
    if (kind == "box") {
        auto box = std::make_shared<Box>();
        box->setType(QVBoxTypeNext);
        return newItem(box, [](const BoxPtr &b) { return QVBizBox::sharedInstance().saveBox(b); });
    }
    if (kind == "comment") {
        auto comment = std::make_shared<TaskComment>();
        comment->setContent(QStringLiteral("Ask about the key"));
        comment->setTaskId(QStringLiteral("T1"));
        return newItem(comment, [](const TaskCommentPtr &c) { return QVBizComment::sharedInstance().saveTaskComment(c); });
    }
    if (kind == "audio note") {
        auto audio = std::make_shared<Audio>();
        audio->setTaskId(QStringLiteral("T1"));
        audio->setDuration(3.5f);
        return newItem(audio, [](const AudioPtr &a) { return QVBizAudio::sharedInstance().saveAudio(a); });
    }
    return {};
}

} // namespace

// The shared write step of the rule services: a new item whose store failed stays new on the
// caller's object, so saving it again queues a create.
class TestQVRuleStore : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    // The clock stands still for the whole class, so dates set by a save do not depend on when the
    // tests run.
    void initTestCase() { QVDate::setFixedNow(localDate(2026, 3, 11, 10)); }

    // Runs before each data row, not once per test function, so the path changes hands with each
    // new database and the log counts start at zero.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    // The clock is global state and is released once the last row is done.
    void cleanupTestCase()
    {
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void retryAfterAFailedCreateQueuesACreate_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"task", "project", "goal", "context", "subtask", "tag", "filter", "contact",
                                 "guide tip", "box", "comment", "audio note"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void retryAfterAFailedCreateQueuesACreate()
    {
        QFETCH(QString, kind);
        const NewItem item = makeItem(kind);
        QVERIFY(item.item);

        // Installs a trigger named refuse in the database file, which makes the save fail inside
        // the database after the service has begun its work.
        refuseOperations(m_path);
        QVERIFY(!item.save());
        // Nothing stored, and the caller's object still reads as new.
        QVERIFY(isEmptyString(item.item->uuid()));
        // The uuid, creation date and position must all be back at their unsaved values. An item
        // that kept its uuid could be taken for a stored one, and the retry would then be logged
        // as a change to a row that does not exist.
        QVERIFY(!item.item->created().isValid());
        QCOMPARE(item.item->position(), qint64(0));
        // The failed save must not leave a queued operation behind, or the retry would add a
        // second one.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from ZOperationLogs")), QStringList{"0"});

        execPlain(m_path, QStringLiteral("drop trigger refuse"));
        QVERIFY(item.save());
        QVERIFY(!isEmptyString(item.item->uuid()));
        // Comparing with a one-element list also checks that a single operation was queued. The
        // columns are joined by a bar, so the row reads as operation type 1, the create, followed
        // by the uuid the retry gave the item.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zoptype, zitemid from ZOperationLogs")),
                 QStringList{QStringLiteral("1|") + item.item->uuid()});
    }
};

QUORVA_TEST_MAIN(TestQVRuleStore)
#include "tst_QVRuleStore.moc"
