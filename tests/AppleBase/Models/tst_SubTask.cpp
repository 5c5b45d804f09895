/*
 * Checks that a SubTask survives the trip to its wire dictionary and back, and pins down how
 * malformed input, equality, copying and the text description behave. One helper builds a subtask
 * from the fields that vary between cases; a second builds on it and fills in a serial number and
 * the remaining dates. Table-driven tests come in pairs: Qt Test runs the slot ending in _data
 * first, then calls its partner once per row. Subtasks pass through those tables as shared
 * pointers, so a row hands over the object itself, not a copy.
 */
#include "QuorvaTest.h"

#include "QVTypeChecked.h"
#include "SubTask.h"
#include "TaskComment.h"

#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

// Makes the pointer type known to Qt's meta-type system, which addColumn and QFETCH use to store
// and check a column.
Q_DECLARE_METATYPE(SubTaskPtr)

namespace {

// Whole milliseconds, so wire timestamps come back exactly.
const QVDate kCreated = QVDate::fromTimeIntervalSince1970(1782907200.0);
// One hour and half a second after kCreated; the .5 exposes a conversion that keeps only whole
// seconds.
const QVDate kLater = QVDate::fromTimeIntervalSince1970(1782910800.5);

// Passing {} for a string gives a null QString, not merely an empty one, and the null checks below
// depend on that. Serial number and the other dates keep what the constructor gave them.
SubTaskPtr subtask(const QString &uuid, const QString &title, const QString &taskId, const QString &repeatNo,
                   qint64 position = 0, const QVDate &hidden = QVDate())
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setUuid(uuid);
    subtask->setTitle(title);
    subtask->setTaskId(taskId);
    subtask->setRepeatNo(repeatNo);
    subtask->setPosition(position);
    subtask->setHidden(hidden);
    return subtask;
}

// Created and updated differ, so a round trip that swaps them fails.
SubTaskPtr everything()
{
    SubTaskPtr s = subtask(QStringLiteral("S-1"), QStringLiteral("Buy milk"), QStringLiteral("T-1"),
                           QStringLiteral("20260701"), -42, kLater);
    // 2^64 - 1 has no exact double, so a detour through floating point would show up in the round
    // trip.
    s->setSerialNo(std::numeric_limits<quint64>::max());
    s->setCreated(kCreated);
    s->setUpdated(kLater);
    s->setCompleted(kLater);
    s->setArchived(kLater);
    s->setTrashed(kLater);
    s->setDeleted(kLater);
    return s;
}

} // namespace

class TestSubTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test. The date constants above are built even
    // earlier, but from epoch seconds, which do not depend on the zone.
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    void newSubTaskIsEmpty()
    {
        const SubTask s;
        QVERIFY(s.title().isNull() && s.taskId().isNull() && s.repeatNo().isNull() && s.uuid().isNull());
        QVERIFY(s.hidden().isNull());
        QCOMPARE(s.position(), 0);
        QVERIFY(s.isSubTask());
        QVERIFY(!s.isTask() && !s.isTaskComment() && !s.isAudio());
    }

    // Every field through the wire dictionary; the dictionary's shape on the way.
    void wireRoundTrip_data()
    {
        QTest::addColumn<SubTaskPtr>("subtask");
        QTest::newRow("every field") << everything();
        QTest::newRow("nothing set") << std::make_shared<SubTask>();
        QTest::newRow("task itself") << subtask(QStringLiteral("S-2"), QStringLiteral("a"), QStringLiteral("T-1"), {});
        // The quotes would break JSON put together without escaping, and the emoji needs two
        // UTF-16 units in a QString but four bytes in UTF-8.
        QTest::newRow("quotes, ;-- and Unicode")
            << subtask(QStringLiteral("S-3"), QStringLiteral("it's \"done\"; drop table zsubtask;-- Ω✓😀"),
                       QStringLiteral("T-'1'"), QStringLiteral("2026'07"));
        // This is 2^63 - 2, the top of the range that reading accepts. One more would be clamped
        // back to this value and the round trip would fail.
        QTest::newRow("highest position") << subtask(QStringLiteral("S-4"), {}, {}, {}, std::numeric_limits<qint64>::max() - 1);
        QTest::newRow("lowest position")
            << subtask(QStringLiteral("S-5"), {}, {}, {}, -std::numeric_limits<qint64>::max());
    }

    void wireRoundTrip()
    {
        QFETCH(SubTaskPtr, subtask);
        const json dict = subtask->toDictionary();
        // The keys must exist even in the row with nothing set, so unset values are written out,
        // not omitted. The key doubles as the failure message.
        for (const char *key : {"task", "repeat_no", "title", "hidden", "pos", "completed", "trashed", "usn"})
            QVERIFY2(dict.contains(key), key);
        QCOMPARE(dict.at("task").is_null(), subtask->taskId().isNull());
        QCOMPARE(dict.at("title").is_null(), subtask->title().isNull());
        QCOMPARE(dict.at("pos").get<qint64>(), subtask->position());
        // get throws on a JSON null, so an unset date must still be written as a number, unlike
        // the unset text fields.
        QCOMPARE(dict.at("hidden").get<qint64>(), wireMilliSecondsFromDate(subtask->hidden()));

        const SubTaskPtr back = QVObject::fromDictionary<SubTask>(dict);
        QVERIFY(back);
        QCOMPARE(back->uuid(), subtask->uuid());
        QCOMPARE(back->serialNo(), subtask->serialNo());
        QCOMPARE(back->title(), subtask->title());
        // QString treats null and empty as equal, so the comparison above cannot tell them apart;
        // this one can.
        QCOMPARE(back->title().isNull(), subtask->title().isNull());
        QCOMPARE(back->taskId(), subtask->taskId());
        QCOMPARE(back->repeatNo(), subtask->repeatNo());
        QCOMPARE(back->repeatNo().isNull(), subtask->repeatNo().isNull());
        QCOMPARE(back->hidden(), subtask->hidden());
        QCOMPARE(back->position(), subtask->position());
        QCOMPARE(back->created(), subtask->created());
        QCOMPARE(back->updated(), subtask->updated());
        QCOMPARE(back->completed(), subtask->completed());
        QCOMPARE(back->archived(), subtask->archived());
        QCOMPARE(back->trashed(), subtask->trashed());
        QCOMPARE(back->deleted(), subtask->deleted());
    }

    // An empty object, a JSON null and an array each give a null pointer. A single key is enough
    // to get an object, even without a uuid, as the repeat_no case in readingWrongKinds shows.
    void missingOrEmptyDictionary()
    {
        QVERIFY(!QVObject::fromDictionary<SubTask>(json::object()));
        QVERIFY(!QVObject::fromDictionary<SubTask>(json()));
        QVERIFY(!QVObject::fromDictionary<SubTask>(json::array({1})));
    }

    // "pos" is clamped into -(2^63 - 1) .. 2^63 - 2; anything but a number reads as 0.
    void readingPosition_data()
    {
        QTest::addColumn<QString>("pos");   // JSON text of the value, empty for no key
        QTest::addColumn<qint64>("position");
        const qint64 highest = std::numeric_limits<qint64>::max() - 1;
        const qint64 lowest = -std::numeric_limits<qint64>::max();
        QTest::newRow("missing") << QString() << qint64(0);
        // Cut down to 32 bits this would come out as -705032704.
        QTest::newRow("beyond 32 bits") << QStringLiteral("-5000000000") << qint64(-5000000000);
        QTest::newRow("2^63 - 2") << QStringLiteral("9223372036854775806") << highest;
        QTest::newRow("2^63 - 1") << QStringLiteral("9223372036854775807") << highest;
        // The parser keeps this as an unsigned number; a plain cast to signed would give -1
        // instead of the upper limit.
        QTest::newRow("2^64 - 1 unsigned") << QStringLiteral("18446744073709551615") << highest;
        QTest::newRow("least 64-bit value") << QStringLiteral("-9223372036854775808") << lowest;
        QTest::newRow("huge float") << QStringLiteral("1e30") << highest;
        // The fraction is dropped, not rounded: 7.9 gives 7, not 8.
        QTest::newRow("fraction") << QStringLiteral("7.9") << qint64(7);
        QTest::newRow("text") << QStringLiteral("\"12\"") << qint64(0);
        QTest::newRow("null") << QStringLiteral("null") << qint64(0);
    }

    void readingPosition()
    {
        QFETCH(QString, pos);
        QFETCH(qint64, position);
        json dict = {{"uuid", "S-1"}};
        // Empty text leaves the key out, while the "null" row adds the key with a null value. The
        // uuid keeps the dictionary from being empty, so an object comes back either way.
        if (!pos.isEmpty())
            dict["pos"] = json::parse(pos.toStdString());
        const SubTaskPtr s = QVObject::fromDictionary<SubTask>(dict);
        QVERIFY(s);
        QCOMPARE(s->position(), position);
    }

    // Values of the wrong kind read as absent; an empty repeat number is the task itself.
    void readingWrongKinds()
    {
        // A bad value costs only its own field: the object is still created.
        const json dict = {{"uuid", "S-1"}, {"task", 5}, {"repeat_no", ""}, {"title", json::array({"x"})},
                           {"hidden", "yesterday"}};
        const SubTaskPtr s = QVObject::fromDictionary<SubTask>(dict);
        QVERIFY(s);
        QVERIFY(s->taskId().isNull());
        QVERIFY(s->repeatNo().isNull());
        QVERIFY(s->title().isNull());
        QVERIFY(s->hidden().isNull());
        // The digits would make a plausible repeat number, yet a JSON number is not converted to
        // text.
        const SubTaskPtr numberRepeat = QVObject::fromDictionary<SubTask>(json{{"repeat_no", 20260701}});
        QVERIFY(numberRepeat && numberRepeat->repeatNo().isNull());
    }

    // Identity rests on the uuid: a different title does not matter, and two subtasks without a
    // uuid count as equal. The kind of object matters too, so a comment with the same uuid is not
    // equal.
    void equality()
    {
        const SubTask noUuid;
        const SubTask alsoNoUuid;
        QVERIFY(noUuid.isEqual(&alsoNoUuid));
        const SubTaskPtr a = subtask(QStringLiteral("S-1"), QStringLiteral("a"), {}, {});
        const SubTaskPtr sameUuid = subtask(QStringLiteral("S-1"), QStringLiteral("other title"), {}, {});
        QVERIFY(a->isEqual(sameUuid.get()));
        QVERIFY(!a->isEqual(&noUuid));
        QVERIFY(!noUuid.isEqual(a.get()));
        QVERIFY(!a->isEqual(subtask(QStringLiteral("S-2"), QStringLiteral("a"), {}, {}).get()));
        QVERIFY(!a->isEqual(nullptr));
        TaskComment comment;
        comment.setUuid(QStringLiteral("S-1"));
        QVERIFY(!a->isEqual(&comment));
    }

    // Starting from a fully filled subtask makes a forgotten field visible. The deleted date is
    // carried over although the trashed date is not, and the serial number falls from its maximum
    // to 0.
    void copyCarriesAllButSequenceNumberAndTrash()
    {
        SubTaskPtr original = everything();
        original->setSpecVersion(3);
        const SubTaskPtr c = original->copy();
        QVERIFY(c && c != original);
        QCOMPARE(c->specVersion(), 3);
        QCOMPARE(c->uuid(), original->uuid());
        QCOMPARE(c->taskId(), original->taskId());
        QCOMPARE(c->repeatNo(), original->repeatNo());
        QCOMPARE(c->title(), original->title());
        QCOMPARE(c->created(), original->created());
        QCOMPARE(c->updated(), original->updated());
        QCOMPARE(c->completed(), original->completed());
        QCOMPARE(c->archived(), original->archived());
        QCOMPARE(c->deleted(), original->deleted());
        QCOMPARE(c->hidden(), original->hidden());
        QCOMPARE(c->position(), original->position());
        QCOMPARE(c->serialNo(), quint64(0));
        QVERIFY(c->trashed().isNull());
    }

    void descriptionNamesTheFields()
    {
        // The %1 in the title would be replaced if the text were built by chained QString::arg
        // calls. Unset fields print as (null), and startsWith leaves whatever follows the uuid
        // open.
        const QString text = subtask(QStringLiteral("S-9"), QStringLiteral("%1 title"), QStringLiteral("T-9"), {})
                                 ->description();
        QVERIFY2(text.startsWith(QStringLiteral("taskId:T-9, repeatNo:(null), title:%1 title, hidden:(null), uuid:S-9")),
                 qPrintable(text));
    }
};

QUORVA_TEST_MAIN(TestSubTask)
#include "tst_SubTask.moc"
