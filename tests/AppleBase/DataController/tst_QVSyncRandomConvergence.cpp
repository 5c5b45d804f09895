/*
 * Runs random walks of edits and sync passes on two local databases against one in-process
 * service, then compares all three. init() gives each seed a fresh account and two empty folders;
 * runSeed() then drives step(), settle(), compareWithService() and checkModel() in that order. A
 * single process plays both computers, so use() has to make one of them current before its
 * database or its cursor is touched. Local changes go through record() into m_changes, and each
 * pass goes through sync(), which files what it left on the service in m_history. checkModel()
 * sets these two against each other at the end, while m_steps keeps the log printed when a seed
 * fails.
 */
#include "../Database/DatabaseTestFixture.h"
#include "LocalServiceFixture.h"

#include "Context.h"
#include "DailyReview.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVBizComment.h"
#include "QVBizContext.h"
#include "QVBizDailyReview.h"
#include "QVBizFilter.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizSubTask.h"
#include "QVBizTag.h"
#include "QVBizTask.h"
#include "QVBizTaskBulk.h"
#include "QVBizTaskState.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "SubTask.h"
#include "Tag.h"
#include "Task.h"
#include "TaskComment.h"

#include <QSignalSpy>
#include <QUuid>
#include <random>

using namespace DatabaseTest;
using namespace LocalServiceTest;
using nlohmann::json;

// Two computers of one account change the same few objects of every synced kind at random and
// sync in random turns with the local service: creates, edits of different fields, completions
// and reopenings, trash and restore, deletes and the emptied Trash, moves and reorders, offline
// spells (a computer that does not sync for a while), uploads whose answer is lost (the service
// applied them) and pulls from a cursor moved back. At rest both stores hold what the service
// holds, in every synced field, and a small reference model checks every local change: it reached
// the service, or a newer version from the other computer replaced it before it went out; none
// was undone by an older version.
//
// A few fixed seeds run every time; QUORVA_SYNC_SEEDS=N runs N more, chosen at random and named in
// the output, and QUORVA_SYNC_SEED=S runs the one seed S.
class TestQVSyncRandomConvergence : public QObject
{
    Q_OBJECT

    // The kinds compared, with their tables and the lookup of a stored object by key.
    struct Kind {
        // Also the first part of the keys of m_history and the second of those of m_changes, so it
        // has to be spelled the same in record() and in the lookups by kind.
        QString name;    // the service's
        QString table;
        // ZUUID, or ZDATE for the daily reviews. The code also reads it as a sign of whether the
        // table may be queried for zdeleted: only the ZUUID tables are.
        QString keyColumn;
    };
    const QList<Kind> m_kinds{
        {QStringLiteral("tasks"), QStringLiteral("ZTASK"), QStringLiteral("ZUUID")},
        {QStringLiteral("projects"), QStringLiteral("ZPROJECT"), QStringLiteral("ZUUID")},
        {QStringLiteral("goals"), QStringLiteral("ZGOAL"), QStringLiteral("ZUUID")},
        {QStringLiteral("contexts"), QStringLiteral("ZCONTEXT"), QStringLiteral("ZUUID")},
        {QStringLiteral("tags"), QStringLiteral("ZTAG"), QStringLiteral("ZUUID")},
        {QStringLiteral("filters"), QStringLiteral("ZFILTER"), QStringLiteral("ZUUID")},
        {QStringLiteral("subtasks"), QStringLiteral("ZSUBTASK"), QStringLiteral("ZUUID")},
        {QStringLiteral("comments"), QStringLiteral("ZTASKCOMMENT"), QStringLiteral("ZUUID")},
        {QStringLiteral("daily_reviews"), QStringLiteral("ZDAILYREVIEW"), QStringLiteral("ZDATE")},
    };

    // A local change of one field of one object, and the version of the object it was made on.
    struct Change {
        // Index into m_folders, 0 or 1; checkModel() compares it with Version::writer.
        int computer = 0;
        QString kind;
        QString key;
        QString field;
        // The value in wire form as the store held it after the save; null if the object or the
        // field was not there.
        json value;
        // The object's serialNo() before the change, 0 for a new object. Versions with a usn up to
        // this one existed before the change and prove nothing about it.
        quint64 basedOn = 0;
        // A label for the report of a lost change; nothing is decided by it.
        QString step;
    };
    // A version of an object the service held after a pass, and whose pass stored it.
    struct Version {
        quint64 usn = 0;
        // The computer whose pass was the last to run when the version was first seen. This holds
        // because passes run one at a time and noteVersions() follows each of them.
        int writer = 0;
        // The service's own JSON, not yet taken through the client's types as wireFormOnService()
        // does.
        json body;
    };

    LocalService m_service;
    // One folder for each computer, with its own Quorva.sqlite; use() makes it the working
    // directory.
    QString m_folders[2];
    QString m_email;
    QString m_accountId;
    // The computer whose database is open; -1 makes the next use() open one whatever its index.
    int m_current = -1;
    // Makes all the choices of a walk and is seeded by runSeed(). An additional roll anywhere
    // shifts the choices after it, so a known seed then gives another walk.
    std::mt19937 m_random;
    // Numbers the marker texts, so that no two texts of a walk are alike; checkModel() needs this
    // to tell an old text that came back from a new one.
    qint64 m_counter = 0;
    QVSynchronizer m_synchronizer;
    // Shared with the synchronizer, and kept here so that initTestCase() can install the hook that
    // loses answers.
    std::shared_ptr<QVSyncOperationUploader> m_uploader = std::make_shared<QVSyncOperationUploader>();
    int m_loseAnswerOf = -1;   // the upload of the running pass whose answer is lost; -1: none
    // Uploads counted since the running pass began; the hook compares it with m_loseAnswerOf.
    int m_uploadsSeen = 0;
    QStringList m_steps;
    QHash<QString, Change> m_changes;          // the last change of each computer, kind, key and field
    QHash<QString, QList<Version>> m_history;  // per kind and key, in the order the passes stored them
    // The highest usn noted for each kind and key. An id not in it reads as 0, so the first
    // version with a usn above 0 counts as new.
    QHash<QString, quint64> m_seenUsn;

    // A number from 0 to n - 1, each equally likely, so roll(4) == 0 holds one time in four. n has
    // to be at least 1. The standard leaves the distribution's algorithm open, so one seed may
    // give other walks with another standard library.
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Gives texts such as "title #12". The " #" is what isMarker() looks for, so the two have to
    // change together.
    QString marker(const char *word) { return QStringLiteral("%1 #%2").arg(QLatin1String(word)).arg(++m_counter); }
    QString databaseOf(int index) const { return QDir(m_folders[index]).filePath(QStringLiteral("Quorva.sqlite")); }

    // Makes a computer the current one. InitDB() is given no path, so the working directory has to
    // change before it. The shared property lists are dropped because they would still hold the
    // other computer's values, its pull cursor among them. m_current is set last: a failed check
    // returns early and leaves the switch to be tried again by the next call.
    void use(int index)
    {
        if (m_current == index)
            return;
        QVERIFY(QDir::setCurrent(m_folders[index]));
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
        m_current = index;
    }

    // ---- The service's versions ----

    static QString keyOf(const QString &kind, const json &body)
    {
        // Daily reviews are known by their date, the other kinds by their uuid.
        const char *key = kind == QLatin1String("daily_reviews") ? "date" : "uuid";
        const auto it = body.find(key);
        QString text = it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        const auto repeatNo = body.find("repeat_no");
        // An instance of a repeating task shares the uuid of its task, so its number joins the
        // key: uuid "ab" with repeat_no "7" gives "ab/7". storedWireForm() splits it again at the
        // slash.
        if (kind == QLatin1String("tasks") && repeatNo != body.end() && repeatNo->is_string() && !repeatNo->get<std::string>().empty())
            text += QLatin1Char('/') + QString::fromStdString(repeatNo->get<std::string>());
        return text;
    }
    // Notes the versions a pass of `writer` left on the service.
    void noteVersions(int writer)
    {
        // Reads the service only after the pass has ended. If a pass stores one object twice, just
        // the later state enters the history.
        for (const Kind &kind : m_kinds) {
            for (const json &body : m_service.store().objectsOfKind(m_accountId, kind.name)) {
                const QString id = kind.name + QLatin1Char('|') + keyOf(kind.name, body);
                const quint64 usn = body.value("usn", json(0)).get<quint64>();
                // With 5 noted, a body still at usn 5 is skipped and one at 9 is added. A body
                // without a usn counts as 0 and is never added.
                if (usn <= m_seenUsn.value(id))
                    continue;
                m_seenUsn.insert(id, usn);
                m_history[id].append({usn, writer, body});
            }
        }
    }

    // ---- Passes ----

    // One pass of `index`, its answer to the upload `lose` (counted from 0) lost; answers its status.
    qint64 sync(int index, int lose = -1)
    {
        // Must come before the pass, which works on whichever database and property lists are
        // open.
        use(index);
        m_loseAnswerOf = lose;
        m_uploadsSeen = 0;
        // The spy has to listen before the pass starts, or it could miss the end of it.
        QSignalSpy done(&m_synchronizer, &QVSynchronizer::syncDone);
        m_synchronizer.startSyncOperations();
        const bool ended = done.wait(60000);
        // Back to none, so that the hook loses nothing outside this pass.
        m_loseAnswerOf = -1;
        // Also after a failed or timed-out pass: with a lost answer the service has stored the
        // upload though the client was not told, and the history needs that version.
        noteVersions(index);
        m_steps << QStringLiteral("%1: sync%2 -> %3")
                       .arg(index)
                       .arg(lose >= 0 ? QStringLiteral(" losing answer %1").arg(lose) : QString())
                       .arg(ended ? done.first().first().toLongLong() : -2);
        // -2 stands for a pass that did not end within the 60 seconds; settle() counts anything
        // but 200 as not at rest.
        return ended ? done.first().first().toLongLong() : -2;
    }
    QStringList pendingOf(int index) const
    {
        // Reads the file of either computer by its path, without making it the current one. An
        // empty list means that nothing waits for upload.
        return queryPlain(databaseOf(index), QStringLiteral("select zitemtype, zoptype, zitemid from ZOperationLogs"));
    }
    // The next pull of `index` starts again below where it was.
    void moveCursorBack(int index)
    {
        // The property list belongs to the current computer, so the switch comes first.
        use(index);
        const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        QVERIFY(syncInfo);
        const quint64 cursor = syncInfo->unsignedIntegerForKey(QVKeyLocalMaxUSN);
        // Half the time back to 0, otherwise by 1 to 6 versions: cursor 20 with a roll of 2 gives
        // 17. The minimum keeps the unsigned subtraction from wrapping: cursor 4 less 6 becomes 4
        // - 4 = 0.
        const quint64 back = roll(2) == 0 ? 0 : cursor - std::min<quint64>(cursor, quint64(1 + roll(6)));
        syncInfo->setUnsignedInteger(back, QVKeyLocalMaxUSN);
        QVERIFY(syncInfo->synchronize());
        m_steps << QStringLiteral("%1: cursor %2 -> %3").arg(index).arg(cursor).arg(back);
    }

    // ---- Local objects ----

    QStringList liveKeys(int index, const QString &table, const QString &condition = QString()) const
    {
        // The condition is pasted in after the where clause, so it has to begin with "and". The
        // order by gives the same set of keys the same order each time, so a roll does not depend
        // on how the rows are stored. Fits only tables that have both zuuid and zdeleted.
        return queryPlain(databaseOf(index), QStringLiteral("select zuuid from %1 where zdeleted is null %2 order by zuuid")
                                                 .arg(table, condition));
    }
    // Picks one of the keys at random and loads its object. With no keys it answers null and uses
    // up no roll; the callers then skip the step or make a new object.
    template <class T>
    std::shared_ptr<T> pick(const QStringList &keys, const std::function<std::shared_ptr<T>(const QString &)> &find)
    {
        return keys.isEmpty() ? nullptr : find(keys.at(roll(int(keys.size()))));
    }
    // Leaves out the instances of repeating tasks, since the lookup passes an empty repeat number.
    // Trashed and completed tasks do come up unless the condition excludes them, which the restore
    // and reopen steps need.
    TaskPtr pickTask(const QString &condition = QString())
    {
        const auto db = QVDatabase::current();
        return pick<Task>(liveKeys(m_current, QStringLiteral("ZTASK"), QStringLiteral("and ifnull(zrepeatno, '') = '' ") + condition),
                          [&](const QString &id) { return db->dbTask().findById(id, QString()); });
    }
    // Without a condition trashed and completed projects come up too, so that changeProject() can
    // restore and reopen them.
    ProjectPtr pickProject(const QString &condition = QString())
    {
        const auto db = QVDatabase::current();
        return pick<Project>(liveKeys(m_current, QStringLiteral("ZPROJECT"), condition),
                             [&](const QString &id) { return db->dbProject().findById(id); });
    }
    GoalPtr pickGoal(const QString &condition = QString())
    {
        const auto db = QVDatabase::current();
        return pick<Goal>(liveKeys(m_current, QStringLiteral("ZGOAL"), condition),
                          [&](const QString &id) { return db->dbGoal().findById(id); });
    }

    // Records the change of `field` (read back from the stored object's wire form) of an object
    // on the current computer, made on the version `basedOn`.
    void record(const QString &kind, const QString &key, const QString &field, quint64 basedOn, const QString &step)
    {
        // Has to run after the save. Reading the object back from the database makes the model
        // hold what was stored, in the form the service gets, and not what the step meant to
        // write. That is why `field` is the wire name, such as "name" for a project's title.
        const json stored = storedWireForm(m_current, kind, key);
        const json value = stored.is_object() ? stored.value(field.toStdString(), json()) : json();
        // The key looks like "0|tasks|<uuid>|title", so a second edit of the same field replaces
        // the first along with its basedOn. An earlier value may never leave the computer if both
        // edits were made between two passes, so only the last one can be demanded.
        m_changes.insert(QStringLiteral("%1|%2|%3|%4").arg(m_current).arg(kind, key, field),
                         {m_current, kind, key, field, value, basedOn, step});
    }
    // Forgets the changes of the current computer to objects it deleted itself.
    void forgetDeleted()
    {
        // Without this checkModel() could report an edit as lost that the same computer deleted
        // before it was uploaded. The other computer's changes stay: this computer's delete can
        // count as the newer version that replaced them.
        for (auto it = m_changes.begin(); it != m_changes.end();) {
            // The object can no longer be loaded from the store.
            const bool gone = it->computer == m_current && !storedWireForm(m_current, it->kind, it->key).is_object();
            const Kind *kind = nullptr;
            for (const Kind &k : m_kinds)
                kind = k.name == it->kind ? &k : kind;
            // The row may also remain with zdeleted set. Daily reviews are left out, as their
            // table is not searched by uuid.
            const bool marked = kind && kind->keyColumn == QLatin1String("ZUUID")
                                && !queryPlain(databaseOf(m_current), QStringLiteral("select 1 from %1 where zuuid = '%2' and zdeleted is not null")
                                                                          .arg(kind->table, it->key))
                                        .isEmpty();
            it = gone || marked ? m_changes.erase(it) : std::next(it);
        }
    }
    // Answers a stored object as the client would send it, or a null value if the store has none,
    // which callers test with is_object(). It makes `index` the current computer and leaves it so.
    json storedWireForm(int index, const QString &kind, const QString &key)
    {
        use(index);
        const auto db = QVDatabase::current();
        QVObjectPtr object;
        if (kind == QLatin1String("tasks")) {
            // "ab/7" becomes uuid "ab" and repeat number "7". Without a slash indexOf() gives -1,
            // for which left() returns the whole key.
            const qsizetype slash = key.indexOf(QLatin1Char('/'));
            object = db->dbTask().findByIdWithoutFilter(key.left(slash), slash < 0 ? QString() : key.mid(slash + 1));
        } else if (kind == QLatin1String("projects")) {
            object = db->dbProject().findById(key);
        } else if (kind == QLatin1String("goals")) {
            object = db->dbGoal().findById(key);
        } else if (kind == QLatin1String("contexts")) {
            object = db->dbContext().findById(key);
        } else if (kind == QLatin1String("tags")) {
            object = db->dbTag().findById(key);
        } else if (kind == QLatin1String("filters")) {
            object = db->dbFilter().findById(key);
        } else if (kind == QLatin1String("subtasks")) {
            object = db->dbSubTask().findById(key);
        } else if (kind == QLatin1String("comments")) {
            object = db->dbComment().findById(key);
        } else if (kind == QLatin1String("daily_reviews")) {
            object = db->dbDailyReview().findByDateString(key);
        }
        return object ? object->toDictionary() : json();
    }
    // Defined below the class; the counterpart of storedWireForm() for a body of the service.
    static json wireFormOnService(const QString &kind, const json &body);

    // ---- Steps ----

    void step()
    {
        // The computer is drawn before the action. Of 100 rolls 18 are a plain pass, 4 a pass
        // after a cursor moved back and 78 a local change, so several changes can pile up on a
        // computer before its next pass.
        const int index = roll(2);
        use(index);
        const int dice = roll(100);
        if (dice < 18) {
            // One pass in four is told to lose the answer to its first, second or third upload. If
            // it makes fewer uploads than that, nothing is lost.
            const int lose = roll(4) == 0 ? roll(3) : -1;
            sync(index, lose);
        } else if (dice < 22) {
            // A pull again from a cursor moved back.
            moveCursorBack(index);
            sync(index);
        } else {
            change(dice);
        }
    }

    // Gets a dice from 22 to 99; the width of each range is the weight of its action, so 30 to 41
    // makes an edit of a task 12 in 100. Each branch notes serialNo() before it saves, because
    // that names the version the edit started from, and records the change only if the save
    // succeeded. A branch that finds no object to work on returns without a step in the log.
    void change(int dice)
    {
        const auto db = QVDatabase::current();
        const QString who = QString::number(m_current) + QStringLiteral(": ");
        if (dice < 30) {
            auto task = std::make_shared<Task>();
            task->setTitle(marker("task"));
            // A task gets a project or a goal, never both. The goal is tried when the roll was
            // against a project and also when no untrashed project exists.
            if (const ProjectPtr project = roll(2) ? pickProject(QStringLiteral("and ztrashed is null")) : nullptr)
                task->setProjectId(project->uuid());
            else if (const GoalPtr goal = roll(3) == 0 ? pickGoal(QStringLiteral("and ztrashed is null")) : nullptr)
                task->setGoalId(goal->uuid());
            if (QVBizTask::sharedInstance().save(task)) {
                // Based on 0, so that every version the service ever holds of the task counts for
                // the check.
                record(QStringLiteral("tasks"), task->uuid(), QStringLiteral("title"), 0, who + QStringLiteral("new task"));
                // Subtask and comment come after the task is saved, as they refer to its uuid.
                if (roll(2)) {
                    auto subtask = std::make_shared<SubTask>();
                    subtask->setTaskId(task->uuid());
                    subtask->setTitle(marker("subtask"));
                    if (QVBizSubTask::sharedInstance().saveSubTask(subtask))
                        record(QStringLiteral("subtasks"), subtask->uuid(), QStringLiteral("title"), 0, who + QStringLiteral("new subtask"));
                }
                if (roll(3) == 0) {
                    auto comment = std::make_shared<TaskComment>();
                    comment->setTaskId(task->uuid());
                    comment->setContent(marker("comment"));
                    // Not recorded in the model; comments are checked by compareWithService()
                    // alone.
                    QVBizComment::sharedInstance().saveTaskComment(comment);
                }
            }
            m_steps << who + QStringLiteral("new task %1 %2").arg(task->title(), task->uuid());
        } else if (dice < 42) {
            const TaskPtr task = pickTask();
            if (!task)
                return;
            const quint64 basedOn = task->serialNo();
            const bool title = roll(2);
            if (title)
                task->setTitle(marker("title"));
            else
                task->setNotes(marker("notes"));
            if (QVBizTask::sharedInstance().save(task))
                record(QStringLiteral("tasks"), task->uuid(), title ? QStringLiteral("title") : QStringLiteral("notes"), basedOn,
                       who + QStringLiteral("edit task"));
            m_steps << who + QStringLiteral("edit %1 of %2").arg(title ? "title" : "notes", task->uuid());
        } else if (dice < 52) {
            const TaskPtr task = pickTask(QStringLiteral("and ztrashed is null"));
            if (!task)
                return;
            const quint64 basedOn = task->serialNo();
            const qint64 position = task->position();
            // Read before the call, which changes the completion; the log line below needs the old
            // state.
            const bool reopen = task->completed().isValid();
            if (reopen ? QVBizTaskState::sharedInstance().uncomplete(task) : QVBizTaskState::sharedInstance().complete(task)) {
                record(QStringLiteral("tasks"), task->uuid(), QStringLiteral("completed"), basedOn, who + QStringLiteral("tick"));
                // The call may also give the task a new place in its list. That is a second
                // changed field, which has to reach the service as well, so it gets its own
                // record.
                if (task->position() != position)
                    record(QStringLiteral("tasks"), task->uuid(), QStringLiteral("pos"), basedOn, who + QStringLiteral("reopen"));
            }
            m_steps << who + QStringLiteral("%1 %2").arg(reopen ? "reopen" : "complete", task->uuid());
        } else if (dice < 60) {
            const TaskPtr task = pickTask();
            if (!task)
                return;
            const quint64 basedOn = task->serialNo();
            const qint64 position = task->position();
            // Decides between trash and restore from the state before the call, as with completion
            // above.
            const bool restore = task->trashed().isValid();
            if (restore ? QVBizTaskState::sharedInstance().untrash(task) : QVBizTaskState::sharedInstance().trash(task)) {
                record(QStringLiteral("tasks"), task->uuid(), QStringLiteral("trashed"), basedOn, who + QStringLiteral("trash"));
                if (task->position() != position)
                    record(QStringLiteral("tasks"), task->uuid(), QStringLiteral("pos"), basedOn, who + QStringLiteral("restore"));
            }
            m_steps << who + QStringLiteral("%1 %2").arg(restore ? "restore" : "trash", task->uuid());
        } else if (dice < 63) {
            QVERIFY(QVBizTaskBulk::sharedInstance().clearTrashed());
            // The emptied Trash takes objects with it that may have recorded edits; they have to
            // go before checkModel() looks for them.
            forgetDeleted();
            m_steps << who + QStringLiteral("empty the Trash");
        } else if (dice < 67) {
            // A move to another project or none, or a reorder.
            const TaskPtr task = pickTask(QStringLiteral("and ztrashed is null and zcompleted is null"));
            if (!task)
                return;
            const quint64 basedOn = task->serialNo();
            if (roll(2)) {
                const ProjectPtr project = pickProject(QStringLiteral("and ztrashed is null"));
                // A null project, when none is available, takes the task out of its project. The
                // move is not recorded; the comparison at rest covers the project reference.
                task->setProject(project);
                QVBizTask::sharedInstance().save(task);
                m_steps << who + QStringLiteral("move %1").arg(task->uuid());
            } else {
                // Moves it on by 1 to 1000, so the position always differs from the old one.
                task->setPosition(task->position() + 1 + roll(1000));
                if (QVBizTask::sharedInstance().save(task))
                    record(QStringLiteral("tasks"), task->uuid(), QStringLiteral("pos"), basedOn, who + QStringLiteral("reorder"));
                m_steps << who + QStringLiteral("reorder %1").arg(task->uuid());
            }
        } else if (dice < 77) {
            changeProject(who);
        } else if (dice < 85) {
            changeGoal(who);
        } else if (dice < 89) {
            // Half the rolls look for an existing context, and a third of those found are deleted.
            // The rest are renamed, and with none found a new one is made.
            const ContextPtr context = roll(2) ? pick<Context>(liveKeys(m_current, QStringLiteral("ZCONTEXT")), [&](const QString &id) {
                return db->dbContext().findById(id);
            }) : nullptr;
            if (context && roll(3) == 0) {
                QVBizContext::sharedInstance().deleteContext(context);
                forgetDeleted();
                m_steps << who + QStringLiteral("delete context %1").arg(context->uuid());
                return;
            }
            const ContextPtr edited = context ? context : std::make_shared<Context>();
            const quint64 basedOn = edited->serialNo();
            edited->setTitle(marker("@context"));
            if (QVBizContext::sharedInstance().saveContext(edited))
                record(QStringLiteral("contexts"), edited->uuid(), QStringLiteral("name"), basedOn, who + QStringLiteral("context"));
            m_steps << who + QStringLiteral("context %1").arg(edited->title());
        } else if (dice < 90) {
            // Tags are only ever created here, neither renamed nor deleted by a step of their own.
            auto tag = std::make_shared<Tag>();
            tag->setTitle(marker("tag"));
            if (QVBizTag::sharedInstance().saveTag(tag))
                record(QStringLiteral("tags"), tag->uuid(), QStringLiteral("name"), 0, who + QStringLiteral("tag"));
            m_steps << who + QStringLiteral("tag %1").arg(tag->title());
        } else if (dice < 92) {
            // The same pattern as for contexts: delete, rename or create.
            const FilterPtr filter = roll(2) ? pick<Filter>(liveKeys(m_current, QStringLiteral("ZFILTER")), [&](const QString &id) {
                return db->dbFilter().findById(id);
            }) : nullptr;
            if (filter && roll(3) == 0) {
                QVBizFilter::sharedInstance().deleteFilter(filter);
                forgetDeleted();
                m_steps << who + QStringLiteral("delete filter %1").arg(filter->uuid());
                return;
            }
            const FilterPtr edited = filter ? filter : std::make_shared<Filter>();
            const quint64 basedOn = edited->serialNo();
            edited->setTitle(marker("filter"));
            if (QVBizFilter::sharedInstance().saveFilter(edited))
                record(QStringLiteral("filters"), edited->uuid(), QStringLiteral("name"), basedOn, who + QStringLiteral("filter"));
            m_steps << who + QStringLiteral("filter %1").arg(edited->title());
        } else if (dice < 98) {
            // One fixed date, so that both computers write the same review and their versions meet
            // under one key even when each created its own.
            const QString today = QStringLiteral("20261217");
            DailyReviewPtr review = db->dbDailyReview().findByDateString(today);
            if (!review) {
                review = std::make_shared<DailyReview>();
                review->setDate(today);
            }
            const quint64 basedOn = review->serialNo();
            review->setNotes(marker("review"));
            // From 1 to 5. Only the notes are recorded; the rating is checked by the comparison at
            // rest.
            review->setRate(1 + roll(5));
            if (QVBizDailyReview::sharedInstance().save(review))
                record(QStringLiteral("daily_reviews"), today, QStringLiteral("notes"), basedOn, who + QStringLiteral("review"));
            m_steps << who + QStringLiteral("review %1").arg(review->notes());
        } else {
            const SubTaskPtr subtask = pick<SubTask>(liveKeys(m_current, QStringLiteral("ZSUBTASK")), [&](const QString &id) {
                return db->dbSubTask().findById(id);
            });
            if (!subtask)
                return;
            const quint64 basedOn = subtask->serialNo();
            // One subtask in three is deleted, and the changes recorded for it are dropped as
            // well.
            if (roll(3) == 0) {
                QVBizSubTask::sharedInstance().deleteSubTask(subtask);
                forgetDeleted();
                m_steps << who + QStringLiteral("delete subtask %1").arg(subtask->uuid());
                return;
            }
            subtask->setTitle(marker("subtask"));
            if (QVBizSubTask::sharedInstance().saveSubTask(subtask))
                record(QStringLiteral("subtasks"), subtask->uuid(), QStringLiteral("title"), basedOn, who + QStringLiteral("subtask"));
            m_steps << who + QStringLiteral("subtask %1").arg(subtask->title());
        }
    }

    // Takes an existing project three times out of four, trashed and completed ones included, and
    // changes one thing about it; otherwise, or if there is none, it creates one.
    void changeProject(const QString &who)
    {
        ProjectPtr project = roll(4) ? pickProject() : nullptr;
        if (!project) {
            project = std::make_shared<Project>();
            project->setTitle(marker("project"));
            if (QVBizProject::sharedInstance().saveProject(project))
                record(QStringLiteral("projects"), project->uuid(), QStringLiteral("name"), 0, who + QStringLiteral("new project"));
            m_steps << who + QStringLiteral("new project %1 %2").arg(project->title(), project->uuid());
            return;
        }
        const quint64 basedOn = project->serialNo();
        // Kept to see afterwards whether the action also moved the project.
        const qint64 position = project->position();
        // The wire name of what was changed, used for both the record and the log: setTitle()
        // shows up as "name".
        QString field;
        bool done = false;
        switch (roll(4)) {
        case 0:
            project->setTitle(marker("project"));
            done = QVBizProject::sharedInstance().saveProject(project);
            field = QStringLiteral("name");
            break;
        case 1:
            project->setNotes(marker("notes"));
            done = QVBizProject::sharedInstance().saveProject(project);
            field = QStringLiteral("notes");
            break;
        case 2:
            done = project->completed().isValid() ? QVBizProject::sharedInstance().unCompleteProject(project)
                                                  : QVBizProject::sharedInstance().completeProject(project);
            field = QStringLiteral("completed");
            break;
        default:
            done = project->trashed().isValid() ? QVBizProject::sharedInstance().unTrashProject(project)
                                                : QVBizProject::sharedInstance().trashProject(project);
            field = QStringLiteral("trashed");
            break;
        }
        // A refused action leaves no record, since there is nothing that should reach the service,
        // but the step is still logged below.
        if (done) {
            record(QStringLiteral("projects"), project->uuid(), field, basedOn, who + QStringLiteral("project ") + field);
            if (project->position() != position)
                record(QStringLiteral("projects"), project->uuid(), QStringLiteral("pos"), basedOn, who + QStringLiteral("project moved"));
        }
        m_steps << who + QStringLiteral("project %1 %2").arg(field, project->uuid());
    }

    // Follows changeProject() step for step with goals: the same odds, the same four actions and
    // the same record of a changed position.
    void changeGoal(const QString &who)
    {
        GoalPtr goal = roll(4) ? pickGoal() : nullptr;
        if (!goal) {
            goal = std::make_shared<Goal>();
            goal->setTitle(marker("goal"));
            if (QVBizGoal::sharedInstance().saveGoal(goal))
                record(QStringLiteral("goals"), goal->uuid(), QStringLiteral("name"), 0, who + QStringLiteral("new goal"));
            m_steps << who + QStringLiteral("new goal %1 %2").arg(goal->title(), goal->uuid());
            return;
        }
        const quint64 basedOn = goal->serialNo();
        const qint64 position = goal->position();
        QString field;
        bool done = false;
        switch (roll(4)) {
        case 0:
            goal->setTitle(marker("goal"));
            done = QVBizGoal::sharedInstance().saveGoal(goal);
            field = QStringLiteral("name");
            break;
        case 1:
            goal->setNotes(marker("notes"));
            done = QVBizGoal::sharedInstance().saveGoal(goal);
            field = QStringLiteral("notes");
            break;
        case 2:
            done = goal->completed().isValid() ? QVBizGoal::sharedInstance().uncompleteGoal(goal)
                                               : QVBizGoal::sharedInstance().completeGoal(goal);
            field = QStringLiteral("completed");
            break;
        default:
            done = goal->trashed().isValid() ? QVBizGoal::sharedInstance().unTrashGoal(goal)
                                             : QVBizGoal::sharedInstance().trashGoal(goal);
            field = QStringLiteral("trashed");
            break;
        }
        // `field` and `basedOn` were fixed before this point, so the record names the version the
        // goal had before the action.
        if (done) {
            record(QStringLiteral("goals"), goal->uuid(), field, basedOn, who + QStringLiteral("goal ") + field);
            if (goal->position() != position)
                record(QStringLiteral("goals"), goal->uuid(), QStringLiteral("pos"), basedOn, who + QStringLiteral("goal moved"));
        }
        m_steps << who + QStringLiteral("goal %1 %2").arg(field, goal->uuid());
    }

    // ---- At rest ----

    // Syncs both in turns until neither has anything to upload and a round changed nothing.
    void settle()
    {
        // A value that no real usn should equal, so the first round cannot pass for unchanged and
        // at least two rounds run.
        quint64 before = std::numeric_limits<quint64>::max();
        for (int round = 0; round < 8; ++round) {
            const qint64 first = sync(0);
            // What computer 1 uploads here reaches computer 0 only in the next round. That is why
            // empty queues are not enough and a whole round without a new usn is asked for: 41
            // after one round and 41 after the next is rest, 41 and then 43 is not.
            const qint64 second = sync(1);
            const quint64 after = m_service.store().maxUsn(m_accountId);
            if (first == 200 && second == 200 && after == before && pendingOf(0).isEmpty() && pendingOf(1).isEmpty())
                return;
            before = after;
        }
        // Eight rounds without rest fail the seed; the operations still waiting show what keeps
        // going round.
        QFAIL(qPrintable(QStringLiteral("no rest: pending %1 / %2").arg(pendingOf(0).join(QLatin1Char(','))).arg(pendingOf(1).join(QLatin1Char(',')))));
    }

    // Both stores hold the service's objects, each field alike; nothing else.
    void compareWithService(int index, QStringList &differences)
    {
        // Checks both directions for each kind: first that each object of the service is held
        // alike, then that the store has no row beyond those. Differences are collected rather
        // than failed at once, so one report shows them all.
        for (const Kind &kind : m_kinds) {
            QSet<QString> onService;
            for (const json &body : m_service.store().objectsOfKind(m_accountId, kind.name)) {
                const QString key = keyOf(kind.name, body);
                // Daily reviews are never taken as deleted here, so each one the service has must
                // be held.
                const bool deleted = kind.name != QLatin1String("daily_reviews") && body.value("deleted", json(0)).is_number()
                                     && body.value("deleted", json(0)).get<double>() != 0;
                const json held = storedWireForm(index, kind.name, key);
                if (deleted) {
                    // For a deleted instance of a repeating task, whose key has a slash, a copy
                    // still held is not reported.
                    if (held.is_object() && !key.contains(QLatin1Char('/')))
                        differences << QStringLiteral("%1 holds %2 %3, deleted on the service").arg(index).arg(kind.name, key);
                    continue;
                }
                onService.insert(key);
                // A store that removes a deleted project, context or goal clears the references
                // of its rows to it (as the service's copies keep them): such a reference counts
                // as none.
                json served = wireFormOnService(kind.name, body);
                for (const auto &[field, owner] : {std::pair{"project", "projects"}, std::pair{"context", "contexts"},
                                                  std::pair{"goal", "goals"}}) {
                    // Points into `served`, the local copy, so clearing the reference leaves the
                    // service's store as it is.
                    const auto ref = served.find(field);
                    if (ref == served.end() || !ref->is_string())
                        continue;
                    const std::optional<SyncServiceStore::Object> target =
                        m_service.store().object(m_accountId, QLatin1String(owner), QString::fromStdString(ref->get<std::string>()), QString());
                    if (!target || target->body.value("deleted", json(0)) != json(0))
                        *ref = nullptr;
                }
                // Compares whole objects. An object the store lacks gives a null `held`, so
                // missing ones are reported here too.
                if (held != served)
                    differences << QStringLiteral("%1 %2 %3:\n  held   %4\n  served %5%6")
                                       .arg(index)
                                       .arg(kind.name, key, QString::fromStdString(held.dump()), QString::fromStdString(served.dump()),
                                            historyOf(kind.name + QLatin1Char('|') + key));
            }
            const QString live = kind.keyColumn == QLatin1String("ZDATE") ? QString() : QStringLiteral("where zdeleted is null");
            // The query answers bare uuids, which could not match an instance's key such as "ab/7"
            // in onService, so rows of instances are left out.
            const QString notInstance = kind.name == QLatin1String("tasks") ? QStringLiteral(" and ifnull(zrepeatno, '') = ''") : QString();
            for (const QString &key : queryPlain(databaseOf(index), QStringLiteral("select %1 from %2 %3%4")
                                                                         .arg(kind.keyColumn, kind.table, live, notInstance))) {
                if (!onService.contains(key))
                    differences << QStringLiteral("%1 holds %2 %3, which the service does not").arg(index).arg(kind.name, key);
            }
        }
    }

    // The versions the service held of an object, for a failure's report.
    QString historyOf(const QString &id) const
    {
        QString text;
        for (const Version &version : m_history.value(id))
            text += QStringLiteral("\n  usn %1 by %2: %3").arg(version.usn).arg(version.writer).arg(QString::fromStdString(version.body.dump()));
        return text;
    }

    // Brings the forms of "nothing" together: null, 0 and an empty text all become null, so empty
    // notes equal notes that are absent. Other values stay as they are.
    static json normalised(const json &value)
    {
        if (value.is_null() || (value.is_number() && value.get<double>() == 0) || (value.is_string() && value.get<std::string>().empty()))
            return json();
        return value;
    }
    // Tells a text written by marker() from any other value.
    static bool isMarker(const json &value)
    {
        return value.is_string() && QString::fromStdString(value.get<std::string>()).contains(QLatin1String(" #"));
    }

    // Every recorded change reached the service or gave way to the other computer's newer
    // version; no marker text came back after another replaced it.
    void checkModel(QStringList &faults)
    {
        for (const Change &change : std::as_const(m_changes)) {
            const QList<Version> versions = m_history.value(change.kind + QLatin1Char('|') + change.key);
            bool reached = false;
            bool replaced = false;
            for (const Version &version : versions) {
                // With basedOn 12, version 12 is skipped as the one the edit began from and
                // version 15 is looked at.
                if (version.usn <= change.basedOn)
                    continue;
                // It is enough that one newer version carried the value, whoever stored it; later
                // versions may hold something else.
                reached = reached || normalised(version.body.value(change.field.toStdString(), json())) == normalised(change.value);
                // Any newer version from the other computer counts, even one that changed another
                // field, so this check reports only changes that have neither excuse.
                replaced = replaced || version.writer != change.computer;
            }
            if (!reached && !replaced)
                faults << QStringLiteral("lost: %1 set %2 of %3 %4 to %5 on version %6%7")
                              .arg(change.step, change.field, change.kind, change.key, QString::fromStdString(change.value.dump()))
                              .arg(change.basedOn)
                              .arg(historyOf(change.kind + QLatin1Char('|') + change.key));
        }
        // The texts the changes write (titles, names, notes): a value once replaced never comes
        // back, not even the none it had before its first text.
        for (auto it = m_history.cbegin(); it != m_history.cend(); ++it) {
            // Tasks and subtasks carry "title", projects and goals "name". A field that a kind
            // lacks reads as null in each version and so causes no fault.
            for (const char *field : {"title", "name", "notes"}) {
                json current;
                bool first = true;
                // The earlier values as JSON text. dump() puts quotes around strings, so the bare
                // null of an empty field cannot be confused with a text that reads "null".
                QSet<QString> replaced;
                for (const Version &version : it.value()) {
                    if (!version.body.is_object() || (!version.body.contains("uuid") && !version.body.contains("date")))
                        continue;
                    const json value = normalised(version.body.value(field, json()));
                    const QString text = QString::fromStdString(value.dump());
                    // Walks the versions in order and acts only where the value changes. For
                    // "title #1", "title #2", "title #1" the second version files #1 as replaced,
                    // and the third is then reported as undone. The lookup comes before the
                    // outgoing value is added.
                    if (!first && value != current) {
                        if (replaced.contains(text))
                            faults << QStringLiteral("undone: %1 %2 back to %3 at usn %4%5")
                                          .arg(it.key(), QLatin1String(field), text)
                                          .arg(version.usn)
                                          .arg(historyOf(it.key()));
                        replaced.insert(QString::fromStdString(current.dump()));
                    }
                    // An object first seen with a marker text had an empty field before that, in a
                    // state the history does not show. Filing null as replaced makes a later
                    // return to empty count as undone.
                    if (first && isMarker(value))
                        replaced.insert(QStringLiteral("null"));
                    current = value;
                    first = false;
                }
            }
        }
    }

    void runSeed(quint32 seed, int steps)
    {
        m_random.seed(seed);
        // QVERIFY and QFAIL return only from the function they stand in, so a failure deep in a
        // step has to be looked up here to stop the walk. The same test guards the later stages.
        for (int i = 0; i < steps && !QTest::currentTestFailed(); ++i)
            step();
        // The comparisons make sense only at rest; before that the stores may rightly differ.
        if (!QTest::currentTestFailed())
            settle();
        QStringList faults;
        if (!QTest::currentTestFailed()) {
            compareWithService(0, faults);
            compareWithService(1, faults);
            checkModel(faults);
        }
        if (!faults.isEmpty() || QTest::currentTestFailed()) {
            // The whole list of steps goes out as a warning, and the faults with their version
            // histories as the failure's message.
            qWarning("seed %u, steps:\n%s", seed, qPrintable(m_steps.join(QLatin1Char('\n'))));
            QFAIL(qPrintable(QStringLiteral("seed %1:\n%2").arg(seed).arg(faults.join(QLatin1Char('\n')))));
        }
    }

private Q_SLOTS:
    // Service, synchronizer and uploader are set up once and serve all seeds; init() renews only
    // what belongs to one walk.
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_synchronizer.setUploader(m_uploader);
        // Answers true for the one upload whose number matches, counting from 0 within the pass.
        // With m_loseAnswerOf at -1 none matches. The count goes up with each call, so it relies
        // on one call per upload.
        m_uploader->setAnswerLoss([this](const QVOperation &) { return m_uploadsSeen++ == m_loseAnswerOf; });
    }

    void init()
    {
        restartLog();
        resetClientState();
        // A new address for each seed gives an account of its own, so objects and usns of earlier
        // seeds on the shared service do not enter the comparison.
        m_email = QStringLiteral("r-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(m_service.store().createAccount(m_email, password, QString::fromLatin1(SyncService::international)));
        const std::optional<SyncServiceStore::Account> account = m_service.store().account(m_email);
        QVERIFY(account);
        m_accountId = account->uuid;
        storeAccount(m_email, password);
        for (QString &folder : m_folders) {
            folder = newFolderPath();
            QVERIFY(QDir().mkpath(folder));
        }
        // Without this, use() could take the last seed's open database for the right one, as the
        // index alone does not show that the folders changed.
        m_current = -1;
        m_counter = 0;
        m_steps.clear();
        // The history and the noted usns have to be emptied along with the changes: they describe
        // the previous account.
        m_changes.clear();
        m_history.clear();
        m_seenUsn.clear();
    }
    // Qt Test runs this after each row, failed ones included.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    void randomWalks_data()
    {
        QTest::addColumn<quint32>("seed");
        bool single = false;
        // `single` becomes true only if the variable holds a valid number, so 0 can be asked for
        // as a seed while an unset or malformed value falls through to the usual rows.
        const quint32 one = qEnvironmentVariable("QUORVA_SYNC_SEED").toUInt(&single);
        if (single) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(one))) << one;
            return;
        }
        for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        // Reads as 0 when the variable is unset or not a number, and the loop then adds no rows.
        const int more = qEnvironmentVariableIntValue("QUORVA_SYNC_SEEDS");
        std::random_device device;
        for (int i = 0; i < more; ++i) {
            // Drawn from the system and not from m_random, so these seeds differ from run to run;
            // the row's name is what allows one to be repeated.
            const quint32 seed = device();
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
        }
    }
    void randomWalks()
    {
        QFETCH(quint32, seed);
        // By the odds in step(), 70 steps hold about 15 passes (70 * 22 / 100), shared between the
        // two computers, and about 55 local changes.
        runSeed(seed, 70);
    }
};

// Takes the service's JSON through the client's type and back, so that both sides of the
// comparison were written by the same toDictionary() and differ only where their contents do. An
// unknown kind gives null. A new kind has to be added here, in storedWireForm() and in m_kinds
// alike.
json TestQVSyncRandomConvergence::wireFormOnService(const QString &kind, const json &body)
{
    QVObjectPtr object;
    if (kind == QLatin1String("tasks"))
        object = QVObject::fromDictionary<Task>(body);
    else if (kind == QLatin1String("projects"))
        object = QVObject::fromDictionary<Project>(body);
    else if (kind == QLatin1String("goals"))
        object = QVObject::fromDictionary<Goal>(body);
    else if (kind == QLatin1String("contexts"))
        object = QVObject::fromDictionary<Context>(body);
    else if (kind == QLatin1String("tags"))
        object = QVObject::fromDictionary<Tag>(body);
    else if (kind == QLatin1String("filters"))
        object = QVObject::fromDictionary<Filter>(body);
    else if (kind == QLatin1String("subtasks"))
        object = QVObject::fromDictionary<SubTask>(body);
    else if (kind == QLatin1String("comments"))
        object = QVObject::fromDictionary<TaskComment>(body);
    else if (kind == QLatin1String("daily_reviews"))
        object = QVObject::fromDictionary<DailyReview>(body);
    return object ? object->toDictionary() : json();
}

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included at
// the end, after the class is complete.
QUORVA_TEST_MAIN(TestQVSyncRandomConvergence)
#include "tst_QVSyncRandomConvergence.moc"
