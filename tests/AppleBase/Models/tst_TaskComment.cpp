/*
 * Checks that a task comment keeps its values when it is written as a dictionary and read back,
 * and what the reader makes of values of the wrong kind. Sample comments go through toDictionary
 * and QVObject::fromDictionary, and the result is compared with the source getter by getter. Null
 * and empty text are told apart where the difference counts. The time zone is set once, before the
 * other slots run.
 */
#include "QuorvaTest.h"

#include "QVTypeChecked.h"
#include "TaskComment.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

// QTest::addColumn and QFETCH pass values through Qt's metatype system, so the pointer type is
// declared to it here.
Q_DECLARE_METATYPE(TaskCommentPtr)

namespace {

const QVDate kCreated = QVDate::fromTimeIntervalSince1970(1782907200.0);
// The half second at the end exposes a wire form that cuts dates to whole seconds.
const QVDate kLater = QVDate::fromTimeIntervalSince1970(1782910800.5);

// Author and email default to null strings, not empty ones, so a row that leaves them out also
// tests that null survives.
TaskCommentPtr comment(const QString &uuid, const QString &content, const QString &taskId, const QString &repeatNo,
                       const QString &author = {}, const QString &authorEmail = {})
{
    auto c = std::make_shared<TaskComment>();
    c->setUuid(uuid);
    c->setContent(content);
    c->setTaskId(taskId);
    c->setRepeatNo(repeatNo);
    c->setAuthor(author);
    c->setAuthorEmail(authorEmail);
    return c;
}

} // namespace

class TestTaskComment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    void wireRoundTrip_data()
    {
        QTest::addColumn<TaskCommentPtr>("comment");
        TaskCommentPtr full = comment(QStringLiteral("C-1"), QStringLiteral("Looks good"), QStringLiteral("T-1"),
                                      QStringLiteral("20260701"), QStringLiteral("U-7"), QStringLiteral("ann@example.org"));
        full->setSerialNo(99);
        full->setCreated(kCreated);
        full->setUpdated(kLater);
        full->setArchived(kLater);
        full->setDeleted(kLater);
        full->setHidden(kLater);
        QTest::newRow("every field") << full;
        // Without a uuid the dictionary still has its keys, and reading it must give an object. A
        // dictionary with no keys gives a null pointer instead, as readingWrongKinds checks.
        QTest::newRow("nothing set") << std::make_shared<TaskComment>();
        QTest::newRow("no author, task itself")
            << comment(QStringLiteral("C-2"), QStringLiteral("x"), QStringLiteral("T-1"), {});
        QTest::newRow("quotes, ;-- and Unicode")
            << comment(QStringLiteral("C-3"), QStringLiteral("O'Brien said \"no\";-- 日本語 😀"), QStringLiteral("T'1"),
                       QStringLiteral("1;--"), QStringLiteral("U\"1"));
    }

    void wireRoundTrip()
    {
        QFETCH(TaskCommentPtr, comment);
        const json dict = comment->toDictionary();
        for (const char *key : {"author", "author_email", "task", "repeat_no", "content", "hidden", "usn"})
            QVERIFY2(dict.contains(key), key);
        for (const char *key : {"pos", "completed", "trashed"})
            QVERIFY2(!dict.contains(key), key);
        QCOMPARE(dict.at("author").is_null(), comment->author().isNull());
        QCOMPARE(dict.at("content").is_null(), comment->content().isNull());

        const TaskCommentPtr back = QVObject::fromDictionary<TaskComment>(dict);
        QVERIFY(back);
        QCOMPARE(back->uuid(), comment->uuid());
        QCOMPARE(back->serialNo(), comment->serialNo());
        QCOMPARE(back->content(), comment->content());
        // QString treats null and empty as equal in a comparison, so null-ness needs a check of
        // its own.
        QCOMPARE(back->content().isNull(), comment->content().isNull());
        QCOMPARE(back->taskId(), comment->taskId());
        QCOMPARE(back->repeatNo(), comment->repeatNo());
        QCOMPARE(back->author(), comment->author());
        QCOMPARE(back->author().isNull(), comment->author().isNull());
        QCOMPARE(back->authorEmail(), comment->authorEmail());
        QCOMPARE(back->hidden(), comment->hidden());
        QCOMPARE(back->created(), comment->created());
        QCOMPARE(back->updated(), comment->updated());
        QCOMPARE(back->archived(), comment->archived());
        QCOMPARE(back->deleted(), comment->deleted());
    }

    void readingWrongKinds()
    {
        // Apart from the uuid, each value is one the field cannot take: a number, an object, a
        // bool, an array, a word for a date. The empty repeat_no counts as no value too. The
        // reader turns each into null and still returns the comment.
        const json dict = {{"uuid", "C-1"}, {"author", 17}, {"author_email", json::object()}, {"task", true},
                           {"repeat_no", ""}, {"content", json::array({"x"})}, {"hidden", "soon"}};
        const TaskCommentPtr c = QVObject::fromDictionary<TaskComment>(dict);
        QVERIFY(c);
        QVERIFY(c->author().isNull() && c->authorEmail().isNull() && c->taskId().isNull());
        QVERIFY(c->repeatNo().isNull());
        QVERIFY(c->content().isNull());
        QVERIFY(c->hidden().isNull());
        QVERIFY(!QVObject::fromDictionary<TaskComment>(json::object()));
    }

    void kindAndDescription()
    {
        // The content holds a %1 on purpose. If description() filled its text in several arg()
        // steps, a later value could land inside the content; the expected ending has the %1
        // untouched.
        const TaskCommentPtr c = comment(QStringLiteral("C-1"), QStringLiteral("hi %1"), QStringLiteral("T-1"), {},
                                         QStringLiteral("U-1"), QStringLiteral("a@b.c"));
        QVERIFY(c->isTaskComment());
        QVERIFY(!c->isSubTask() && !c->isTask() && !c->isAudio());
        const QString text = c->description();
        QVERIFY2(text.startsWith(QStringLiteral("uuid:C-1")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("taskId:T-1, repeatNo:(null), author:U-1, author_email:a@b.c, "
                                              "content:hi %1, hidden:(null)")),
                 qPrintable(text));
    }
};

QUORVA_TEST_MAIN(TestTaskComment)
#include "tst_TaskComment.moc"
