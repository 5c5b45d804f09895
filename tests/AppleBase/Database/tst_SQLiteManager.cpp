/*
 * Exercises the SQLite layer against real database files: SQL is built from JSON dictionaries, run
 * with bound values, and the stored result is read back. Before each test, and before each data
 * row of a test, init opens a fresh database through the shared manager and keeps its connection
 * and path. Many tests write through that connection and check by path with queryPlain, so a value
 * is also seen without the result set readers being tested. Functions ending in _data feed rows to
 * the test of the same name. Further tests cover transactions, kept statements and the removal of
 * copied rows when a store opens.
 */
#include "DatabaseTestFixture.h"

#include "QVDBTransaction.h"
#include "QVTypeChecked.h"

#include <QFileInfo>
#include <limits>
#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using nlohmann::json;

class TestSQLiteManager : public QObject
{
    Q_OBJECT

    SQLite::Database *m_db = nullptr;
    // Path of the database file that init opened. execPlain and queryPlain take it to work on the
    // file over a connection other than m_db.
    QString m_path;

private Q_SLOTS:
    // Qt Test runs this before each data row too, so no row sees what another stored. A QVERIFY
    // that fails here makes Qt Test skip the test function, which is why the tests use m_db
    // without checking it.
    void init()
    {
        // The log starts anew before the database opens, because several tests count the lines in
        // it and expect an exact number.
        restartLog();
        m_path = openFreshDatabase();
        m_db = SQLiteManager::sharedInstance().db();
        QVERIFY(m_db);
    }

    void cleanup() { UnInitQuorvaLog(); }

    // Each row holds a dictionary and the four statements expected from it. A json object keeps
    // its keys sorted by name, so the column order in the expected text follows the names and not
    // the order in which the dictionary was written.
    void buildersNameEachKeyOnce_data()
    {
        QTest::addColumn<QString>("dictionary");
        QTest::addColumn<QString>("insertSql");
        QTest::addColumn<QString>("updateSql");
        QTest::addColumn<QString>("taskMasterSql");
        QTest::addColumn<QString>("taskInstanceSql");
        // The key column stands both in the set list and in the where clause. Both places use the
        // one parameter :ZUUID, so a single dictionary entry serves them.
        QTest::newRow("key only") << R"({"ZUUID": "a"})"
                                  << "insert into zbox (ZUUID) values (:ZUUID)"
                                  << "update zbox set ZUUID=:ZUUID where ZUUID=:ZUUID"
                                  << "update zbox set ZUUID=:ZUUID where ZUUID=:ZUUID and (zrepeatno is null or zrepeatno = '')"
                                  << "update zbox set ZUUID=:ZUUID where ZUUID=:ZUUID and ZREPEATNO=:ZREPEATNO";
        // The two task statements leave ZREPEATNO out of the set list, so a task update cannot
        // change which occurrence a row stands for. The instance form uses it only to find the
        // row. ZTITLE is null here and is still named, so null is a value to store and not a
        // column to pass over.
        QTest::newRow("repeat number first") << R"({"ZREPEATNO": "20240101", "ZTITLE": null, "ZUUID": "a"})"
                                             << "insert into zbox (ZREPEATNO, ZTITLE, ZUUID) values (:ZREPEATNO, :ZTITLE, :ZUUID)"
                                             << "update zbox set ZREPEATNO=:ZREPEATNO, ZTITLE=:ZTITLE, ZUUID=:ZUUID where ZUUID=:ZUUID"
                                             << "update zbox set ZTITLE=:ZTITLE, ZUUID=:ZUUID where ZUUID=:ZUUID and (zrepeatno is null or zrepeatno = '')"
                                             << "update zbox set ZTITLE=:ZTITLE, ZUUID=:ZUUID where ZUUID=:ZUUID and ZREPEATNO=:ZREPEATNO";
        // Only the upper-case spelling is left out of the set list. The row also shows that the
        // builders do not ask for the key among the entries: the where clause names :ZUUID
        // although the dictionary has none.
        QTest::newRow("lower-case repeat number is an ordinary column")
            << R"({"zrepeatno": "x"})" << "insert into zbox (zrepeatno) values (:zrepeatno)"
            << "update zbox set zrepeatno=:zrepeatno where ZUUID=:ZUUID"
            << "update zbox set zrepeatno=:zrepeatno where ZUUID=:ZUUID and (zrepeatno is null or zrepeatno = '')"
            << "update zbox set zrepeatno=:zrepeatno where ZUUID=:ZUUID and ZREPEATNO=:ZREPEATNO";
    }

    void buildersNameEachKeyOnce()
    {
        QFETCH(QString, dictionary);
        const json parameters = json::parse(dictionary.toStdString());
        const QString table = QStringLiteral("zbox");
        const QString key = QStringLiteral("ZUUID");
        QTEST(SQLiteManager::sqlForInsertOfTable(table, parameters), "insertSql");
        QTEST(SQLiteManager::sqlForUpdateOfTable(table, parameters, key), "updateSql");
        // The last argument picks the where clause: false aims at the master row, whose repeat
        // number is null or empty, and true at the one instance with the given repeat number.
        QTEST(SQLiteManager::sqlForUpdateOfTaskWithTablename(table, parameters, key, false), "taskMasterSql");
        QTEST(SQLiteManager::sqlForUpdateOfTaskWithTablename(table, parameters, key, true), "taskInstanceSql");
    }

    // An update built without a key column would have no usable where clause, so the builders
    // answer with a null string. One call passes a null key and the other an empty one, and both
    // count as missing.
    void updateBuildersRefuseAnEmptyKey()
    {
        const json parameters = {{"ZUUID", "a"}};
        QVERIFY(SQLiteManager::sqlForUpdateOfTable(QStringLiteral("zbox"), parameters, QString()).isNull());
        QVERIFY(SQLiteManager::sqlForUpdateOfTaskWithTablename(QStringLiteral("ztask"), parameters, QStringLiteral(""), true)
                    .isNull());
        const QStringList asserts = logLines(QStringLiteral("[Assert]"));
        // One assert line for each of the two refused calls, so neither builder refuses silently.
        QCOMPARE(asserts.size(), 2);
        QVERIFY(asserts.first().endsWith(QStringLiteral("Empty identifierKey")));
    }

    void taskUpdatesMatchMasterOrInstance()
    {
        // Two rows share the uuid 't' and differ only in their repeat number. The row 'u' has an
        // empty repeat number, which must count as a master just as NULL does.
        execPlain(m_path, QStringLiteral("insert into ZTASK (ZUUID, ZREPEATNO, ZTITLE) values "
                                         "('t', NULL, 'master'), ('t', '20240102', 'instance'), ('u', '', 'other')"));
        // The null repeat number is in the dictionary but not in the master statement, so it is
        // not bound. Matching it with an equals sign would find nothing, since NULL equals nothing
        // in SQL; the master form therefore tests with "is null".
        json master = {{"ZUUID", "t"}, {"ZREPEATNO", nullptr}, {"ZTITLE", "master 2"}};
        QVERIFY(SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, SQLiteManager::sqlForUpdateOfTaskWithTablename(QStringLiteral("ztask"), master, QStringLiteral("ZUUID"), false),
            master));
        // The repeat number is needed here, as the where clause names :ZREPEATNO. Only the second
        // row matches; the master 't' must keep the title it was given above.
        json instance = {{"ZUUID", "t"}, {"ZREPEATNO", "20240102"}, {"ZTITLE", "instance 2"}};
        QVERIFY(SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, SQLiteManager::sqlForUpdateOfTaskWithTablename(QStringLiteral("ztask"), instance, QStringLiteral("ZUUID"), true),
            instance));
        // No repeat number is given at all, and the master form still reaches the row 'u' through
        // its test for an empty one.
        json emptyRepeat = {{"ZUUID", "u"}, {"ZTITLE", "other 2"}};
        QVERIFY(SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, SQLiteManager::sqlForUpdateOfTaskWithTablename(QStringLiteral("ztask"), emptyRepeat, QStringLiteral("ZUUID"), false),
            emptyRepeat));
        // Ordering by Z_PK gives the rows back in the order they were inserted. The output tells a
        // NULL repeat number, shown as <null>, from an empty one, shown as nothing between the
        // bars.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID, ZREPEATNO, ZTITLE from ZTASK order by Z_PK")),
                 (QStringList{"t|<null>|master 2", "t|20240102|instance 2", "u||other 2"}));
    }

    // Outside texts travel only as bound values: quotes, comment markers, parameter and
    // placeholder look-alikes and every script come back exactly as given.
    void valuesAreStoredExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("O'Brien said \"hi\"");
        QTest::newRow("statement break") << QStringLiteral("x'); DROP TABLE ZTASK;--");
        QTest::newRow("parameter look-alikes") << QStringLiteral(":ZUUID ? %1 %@ %d");
        QTest::newRow("unicode") << QStringLiteral("Ünïcödé 中文 🎉 \u200f");
        QTest::newRow("empty") << QStringLiteral("");
        // The length is given because the text would otherwise end at the nul. With 3 it holds
        // 'a', the nul and 'b'.
        QTest::newRow("embedded nul") << QString::fromUtf8("a\0b", 3);
    }

    // The text takes both routes into the database: by name into ZUUID and ZNAME, and by position
    // into ZGROUPBY. It is also the value searched for, so finding the row already shows that the
    // stored and the bound text are equal to SQLite.
    void valuesAreStoredExactly()
    {
        QFETCH(QString, text);
        json parameters = json::object();
        setSQLValue(parameters, "ZUUID", text);
        setSQLValue(parameters, "ZNAME", text);
        QVERIFY(SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, SQLiteManager::sqlForInsertOfTable(QStringLiteral("zcontext"), parameters), parameters));
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("update zcontext set ZGROUPBY = ? where ZUUID = ?"),
                                             {text, text}));

        std::unique_ptr<QVResultSet> rows =
            SQLiteManager::executeQuery(*m_db, QStringLiteral("select * from zcontext where zuuid = ?"), {text});
        QVERIFY(rows && rows->next());
        QCOMPARE(rows->stringForColumn("zname"), text);
        // QCOMPARE takes a null QString and an empty one as equal, so the row with the empty text
        // needs this separate check that it did not come back as NULL.
        QVERIFY(!rows->stringForColumn("ZNAME").isNull());
        QCOMPARE(rows->stringForColumn("ZGROUPBY"), text);
        QVERIFY(!rows->next());
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztask")), 0);   // still there
        // Still one row: the positional update changed the row that the insert made.
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zcontext")), 1);
    }

    // Texts bound by position are stored as the very bytes QString::toUtf8 makes of them, one
    // that has a lone surrogate included, next to other texts of the same row; an empty text
    // stays text, apart from NULL.
    void positionalTextsStoreTheBytesOfToUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("plain words 123");
        QTest::newRow("latin and cjk") << QStringLiteral("Ünïcödé 中文字");
        QTest::newRow("emoji") << QStringLiteral("🎉 done 👍🏽");
        QTest::newRow("noncharacters and bom") << QString::fromUtf16(u"\uFEFFa\uFFFE\uFFFFb");
        QTest::newRow("embedded nul") << QString::fromUtf8("a\0b", 3);
        QTest::newRow("empty") << QStringLiteral("");
        // Builds a text from bare UTF-16 units, since a string literal may not name a lone
        // surrogate. The QString constructor copies the units, so the result outlives the list.
        const auto units = [](std::initializer_list<char16_t> list) {
            return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
        };
        QTest::newRow("lone high surrogate at the end") << units({u'a', 0xD83D});
        QTest::newRow("lone high surrogate inside") << units({0xD83D, u'a', u'b'});
        QTest::newRow("lone low surrogate") << units({u'x', 0xDE00, u'y'});
        QTest::newRow("surrogates in reverse order") << units({0xDE00, 0xD83D});
        // The first unit has no partner, while the second and third form one character, U+1F600. A
        // converter that paired the first two units or dropped the wrong one would show here.
        QTest::newRow("pair after a lone one") << units({0xD83D, 0xD83D, 0xDE00});
    }

    void positionalTextsStoreTheBytesOfToUtf8()
    {
        QFETCH(QString, text);
        const QString after = QStringLiteral("après");
        // The text is bound first and third with another text between them, so bytes that ran into
        // a neighbour or moved along would show. The last two values set a null string against an
        // empty one: the first must be stored as NULL, the second as text.
        QVERIFY(SQLiteManager::executeUpdate(
            *m_db, QStringLiteral("insert into zbox (ZUUID, ZTYPE, ZGROUPBY, ZUSN, ZPOS) values (?, ?, ?, ?, ?)"),
            {text, after, text, QString(), QStringLiteral("")}));
        // Upper case, because SQLite's hex() writes its digits that way.
        const auto hex = [](const QString &value) { return QString::fromLatin1(value.toUtf8().toHex().toUpper()); };
        // Comparing hex digits keeps any decoding on the way back out of the check. For the empty
        // text the expected row is "|text|617072C3A873||null|text", and for the text with a nul
        // the first field is 610062.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select hex(ZUUID), typeof(ZUUID), hex(ZTYPE), hex(ZGROUPBY), "
                                                   "typeof(ZUSN), typeof(ZPOS) from zbox")),
                 QStringList{QStringLiteral("%1|text|%2|%1|null|text").arg(hex(text), hex(after))});
    }

    void numbersAndDatesKeepTheirFullValue_data()
    {
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<double>("seconds");
        QTest::newRow("small") << quint64(5) << qint64(-1) << 0.0;
        // SQLite integers are signed 64-bit, so an unsigned value above 2^63 - 1 is stored under
        // the same bits as a negative one. 2^63 + 1 becomes -9223372036854775807 and must come
        // back as it was.
        QTest::newRow("above 2^63") << (quint64(1) << 63) + 1 << std::numeric_limits<qint64>::max() << 1700000000.123456;
        // The largest unsigned value is stored as -1. The seconds are negative, which is a moment
        // before 1970.
        QTest::newRow("largest") << std::numeric_limits<quint64>::max() << std::numeric_limits<qint64>::min() + 1
                                 << -86400.5;
        // 2^40 does not fit in 32 bits, so a value cut to an int on the way would be noticed.
        QTest::newRow("2^40") << quint64(1) << (qint64(1) << 40) << 1e-6;
    }

    // Writes numbers, dates and a bool by name and reads each back through the getter of its type.
    // The null date must become NULL, while zero seconds must stay a date.
    void numbersAndDatesKeepTheirFullValue()
    {
        QFETCH(quint64, usn);
        QFETCH(qint64, position);
        QFETCH(double, seconds);
        const QVDate date = QVDate::fromTimeIntervalSince1970(seconds);
        json parameters = json::object();
        setSQLValue(parameters, "ZUUID", QStringLiteral("g"));
        setSQLValue(parameters, "ZUSN", usn);
        setSQLValue(parameters, "ZPOS", position);
        setSQLValue(parameters, "ZCREATED", date);
        setSQLValue(parameters, "ZUPDATED", QVDate());
        setSQLValue(parameters, "ZTITLE", true);
        QVERIFY(SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, SQLiteManager::sqlForInsertOfTable(QStringLiteral("zgoal"), parameters), parameters));

        std::unique_ptr<QVResultSet> rows = SQLiteManager::executeQuery(*m_db, QStringLiteral("select * from zgoal"));
        QVERIFY(rows && rows->next());
        QCOMPARE(rows->unsignedLongLongIntForColumn("ZUSN"), usn);
        QCOMPARE(rows->longLongIntForColumn("ZPOS"), position);
        QCOMPARE(rows->dateForColumn("ZCREATED"), date);   // 0.0 is a date, not none
        QVERIFY(rows->dateForColumn("ZUPDATED").isNull());
        QVERIFY(rows->boolForColumn("ZTITLE"));
        QVERIFY(!rows->boolForColumn("ZDELETED"));          // NULL reads as NO
        QCOMPARE(rows->longLongIntForColumn("ZDELETED"), 0);
        // Dates are stored as floating-point seconds, even when the value is whole, as 0.0 is in
        // the first row.
        QCOMPARE(rows->objectForColumn("ZCREATED").type(), QVSQLValue::Type::Real);
        // The type must be integer: a floating-point column value would lose digits beyond 2^53.
        // The cast gives the signed form SQLite prints, so the largest value is expected as
        // "integer|-1|null".
        QCOMPARE(queryPlain(m_path, QStringLiteral("select typeof(ZUSN), ZUSN, typeof(ZUPDATED) from zgoal")),
                 QStringList{QStringLiteral("integer|%1|null").arg(qint64(usn))});
    }

    // A date column read back from each type SQLite may hold there.
    void datesOfEveryStoredType_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("none");
        QTest::addColumn<double>("seconds");
        QTest::newRow("real") << QStringLiteral("1718532000.25") << false << 1718532000.25;
        QTest::newRow("integer") << QStringLiteral("1718532000") << false << 1718532000.0;
        QTest::newRow("text") << QStringLiteral("'1718532000.5'") << false << 1718532000.5;
        // The blob holds the byte of the character '1', yet it is expected to read as zero
        // seconds. It is still a date, unlike NULL in the next row, which also gives 0.0 seconds
        // but is none.
        QTest::newRow("blob") << QStringLiteral("x'31'") << false << 0.0;
        QTest::newRow("null") << QStringLiteral("NULL") << true << 0.0;
    }

    void datesOfEveryStoredType()
    {
        QFETCH(QString, value);
        QFETCH(bool, none);
        QFETCH(double, seconds);
        // The value is put into the SQL as a literal and not bound, so that SQLite itself decides
        // the stored type. The alias gives the column the name that is read below.
        std::unique_ptr<QVResultSet> rows =
            SQLiteManager::executeQuery(*m_db, QStringLiteral("select %1 as ZCREATED").arg(value));
        QVERIFY(rows && rows->next());
        const QVDate date = rows->dateForColumn("ZCREATED");
        // The seconds alone cannot tell the blob from the null row, as both give 0.0, so the two
        // checks are needed together.
        QCOMPARE(date.isNull(), none);
        QCOMPARE(date.timeIntervalSince1970(), seconds);
    }

    void blobsAndNullsRoundTrip()
    {
        // Seven bytes with a zero among them and two that are not valid UTF-8 on their own. The
        // length is given because reading up to the first zero would keep only four.
        const QByteArray image("\x89PNG\0\x01\xff", 7);
        // The null QString in third place is stored as NULL, which is checked below both by the
        // text getter and by columnIsNull.
        QVERIFY(SQLiteManager::executeUpdate(
            *m_db, QStringLiteral("insert into zuseravatars (ZUSER_ID, zimagedata, zfilename) values (?, ?, ?)"),
            {"u1", image, QString()}));
        // An empty QByteArray that is not null, bound as a blob of length zero.
        QVERIFY(SQLiteManager::executeUpdate(
            *m_db, QStringLiteral("insert into zuseravatars (ZUSER_ID, zimagedata) values (?, ?)"), {"u2", QByteArray("")}));
        std::unique_ptr<QVResultSet> rows =
            SQLiteManager::executeQuery(*m_db, QStringLiteral("select * from zuseravatars order by ZUSER_ID"));
        QVERIFY(rows && rows->next());
        QCOMPARE(rows->dataForColumn("zimagedata"), image);
        QVERIFY(rows->stringForColumn("zfilename").isNull());
        QVERIFY(rows->columnIsNull("zfilename"));
        QVERIFY(rows->next());
        QVERIFY(!rows->dataForColumn("zimagedata").isNull());   // a zero-length blob is not NULL
        QVERIFY(rows->dataForColumn("zimagedata").isEmpty());
    }

    void namedParametersMustAllHaveValues()
    {
        // Entries the statement does not name are simply not bound...
        const json extra = {{"ZUUID", "a"}, {"ZNAME", "n"}, {"NOT_A_COLUMN", 1}};
        QVERIFY(SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, QStringLiteral("insert into zcontext (ZUUID, ZNAME) values (:ZUUID, :ZNAME)"), extra));
        // ...but a parameter without an entry (names compare with their case) runs nothing.
        const json missing = {{"ZUUID", "b"}, {"zname", "n"}};
        // Receives the reason for the refusal. It must be set and yet not count as an error from
        // SQLite, so callers can tell a wrong set of values from a failed statement.
        QVSQLError error;
        QVERIFY(!SQLiteManager::executeUpdateWithParameterDictionary(
            *m_db, QStringLiteral("insert into zcontext (ZUUID, ZNAME) values (:ZUUID, :ZNAME)"), missing, &error));
        QVERIFY(error.isSet() && !error.isSQLiteError());
        // Values by position must match the placeholders in number: one value for two is refused,
        // and so are two values for one in the next call.
        QVERIFY(!SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zcontext (ZUUID, ZNAME) values (?, ?)"),
                                              {"c"}));
        QVERIFY(!SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zcontext (ZUUID) values (?)"),
                                              {"d", "e"}));
        // Only the first insert stored a row; none of the three refused calls left anything
        // behind.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID from zcontext")), QStringList{QStringLiteral("a")});
        QVERIFY(!logLines(QStringLiteral("[ERROR]")).isEmpty());
    }

    void statementErrorsComeBackWithSQLitesCode()
    {
        QVSQLError error;
        // A statement that cannot be prepared gives a null result set, and the error carries
        // SQLite's general code, 1, with its message.
        QVERIFY(!SQLiteManager::executeQuery(*m_db, QStringLiteral("select * from nowhere"), {}, &error));
        QCOMPARE(error.code, 1);
        QVERIFY(error.message.contains(QStringLiteral("no such table")));
        // countWithSql answers 0 for a failed query and, in the next line, for a query without
        // rows. A caller cannot tell the two apart from the number.
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from nowhere")), 0);
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select 1 from zbox where zuuid = ?"), {"x"}), 0);
        QVERIFY(SQLiteManager::sharedInstance().databaseHasColumn(QStringLiteral("ZUUID"), QStringLiteral("zbox")));
        QVERIFY(!SQLiteManager::sharedInstance().databaseHasColumn(QStringLiteral("zmissing"), QStringLiteral("zbox")));
        // The column exists as ZUUID, and column names in SQLite ignore case, so adding zuuid is
        // refused. An empty name is refused as well.
        QVERIFY(!SQLiteManager::sharedInstance().databaseAddColumn(QStringLiteral("zuuid"), QStringLiteral("text"),
                                                                   QStringLiteral("zbox")));
        QVERIFY(!SQLiteManager::sharedInstance().databaseAddColumn(QString(), QStringLiteral("text"), QStringLiteral("zbox")));
    }

    // A transaction object made while another is open joins it and does not own it; only the owner
    // ends the transaction. This lets code that needs a transaction run alone or inside a larger
    // one.
    void transactionsJoinOrOwn()
    {
        {
            QVDBTransaction outer(*m_db);
            QVERIFY(outer.isActive() && outer.ownsTransaction());
            QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values ('a')")));
            {
                QVDBTransaction inner(*m_db);
                QVERIFY(inner.isActive() && !inner.ownsTransaction());
                QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values ('b')")));
                // A joined commit answers yes although nothing is written for good yet, so its yes
                // is no promise: the owner may still roll back.
                QVERIFY(inner.commit());
                QVERIFY(SQLiteManager::isInTransaction(*m_db));   // the owner has not committed yet
            }
            // Undoes both rows, 'b' included, although the inner object had committed. The count
            // of 0 below shows it.
            QVERIFY(outer.rollback());
        }
        QVERIFY(!SQLiteManager::isInTransaction(*m_db));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zbox")), 0);

        {
            QVDBTransaction owned(*m_db);
            QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values ('c')")));
            QVERIFY(owned.commit());
        }
        {
            QVDBTransaction abandoned(*m_db);   // neither committed nor rolled back: undone
            QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values ('d')")));
        }
        // Of the four inserts only 'c' remains: 'a' and 'b' went with the owner's rollback and 'd'
        // with the destructor of the abandoned transaction.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID from zbox")), QStringList{QStringLiteral("c")});
    }

    void aFailedCommitRollsBackAndAnswersNo()
    {
        // A deferred constraint is checked at commit: the commit fails and leaves the transaction open.
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("pragma foreign_keys = on")));
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("create temp table parent (id integer primary key)")));
        QVERIFY(SQLiteManager::executeUpdate(
            *m_db, QStringLiteral("create temp table child (pid integer references parent(id) deferrable initially deferred)")));

        QVDBTransaction transaction(*m_db);
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values ('kept?')")));
        // No parent has the id 42. The insert itself succeeds, because the constraint is deferred
        // and only the commit checks it.
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into child (pid) values (42)")));
        QVERIFY(!transaction.commit());
        // SQLite keeps the transaction open after such a failure, so commit has to roll back
        // itself. Otherwise later statements would run inside a transaction that nobody ends. The
        // zbox row goes with it, though it broke no constraint.
        QVERIFY(!SQLiteManager::isInTransaction(*m_db));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zbox")), 0);
        QCOMPARE(logLines(QStringLiteral("QVLogCheckError(bRetCode)")).size(), 1);
        SQLiteManager::executeUpdate(*m_db, QStringLiteral("pragma foreign_keys = off"));
    }

    void statementsAreKeptAndRunAgain()
    {
        SQLiteManager &manager = SQLiteManager::sharedInstance();
        // Opening the database already keeps statements, so the cache is emptied to make the count
        // below start at zero.
        manager.clearStatementCache();
        const QString insert = QStringLiteral("insert into zbox (ZUUID, ZTYPE) values (?, ?)");
        for (int i = 0; i < 3; ++i)
            QVERIFY(SQLiteManager::executeUpdate(*m_db, insert, {QStringLiteral("b%1").arg(i), QStringLiteral("t%1").arg(i)}));
        // Three runs of the same text share one kept statement; only the bound values differ.
        QCOMPARE(manager.cachedStatementCount(), 1);
        // A kept statement starts each run with only the new values: none of the last run's remain.
        QVERIFY(!SQLiteManager::executeUpdate(*m_db, insert, {QStringLiteral("b9")}));
        QVERIFY(SQLiteManager::executeUpdate(*m_db, insert, {QStringLiteral("b3"), QVSQLValue()}));
        // The run with 'b9' lacked a value and stored nothing. A value left over from an earlier
        // run would show as "b3|t2" in place of "b3|<null>".
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUUID, ZTYPE from zbox order by Z_PK")),
                 (QStringList{"b0|t0", "b1|t1", "b2|t2", "b3|<null>"}));
    }

    // The outer result set is still being read when the same SQL text runs again. Were both to
    // share the kept statement, the inner run would bind it anew and reset it, and the outer loop
    // would lose its place.
    void aQueryRunInsideTheSameQueryGetsItsOwnStatement()
    {
        for (const char *uuid : {"x", "y"})
            QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values (?)"), {uuid}));
        const QString sql = QStringLiteral("select ZUUID from zbox where ZUUID >= ? order by ZUUID");
        QStringList pairs;
        std::unique_ptr<QVResultSet> outer = SQLiteManager::executeQuery(*m_db, sql, {QStringLiteral("a")});
        QVERIFY(outer);
        while (outer->next()) {
            const QString first = outer->stringForColumnIndex(0);
            std::unique_ptr<QVResultSet> inner = SQLiteManager::executeQuery(*m_db, sql, {first});
            QVERIFY(inner);
            while (inner->next())
                pairs << first + inner->stringForColumnIndex(0);
        }
        // The outer query starts at 'a' and yields x, then y. From x the inner query yields x and
        // y, from y only y, which gives xx, xy and yy.
        QCOMPARE(pairs, (QStringList{"xx", "xy", "yy"}));
    }

    void anAddedColumnIsSeenByKeptStatements()
    {
        // The position of a column in "select *" once the query has run.
        const auto columnAfterRun = [this](const char *name) {
            std::unique_ptr<QVResultSet> rows = SQLiteManager::executeQuery(*m_db, QStringLiteral("select * from zbox"));
            // zbox is empty, so the loop ends at the first call. That call matters all the same:
            // SQLite notices a changed schema when a statement is stepped, and only then does the
            // kept statement have the new columns.
            while (rows && rows->next()) {
            }
            // -1 means the column was not found and -2 that the query did not start, so a failed
            // query cannot pass for a missing column in the first check.
            return rows ? rows->columnIndexForName(name) : -2;
        };
        QCOMPARE(columnAfterRun("zextra"), -1);
        QVERIFY(SQLiteManager::sharedInstance().databaseAddColumn(QStringLiteral("zextra"), QStringLiteral("text"),
                                                                  QStringLiteral("zbox")));
        QVERIFY(columnAfterRun("ZEXTRA") >= 0);
        // A column added by another connection is seen too, once the kept statement has run.
        execPlain(m_path, QStringLiteral("alter table zbox add column zother text"));
        QVERIFY(columnAfterRun("zother") >= 0);
    }

    void anotherDatabaseStartsWithNoKeptStatements()
    {
        const QString first = m_path;
        // What the opening itself keeps (its look at the all-day dates).
        const auto opened = SQLiteManager::sharedInstance().cachedStatementCount();
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID) values ('first')")));
        // Shows that the insert is kept at all. Without this, the equal count after the change of
        // database would prove little.
        QVERIFY(SQLiteManager::sharedInstance().cachedStatementCount() > opened);

        const QString second = openFreshDatabase();
        // The connection is asked for again, since m_db was taken before the second database was
        // opened.
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(db);
        // A prepared statement belongs to the connection that made it. The count is back to what
        // an opening leaves, so the insert kept for the first database is gone.
        QCOMPARE(SQLiteManager::sharedInstance().cachedStatementCount(), opened);
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("insert into zbox (ZUUID) values ('second')")));
        // The same insert text ran against both databases, and each file holds only its own row.
        QCOMPARE(queryPlain(first, QStringLiteral("select ZUUID from zbox")), QStringList{QStringLiteral("first")});
        QCOMPARE(queryPlain(second, QStringLiteral("select ZUUID from zbox")), QStringList{QStringLiteral("second")});
    }

    void columnsAreFoundWithoutRegardToCase()
    {
        QVERIFY(SQLiteManager::executeUpdate(*m_db, QStringLiteral("insert into zbox (ZUUID, ZTYPE) values ('u', 't')")));
        // The alias ZType differs from ZTYPE only in case, so the result has two columns of equal
        // name. The uuid can be read only under the alias, which is why ZUUID is not found below.
        std::unique_ptr<QVResultSet> row =
            SQLiteManager::executeQuery(*m_db, QStringLiteral("select ZTYPE, zuuid as ZType from zbox"));
        QVERIFY(row && row->next());
        QCOMPARE(row->stringForColumn("ztype"), QStringLiteral("t"));   // the first of two equal names
        QCOMPARE(row->stringForColumn("ZUUID"), QString());               // not a column of this query
        // Looks the position up once, for use with several reads. A name that is not there gives
        // the index -1.
        const QVColumn title = row->column("zTyPe");
        QCOMPARE(title.index, 0);
        QCOMPARE(row->stringForColumn(title), QStringLiteral("t"));
        QCOMPARE(row->column("missing").index, -1);
        // The read of ZUUID above logged exactly one line; a missing column is reported and gives
        // an empty text.
        QCOMPARE(logLines(QStringLiteral("I could not find the column named 'ZUUID'")).size(), 1);
    }

    void beginFailsWhileAnotherConnectionWrites()
    {
        SQLite::Database other(m_path.toStdString(), SQLite::OPEN_READWRITE);
        // Takes the write lock at once and not at the first write, so the other connection holds
        // it before the transaction below begins.
        other.exec("begin immediate transaction");
        SQLiteManager::executeUpdate(*m_db, QStringLiteral("pragma busy_timeout = 0"));   // no need to wait here
        {
            // Beginning has to ask for the write lock itself, or it would succeed here and fail
            // only at the first write. A caller must look at isActive, and commit on an inactive
            // transaction answers no.
            QVDBTransaction transaction(*m_db);
            QVERIFY(!transaction.isActive());
            QVERIFY(!transaction.commit());
        }
        other.exec("rollback");
        SQLiteManager::executeUpdate(*m_db, QStringLiteral("pragma busy_timeout = 2000"));
    }

    // Opens the store at `path` as a user's store is opened (the connection is made anew).
    static bool reopen(const QString &path)
    {
        // Only the folder is passed on; the file name in the path plays no part here. The
        // connection is asked for only after the opening has succeeded.
        return QVDatabase::initDBFileInDirectory(QFileInfo(path).absolutePath())
               && SQLiteManager::sharedInstance().db() != nullptr;
    }

    // A store a second computer kept from an earlier version: converted projects re-keyed onto the
    // uuids of stored ones, up to five rows of one uuid. Opening it keeps one row of each, the
    // synced one, and nothing else changes.
    void copiesOfARowGoWhenTheStoreOpens()
    {
        const QString folder = newFolderPath();
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("Quorva.sqlite"));
        // Works on a copy, because the opening changes the file and the stored sample must stay as
        // it is for the next run.
        QVERIFY(QFile::copy(QuorvaTest::sourceDirectory() + QStringLiteral("/tests/AppleBase/Database/stores/second-client.sqlite"),
                            path));
        // QFile::copy takes the permissions along, and a read-only source would give a store that
        // cannot be repaired.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QString copies = QStringLiteral("select count(*) from (select zuuid from zproject group by zuuid having count(*) > 1)");
        // Fourteen uuids occur more than once before the opening. The surplus rows that go are 27,
        // as the log line below says, and 42 rows are left.
        QCOMPARE(queryPlain(path, copies), QStringList{"14"});
        // The task rows as the file holds them (the opening may add columns of the template).
        const QString taskRows = QStringLiteral("select %1 from ztask order by z_pk")
                                     .arg(queryPlain(path, QStringLiteral("select group_concat(name, ', ') from "
                                                                          "pragma_table_info('ZTASK')"))
                                              .value(0));
        const QStringList tasks = queryPlain(path, taskRows);
        // The synced rows as they are before the opening, with equal copies folded into one by
        // distinct. The same query must give the same list afterwards, so no synced project is
        // lost or altered in these columns.
        const QStringList distinct =
            queryPlain(path, QStringLiteral("select distinct zuuid, zusn, zname, ztrashed from zproject where zusn is not null "
                                            "order by zuuid"));

        restartLog();
        QVERIFY(reopen(path));
        QCOMPARE(queryPlain(path, copies), QStringList{"0"});
        QCOMPARE(queryPlain(path, QStringLiteral("select count(*) from zproject")), QStringList{"42"});
        // The two rows a conflict re-keyed last (never synced, not in the trash) lost to the synced copy.
        QCOMPARE(queryPlain(path, QStringLiteral("select zuuid, zusn, ztrashed is not null from zproject where zuuid in "
                                                 "('B33FD40F-2EA9-40A3-AE1C-5CCAF6311F88', "
                                                 "'E24033D8-F908-414C-AD0E-926BC405E958') order by zuuid")),
                 QStringList({"B33FD40F-2EA9-40A3-AE1C-5CCAF6311F88|554|1", "E24033D8-F908-414C-AD0E-926BC405E958|593|1"}));
        QCOMPARE(queryPlain(path, QStringLiteral("select distinct zuuid, zusn, zname, ztrashed from zproject "
                                                 "where zusn is not null order by zuuid")),
                 distinct);
        QCOMPARE(queryPlain(path, taskRows), tasks);
        QCOMPARE(logLines(QStringLiteral("store repair")).size(), 1);
        QVERIFY(logLines(QStringLiteral("store repair")).first().contains(QStringLiteral("27 rows of ZPROJECT")));

        // A store without copies is left alone.
        restartLog();
        // The store is closed first so that the next opening goes through the whole path again.
        // The repair must find nothing this time and must not log a line.
        SQLiteManager::sharedInstance().closeDatabase();
        QVERIFY(reopen(path));
        QCOMPARE(logLines(QStringLiteral("store repair")), QStringList());
    }

    // Which of the copies stays: the highest USN (a row never synced has none), then the latest
    // update, then the row stored last; tasks are told apart by their repeat number too.
    void theNewestCopyStays_data()
    {
        QTest::addColumn<QString>("rows");   // (zuuid, zusn, zupdated, ztitle) of ztask, in storing order
        QTest::addColumn<QStringList>("kept");
        // USN 7 wins over 5 although its update time is 1 against 9. The row without a USN loses
        // despite the latest update, 20.
        QTest::newRow("highest usn") << "('A', 5, 9, 'x'), ('A', 7, 1, 'y'), ('A', null, 20, 'z')" << QStringList{"A|y"};
        // The winner is stored in the middle, so neither the first nor the last row could be kept
        // by chance.
        QTest::newRow("same usn: latest update") << "('A', 5, 1, 'x'), ('A', 5, 3, 'y'), ('A', 5, 2, 'z')"
                                                 << QStringList{"A|y"};
        QTest::newRow("alike: stored last") << "('A', 5, 1, 'x'), ('A', 5, 1, 'y')" << QStringList{"A|y"};
        // With no USN on either side the update time decides, 4 against 2, and the row stored
        // first wins over the one stored last.
        QTest::newRow("none synced: latest update") << "('A', null, 4, 'x'), ('A', null, 2, 'y')" << QStringList{"A|x"};
        QTest::newRow("other uuids untouched") << "('A', 1, 1, 'x'), ('B', 1, 1, 'y')" << QStringList({"A|x", "B|y"});
    }

    void theNewestCopyStays()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, kept);
        execPlain(m_path, QStringLiteral("insert into ztask (zuuid, zusn, zupdated, ztitle) values %1").arg(rows));
        // An instance with the same uuid as the rows above. Its USN of 1 would lose to the 7 of
        // the first data row if the repeat number were left out of the comparison, so it must
        // survive beside the master that is kept.
        execPlain(m_path, QStringLiteral("insert into ztask (zuuid, zrepeatno, zusn, ztitle) values ('A', '20261216', 1, 'i')"));
        // The copies were added after init had opened the store, so it has to be closed and opened
        // again for the repair to meet them.
        SQLiteManager::sharedInstance().closeDatabase();
        QVERIFY(reopen(m_path));
        // Masters only; the instance is checked by itself below.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zuuid, ztitle from ztask where zrepeatno is null order by zuuid")),
                 kept);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ztitle from ztask where zrepeatno = '20261216'")),
                 QStringList{"i"});
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc file included below has to come
// after it and supplies its meta-object code. Without that include the program does not link.
QUORVA_TEST_MAIN(TestSQLiteManager)
#include "tst_SQLiteManager.moc"
