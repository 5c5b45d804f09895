/*
 * Checks the conversions between enum values and their strings for box types, task attributes and
 * project states, plus the auto-complete marker of assignments. Most tests are table-driven: a
 * method ending in _data fills the rows and the method of the same base name runs once per row. An
 * unknown string gives the none value for boxes and attributes, but for projects it gives active
 * and one assert line in the log. The project tests therefore capture the log around the
 * conversion, which needs the log that initTestCase opens and cleanupTestCase closes.
 */
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVEnums.h"
#include "QVLog.h"
#include "QVStandardPaths.h"

#include <QDir>
#include <QFile>

// The data tables carry these enums as columns, and QTest::addColumn and QFETCH work only with
// types known to Qt's meta-type system.
Q_DECLARE_METATYPE(QVBoxType)
Q_DECLARE_METATYPE(QVTaskAttribute)
Q_DECLARE_METATYPE(QVProjectStatus)

// The wire strings of box types, task attributes and project states.
class TestQVEnums : public QObject
{
    Q_OBJECT

    // The lines the open log file gained while `action` ran.
    template<typename Action>
    static QStringList logLinesDuring(Action action)
    {
        // The mark must be taken before the action runs: newLines() then answers what was logged
        // after it, without the lines of earlier tests.
        const QuorvaTest::LogMark mark;
        action();
        return mark.newLines();
    }

private Q_SLOTS:
    // Opened once for the whole class. A failure here makes QtTest skip the test methods, so none
    // of them compares log lines without a log.
    void initTestCase() { QVERIFY(InitQuorvaLog()); }
    void cleanupTestCase() { UnInitQuorvaLog(); }

    void boxTypeStrings_data()
    {
        QTest::addColumn<QVBoxType>("type");
        QTest::addColumn<QString>("string");
        QTest::newRow("inbox") << QVBoxTypeInbox << "inbox";
        QTest::newRow("today") << QVBoxTypeToday << "today";
        QTest::newRow("tomorrow") << QVBoxTypeTomorrow << "tomorrow";
        QTest::newRow("next") << QVBoxTypeNext << "next";
        QTest::newRow("scheduled") << QVBoxTypeScheduled << "scheduled";
        QTest::newRow("someday") << QVBoxTypeSomeday << "someday";
        QTest::newRow("waiting") << QVBoxTypeWaiting << "waiting";
        QTest::newRow("completed") << QVBoxTypeCompleted << "completed";
        QTest::newRow("trash") << QVBoxTypeTrash << "trash";
        QTest::newRow("projects") << QVBoxTypeProjects << "projects";
        QTest::newRow("user") << QVBoxTypeUser << "user";
        QTest::newRow("goals") << QVBoxTypeGoals << "goals";
        QTest::newRow("contexts") << QVBoxTypeContexts << "contexts";
        QTest::newRow("filters") << QVBoxTypeFilters << "filters";
    }

    void boxTypeStrings()
    {
        QFETCH(QVBoxType, type);
        QFETCH(QString, string);
        // Both directions are checked per row, so two types sharing a string, or a string read as
        // another type, would fail here.
        QCOMPARE(boxTypeEnumToStr(type), string);
        QCOMPARE(boxTypeStrToEnum(string), type);
    }

    void boxTypesWithoutString_data()
    {
        // The numbers travel as plain quint32 and are cast only at the call. Each row is named
        // after its number, so a failure shows the value directly, for example 4294967295 for
        // 0xFFFFFFFF.
        QTest::addColumn<quint32>("type");
        for (quint32 type : {0u, 1u, 11u, 14u, 16u, 18u, 20u, 22u, 23u, 0xFFFFFFFFu})
            QTest::addRow("%u", type) << type;
    }

    void boxTypesWithoutString()
    {
        QFETCH(quint32, type);
        // isNull() is stricter than isEmpty(): an empty but non-null string would fail, so callers
        // can tell "no string" by null.
        QVERIFY(boxTypeEnumToStr(QVBoxType(type)).isNull());
    }

    void unknownBoxStrings_data()
    {
        // Matching is exact: letter case and a leading blank both count. The word "plan" is known
        // to task attributes but must not leak into the box types.
        QTest::addColumn<QString>("text");
        QTest::newRow("capital letter") << "Inbox";
        QTest::newRow("surrounding blank") << " inbox";
        QTest::newRow("task attribute only") << "plan";
        QTest::newRow("empty") << "";
        QTest::newRow("null") << QString();
    }

    void unknownBoxStrings()
    {
        QFETCH(QString, text);
        QCOMPARE(boxTypeStrToEnum(text), QVBoxTypeNone);
    }

    void timeBoxes()
    {
        // Walks the numbers 0 to 24 without gaps, including ones without a string such as 1 and
        // 11. Just 3, 4 and 6 may answer true, and the message names the number that failed.
        for (quint32 type = 0; type <= 24; ++type) {
            const bool expected = type == 3 || type == 4 || type == 6;
            QVERIFY2(isTimeBox(QVBoxType(type)) == expected, qPrintable(QString::number(type)));
        }
    }

    void taskAttributes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVTaskAttribute>("attribute");
        QTest::addColumn<QString>("written");   // null: no string
        QTest::newRow("inbox") << "inbox" << QVTaskAttributeInbox << "inbox";
        QTest::newRow("next") << "next" << QVTaskAttributeNext << "next";
        QTest::newRow("plan") << "plan" << QVTaskAttributePlan << "plan";
        QTest::newRow("noplan") << "noplan" << QVTaskAttributeNoPlan << "noplan";
        QTest::newRow("waiting") << "waiting" << QVTaskAttributeWaiting << "waiting";
        // The one row whose text does not survive the round trip: "someday" is read as the no-plan
        // attribute, which is written back as "noplan".
        QTest::newRow("someday reads as noplan") << "someday" << QVTaskAttributeNoPlan << "noplan";
        QTest::newRow("capital letter") << "Inbox" << QVTaskAttributeNone << QString();
        QTest::newRow("box only") << "today" << QVTaskAttributeNone << QString();
        QTest::newRow("null") << QString() << QVTaskAttributeNone << QString();
    }

    void taskAttributes()
    {
        QFETCH(QString, text);
        QFETCH(QVTaskAttribute, attribute);
        QFETCH(QString, written);
        QCOMPARE(taskAttrStrToEnum(text), attribute);
        const QString back = taskAttrEnumToStr(attribute);
        // Compared on its own because QString's == treats a null and an empty string as equal, so
        // the next comparison alone would accept "" where null is expected.
        QCOMPARE(back.isNull(), written.isNull());
        QCOMPARE(back, written);
    }

    void taskAttributeOutOfRange()
    {
        // Numbers outside the enum must give null as well, both a small one and the largest the
        // type can hold.
        QVERIFY(taskAttrEnumToStr(QVTaskAttribute(6)).isNull());
        QVERIFY(taskAttrEnumToStr(QVTaskAttribute(0xFFFFFFFFu)).isNull());
    }

    void projectStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVProjectStatus>("status");
        QTest::addColumn<bool>("asserts");
        QTest::newRow("active") << "active" << QVProjectStatusActive << false;
        QTest::newRow("inactive") << "inactive" << QVProjectStatusInactive << false;
        // A null text means the field was absent and reads as active without a log line. The empty
        // but non-null text in the last row also reads as active, yet it is logged like an unknown
        // word.
        QTest::newRow("missing") << QString() << QVProjectStatusActive << false;
        QTest::newRow("unknown") << "archived" << QVProjectStatusActive << true;
        QTest::newRow("capital letter") << "Inactive" << QVProjectStatusActive << true;
        QTest::newRow("empty") << "" << QVProjectStatusActive << true;
    }

    void projectStatus()
    {
        QFETCH(QString, text);
        QFETCH(QVProjectStatus, status);
        QFETCH(bool, asserts);
        // Starts as inactive so that the rows expecting active fail if the conversion never
        // assigned a result.
        QVProjectStatus read = QVProjectStatusInactive;
        const QStringList lines = logLinesDuring([&] { read = projectStatusStrToEnum(text); });
        QCOMPARE(read, status);
        if (asserts) {
            // The size is compared first because a failed QCOMPARE leaves the method, and first()
            // below must not be called on an empty list.
            QCOMPARE(lines.size(), 1);
            QVERIFY(lines.first().contains(QLatin1String("[Assert]")));
            QVERIFY(lines.first().contains(text));
        } else {
            QVERIFY(lines.isEmpty());
        }
    }

    void projectStatusWritten()
    {
        QCOMPARE(projectStatusEnumToStr(QVProjectStatusActive), QStringLiteral("active"));
        QCOMPARE(projectStatusEnumToStr(QVProjectStatusInactive), QStringLiteral("inactive"));
        // A missing status becomes explicit when written back: null reads as active, and active is
        // written as "active".
        QCOMPARE(projectStatusEnumToStr(projectStatusStrToEnum(QString())), QStringLiteral("active"));

        QString written;
        // 12 is not a known state. The writer falls back to "active" and logs one assert line,
        // mirroring what the reader does with an unknown word.
        const QStringList lines = logLinesDuring([&] { written = projectStatusEnumToStr(QVProjectStatus(12)); });
        QCOMPARE(written, QStringLiteral("active"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(QLatin1String("[Assert]")));
    }

    void assignmentAutoComplete_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("autoCompletes");
        // Only the exact marker turns auto-completion on; lower case, a trailing blank, another
        // word or a missing text all leave it off.
        QTest::newRow("marker") << "ACAAC" << true;
        QTest::newRow("lower case") << "acaac" << false;
        QTest::newRow("longer") << "ACAAC " << false;
        QTest::newRow("other") << "NO" << false;
        QTest::newRow("missing") << QString() << false;
    }

    void assignmentAutoComplete()
    {
        QFETCH(QString, text);
        QFETCH(bool, autoCompletes);
        QCOMPARE(assignmentAutoCompleteStr2BOOL(text), autoCompletes);
    }
};

QUORVA_TEST_MAIN(TestQVEnums)
#include "tst_QVEnums.moc"
