#include "DatabaseTestFixture.h"

#include "QVDBNotice.h"

#include <limits>

using namespace DatabaseTest;

Q_DECLARE_METATYPE(NoticePtr)
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);

const QVDBNotice &table()
{
    return QVDatabase::current()->dbNotice();
}

NoticePtr notice(const QString &uuid, const QString &type, double createdOffset = 0)
{
    auto n = std::make_shared<Notice>();
    n->setUuid(uuid);
    n->setType(type);
    n->setCreated(kDay.addingSeconds(createdOffset));
    return n;
}

QStringList uuidsOf(const QList<NoticePtr> &notices)
{
    QStringList uuids;
    for (const NoticePtr &n : notices)
        uuids << n->uuid();
    return uuids;
}

} // namespace

class TestQVDBNotice : public QObject
{
    Q_OBJECT

    QString m_path;

    QStringList reports() const
    {
        return queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception order by Z_PK"));
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void rowRoundTrip_data()
    {
        QTest::addColumn<NoticePtr>("notice");
        QTest::addColumn<bool>("fromServer");
        NoticePtr full = notice(QStringLiteral("N-1"), QStringLiteral("FORWARD"));
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setUpdated(kDay.addingSeconds(1));
        full->setDeleted(kDay.addingSeconds(2));
        full->setRead(kDay.addingSeconds(3.5));
        full->setForcePopup(true);
        full->setPoppedup(true);
        full->setTargetId(QStringLiteral("T-1"));
        full->setTaskRepeatno(QStringLiteral("20260701"));
        full->setTitle(QStringLiteral("Sent to you"));
        full->setBody(QStringLiteral("A task"));
        full->setResult(QStringLiteral("PASS"));
        full->setSenderId(QStringLiteral("U-1"));
        full->setSenderMail(QStringLiteral("ann@example.org"));
        full->setSenderNickname(QStringLiteral("Ann"));
        full->setCommentId(QStringLiteral("C-1"));
        full->setBodyTitle(QStringLiteral("Buy milk"));
        full->setBodySection(QStringLiteral(""));
        full->setBodyContents(QStringList{QStringLiteral("one"), QStringLiteral("two")});
        QTest::newRow("every field, from the server") << full << true;

        auto bare = std::make_shared<Notice>();
        bare->setUuid(QStringLiteral("N-2"));
        QTest::newRow("only the uuid: no type, no list") << bare << false;

        NoticePtr emptyList = notice(QStringLiteral("N-3"), QStringLiteral("SYSTEM"));
        emptyList->setBodyContents(QStringList());
        QTest::newRow("empty display list") << emptyList << false;

        NoticePtr odd = notice(QStringLiteral("N'4\";--"), QStringLiteral("SYSTEM"));
        odd->setTitle(QStringLiteral("O'Brien \"quoted\"; delete from znotice;--"));
        odd->setBody(QStringLiteral("日本語 😀 Zoë\n\tline two"));
        odd->setSenderNickname(QStringLiteral("' or '1'='1"));
        odd->setBodyContents(QStringList{QStringLiteral("\"]; drop table znotice;--"), QStringLiteral("𝄞 Ünïcödé")});
        QTest::newRow("quotes, ;-- and Unicode") << odd << false;
    }

    void rowRoundTrip()
    {
        QFETCH(NoticePtr, notice);
        QFETCH(bool, fromServer);
        // A neighbour whose uuid a pasted text would match.
        QVERIFY(table().save(::notice(QStringLiteral("other"), QStringLiteral("SYSTEM")), false));
        QVERIFY(table().save(notice, fromServer));
        QVERIFY(table().isIdExist(notice->uuid()));
        const NoticePtr back = table().findById(notice->uuid());
        QVERIFY(back);
        QCOMPARE(back->uuid(), notice->uuid());
        QCOMPARE(back->serialNo(), fromServer ? notice->serialNo() : quint64(0));
        QCOMPARE(back->created(), notice->created());
        QCOMPARE(back->updated(), notice->updated());
        QCOMPARE(back->deleted(), notice->deleted());
        QCOMPARE(back->read(), notice->read());
        QCOMPARE(back->type(), notice->type());
        QCOMPARE(back->type().isNull(), notice->type().isNull());
        QCOMPARE(back->targetId(), notice->targetId());
        QCOMPARE(back->taskRepeatno(), notice->taskRepeatno());
        QCOMPARE(back->forcePopup(), notice->forcePopup());
        QCOMPARE(back->poppedup(), notice->poppedup());
        QCOMPARE(back->title(), notice->title());
        QCOMPARE(back->body(), notice->body());
        QCOMPARE(back->result(), notice->result());
        QCOMPARE(back->senderId(), notice->senderId());
        QCOMPARE(back->senderMail(), notice->senderMail());
        QCOMPARE(back->senderNickname(), notice->senderNickname());
        QCOMPARE(back->bodyTitle(), notice->bodyTitle());
        QCOMPARE(back->bodySection(), notice->bodySection());
        QCOMPARE(back->bodySection().isNull(), notice->bodySection().isNull());
        QCOMPARE(back->bodyContents(), notice->bodyContents());
        // The table keeps no archived, trashed, completed or position values for notices.
        QVERIFY(back->archived().isNull() && back->trashed().isNull() && back->completed().isNull());
        QCOMPARE(back->commentId(), QString());   // not a column

        QVERIFY(table().destroy(notice));
        QVERIFY(!table().isIdExist(notice->uuid()));
        QVERIFY(table().isIdExist(QStringLiteral("other")));
    }

    void emptyUuidIsRefused()
    {
        NoticePtr keyless = notice(QString(), QStringLiteral("FORWARD"));
        QVERIFY(!table().save(keyless, true));
        keyless->setUuid(QStringLiteral(""));
        QVERIFY(!table().save(keyless, false));
        QVERIFY(!table().updateReadStatus(keyless));
        QVERIFY(!table().updateContactApplicationResult(keyless));
        QVERIFY(!table().deleteNotice(keyless));
        QVERIFY(!table().findById(QString()));
        QVERIFY(!table().isIdExist(QString()));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from znotice")), QStringList{QStringLiteral("0")});
        QVERIFY(!logLines(QStringLiteral("Empty UUID")).isEmpty());
        QVERIFY(!table().save(nullptr, false));
    }

    // Hidden types never appear, and the unread count is the length of the unread list, so the
    // count can always be brought to 0 by reading what is listed.
    void listsAndUnreadCountAgree()
    {
        QVERIFY(table().save(notice(QStringLiteral("forward"), QStringLiteral("FORWARD"), 1), true));
        QVERIFY(table().save(notice(QStringLiteral("system"), QStringLiteral("SYSTEM"), 2), true));
        QVERIFY(table().save(notice(QStringLiteral("untyped"), QString(), 3), true));
        QVERIFY(table().save(notice(QStringLiteral("reminder"), QStringLiteral("REMINDER"), 9), true));
        QVERIFY(table().save(notice(QStringLiteral("auto"), QStringLiteral("AUTO_ACTIVATE_PROJECT"), 8), true));
        QVERIFY(table().save(notice(QStringLiteral("bytask"), QStringLiteral("ACTIVATE_BY_TASK"), 7), true));
        NoticePtr readOne = notice(QStringLiteral("read"), QStringLiteral("INVITE"), 4);
        readOne->setRead(kDay);
        QVERIFY(table().save(readOne, true));
        NoticePtr deleted = notice(QStringLiteral("deleted"), QStringLiteral("ACCEPT"), 5);
        deleted->setDeleted(kDay);
        QVERIFY(table().save(deleted, true));

        QVERIFY(!table().findById(QStringLiteral("reminder")));
        QVERIFY(!table().findById(QStringLiteral("bytask")));
        QVERIFY(table().isIdExist(QStringLiteral("reminder")));
        QCOMPARE(uuidsOf(table().findWithMaxCount(100)), (QStringList{"read", "untyped", "system", "forward"}));
        // The newest n shown notices, even when hidden ones are newer.
        QCOMPARE(uuidsOf(table().findWithMaxCount(2)), (QStringList{"read", "untyped"}));
        QVERIFY(table().findWithMaxCount(0).isEmpty());

        QList<NoticePtr> unread = table().findWithUnread();
        QCOMPARE(uuidsOf(unread).size(), 3);
        QCOMPARE(table().countOfUnreadNotice(), qint64(unread.size()));

        // Marking all listed notices read brings the count to 0.
        for (const NoticePtr &n : unread) {
            n->setRead(kDay.addingSeconds(60));
            n->setUpdated(kDay.addingSeconds(60));
            QVERIFY(table().updateReadStatus(n));
        }
        QVERIFY(table().findWithUnread().isEmpty());
        QCOMPARE(table().countOfUnreadNotice(), qint64(0));
    }

    void unreadAfterSequenceNumber_data()
    {
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<bool>("forcePopup");
        QTest::addColumn<QStringList>("expected");
        const quint64 above63 = (quint64(1) << 63) + 5;
        QTest::newRow("all unread, not popped") << quint64(0) << false << QStringList{"big", "b", "a", "e"};
        QTest::newRow("only force popup") << quint64(0) << true << QStringList{"a", "e"};
        QTest::newRow("after 4") << quint64(4) << false << QStringList{"big", "b", "a"};
        QTest::newRow("after 5, force popup") << quint64(5) << true << QStringList{};
        QTest::newRow("after 2^63, compared unsigned") << (quint64(1) << 63) << false << QStringList{"big"};
        QTest::newRow("after the highest") << std::numeric_limits<quint64>::max() << false << QStringList{};
        QTest::newRow("after the big one") << above63 << false << QStringList{};
    }

    void unreadAfterSequenceNumber()
    {
        QFETCH(quint64, usn);
        QFETCH(bool, forcePopup);
        QFETCH(QStringList, expected);
        const auto add = [](const char *uuid, const char *type, quint64 serialNo, double created, bool force,
                            bool popped, bool read, bool deleted) {
            NoticePtr n = notice(QString::fromLatin1(uuid), QString::fromLatin1(type), created);
            n->setSerialNo(serialNo);
            n->setForcePopup(force);
            n->setPoppedup(popped);
            if (read)
                n->setRead(kDay);
            if (deleted)
                n->setDeleted(kDay);
            QVERIFY(table().save(n, true));
        };
        add("a", "FORWARD", 5, 20, true, false, false, false);
        add("b", "SYSTEM", 6, 30, false, false, false, false);
        add("e", "INVITE", 3, 10, true, false, false, false);
        add("big", "AD", (quint64(1) << 63) + 5, 35, false, false, false, false);
        add("popped", "FORWARD", 7, 40, true, true, false, false);
        add("read", "FORWARD", 8, 50, true, false, true, false);
        add("deleted", "FORWARD", 9, 60, true, false, false, true);
        add("reminder", "REMINDER", 10, 70, true, false, false, false);
        QCOMPARE(uuidsOf(table().findUnreadAfterUSN(usn, forcePopup)), expected);
    }

    // Each narrow update rewrites its column and ZUPDATED and nothing else.
    void narrowUpdates_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");   // ZREAD is not null | ZRESULT | ZDELETED is not null | ZUPDATED | ZTITLE
        QTest::newRow("read") << "read" << "1|<null>|0|1782907260.125|stored";
        QTest::newRow("unread again") << "unread" << "0|<null>|0|1782907260.125|stored";
        QTest::newRow("accept") << "accept" << "1|PASS|0|1782907260.125|stored";
        QTest::newRow("reject with quotes") << "reject" << "1|REJECT';--|0|1782907260.125|stored";
        QTest::newRow("delete") << "delete" << "1|<null>|1|1782907260.125|stored";
    }

    void narrowUpdates()
    {
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        NoticePtr n = notice(QStringLiteral("N'1"), QStringLiteral("INVITE"));
        n->setTitle(QStringLiteral("stored"));
        n->setRead(kDay);
        QVERIFY(table().save(n, true));
        QVERIFY(table().save(notice(QStringLiteral("N"), QStringLiteral("INVITE")), true));

        n->setTitle(QStringLiteral("not stored"));   // only the narrow column may reach the row
        n->setUpdated(kDay.addingSeconds(60));
        bool ok = false;
        if (operation == QLatin1String("read")) {
            ok = table().updateReadStatus(n);
        } else if (operation == QLatin1String("unread")) {
            n->setRead(QVDate());
            ok = table().updateReadStatus(n);
        } else if (operation == QLatin1String("accept")) {
            n->setResult(QStringLiteral("PASS"));
            ok = table().updateContactApplicationResult(n);
        } else if (operation == QLatin1String("reject")) {
            n->setResult(QStringLiteral("REJECT';--"));
            ok = table().updateContactApplicationResult(n);
        } else {
            n->setDeleted(kDay.addingSeconds(60));
            ok = table().deleteNotice(n);
        }
        QVERIFY(ok);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZREAD is not null, ZRESULT, ZDELETED is not null, "
                                                   "printf('%.3f', ZUPDATED), ZTITLE from znotice where zuuid = 'N''1'")),
                 QStringList{expected});
        // The neighbour is untouched.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUPDATED, ZDELETED from znotice where zuuid = 'N'")),
                 QStringList{QStringLiteral("<null>|<null>")});
        const bool listed = uuidsOf(table().findWithMaxCount(10)).contains(QStringLiteral("N'1"));
        QCOMPARE(listed, operation != QLatin1String("delete"));
        QCOMPARE(uuidsOf(table().findWithUnread()).contains(QStringLiteral("N'1")), operation == QLatin1String("unread"));
    }

    void displayListAsJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QStringList>>("list");
        QTest::newRow("null text") << QString() << std::optional<QStringList>();
        QTest::newRow("empty text") << QStringLiteral("") << std::optional<QStringList>();
        QTest::newRow("not JSON") << QStringLiteral("[\"a\"") << std::optional<QStringList>();
        QTest::newRow("an object") << QStringLiteral("{\"a\": 1}") << std::optional<QStringList>();
        QTest::newRow("empty array") << QStringLiteral("[]") << std::optional<QStringList>(QStringList());
        QTest::newRow("texts kept, others skipped")
            << QStringLiteral("[\"a\", 1, null, \"日本 😀\"]") << std::optional<QStringList>(QStringList{"a", "日本 😀"});
    }

    void displayListAsJson()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QStringList>, list);
        QCOMPARE(QVDBNotice::bodyContentsFromJson(text), list);
        if (list) {
            const QString written = QVDBNotice::jsonStringForContents(list);
            QCOMPARE(QVDBNotice::bodyContentsFromJson(written), list);
            if (list->size() > 1)
                QCOMPARE(written.count(QLatin1Char('\n')), list->size() + 1);   // one element a line
        }
        QVERIFY(QVDBNotice::jsonStringForContents(std::nullopt).isNull());
    }

    void keptTypes()
    {
        for (const char *type : {"AUTO_ACTIVATE_PROJECT", "ACTIVATE_BY_TASK", "REMINDER"})
            QVERIFY(!QVDBNotice::validateNotice(*notice(QStringLiteral("N"), QString::fromLatin1(type))));
        for (const char *type : {"SYSTEM", "FORWARD", "INVITE", "AD", "reminder"})
            QVERIFY(QVDBNotice::validateNotice(*notice(QStringLiteral("N"), QString::fromLatin1(type))));
        QVERIFY(QVDBNotice::validateNotice(Notice()));
    }

    void failuresAnswerNoAndReport()
    {
        NoticePtr n = notice(QStringLiteral("N-1"), QStringLiteral("FORWARD"));
        QVERIFY(table().save(n, true));
        execPlain(m_path, QStringLiteral("create trigger block_update before update on znotice "
                                         "begin select raise(abort, 'blocked'); end;"
                                         "create trigger block_delete before delete on znotice "
                                         "begin select raise(abort, 'blocked'); end;"));
        QVERIFY(!table().save(n, false));
        QVERIFY(!table().updateReadStatus(n));
        QVERIFY(!table().destroy(n));
        QVERIFY(!logLines(QStringLiteral("bRetCode")).isEmpty());
        const QStringList stored = reports();
        QVERIFY(!stored.filter(QStringLiteral("notice|-[QVDBNotice save:fromServer:]")).isEmpty());
        QVERIFY(!stored.filter(QStringLiteral("notice|-[QVDBNotice updateReadStatus:]")).isEmpty());
        QVERIFY(!stored.filter(QStringLiteral("notice|-[QVDBNotice destroy:]")).isEmpty());

        execPlain(m_path, QStringLiteral("drop table znotice"));
        QVERIFY(table().findWithUnread().isEmpty());
        QVERIFY(!table().findById(QStringLiteral("N-1")));
        QCOMPARE(table().countOfUnreadNotice(), qint64(0));
    }
};

QUORVA_TEST_MAIN(TestQVDBNotice)
#include "tst_QVDBNotice.moc"
