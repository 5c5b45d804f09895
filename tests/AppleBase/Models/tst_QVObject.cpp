/*
 * Checks how a base object turns into a JSON dictionary and back, and which keys it writes
 * depending on the kind tests a subclass answers. Small local subclasses override one kind test
 * each, so the base code runs without the real entity classes. The round trip goes through dumped
 * text, so the values compared have passed through a real parse. Other tests feed missing, empty
 * and wrongly typed values to the reader and look at the defaults and kind tests of plain objects
 * and two box types.
 */
#include "QuorvaTest.h"

#include "DailyPlanBox.h"
#include "QVObject.h"
#include "QVTypeChecked.h"
#include "SearchBox.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Stand-ins that answer one kind test each, as the entity classes do.
struct TaskLike : QVObject { bool isTask() const override { return true; } };
struct ContextLike : QVObject { bool isContext() const override { return true; } };
struct ReminderLike : QVObject { bool isReminder() const override { return true; } };
struct RepeaterLike : QVObject { bool isRepeater() const override { return true; } };

// Any name not listed falls through to a bare QVObject, which overrides no kind test. The "plain"
// row depends on that.
std::shared_ptr<QVObject> makeKind(const QString &kind)
{
    if (kind == QLatin1String("task")) return std::make_shared<TaskLike>();
    if (kind == QLatin1String("context")) return std::make_shared<ContextLike>();
    if (kind == QLatin1String("reminder")) return std::make_shared<ReminderLike>();
    if (kind == QLatin1String("repeater")) return std::make_shared<RepeaterLike>();
    return std::make_shared<QVObject>();
}

} // namespace

// Qt Test calls the private slots as tests, and uses a slot ending in _data as the table for its
// namesake.
class TestQVObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyOrMissingDictionaryGivesNoEntity()
    {
        QVERIFY(!QVObject::fromDictionary<TaskLike>(json::object()));
        QVERIFY(!QVObject::fromDictionary<TaskLike>(json()));
        QVERIFY(!QVObject::fromDictionary<TaskLike>(json::array({1})));
        auto onlyUsn = QVObject::fromDictionary<TaskLike>(json::parse(R"({"usn": 7})"));
        QVERIFY(onlyUsn);
        // The test is isNull, not isEmpty: an absent key leaves a null string, while
        // readerTolerance shows that an empty text gives an empty string that is not null.
        QVERIFY(onlyUsn->uuid().isNull());
        QCOMPARE(onlyUsn->serialNo(), quint64(7));
    }

    void roundTripKeepsEveryBaseField()
    {
        // Berlin is two hours ahead of UTC in summer and one in winter, so a conversion that mixed
        // up local time and UTC, or used one offset for both, would show in the dates below.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        TaskLike task;
        task.setUuid(QStringLiteral("0E4C1C52-7B1A-4F38-9C6B-5B1D7D2E0A11"));
        // 2^63 + 99 is above the signed 64-bit range, so it comes back only if it is carried as
        // unsigned. A double would lose the 99, as neighbouring values at this size are 2048
        // apart.
        task.setSerialNo((quint64(1) << 63) + 99);
        // The quarter and half second are exact in binary floating point, so they test fractions
        // without adding a rounding error of their own.
        task.setCreated(QVDate::fromTimeIntervalSince1970(1782907200.25));    // summer
        task.setUpdated(QVDate::fromTimeIntervalSince1970(1768478400.5));     // winter
        task.setCompleted(QVDate::fromTimeIntervalSince1970(1782907300));
        task.setArchived(QVDate::fromTimeIntervalSince1970(1782907400));
        task.setTrashed(QVDate::fromTimeIntervalSince1970(1782907500));
        task.setDeleted(QVDate::fromTimeIntervalSince1970(1782907600));
        const json wire = json::parse(task.toDictionary().dump());
        auto back = QVObject::fromDictionary<TaskLike>(wire);
        QVERIFY(back);
        QCOMPARE(back->uuid(), task.uuid());
        QCOMPARE(back->serialNo(), task.serialNo());
        QCOMPARE(back->created(), task.created());
        QCOMPARE(back->updated(), task.updated());
        QCOMPARE(back->completed(), task.completed());
        QCOMPARE(back->archived(), task.archived());
        QCOMPARE(back->trashed(), task.trashed());
        QCOMPARE(back->deleted(), task.deleted());
        // Position and spec version are never part of the base form.
        QVERIFY(!wire.contains("pos"));
        QuorvaTest::setLocalTimeZone("UTC");
    }

    // Each row is one run of keysWrittenByKind, and the column names and types must match its
    // QFETCH calls.
    void keysWrittenByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("writesUsn");
        QTest::addColumn<bool>("writesCompletedAndTrashed");
        QTest::newRow("task") << "task" << true << true;
        QTest::newRow("context") << "context" << true << false;
        QTest::newRow("plain entity") << "plain" << true << false;
        QTest::newRow("reminder") << "reminder" << false << false;
        QTest::newRow("repeat rule") << "repeater" << false << false;
    }

    void keysWrittenByKind()
    {
        QFETCH(QString, kind);
        QFETCH(bool, writesUsn);
        QFETCH(bool, writesCompletedAndTrashed);
        auto object = makeKind(kind);
        object->setUuid(QString());                       // empty uuid is left out
        const json open = object->toDictionary();
        QCOMPARE(open.contains("usn"), writesUsn);
        QVERIFY(!open.contains("uuid"));
        QVERIFY(!open.contains("created"));
        QCOMPARE(open.contains("completed"), writesCompletedAndTrashed);
        QCOMPARE(open.contains("trashed"), writesCompletedAndTrashed);
        // An open task writes these two dates as the number 0 instead of leaving them out, unlike
        // the unset created date, which gets no key.
        if (writesCompletedAndTrashed) {
            QCOMPARE(open["completed"].get<qint64>(), 0);
            QCOMPARE(open["trashed"].get<qint64>(), 0);
        }
        // A completed entity of another kind still writes no "completed".
        object->setCompleted(QVDate::fromTimeIntervalSince1970(1000));
        QCOMPARE(object->toDictionary().contains("completed"), writesCompletedAndTrashed);
        // The base writes no null values.
        for (const auto &item : open.items())
            QVERIFY2(!item.value().is_null(), item.key().c_str());
    }

    void readerTolerance()
    {
        // None of these odd values stops the entity from being made. The text "12", the zero and
        // the word "soon" each leave their own field unset.
        const json dict = json::parse(R"({"uuid": "", "usn": "12", "completed": 0, "created": "soon"})");
        auto task = QVObject::fromDictionary<TaskLike>(dict);
        QVERIFY(task);
        // Reading keeps an empty uuid apart from a missing one, but writing leaves out both: the
        // null one in keysWrittenByKind and the empty one here.
        QVERIFY(task->uuid().isEmpty() && !task->uuid().isNull());
        QCOMPARE(task->serialNo(), quint64(0));       // text is not a number
        QVERIFY(task->completed().isNull());
        QVERIFY(task->created().isNull());
        QVERIFY(!task->toDictionary().contains("uuid"));

        // Reminders and repeat rules neither read nor write "usn".
        auto reminder = QVObject::fromDictionary<ReminderLike>(json::parse(R"({"usn": 42, "uuid": "r"})"));
        QCOMPARE(reminder->serialNo(), quint64(0));
        // A number under "uuid" is not converted to text. The field stays null, yet the key is
        // enough to produce an entity.
        auto wrongType = QVObject::fromDictionary<TaskLike>(json::parse(R"({"uuid": 5})"));
        QVERIFY(wrongType->uuid().isNull());
    }

    void markersAndKindTests()
    {
        DailyPlanBox plan;
        QVERIFY(plan.isDailyPlanBox() && !plan.isTask() && !plan.isBox());
        auto search = SearchBox::initWithKey(QStringLiteral("milk"));
        QVERIFY(search->isSearchBox());
        QCOMPARE(search->key(), QStringLiteral("milk"));
        QVObject plain;
        // A plain object belongs to neither box, and a null pointer gets the same answer, so the
        // method has to accept null.
        QVERIFY(!plain.isBelongTo(&plan) && !plain.isBelongTo(search.get()) && !plain.isBelongTo(nullptr));
        QVERIFY(!plain.isEditable());
        plain.setEditable(true);
        QVERIFY(plain.isEditable());
        // Only the start of the text is fixed, so fields may be added after created. An unset uuid
        // or date prints as (null).
        QVERIFY(plain.description().startsWith(QStringLiteral("uuid:(null), usn:0, created:(null)")));
    }
};

// The moc output has to be included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QUORVA_TEST_MAIN(TestQVObject)
#include "tst_QVObject.moc"
