/*
 * Checks contexts together with the copies of their id and name that task and project rows hold.
 * Renaming, deleting or changing the uuid of a context has to change those rows in the same
 * transaction, so most tests compare all three tables. Contexts go in through the table object;
 * tasks and projects are planted and read with plain SQL. Failures are forced by triggers and by a
 * constraint checked at commit, and must leave nothing behind unless the caller owns the
 * transaction. The last test reads a database with an older table layout through a static finder.
 * Tests may fix the clock, so it is reset before and after each one.
 */
#include "DatabaseTestFixture.h"

#include "QVDBContext.h"
#include "QVDBTransaction.h"

using namespace DatabaseTest;

// Allows dates as test data columns, which are passed through QVariant.
Q_DECLARE_METATYPE(QVDate)

namespace {

// Creation, update and deletion times stay null and the sequence number stays unset unless the
// test sets them.
ContextPtr makeContext(const QString &uuid, const QString &name, qint64 position = 0)
{
    auto context = std::make_shared<Context>();
    context->setUuid(uuid);
    context->setTitle(name);
    context->setPosition(position);
    return context;
}

QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

} // namespace

class TestQVDBContext : public QObject
{
    Q_OBJECT

    QString m_path;

    const QVDBContext &table() const { return QVDatabase::current()->dbContext(); }

    // "uuid|zcontext_id|zcontext_name" of every row of ztask or zproject.
    QStringList references(const char *rowTable) const
    {
        // A table name cannot be a bound parameter, so it is put into the text; the callers pass
        // literals only.
        return queryPlain(m_path, QStringLiteral("select zuuid, zcontext_id, zcontext_name from %1 order by zuuid")
                                      .arg(QLatin1String(rowTable)));
    }

    // Context C1 "Home" with task T1 and project P1 pointing at it, and T2 at another context.
    void storeHomeWithReferences()
    {
        // T2 refers to C9, for which no context row is stored here. It serves as the control that
        // must stay unchanged whatever happens to C1.
        QVERIFY(table().save(makeContext(QStringLiteral("C1"), QStringLiteral("Home"), 5)));
        execPlain(m_path, QStringLiteral("insert into ztask (zuuid, zcontext_id, zcontext_name) values "
                                         "('T1', 'C1', 'Home'), ('T2', 'C9', 'Other')"));
        execPlain(m_path,
                  QStringLiteral("insert into zproject (zuuid, zcontext_id, zcontext_name) values ('P1', 'C1', 'Home')"));
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        // Resets the clock that markDeletedDetachesAndKeepsTheRow() fixes, so that no test runs
        // with another's time.
        QVDate::setFixedNow(QVDate());
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    // Every field survives a store and a read; the sequence number only from server data.
    void rowRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<QVDate>("created");
        QTest::addColumn<QVDate>("deleted");
        QTest::addColumn<bool>("fromServer");

        QTest::newRow("local, plain") << "Office" << "<null>" << qint64(3) << quint64(9) << at(1700000000.25)
                                      << QVDate() << false;
        // The position is below the 32-bit range, and the sequence number is 2^64 - 1, beyond
        // SQLite's signed integers.
        QTest::newRow("server, wide numbers") << "Büro ✓" << "project" << qint64(-(qint64(1) << 40))
                                              << quint64(18446744073709551615ULL) << at(1.5) << QVDate() << true;
        // The position is one below the largest signed 64-bit value. The deletion date makes this
        // the row that findById() returns but findAll() leaves out.
        QTest::newRow("server, deleted, extreme position") << "Gone" << "time" << qint64(9223372036854775806)
                                                           << quint64(1) << QVDate() << at(1800000000.0) << true;
    }

    void rowRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, groupBy);
        QFETCH(qint64, position);
        QFETCH(quint64, usn);
        QFETCH(QVDate, created);
        QFETCH(QVDate, deleted);
        QFETCH(bool, fromServer);

        ContextPtr context = makeContext(QStringLiteral("C-1"), name, position);
        // "<null>" in the data stands for a null string, which a plain literal could not express.
        context->setGroupBy(groupBy == "<null>" ? QString() : groupBy);
        context->setSerialNo(usn);
        context->setCreated(created);
        context->setUpdated(at(1700000100.125));
        context->setDeleted(deleted);
        QVERIFY(table().save(context, fromServer));

        const ContextPtr read = table().findById(QStringLiteral("C-1"));
        QVERIFY(read);
        QCOMPARE(read->uuid(), context->uuid());
        QCOMPARE(read->title(), name);
        QCOMPARE(read->groupBy(), context->groupBy());
        QCOMPARE(read->groupBy().isNull(), context->groupBy().isNull());
        QCOMPARE(read->position(), position);
        // Local data leaves the number unstored, so the 9 of the first row comes back as 0.
        QCOMPARE(read->serialNo(), fromServer ? usn : quint64(0));
        QCOMPARE(read->created(), created);
        QCOMPARE(read->updated(), context->updated());
        QCOMPARE(read->deleted(), deleted);
        QCOMPARE(table().positionForContext(QStringLiteral("C-1")), position);
        // Holds for the deleted context and for the one at -2^40 too, so the maximum neither skips
        // deleted rows nor starts from 0.
        QCOMPARE(table().maxPosition(), position);
        QCOMPARE(table().findAll().size(), deleted.isValid() ? 0 : 1);

        // The context's own position refresh goes through the table.
        context->setPosition(0);
        // The position is set to 0 first, so the value compared next can only have come from the
        // table.
        context->reloadPosition();
        QCOMPARE(context->position(), position);
    }

    void renameRewritesNameCopies()
    {
        storeHomeWithReferences();
        // A new context changes no task or project row.
        QVERIFY(table().save(makeContext(QStringLiteral("C9"), QStringLiteral("Renamed before stored"))));
        // T2 already refers to C9 but keeps "Other": a first save inserts the context and does not
        // touch the copies.
        QCOMPARE(references("ztask"), (QStringList{"T1|C1|Home", "T2|C9|Other"}));

        QVERIFY(table().save(makeContext(QStringLiteral("C1"), QStringLiteral("Garden"), 5)));
        // The second save of C1 finds its row, so the new name also reaches the task and project
        // that refer to it.
        QCOMPARE(references("ztask"), (QStringList{"T1|C1|Garden", "T2|C9|Other"}));
        QCOMPARE(references("zproject"), (QStringList{"P1|C1|Garden"}));
        QCOMPARE(table().findNameById(QStringLiteral("C1")), QStringLiteral("Garden"));
    }

    void markDeletedDetachesAndKeepsTheRow()
    {
        storeHomeWithReferences();
        const QVDate now = at(1800000000.5);
        // With a fixed clock both times can be compared exactly, in the caller's object as well as
        // in the stored row.
        QVDate::setFixedNow(now);
        const ContextPtr context = table().findById(QStringLiteral("C1"));
        QVERIFY(table().markDeleted(context));
        QCOMPARE(context->deleted(), now);
        QCOMPARE(context->updated(), now);

        // Detaching clears both the id and the name copy, so no task shows the name of a context
        // it no longer has.
        QCOMPARE(references("ztask"), (QStringList{"T1|<null>|<null>", "T2|C9|Other"}));
        QCOMPARE(references("zproject"), (QStringList{"P1|<null>|<null>"}));
        const ContextPtr stored = table().findById(QStringLiteral("C1"));
        QVERIFY(stored);
        QCOMPARE(stored->deleted(), now);
        QCOMPARE(stored->updated(), now);
        QVERIFY(table().findAll().isEmpty());
        // A deleted context gives its name free, while its uuid remains taken by the kept row.
        QVERIFY(!table().isNameExisted(QStringLiteral("Home")));
        QVERIFY(table().findIdByName(QStringLiteral("Home")).isNull());
        QVERIFY(table().isIdExisted(QStringLiteral("C1")));
    }

    void blankUuidsNeedNoDeletion_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::newRow("none") << "<none>";
        QTest::newRow("empty") << "";
        QTest::newRow("null text") << "<null>";
    }

    void blankUuidsNeedNoDeletion()
    {
        QFETCH(QString, uuid);
        storeHomeWithReferences();
        const ContextPtr context = makeContext(uuid == "<none>" ? QString() : uuid, QStringLiteral("Home"));
        // A blank uuid means there is nothing to delete: the call answers true and leaves the
        // object without a deletion date.
        QVERIFY(table().markDeleted(context));
        QVERIFY(context->deleted().isNull());
        QVERIFY(table().destroy(context));
        QCOMPARE(references("ztask"), (QStringList{"T1|C1|Home", "T2|C9|Other"}));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcontext")), 1);
    }

    void destroyDetachesAndRemoves()
    {
        storeHomeWithReferences();
        // The object has only a uuid and no title, which is enough to find the row and its
        // references.
        QVERIFY(table().destroy(makeContext(QStringLiteral("C1"), QString())));
        QCOMPARE(references("ztask"), (QStringList{"T1|<null>|<null>", "T2|C9|Other"}));
        QCOMPARE(references("zproject"), (QStringList{"P1|<null>|<null>"}));
        QVERIFY(!table().findById(QStringLiteral("C1")));
        QVERIFY(!table().isIdExisted(QStringLiteral("C1")));
    }

    void uuidChangeMovesReferences()
    {
        storeHomeWithReferences();
        // Only the id moves; the name copies in task and project stay "Home".
        QVERIFY(table().updateId(QStringLiteral("C1"), QStringLiteral("C1-server")));
        QCOMPARE(references("ztask"), (QStringList{"T1|C1-server|Home", "T2|C9|Other"}));
        QCOMPARE(references("zproject"), (QStringList{"P1|C1-server|Home"}));
        QVERIFY(!table().isIdExisted(QStringLiteral("C1")));
        QCOMPARE(table().findNameById(QStringLiteral("C1-server")), QStringLiteral("Home"));

        // An empty new uuid is refused, since it would leave a row that cannot be looked up; the
        // old uuid remains in place.
        QVERIFY(!table().updateId(QStringLiteral("C1-server"), QString()));
        QVERIFY(table().isIdExisted(QStringLiteral("C1-server")));
    }

    // A statement that fails in the middle of a write undoes the whole call: the context row and
    // every reference stay as they were, and the caller's object keeps its former times.
    void failingStepRollsEverythingBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trigger");
        // Each trigger refuses one kind of write within the call. Any other write that the call
        // has already made must be undone with it.
        QTest::newRow("rename, project copy fails") << "rename" << "before update on zproject";
        QTest::newRow("soft delete, project detach fails") << "markDeleted" << "before update on zproject";
        QTest::newRow("destroy, row delete fails") << "destroy" << "before delete on zcontext";
        QTest::newRow("uuid change, project move fails") << "updateId" << "before update on zproject";
    }

    void failingStepRollsEverythingBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, trigger);
        storeHomeWithReferences();
        execPlain(m_path,
                  QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused by test'); end").arg(trigger));
        // Selecting all columns catches a change in any field of the row, not just in id or name.
        const QStringList rowsBefore = queryPlain(m_path, QStringLiteral("select * from zcontext"));
        const QStringList tasksBefore = references("ztask");
        const QStringList projectsBefore = references("zproject");

        const ContextPtr context = table().findById(QStringLiteral("C1"));
        // Starts as true, so an operation that never reported its failure would be caught by the
        // check after the branches.
        bool ok = true;
        if (operation == "rename") {
            context->setTitle(QStringLiteral("Garden"));
            ok = table().save(context);
        } else if (operation == "markDeleted") {
            ok = table().markDeleted(context);
            // The stored row is not the only thing to restore: the caller's object must not look
            // deleted when nothing was stored.
            QVERIFY(context->deleted().isNull());
            QVERIFY(context->updated().isNull());
        } else if (operation == "destroy") {
            ok = table().destroy(context);
        } else {
            ok = table().updateId(QStringLiteral("C1"), QStringLiteral("C2"));
        }
        QVERIFY(!ok);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from zcontext")), rowsBefore);
        QCOMPARE(references("ztask"), tasksBefore);
        QCOMPARE(references("zproject"), projectsBefore);
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
        QVERIFY(!logLines(QStringLiteral("bRetCode")).isEmpty());
        // SQLite's message reached a local error report, kept although the write was rolled back.
        QVERIFY(queryPlain(m_path, QStringLiteral("select zexception from zexception where zrestype = 'context'"))
                    .join('\n')
                    .contains(QStringLiteral("refused by test")));
    }

    // Inside a transaction that the caller opened, a failing call leaves the decision to the
    // caller: its transaction stays open with its earlier work.
    void joinedTransactionIsLeftToItsOwner()
    {
        storeHomeWithReferences();
        execPlain(m_path, QStringLiteral("create trigger refuse before update on zproject begin "
                                         "select raise(abort, 'refused by test'); end"));
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // Opens the outer transaction, and ownsTransaction() confirms that no earlier one was
        // still open.
        QVDBTransaction batch(*db);
        QVERIFY(batch.ownsTransaction());
        QVERIFY(table().save(makeContext(QStringLiteral("C7"), QStringLiteral("Batch"))));
        // The trigger makes the detaching of the project fail. raise(abort) undoes only that
        // statement and leaves the transaction open, so what follows is up to the batch.
        QVERIFY(!table().markDeleted(table().findById(QStringLiteral("C1"))));
        QVERIFY(SQLiteManager::isInTransaction(*db));
        QVERIFY(batch.commit());
        // C7 was saved before the failure and is stored by the batch's commit, so markDeleted()
        // did not roll back the work of others.
        QVERIFY(table().findById(QStringLiteral("C7")));
    }

    // A commit that fails (here a deferred constraint checked only at commit) is rolled back and
    // answers false: nothing of the call is stored.
    void failedCommitAnswersNo()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // Foreign keys are switched on per connection and only outside a transaction, so this
        // comes before save() on the manager's connection.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("pragma foreign_keys = on")));
        // zparent stays empty, so the row the trigger adds to zchild has no parent. The deferred
        // check lets the insert pass and refuses the commit.
        execPlain(m_path, QStringLiteral("create table zparent (id text primary key);"
                                         "create table zchild (pid text references zparent(id) deferrable initially deferred);"
                                         "create trigger orphan after insert on zcontext begin "
                                         "insert into zchild values ('missing'); end"));
        QVERIFY(!table().save(makeContext(QStringLiteral("C1"), QStringLiteral("Home"))));
        QVERIFY(!SQLiteManager::isInTransaction(*db));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcontext")), 0);
        // The row written by the trigger belongs to the same transaction, so it has to vanish with
        // the context.
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zchild")), 0);
    }

    // A context without uuid would be a row that can never be found or changed again.
    void emptyUuidIsRefused_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::newRow("none") << "<none>";
        QTest::newRow("empty") << "";
    }

    void emptyUuidIsRefused()
    {
        QFETCH(QString, uuid);
        // Passed as server data, to show that a missing uuid is refused for that source too.
        QVERIFY(!table().save(makeContext(uuid == "<none>" ? QString() : uuid, QStringLiteral("Keyless")), true));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcontext")), 0);
        QVERIFY(!logLines(QStringLiteral("isEmptyString")).isEmpty());
    }

    // Names and ids are bound, never pasted: quotes, comment markers and Unicode arrive as they are.
    void hostileTextsAreBound_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << "C1" << R"(O'Brien "the" 'office')";
        QTest::newRow("statement end and comment") << "C1" << "x'); drop table ztask;--";
        // The name ends in a zero-width space, which would be lost if the text were trimmed or
        // cleaned on its way.
        QTest::newRow("unicode") << "C1" << "仕事 ✓ Büro \u200b";
        QTest::newRow("like wildcards") << "C1" << "%_\\";
        // Pasted into a condition, this uuid would be true for all rows and rename or detach the
        // bystander as well.
        QTest::newRow("hostile uuid") << "C1' or '1'='1" << "Home";
    }

    void hostileTextsAreBound()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, name);
        QVERIFY(table().save(makeContext(uuid, QStringLiteral("plain"))));
        QVERIFY(table().save(makeContext(QStringLiteral("bystander"), QStringLiteral("plain too"))));
        execPlain(m_path, QStringLiteral("insert into ztask (zuuid) values ('T1'), ('T2')"));
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // The uuid may contain quotes, so the test binds it too instead of building it into the
        // plain SQL used elsewhere.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("update ztask set zcontext_id = ? where zuuid = 'T1'"),
                                             {uuid}));

        // The row exists already, so this is a rename and must carry the new name into task T1.
        QVERIFY(table().save(makeContext(uuid, name)));
        QCOMPARE(table().findNameById(uuid), name);
        QCOMPARE(table().findIdByName(name), uuid);
        QVERIFY(table().isNameExisted(name));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zcontext_name from ztask where zuuid = 'T1'")),
                 QStringList{name});
        QCOMPARE(table().findNameById(QStringLiteral("bystander")), QStringLiteral("plain too"));

        QVERIFY(table().updateId(uuid, uuid + QStringLiteral("-new")));
        QCOMPARE(table().findIdByName(name), uuid + QStringLiteral("-new"));
        QVERIFY(table().markDeleted(table().findById(uuid + QStringLiteral("-new"))));
        // T1 has just been detached, and T2 never had a context, so both appear.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zuuid from ztask where zcontext_id is null order by zuuid")),
                 (QStringList{"T1", "T2"}));
        // Only the bystander is left in the list, and the count below shows that ztask was neither
        // dropped nor emptied.
        QCOMPARE(table().findAll().size(), 1);
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztask")), 2);
    }

    void findersAndPositions()
    {
        // Both calls answer 0 when there is nothing to find, so a caller cannot tell that from a
        // real position 0.
        QCOMPARE(table().maxPosition(), 0);
        QCOMPARE(table().positionForContext(QStringLiteral("nobody")), 0);
        // 2^33 = 8589934592 does not fit in 32 bits; cut short, it would become 0 and change the
        // order.
        const qint64 wide = qint64(1) << 33;
        const struct
        {
            const char *uuid;
            const char *name;
            qint64 position;
            double created;
        } rows[] = {{"A", "Alpha", wide, 10}, {"B", "Beta", 1, 10}, {"C", "Gamma", 1, 20}, {"D", "Delta", -wide, 5}};
        for (const auto &row : rows) {
            const ContextPtr context = makeContext(row.uuid, row.name, row.position);
            context->setCreated(at(row.created));
            QVERIFY(table().save(context));
        }
        // A row with an empty name is never read back.
        execPlain(m_path, QStringLiteral("insert into zcontext (zuuid, zname, zpos) values ('E', '', 0)"));

        QStringList order;
        for (const ContextPtr &context : table().findAll())
            order << context->uuid();
        // B and C share position 1; C was created at 20 and B at 10, so C comes first.
        QCOMPARE(order, (QStringList{"D", "C", "B", "A"}));   // position, then newest first
        QCOMPARE(table().findAllName(), (QStringList{"Delta", "Gamma", "Beta", "Alpha"}));
        QVERIFY(!table().findById(QStringLiteral("E")));
        // The existence test counts the row although findById() passes over it, so the two can
        // disagree for an empty name.
        QVERIFY(table().isIdExisted(QStringLiteral("E")));
        QVERIFY(!logLines(QStringLiteral("Found a context with empty name in local database")).isEmpty());
        // An empty name is counted like any other, but never looked up.
        QVERIFY(table().isNameExisted(QString::fromLatin1("")));
        QVERIFY(table().findIdByName(QString()).isNull());

        QCOMPARE(table().maxPosition(), wide);
        QCOMPARE(table().positionForContext(QStringLiteral("D")), -wide);
        // The range includes its upper end: B and C at 1 and A at 2^33 make three.
        QCOMPARE(table().findContextsWithPositionBetweenMin(0, wide).size(), 3);   // E (empty name) is skipped
        // The lower end is included as well: D at -2^33, B and C make three, again without E at 0.
        QCOMPARE(table().findContextsWithPositionBetweenMin(-wide, 1).size(), 3);
        QVERIFY(table().findById(QString()) == nullptr);
    }

    // The older database's rows: remote id as uuid, grouping from ZGROUP_BY; the last matching
    // row wins and an empty name is kept.
    void readsTheOlderDatabase()
    {
        const QString legacyPath = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("legacy-context.sqlite"));
        // A file left by an earlier run would make "create table" fail, so it is removed first.
        QFile::remove(legacyPath);
        SQLite::Database legacy(QFile::encodeName(legacyPath).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        legacy.exec("create table zcontext (zremoteid text, zname text, zdeleted real, zcreated real, zupdated real, "
                    "zpos integer, zgroup_by text);"
                    "insert into zcontext values ('R1', 'First', null, 1.5, 2.5, 7, 'project');"
                    "insert into zcontext values ('R1', '', null, 3.5, 4.5, 8589934592, 'time');");
        // The finder is static and takes the connection as an argument, so it does not depend on
        // the current database that init() opened.
        const ContextPtr context = QVDBContext::findContext(QStringLiteral("R1"), legacy);
        QVERIFY(context);
        QCOMPARE(context->uuid(), QStringLiteral("R1"));
        QCOMPARE(context->title(), QString::fromLatin1(""));
        // The values come from the second of the two R1 rows, and this position again needs more
        // than 32 bits.
        QCOMPARE(context->position(), qint64(8589934592));
        QCOMPARE(context->groupBy(), QStringLiteral("time"));
        QCOMPARE(context->created(), at(3.5));
        QCOMPARE(context->updated(), at(4.5));
        // The older table has no column for a sequence number, so the context keeps 0.
        QCOMPARE(context->serialNo(), quint64(0));
        QVERIFY(!QVDBContext::findContext(QStringLiteral("R2"), legacy));
    }
};

QUORVA_TEST_MAIN(TestQVDBContext)
#include "tst_QVDBContext.moc"
