/*
 * Tests the goal table against a real database file that is opened afresh for each test. Goals are
 * saved, renamed, re-keyed and destroyed through the table object, and the results are read back
 * both through its finders and with plain SQL, so that a fault in the finders cannot hide one in
 * the writes. Much of it concerns the copies of a goal's id and name kept in the task and project
 * rows, which must change together with the goal or not at all. The last test reads goals from a
 * database with an older layout.
 */
#include "DatabaseTestFixture.h"

#include "QVDBGoal.h"

#include <cstring>

using namespace DatabaseTest;

// Lets QVDate be used as a test data column and in QFETCH. The macro has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(QVDate)

namespace {

GoalPtr makeGoal(const QString &uuid, const QString &title, qint64 position = 0)
{
    auto goal = std::make_shared<Goal>();
    goal->setUuid(uuid);
    goal->setTitle(title);
    goal->setPosition(position);
    return goal;
}

// Takes fractions of a second. The tests use values such as .5, .25 and .125, which a double holds
// exactly, so dates can be compared for equality after a round trip.
QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

QStringList uuidsOf(const QList<GoalPtr> &goals)
{
    QStringList uuids;
    for (const GoalPtr &goal : goals)
        uuids << goal->uuid();
    return uuids;
}

} // namespace

class TestQVDBGoal : public QObject
{
    Q_OBJECT

    QString m_path;

    // Asks for the current database on each call instead of keeping a reference, because init()
    // opens a new one before each test.
    const QVDBGoal &table() const { return QVDatabase::current()->dbGoal(); }

    // Gives one text per row in the form "T1|G1|Fit", with "<null>" for a null column, ordered by
    // uuid so that it can be compared with a fixed list.
    QStringList references(const char *rowTable) const
    {
        return queryPlain(m_path, QStringLiteral("select zuuid, zgoal_id, zgoal_name from %1 order by zuuid")
                                      .arg(QLatin1String(rowTable)));
    }

    // Goal G1 "Fit" with task T1 and project P1 pointing at it, and T2 at another goal.
    void storeFitWithReferences()
    {
        // A failed QVERIFY in a helper leaves only the helper; the test is marked as failed but
        // the calling function goes on.
        QVERIFY(table().save(makeGoal(QStringLiteral("G1"), QStringLiteral("Fit"), 5)));
        // T2 points at G9, which has no row here. It is the control: work on G1 must leave its id
        // and name as they are.
        execPlain(m_path, QStringLiteral("insert into ztask (zuuid, zgoal_id, zgoal_name) values "
                                         "('T1', 'G1', 'Fit'), ('T2', 'G9', 'Other')"));
        execPlain(m_path, QStringLiteral("insert into zproject (zuuid, zgoal_id, zgoal_name) values ('P1', 'G1', 'Fit')"));
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        QVDate::setFixedNow(QVDate());
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup()
    {
        // Repeated here so that the time fixed by statesAndFinders() is dropped even when that
        // test stops early.
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    void rowRoundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<QVDate>("completed");
        QTest::addColumn<QVDate>("trashed");
        QTest::addColumn<QVDate>("archived");
        QTest::addColumn<bool>("fromServer");

        QTest::newRow("local open goal") << "Run 10 km" << "<null>" << qint64(3) << quint64(8) << QVDate() << QVDate()
                                         << QVDate() << false;
        // The position is one below the largest qint64 and would be rounded if it passed through a
        // double. The serial number is the largest quint64, which does not fit a signed 64-bit
        // integer.
        QTest::newRow("server, completed and archived")
            << "Ziel ✓ \"quoted\"" << "line 1\nline 2" << qint64(9223372036854775806) << quint64(18446744073709551615ULL)
            << at(1700000000.5) << QVDate() << at(1700000001.0) << true;
        // The position is -1099511627776, too large for 32 bits. The null title and the empty
        // notes check that the two are kept apart.
        QTest::newRow("trashed, negative position") << "<null>" << "" << -(qint64(1) << 40) << quint64(0) << QVDate()
                                                    << at(1.25) << QVDate() << true;
    }

    void rowRoundTrip()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(qint64, position);
        QFETCH(quint64, usn);
        QFETCH(QVDate, completed);
        QFETCH(QVDate, trashed);
        QFETCH(QVDate, archived);
        QFETCH(bool, fromServer);

        // "<null>" in the data stands for a null QString, which a text literal in the table cannot
        // express.
        const GoalPtr goal = makeGoal(QStringLiteral("G-1"), title == "<null>" ? QString() : title, position);
        goal->setNotes(notes == "<null>" ? QString() : notes);
        goal->setGroupby(QStringLiteral("context"));
        goal->setSerialNo(usn);
        goal->setCreated(at(1600000000.125));
        goal->setUpdated(at(1600000001.5));
        goal->setCompleted(completed);
        goal->setTrashed(trashed);
        goal->setArchived(archived);
        QVERIFY(table().save(goal, fromServer));

        const GoalPtr read = table().findById(QStringLiteral("G-1"));
        QVERIFY(read);
        QCOMPARE(read->title(), goal->title());
        // QString treats null and empty as equal, so the comparison above would not notice one
        // turning into the other.
        QCOMPARE(read->title().isNull(), goal->title().isNull());
        QCOMPARE(read->notes(), goal->notes());
        QCOMPARE(read->notes().isNull(), goal->notes().isNull());
        QCOMPARE(read->groupby(), goal->groupby());
        QCOMPARE(read->position(), position);
        // The serial number is stored only for a save that comes from the server. The local row
        // sets 8 and must read back 0.
        QCOMPARE(read->serialNo(), fromServer ? usn : quint64(0));
        QCOMPARE(read->created(), goal->created());
        QCOMPARE(read->updated(), goal->updated());
        QCOMPARE(read->completed(), completed);
        QCOMPARE(read->trashed(), trashed);
        QCOMPARE(read->archived(), archived);
        QVERIFY(read->deleted().isNull());
        QCOMPARE(table().positionForGoal(QStringLiteral("G-1")), position);
        // With a single row the maximum is that row's position, even when it is negative or the
        // goal is completed, trashed or archived.
        QCOMPARE(table().maxPosition(), position);
        QCOMPARE(table().findNameById(QStringLiteral("G-1")), goal->title());

        // Changes the object only, so the value that comes back after reloadPosition() can only be
        // the stored one.
        goal->setPosition(0);
        goal->reloadPosition();
        QCOMPARE(goal->position(), position);
    }

    void renameRewritesNameCopies()
    {
        storeFitWithReferences();
        // G9 had no row until now, so this save is an insert and not a rename. T2 keeps the name
        // "Other" although the goal is called "New".
        QVERIFY(table().save(makeGoal(QStringLiteral("G9"), QStringLiteral("New"))));
        QCOMPARE(references("ztask"), (QStringList{"T1|G1|Fit", "T2|G9|Other"}));

        // G1 exists under the title "Fit", so saving it with another title must also rewrite the
        // name in each task and project row that points at it.
        QVERIFY(table().save(makeGoal(QStringLiteral("G1"), QStringLiteral("Strong"))));
        QCOMPARE(references("ztask"), (QStringList{"T1|G1|Strong", "T2|G9|Other"}));
        QCOMPARE(references("zproject"), (QStringList{"P1|G1|Strong"}));
    }

    void destroyClearsIdAndNameTogether()
    {
        storeFitWithReferences();
        // The goal passed in carries no title, which shows that the rows to detach are found by
        // its uuid alone.
        QVERIFY(table().destroy(makeGoal(QStringLiteral("G1"), QString())));
        QCOMPARE(references("ztask"), (QStringList{"T1|<null>|<null>", "T2|G9|Other"}));
        QCOMPARE(references("zproject"), (QStringList{"P1|<null>|<null>"}));
        QVERIFY(!table().isExist(QStringLiteral("G1")));
    }

    // The goal's uuid change re-keys its row only; the synchroniser moves the task and project
    // references through their own tables.
    void uuidChangeRekeysTheRow()
    {
        storeFitWithReferences();
        QVERIFY(table().updateId(QStringLiteral("G1"), QStringLiteral("G1-server")));
        QVERIFY(!table().isExist(QStringLiteral("G1")));
        QCOMPARE(table().findNameById(QStringLiteral("G1-server")), QStringLiteral("Fit"));
        // T1 still names G1, which no longer has a row. A caller of updateId() has to move these
        // references itself.
        QCOMPARE(references("ztask"), (QStringList{"T1|G1|Fit", "T2|G9|Other"}));
        // An empty old uuid is refused, as there is no row it could mean.
        QVERIFY(!table().updateId(QString(), QStringLiteral("X")));
    }

    void failingStepRollsEverythingBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trigger");
        // The trigger strikes at the second table in two of the rows, so a change already made to
        // the tasks has to be undone as well.
        QTest::newRow("rename, project copy fails") << "rename" << "before update on zproject";
        QTest::newRow("destroy, project detach fails") << "destroy" << "before update on zproject";
        QTest::newRow("destroy, task detach fails") << "destroy" << "before update on ztask";
    }

    void failingStepRollsEverythingBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, trigger);
        storeFitWithReferences();
        // raise(abort) undoes the failing statement but leaves the transaction open, so the
        // earlier steps go away only if the table code rolls back.
        execPlain(m_path,
                  QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused by test'); end").arg(trigger));
        const QStringList rowsBefore = queryPlain(m_path, QStringLiteral("select * from zgoal"));
        const QStringList tasksBefore = references("ztask");
        const QStringList projectsBefore = references("zproject");

        // Loading the stored goal keeps its other fields as they are, so the rename differs from
        // the row in the title alone.
        const GoalPtr goal = table().findById(QStringLiteral("G1"));
        if (operation == "rename") {
            goal->setTitle(QStringLiteral("Strong"));
            QVERIFY(!table().save(goal));
        } else {
            QVERIFY(!table().destroy(goal));
        }
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from zgoal")), rowsBefore);
        QCOMPARE(references("ztask"), tasksBefore);
        QCOMPARE(references("zproject"), projectsBefore);
        // A transaction left open here would take in the writes that follow on this connection.
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
        // SQLite's message reached a local error report, kept although the write was rolled back.
        QVERIFY(queryPlain(m_path, QStringLiteral("select zexception from zexception where zrestype = 'goal'"))
                    .join('\n')
                    .contains(QStringLiteral("refused by test")));
    }

    void failedCommitAnswersNo()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // SQLite keeps this setting per connection, so it must be made on the manager's own
        // connection, the one that save() uses.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("pragma foreign_keys = on")));
        // The constraint is deferred, so it is checked at the commit and not at the insert. Saving
        // a goal fires the trigger, which adds a child without a parent; the insert itself
        // succeeds and only the commit fails.
        execPlain(m_path, QStringLiteral("create table zparent (id text primary key);"
                                         "create table zchild (pid text references zparent(id) deferrable initially deferred);"
                                         "create trigger orphan after insert on zgoal begin "
                                         "insert into zchild values ('missing'); end"));
        QVERIFY(!table().save(makeGoal(QStringLiteral("G1"), QStringLiteral("Fit"))));
        // SQLite leaves the transaction open after a commit fails on a deferred constraint, so the
        // code has to roll it back explicitly.
        QVERIFY(!SQLiteManager::isInTransaction(*db));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zgoal")), 0);
    }

    void emptyUuidIsRefused_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::newRow("none") << "<none>";
        QTest::newRow("empty") << "";
    }

    void emptyUuidIsRefused()
    {
        QFETCH(QString, uuid);
        // Saved as if from the server, so that source is no exception to the rule that a goal
        // needs a uuid.
        QVERIFY(!table().save(makeGoal(uuid == "<none>" ? QString() : uuid, QStringLiteral("Keyless")), true));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zgoal")), 0);
        QVERIFY(!logLines(QStringLiteral("isEmptyString")).isEmpty());
    }

    void hostileTitlesAreBound_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("quotes") << R"(It's "done")";
        QTest::newRow("statement end and comment") << "x'); delete from zgoal;--";
        QTest::newRow("unicode") << "目標 ✓ Ärger";
    }

    void hostileTitlesAreBound()
    {
        QFETCH(QString, title);
        // G1 exists as "Fit", so the save below is a rename and the title passes through the
        // updates of the task and project copies as well as the goal's own row.
        storeFitWithReferences();
        QVERIFY(table().save(makeGoal(QStringLiteral("G1"), title)));
        QCOMPARE(references("ztask"), (QStringList{QStringLiteral("T1|G1|") + title, "T2|G9|Other"}));
        QCOMPARE(table().findIdByName(title), QStringLiteral("G1"));
        QCOMPARE(table().findByName(title, false).size(), 1);
        QCOMPARE(table().countOfGoalByName(title), 1);
        // G1 is the only goal with a row, so exactly one name shows that the table still holds it
        // and nothing else.
        QCOMPARE(table().findAllNames(), QStringList{title});
    }

    void statesAndFinders()
    {
        const QVDate now = at(1800000000.0);
        QVDate::setFixedNow(now);
        // Each letter in states sets one date: c completed, t trashed, a archived. An empty text
        // leaves the goal open.
        const auto store = [this](const char *uuid, const char *title, qint64 position, const char *states) {
            const GoalPtr goal = makeGoal(QString::fromLatin1(uuid), QString::fromUtf8(title), position);
            if (strchr(states, 'c'))
                goal->setCompleted(at(10));
            if (strchr(states, 't'))
                goal->setTrashed(at(20));
            if (strchr(states, 'a'))
                goal->setArchived(at(30));
            QVERIFY(table().save(goal));
        };
        // open2 is stored before open1 although its position is higher, so the lists below show an
        // order by position and not by insertion.
        store("open2", "Same", 2, "");
        store("open1", "Open", 1, "");
        store("done", "Same", 3, "c");
        store("doneTrashed", "Same", 4, "ct");
        store("trashed", "Bin", 5, "t");
        store("archived", "Same", 6, "ca");

        QCOMPARE(uuidsOf(table().findAll()), (QStringList{"open1", "open2"}));
        QCOMPARE(table().findAllNames(), (QStringList{"Open", "Same"}));
        // Of the three completed goals only "done" is listed; being trashed or archived takes the
        // other two out.
        QCOMPARE(uuidsOf(table().findInCompleted()), QStringList{"done"});
        QCOMPARE(uuidsOf(table().findInTrashed()), (QStringList{"doneTrashed", "trashed"}));
        QCOMPARE(uuidsOf(table().findByName(QStringLiteral("Same"), true)), (QStringList{"open2", "done"}));
        QCOMPARE(uuidsOf(table().findByName(QStringLiteral("Same"), false)), QStringList{"open2"});
        // The trashed goal of the same name is left out too, which leaves open2 and done.
        QCOMPARE(table().countOfGoalByName(QStringLiteral("Same")), 2);   // the completed one counts, not the archived
        // The only goal called "Bin" is trashed, so the name leads to no id.
        QCOMPARE(table().findIdByName(QStringLiteral("Bin")), QString());
        // The lower bound is inclusive, as open2 sits at 2. The goals at 3, 4 and 5 are inside the
        // range but not open, so they are skipped.
        QCOMPARE(uuidsOf(table().findGoalsWithPositionBetweenMin(2, 6)), QStringList{"open2"});
        QCOMPARE(table().maxPosition(), 6);

        // Archiving takes the completed goal that is not trashed; clearing marks the trashed deleted.
        QVERIFY(table().archiveCompleted());
        QCOMPARE(table().findById(QStringLiteral("done"))->archived(), now);
        QVERIFY(table().findById(QStringLiteral("doneTrashed"))->archived().isNull());
        QVERIFY(table().clearTrashed());
        QVERIFY(table().findInTrashed().isEmpty());
        // Clearing keeps the row and sets its deletion and update dates to the fixed now, so the
        // goal can still be found by uuid.
        QCOMPARE(table().findById(QStringLiteral("trashed"))->deleted(), now);
        QCOMPARE(table().findById(QStringLiteral("trashed"))->updated(), now);
        QCOMPARE(table().maxPosition(), 6);   // every row, in any state
    }

    void lookupsNeedExactlyOneRow()
    {
        QVERIFY(table().findById(QString()) == nullptr);
        QVERIFY(table().findNameById(QStringLiteral("")).isNull());
        // 0 is the answer for an unknown or empty uuid, and also a valid position, so it does not
        // tell whether the goal exists.
        QCOMPARE(table().positionForGoal(QStringLiteral("nobody")), 0);
        QCOMPARE(table().positionForGoal(QString()), 0);
        // The insert succeeds because the table does not force uuids to be unique. Lookups by uuid
        // treat such a pair as no result instead of choosing one.
        execPlain(m_path, QStringLiteral("insert into zgoal (zuuid, ztitle) values ('twice', 'A'), ('twice', null), "
                                         "('nameless', null)"));
        QVERIFY(!table().findById(QStringLiteral("twice")));
        QVERIFY(table().findNameById(QStringLiteral("twice")).isNull());
        // A null name can also mean a goal without a title: "nameless" has a row, as the next
        // check shows.
        QVERIFY(table().findNameById(QStringLiteral("nameless")).isNull());
        QVERIFY(table().findById(QStringLiteral("nameless")));
    }

    void readsTheOlderDatabase()
    {
        const QString legacyPath = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("legacy-goal.sqlite"));
        // Removes a file left by an earlier run; otherwise the create table below would fail
        // because the table exists.
        QFile::remove(legacyPath);
        SQLite::Database legacy(QFile::encodeName(legacyPath).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The older layout keys goals by zremoteid, keeps the position as a real and has no
        // columns for archiving or grouping. Two rows share the id R1.
        legacy.exec("create table zgoal (zremoteid text, zpos real, ztitle text, znotes text, zcreated real, "
                    "zcompleted real, ztrashed real, zdeleted real, zupdated real);"
                    "insert into zgoal values ('R1', 3.0, 'First', null, 1, null, null, null, 2);"
                    "insert into zgoal values ('R1', 12.0, 'Second', 'n', 5, 6, null, null, 7);");
        // Unlike findById(), this lookup accepts several rows for one id and here answers the
        // second. Its 12.0 becomes position 12, and fields without a column stay null.
        const GoalPtr goal = QVDBGoal::findGoal(QStringLiteral("R1"), legacy);
        QVERIFY(goal);
        QCOMPARE(goal->uuid(), QStringLiteral("R1"));
        QCOMPARE(goal->position(), 12);
        QCOMPARE(goal->title(), QStringLiteral("Second"));
        QCOMPARE(goal->completed(), at(6));
        QVERIFY(goal->archived().isNull() && goal->groupby().isNull());
        QVERIFY(!QVDBGoal::findGoal(QStringLiteral("R2"), legacy));

        // A database without the table must give no goal and a line in the log, not an exception
        // that reaches the caller.
        SQLite::Database empty(":memory:", SQLite::OPEN_READWRITE);
        QVERIFY(!QVDBGoal::findGoal(QStringLiteral("R1"), empty));
        QVERIFY(!logLines(QStringLiteral("last error:")).isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVDBGoal)
#include "tst_QVDBGoal.moc"
