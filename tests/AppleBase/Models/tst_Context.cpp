/*
 * Checks the Context model: its JSON dictionary form, the box it belongs to, when it can be
 * edited, equality, and reloading its position when no database is at hand. The dictionary test
 * reads a row's text into a context, checks the fields, then compares the whole written dictionary
 * and the description in canonical form. Membership is tested by giving a context at most one end
 * state and asking it about boxes of several types. Each slot builds its own objects, so the order
 * of slots does not matter.
 */
#include "QuorvaTest.h"

#include "Box.h"
#include "Context.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Sets the type and nothing else, so an answer about membership cannot come from a uuid or title
// of the box.
BoxPtr boxOfType(QVBoxType type)
{
    auto box = std::make_shared<Box>();
    box->setType(type);
    return box;
}

// The canonical text of a JSON value (object keys sorted), for readable comparisons.
QString canonical(const json &value)
{
    return QString::fromStdString(value.dump());
}

// Parses the text first, so spaces, line breaks, escapes and key order in a table row drop out
// before the comparison. The parsed value then goes to the json overload above.
QString canonical(const QString &jsonText)
{
    return canonical(json::parse(jsonText.toStdString()));
}

// Any date that is set would do here. The state tests only need the time to be non-null, which is
// what puts a context into an end state.
const QVDate kWhen = QVDate::fromTimeIntervalSince1970(1700000000.0);

} // namespace

class TestContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Wire form in, fields, wire form out. The dictionary written back is compared whole.
    void dictionaryRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");   // "<null>" for none
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("output");

        QTest::newRow("full") << R"({"uuid":"C1","usn":18446744073709551615,"created":1700000000000,
                                    "name":"Büro \u0022A\u0022;--","group_by":"project","pos":1099511627776})"
                              << "Büro \"A\";--" << "project" << (qint64(1) << 40)
                              << R"({"usn":18446744073709551615,"uuid":"C1","created":1700000000000,
                                     "name":"Büro \u0022A\u0022;--","group_by":"project","pos":1099511627776})";
        QTest::newRow("no name, no pos") << R"({"uuid":"C2"})" << "<null>" << "<null>" << qint64(0)
                                         << R"({"usn":0,"uuid":"C2","name":null,"group_by":null,"pos":0})";
        // The position "7" is a text and is not converted, so it reads as 0. A list in place of a
        // text reads as none.
        QTest::newRow("wrong types read as none") << R"({"uuid":"C3","name":5,"group_by":[],"pos":"7"})" << "<null>"
                                                  << "<null>" << qint64(0)
                                                  << R"({"usn":0,"uuid":"C3","name":null,"group_by":null,"pos":0})";
        // Positions are kept one step inside the signed 64-bit range. The lowest value,
        // -9223372036854775808, is raised to -9223372036854775807, and the changed number is what
        // gets written back.
        QTest::newRow("lowest pos pulled in") << R"({"uuid":"C4","name":"n","pos":-9223372036854775808})" << "n"
                                              << "<null>" << qint64(-9223372036854775807)
                                              << R"({"usn":0,"uuid":"C4","name":"n","group_by":null,
                                                     "pos":-9223372036854775807})";
        // The upper end gives way by one too: 9223372036854775807 is read as 9223372036854775806.
        QTest::newRow("highest pos pulled in") << R"({"uuid":"C5","name":"n","pos":9223372036854775807})" << "n"
                                               << "<null>" << qint64(9223372036854775806)
                                               << R"({"usn":0,"uuid":"C5","name":"n","group_by":null,
                                                      "pos":9223372036854775806})";
        // A context never carries "completed" or "trashed", even when those times are set.
        QTest::newRow("completed not written") << R"({"uuid":"C6","name":"n","completed":1700000000000,
                                                       "trashed":1700000000000})"
                                               << "n" << "<null>" << qint64(0)
                                               << R"({"usn":0,"uuid":"C6","name":"n","group_by":null,"pos":0})";
    }

    void dictionaryRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, title);
        QFETCH(QString, groupBy);
        QFETCH(qint64, position);
        QFETCH(QString, output);

        const ContextPtr context = QVObject::fromDictionary<Context>(json::parse(input.toStdString()));
        QVERIFY(context);
        // Turns the table's "<null>" marker into a null string. The marker is needed because the
        // next check tells a title that is missing from one that is merely empty, which QString's
        // own comparison does not.
        QCOMPARE(context->title(), title == "<null>" ? QString() : title);
        QCOMPARE(context->title().isNull(), title == "<null>");
        QCOMPARE(context->groupBy(), groupBy == "<null>" ? QString() : groupBy);
        QCOMPARE(context->position(), position);
        QCOMPARE(canonical(context->toDictionary()), canonical(output));
        // The description is a text, so this picks the overload that parses it. It must therefore
        // be valid JSON with the same content as the dictionary.
        QCOMPARE(canonical(context->description()), canonical(output));
    }

    void emptyDictionaryGivesNoContext()
    {
        QVERIFY(!QVObject::fromDictionary<Context>(json::object()));
        QVERIFY(!QVObject::fromDictionary<Context>(json()));
    }

    // Only the contexts box owns contexts, and only those in no end state; a trashed context
    // belongs nowhere but stays editable until it is deleted.
    void membershipAndEditing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("inContextsBox");
        QTest::addColumn<bool>("editable");
        // An empty state means that no end time is set. It is the one row in which the contexts
        // box accepts the context, while deletion is the one state here that ends editing.
        QTest::newRow("live") << "" << true << true;
        QTest::newRow("trashed") << "trashed" << false << true;
        QTest::newRow("completed") << "completed" << false << true;
        QTest::newRow("archived") << "archived" << false << true;
        QTest::newRow("deleted") << "deleted" << false << false;
    }

    void membershipAndEditing()
    {
        QFETCH(QString, state);
        QFETCH(bool, inContextsBox);
        QFETCH(bool, editable);

        Context context;
        if (state == "trashed")
            context.setTrashed(kWhen);
        else if (state == "completed")
            context.setCompleted(kWhen);
        else if (state == "archived")
            context.setArchived(kWhen);
        else if (state == "deleted")
            context.setDeleted(kWhen);
        // The temporary box lives until the end of the full statement, so the raw pointer stays
        // valid for the call.
        QCOMPARE(context.isBelongTo(boxOfType(QVBoxTypeContexts).get()), inContextsBox);
        QCOMPARE(context.isEditable(), editable);
        // These boxes must refuse the context in every state. A trashed context does not move to
        // the trash box, nor a completed one to the completed box.
        for (QVBoxType other : {QVBoxTypeGoals, QVBoxTypeTrash, QVBoxTypeCompleted, QVBoxTypeNone})
            QVERIFY(!context.isBelongTo(boxOfType(other).get()));
        // The argument may be any model object or null. Something that is not a box gives false
        // instead of being treated as one.
        Context notABox;
        QVERIFY(!context.isBelongTo(&notABox));
        QVERIFY(!context.isBelongTo(nullptr));
    }

    void equality()
    {
        Context a, b, c;
        a.setUuid(QStringLiteral("same"));
        b.setUuid(QStringLiteral("same"));
        c.setUuid(QStringLiteral("other"));
        // Asked in both directions and through both methods, which have to agree on objects with
        // the same uuid.
        QVERIFY(a.isEqual(&b) && b.isMatchObj(&a));
        QVERIFY(!a.isEqual(&c));

        // Without uuids only the object itself is equal.
        Context x, y;
        QVERIFY(x.isEqual(&x));
        QVERIFY(!x.isEqual(&y));

        // Another kind with the same uuid is never equal.
        Box box;
        box.setUuid(QStringLiteral("same"));
        QVERIFY(!a.isEqual(&box));
        QVERIFY(a.isContext() && !a.isGoal() && !a.isBox());
    }

    void reloadPositionWithoutDatabaseIsZero()
    {
        Context context;
        context.setUuid(QStringLiteral("C"));
        // Starts from a position other than 0, so the check below proves that the reload replaced
        // 42 and did not simply leave a default in place.
        context.setPosition(42);
        context.reloadPosition();
        QCOMPARE(context.position(), 0);
    }
};

QUORVA_TEST_MAIN(TestContext)
#include "tst_Context.moc"
