#include "DatabaseTestFixture.h"

#include "Context.h"
#include "DailyReview.h"
#include "Filter.h"
#include "FilterCondition.h"
#include "Goal.h"
#include "Media.h"
#include "QVDateCalendar.h"
#include "Project.h"
#include "QVDBContext.h"
#include "QVDBDailyReview.h"
#include "QVDBFilter.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBTag.h"
#include "QVDBTask.h"
#include "QVDBTaskComment.h"
#include "QVDBTransaction.h"
#include "Reminder.h"
#include "RepeaterV4.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"

#include <QScopeGuard>
#include <functional>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;

namespace {

QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

const QVDatabase &db()
{
    return *QVDatabase::current();
}

// How the case table reaches one kind of stored item: make a new one, save it, read it back, and
// the two fields a case changes: "theirs" is what another computer's copy brings, "mine" what the
// local action sets. Each answers the field's value as text.
struct Kind
{
    std::function<QVObjectPtr()> make;
    std::function<bool(const QVObjectPtr &, bool fromServer)> save;
    std::function<QVObjectPtr()> find;
    std::function<void(QVObject &)> setTheirs;
    std::function<QString(const QVObject &)> theirs;
    std::function<void(QVObject &)> setMine;
    std::function<QString(const QVObject &)> mine;
    const char *table;
    QString key;   // the row's condition in `table`
};

template <class T>
T &as(QVObject &object)
{
    return static_cast<T &>(object);
}
template <class T>
const T &as(const QVObject &object)
{
    return static_cast<const T &>(object);
}

Kind taskKind(const QString &repeatNo)
{
    Kind kind;
    kind.make = [repeatNo] {
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("T1"));
        task->setRepeatNo(repeatNo);
        task->setTitle(QStringLiteral("Call the bank"));
        task->setNotes(QString());
        task->setCreated(at(1000));
        task->setUpdated(at(1000));
        return QVObjectPtr(task);
    };
    kind.save = [](const QVObjectPtr &o, bool fromServer) {
        return db().dbTask().save(std::static_pointer_cast<Task>(o), fromServer);
    };
    kind.find = [repeatNo] { return QVObjectPtr(db().dbTask().findById(QStringLiteral("T1"), repeatNo)); };
    kind.setTheirs = [](QVObject &o) {
        as<Task>(o).setTitle(QStringLiteral("Call the bank today"));
        as<Task>(o).setNotes(QStringLiteral("Ask for the statement"));
    };
    kind.theirs = [](const QVObject &o) { return as<Task>(o).title() + QLatin1Char('/') + as<Task>(o).notes(); };
    kind.setMine = [](QVObject &o) { as<Task>(o).setEstimatedTime(30); };
    kind.mine = [](const QVObject &o) { return QString::number(as<Task>(o).estimatedTime()); };
    kind.table = "ztask";
    kind.key = repeatNo.isEmpty() ? QStringLiteral("zuuid = 'T1'") : QStringLiteral("zuuid = 'T1' and zrepeatno = '%1'").arg(repeatNo);
    return kind;
}

Kind kindNamed(const QString &name)
{
    if (name == QLatin1String("task"))
        return taskKind(QString());
    if (name == QLatin1String("task instance"))
        return taskKind(QStringLiteral("20261218"));
    Kind kind;
    if (name == QLatin1String("project")) {
        kind.make = [] {
            auto project = std::make_shared<Project>();
            project->setUuid(QStringLiteral("P1"));
            project->setTitle(QStringLiteral("Move house"));
            project->setUpdated(at(1000));
            return QVObjectPtr(project);
        };
        kind.save = [](const QVObjectPtr &o, bool s) { return db().dbProject().save(std::static_pointer_cast<Project>(o), s); };
        kind.find = [] { return QVObjectPtr(db().dbProject().findById(QStringLiteral("P1"))); };
        kind.setTheirs = [](QVObject &o) { as<Project>(o).setNotes(QStringLiteral("Boxes from the shop")); };
        kind.theirs = [](const QVObject &o) { return as<Project>(o).notes(); };
        kind.setMine = [](QVObject &o) { as<Project>(o).setTitle(QStringLiteral("Move house in May")); };
        kind.mine = [](const QVObject &o) { return as<Project>(o).title(); };
        kind.table = "zproject";
    } else if (name == QLatin1String("subtask")) {
        kind.make = [] {
            auto subtask = std::make_shared<SubTask>();
            subtask->setUuid(QStringLiteral("S1"));
            subtask->setTaskId(QStringLiteral("T1"));
            subtask->setTitle(QStringLiteral("Pack"));
            return QVObjectPtr(subtask);
        };
        kind.save = [](const QVObjectPtr &o, bool s) { return db().dbSubTask().save(std::static_pointer_cast<SubTask>(o), s); };
        kind.find = [] { return QVObjectPtr(db().dbSubTask().findById(QStringLiteral("S1"))); };
        kind.setTheirs = [](QVObject &o) { o.setCompleted(at(5000)); };
        kind.theirs = [](const QVObject &o) { return QString::number(o.completed().timeIntervalSince1970()); };
        kind.setMine = [](QVObject &o) { as<SubTask>(o).setTitle(QStringLiteral("Pack the books")); };
        kind.mine = [](const QVObject &o) { return as<SubTask>(o).title(); };
        kind.table = "zsubtask";
    } else if (name == QLatin1String("comment")) {
        kind.make = [] {
            auto comment = std::make_shared<TaskComment>();
            comment->setUuid(QStringLiteral("C1"));
            comment->setTaskId(QStringLiteral("T1"));
            comment->setContent(QStringLiteral("First"));
            return QVObjectPtr(comment);
        };
        kind.save = [](const QVObjectPtr &o, bool s) {
            return db().dbComment().save(std::static_pointer_cast<TaskComment>(o), s);
        };
        kind.find = [] { return QVObjectPtr(db().dbComment().findById(QStringLiteral("C1"))); };
        kind.setTheirs = [](QVObject &o) { as<TaskComment>(o).setHidden(at(5000)); };
        kind.theirs = [](const QVObject &o) {
            return QString::number(as<TaskComment>(o).hidden().timeIntervalSince1970());
        };
        kind.setMine = [](QVObject &o) { as<TaskComment>(o).setContent(QStringLiteral("First, edited")); };
        kind.mine = [](const QVObject &o) { return as<TaskComment>(o).content(); };
        kind.table = "ztaskcomment";
    } else if (name == QLatin1String("goal")) {
        kind.make = [] {
            auto goal = std::make_shared<Goal>();
            goal->setUuid(QStringLiteral("G1"));
            goal->setTitle(QStringLiteral("Fit"));
            return QVObjectPtr(goal);
        };
        kind.save = [](const QVObjectPtr &o, bool s) { return db().dbGoal().save(std::static_pointer_cast<Goal>(o), s); };
        kind.find = [] { return QVObjectPtr(db().dbGoal().findById(QStringLiteral("G1"))); };
        kind.setTheirs = [](QVObject &o) { as<Goal>(o).setNotes(QStringLiteral("Three runs a week")); };
        kind.theirs = [](const QVObject &o) { return as<Goal>(o).notes(); };
        kind.setMine = [](QVObject &o) { as<Goal>(o).setTitle(QStringLiteral("Fit by summer")); };
        kind.mine = [](const QVObject &o) { return as<Goal>(o).title(); };
        kind.table = "zgoal";
    } else if (name == QLatin1String("context")) {
        kind.make = [] {
            auto context = std::make_shared<Context>();
            context->setUuid(QStringLiteral("X1"));
            context->setTitle(QStringLiteral("Home"));
            return QVObjectPtr(context);
        };
        kind.save = [](const QVObjectPtr &o, bool s) { return db().dbContext().save(std::static_pointer_cast<Context>(o), s); };
        kind.find = [] { return QVObjectPtr(db().dbContext().findById(QStringLiteral("X1"))); };
        kind.setTheirs = [](QVObject &o) { o.setPosition(4242); };
        kind.theirs = [](const QVObject &o) { return QString::number(o.position()); };
        kind.setMine = [](QVObject &o) { as<Context>(o).setTitle(QStringLiteral("At home")); };
        kind.mine = [](const QVObject &o) { return as<Context>(o).title(); };
        kind.table = "zcontext";
    } else if (name == QLatin1String("tag")) {
        kind.make = [] {
            auto tag = std::make_shared<Tag>();
            tag->setUuid(QStringLiteral("G1"));
            tag->setTitle(QStringLiteral("errand"));
            return QVObjectPtr(tag);
        };
        kind.save = [](const QVObjectPtr &o, bool s) { return db().dbTag().save(std::static_pointer_cast<Tag>(o), s); };
        kind.find = [] { return QVObjectPtr(db().dbTag().findById(QStringLiteral("G1"))); };
        kind.setTheirs = [](QVObject &o) { as<Tag>(o).setRank(7); };
        kind.theirs = [](const QVObject &o) { return QString::number(as<Tag>(o).rank()); };
        kind.setMine = [](QVObject &o) { as<Tag>(o).setTitle(QStringLiteral("errands")); };
        kind.mine = [](const QVObject &o) { return as<Tag>(o).title(); };
        kind.table = "ztag";
    } else if (name == QLatin1String("filter")) {
        kind.make = [] {
            auto filter = std::make_shared<Filter>();
            filter->setUuid(QStringLiteral("F1"));
            filter->setTitle(QStringLiteral("Urgent"));
            filter->setOrderBy(QStringLiteral("priority asc"));
            filter->setCondition(FilterCondition::fromDictionary(nlohmann::json::object()));
            return QVObjectPtr(filter);
        };
        kind.save = [](const QVObjectPtr &o, bool s) { return db().dbFilter().save(std::static_pointer_cast<Filter>(o), s); };
        kind.find = [] { return QVObjectPtr(db().dbFilter().findById(QStringLiteral("F1"))); };
        kind.setTheirs = [](QVObject &o) {
            as<Filter>(o).setOrderBy(QStringLiteral("priority desc"));
            as<Filter>(o).setCondition(FilterCondition::fromDictionary({{"status", "completed"}}));
        };
        kind.theirs = [](const QVObject &o) {
            return as<Filter>(o).orderBy() + QLatin1Char('/')
                   + QVDBFilter::conditionToJsonString(as<Filter>(o).condition());
        };
        kind.setMine = [](QVObject &o) { as<Filter>(o).setTitle(QStringLiteral("Urgent now")); };
        kind.mine = [](const QVObject &o) { return as<Filter>(o).title(); };
        kind.table = "zfilter";
    } else if (name == QLatin1String("daily review")) {
        kind.make = [] {
            auto review = std::make_shared<DailyReview>();
            review->setDate(QStringLiteral("2026-12-18"));
            review->setRate(2);
            return QVObjectPtr(review);
        };
        kind.save = [](const QVObjectPtr &o, bool s) {
            return db().dbDailyReview().save(std::static_pointer_cast<DailyReview>(o), s);
        };
        kind.find = [] { return QVObjectPtr(db().dbDailyReview().findByDateString(QStringLiteral("2026-12-18"))); };
        kind.setTheirs = [](QVObject &o) { as<DailyReview>(o).setNotes(QStringLiteral("A calm day")); };
        kind.theirs = [](const QVObject &o) { return as<DailyReview>(o).notes(); };
        kind.setMine = [](QVObject &o) { as<DailyReview>(o).setRate(4); };
        kind.mine = [](const QVObject &o) { return QString::number(as<DailyReview>(o).rate()); };
        kind.table = "zdailyreview";
        kind.key = QStringLiteral("zdate = '2026-12-18'");
    }
    if (kind.key.isEmpty() && kind.make)
        kind.key = QStringLiteral("zuuid = '%1'").arg(kind.make()->uuid());
    return kind;
}

// A task's schedule fields as the case table of schedules sets them: the value another
// computer's copy brings ("theirs") and the one the local action sets ("mine"), each a text.
struct ScheduleField
{
    const char *name;
    std::function<void(Task &, bool mine)> set;
    std::function<QString(const Task &)> value;
};

QString reminderTimes(const Task &task)
{
    QStringList times;
    for (const ReminderPtr &reminder : task.reminders())
        times << QString::number(reminder->time().timeIntervalSince1970());
    return times.join(QLatin1Char(','));
}

ReminderPtr reminderBefore(const Task &task, qint64 seconds)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    reminder->setUuid(QStringLiteral("R%1").arg(seconds));
    reminder->setRelativeReminder();
    reminder->setTime(task.startAt().addingSeconds(-seconds));
    return reminder;
}

// The task of the schedule cases starts on day 1 at 09:00 (timed), is due on day 5, a plan task.
const double kScheduleStart = 1800000000;   // 2027-01-15, away from clock changes

const QList<ScheduleField> &scheduleFields()
{
    static const QList<ScheduleField> fields = {
        {"box", [](Task &t, bool mine) { t.setAttribute(mine ? QVTaskAttributeNoPlan : QVTaskAttributeWaiting); },
         [](const Task &t) { return QString::number(t.attribute()); }},
        {"start", [](Task &t, bool mine) { t.setStartAt(at(kScheduleStart + (mine ? 2 : 1) * 86400)); },
         [](const Task &t) { return QString::number(t.startAt().timeIntervalSince1970()); }},
        {"deadline", [](Task &t, bool mine) { t.setEndAt(at(kScheduleStart + (mine ? 7 : 6) * 86400)); },
         [](const Task &t) { return QString::number(t.endAt().timeIntervalSince1970()); }},
        {"all-day", [](Task &t, bool) { t.setAllday(true); }, [](const Task &t) { return QString::number(t.allday()); }},
        {"reminders", [](Task &t, bool mine) { t.setReminders({reminderBefore(t, mine ? 86400 : 3600)}); },
         reminderTimes},
        {"repeat rule",
         [](Task &t, bool mine) {
             t.setRepeater(RepeaterV4::fromJsonString(mine ? QStringLiteral(R"({"mode":"daily","daily":{"cycle":2}})")
                                                           : QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
         },
         [](const Task &t) { return t.repeaterJson(); }},
    };
    return fields;
}

MediaPtr noteLink()
{
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(QStringLiteral("M1"));
    media->setTitle(QStringLiteral("Bank letters"));
    media->setURL(QUrl(QStringLiteral("https://notes.example/M1")));
    return media;
}

} // namespace

// A local save writes only what its action changed onto the row as stored now.
class TestQVDBLocalSave : public QObject
{
    Q_OBJECT

    QString m_path;

    QStringList row(const Kind &kind) const
    {
        return queryPlain(m_path, QStringLiteral("select * from %1 where %2").arg(QLatin1String(kind.table), kind.key));
    }

    static void addKinds()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"task", "task instance", "subtask", "comment", "project", "goal", "context", "tag",
                                 "filter", "daily review"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    // The local copy was read before another computer's copy changed other fields: the save of
    // the local change keeps them, and the caller's copy becomes the merged record.
    void keepsWhatTheServiceChanged_data() { addKinds(); }
    void keepsWhatTheServiceChanged()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), true));
        const QVObjectPtr local = k.find();
        QVERIFY(local);
        QVERIFY(local->isReadFromStore());
        QCOMPARE(local->changedFields(), 0u);

        const QVObjectPtr service = k.find();
        k.setTheirs(*service);
        QVERIFY(k.save(service, true));
        const QString theirs = k.theirs(*service);

        k.setMine(*local);
        local->setUpdated(at(9000));
        QVERIFY(k.save(local, false));

        const QVObjectPtr stored = k.find();
        QCOMPARE(k.theirs(*stored), theirs);
        QCOMPARE(k.mine(*stored), k.mine(*local));
        QCOMPARE(stored->updated(), at(9000));
        // The caller holds the merged record, with nothing left to write.
        QCOMPARE(k.theirs(*local), theirs);
        QCOMPARE(local->changedFields(), 0u);
    }

    // One schedule field changed by another computer's copy, another by the local action on a
    // copy read before: both stay. A start moved here moves the stored relative reminders with it.
    void scheduleFieldsEachOnTheirOwn_data()
    {
        QTest::addColumn<int>("theirs");
        QTest::addColumn<int>("mine");
        const QList<ScheduleField> &fields = scheduleFields();
        for (int theirs = 0; theirs < fields.size(); ++theirs) {
            for (int mine = 0; mine < fields.size(); ++mine) {
                if (theirs != mine)
                    QTest::addRow("%s there, %s here", fields[theirs].name, fields[mine].name) << theirs << mine;
            }
        }
    }
    void scheduleFieldsEachOnTheirOwn()
    {
        QFETCH(int, theirs);
        QFETCH(int, mine);
        const ScheduleField &their = scheduleFields()[theirs];
        const ScheduleField &my = scheduleFields()[mine];
        auto made = std::make_shared<Task>();
        made->setUuid(QStringLiteral("T1"));
        made->setTitle(QStringLiteral("Call the bank"));
        made->setAllday(false);
        made->setStartAt(at(kScheduleStart));
        made->setEndAt(at(kScheduleStart + 5 * 86400));
        QVERIFY(db().dbTask().save(made, true));
        const TaskPtr local = db().dbTask().findById(QStringLiteral("T1"), QString());
        const TaskPtr service = db().dbTask().findById(QStringLiteral("T1"), QString());
        their.set(*service, false);
        QVERIFY(db().dbTask().save(service, true));
        const QString theirValue = their.value(*service);

        my.set(*local, true);
        const QString myValue = my.value(*local);
        QVERIFY(db().dbTask().save(local, false));
        const TaskPtr stored = db().dbTask().findById(QStringLiteral("T1"), QString());
        QCOMPARE(my.value(*stored), myValue);
        if (QLatin1String(their.name) == QLatin1String("reminders") && QLatin1String(my.name) == QLatin1String("start")) {
            // "1 hour before" follows the start set here.
            QCOMPARE(reminderTimes(*stored), QString::number(stored->startAt().timeIntervalSince1970() - 3600));
        } else {
            QCOMPARE(their.value(*stored), theirValue);
        }
        QCOMPARE(QString::fromStdString(local->toDictionary().dump()), QString::fromStdString(stored->toDictionary().dump()));
    }

    // A move to a dated box sets its start on the task as stored, also when the local copy held
    // that start already and another computer moved the task on meanwhile.
    void boxMoveSetsItsStartOnTheRowAsStored()
    {
        QVDate::setFixedNow(at(kScheduleStart));
        const auto restoreNow = qScopeGuard([] { QVDate::setFixedNow(QVDate()); });
        auto made = std::make_shared<Task>();
        made->setUuid(QStringLiteral("T1"));
        made->setTitle(QStringLiteral("Call the bank"));
        made->setStartAt(QVDate::today());
        QVERIFY(db().dbTask().save(made, true));
        const TaskPtr local = db().dbTask().findById(QStringLiteral("T1"), QString());
        const TaskPtr service = db().dbTask().findById(QStringLiteral("T1"), QString());
        service->setStartAt(QVDateAddingCalendarDays(QVDate::today(), 3));
        QVERIFY(db().dbTask().save(service, true));

        local->setAttributeAndStartWithBoxType(QVBoxTypeToday, false);
        QVERIFY(db().dbTask().save(local, false));
        const TaskPtr stored = db().dbTask().findById(QStringLiteral("T1"), QString());
        QCOMPARE(stored->startAt(), QVDate::today());
        QCOMPARE(stored->getBoxType(false), QVBoxTypeToday);
    }

    // A new item saved whole and kept by its caller: its next save writes only its own edits onto
    // the row as stored then, and a row removed meanwhile stays removed.
    void newItemSavedAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        for (const char *kind : {"task", "task instance", "subtask", "comment", "project", "goal", "context", "tag",
                                 "filter", "daily review"}) {
            QTest::addRow("%s, changed there", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, removed there", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void newItemSavedAgain()
    {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const Kind k = kindNamed(kind);
        const QVObjectPtr made = k.make();
        QVERIFY(k.save(made, false));
        QVERIFY(made->isReadFromStore());
        QCOMPARE(made->changedFields(), 0u);
        QString theirs;
        if (removed) {
            execPlain(m_path, QStringLiteral("delete from %1 where %2").arg(QLatin1String(k.table), k.key));
        } else {
            const QVObjectPtr service = k.find();
            k.setTheirs(*service);
            QVERIFY(k.save(service, true));
            theirs = k.theirs(*service);
        }

        k.setMine(*made);
        const QString mine = k.mine(*made);
        QCOMPARE(k.save(made, false), !removed);
        if (removed) {
            QVERIFY(row(k).isEmpty());
            return;
        }
        const QVObjectPtr stored = k.find();
        QCOMPARE(k.theirs(*stored), theirs);
        QCOMPARE(k.mine(*stored), mine);
    }

    // A copy read from the store and saved after its own change alone stores what a whole write
    // of it stores: the same record.
    void unchangedRowWritesAsBefore_data() { addKinds(); }
    void unchangedRowWritesAsBefore()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), false));
        const QVObjectPtr local = k.find();
        k.setMine(*local);
        local->setUpdated(at(9000));
        QVERIFY(k.save(local, false));
        const nlohmann::json partial = k.find()->toDictionary();

        const QVObjectPtr whole = k.find();
        whole->forgetStoreRead();
        QVERIFY(k.save(whole, false));
        QCOMPARE(QString::fromStdString(k.find()->toDictionary().dump()), QString::fromStdString(partial.dump()));
        QCOMPARE(k.mine(*k.find()), k.mine(*local));
    }

    // A save with no change leaves the row as it is, even when the copy is stale.
    void staleCopyWithoutChangeWritesNothing_data() { addKinds(); }
    void staleCopyWithoutChangeWritesNothing()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), true));
        const QVObjectPtr local = k.find();
        const QVObjectPtr service = k.find();
        k.setTheirs(*service);
        QVERIFY(k.save(service, true));
        const QStringList before = row(k);

        QVERIFY(k.save(local, false));
        QCOMPARE(row(k), before);
    }

    // A row a sync removed meanwhile is not brought back by the stale copy's save, which fails.
    void removedRowStaysRemoved_data() { addKinds(); }
    void removedRowStaysRemoved()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), true));
        const QVObjectPtr local = k.find();
        execPlain(m_path, QStringLiteral("delete from %1 where %2").arg(QLatin1String(k.table), k.key));
        k.setMine(*local);
        QVERIFY(!k.save(local, false));
        QVERIFY(row(k).isEmpty());
    }

    // A row deleted by a sync stays deleted: the stale copy's save fails and writes nothing.
    void deletedRowStaysDeleted_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"task", "task instance", "subtask", "comment", "project", "goal", "context", "tag",
                                 "filter"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void deletedRowStaysDeleted()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), true));
        const QVObjectPtr local = k.find();
        const QVObjectPtr service = k.find();
        service->setDeleted(at(7000));
        QVERIFY(k.save(service, true));
        const QStringList before = row(k);

        k.setMine(*local);
        QVERIFY(!k.save(local, false));
        QCOMPARE(row(k), before);
        QVERIFY(k.find()->deleted().isValid());
    }

    // A failure after the save, in the same transaction, undoes exactly the save.
    void failureRollsBack_data() { addKinds(); }
    void failureRollsBack()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), true));
        const QStringList before = row(k);
        const QVObjectPtr local = k.find();
        k.setMine(*local);
        {
            QVDBTransaction transaction(*SQLiteManager::sharedInstance().db());
            QVERIFY(transaction.isActive());
            QVERIFY(k.save(local, false));
            transaction.rollback();
        }
        QCOMPARE(row(k), before);
    }

    // The links a find or a pull brought after the copy was read stay, with their mark, and the
    // links a local action sets are written.
    void linksStayUnlessTheActionSetsThem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("setLinks");
        QTest::newRow("task, estimate") << QStringLiteral("task") << false;
        QTest::newRow("instance, estimate") << QStringLiteral("task instance") << false;
        QTest::newRow("project, title") << QStringLiteral("project") << false;
        QTest::newRow("task, links removed") << QStringLiteral("task") << true;
    }
    void linksStayUnlessTheActionSetsThem()
    {
        QFETCH(QString, kind);
        QFETCH(bool, setLinks);
        const Kind k = kindNamed(kind);
        QVERIFY(k.save(k.make(), true));
        const QVObjectPtr local = k.find();
        const bool isTask = local->isTask();
        const auto stored = [&] {
            return queryPlain(m_path, QStringLiteral("select zmedias, zmedias_unreceived from %1 where %2")
                                          .arg(QLatin1String(k.table), k.key))
                .value(0);
        };
        execPlain(m_path, QStringLiteral("update %1 set zmedias_unreceived = 1 where %2").arg(QLatin1String(k.table), k.key));
        if (isTask)
            QVERIFY(db().dbTask().takeInServiceMedias(QStringLiteral("T1"), as<Task>(*local).repeatNo(), {noteLink()}));
        else
            QVERIFY(db().dbProject().takeInServiceMedias(QStringLiteral("P1"), {noteLink()}));
        const QString withLinks = stored();
        QVERIFY(withLinks.contains(QLatin1String("M1")));

        k.setMine(*local);
        if (setLinks) {
            as<Task>(*local).setMedias({noteLink()});
            as<Task>(*local).removeMedia(noteLink());
        }
        QVERIFY(k.save(local, false));
        if (setLinks)
            QVERIFY(!stored().contains(QLatin1String("M1")));
        else
            QCOMPARE(stored(), withLinks);
    }
};

QUORVA_TEST_MAIN(TestQVDBLocalSave)
#include "tst_QVDBLocalSave.moc"
