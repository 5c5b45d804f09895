/*
 * Stores user avatars through the avatar table object and reads them back, checking both what the
 * object returns and what a separate plain query sees in the database file. Each test starts on a
 * new database made in init(), so the row counts in the tests start from zero. The tests cover the
 * round trip of one row, replacement on a second save, refusal of empty user ids, lookup when two
 * rows share an id, and what is reported when a write fails.
 */
#include "DatabaseTestFixture.h"

#include "QVDBUserAvatar.h"

using namespace DatabaseTest;

// Lets a shared pointer to an avatar travel through QVariant, which QtTest's data columns and
// QFETCH need.
Q_DECLARE_METATYPE(UserAvatarPtr)

namespace {

// The fraction .125, and the .625 reached by adding half a second, are exact in binary, so dates
// stored as REAL can be compared for equality.
const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);

const QVDBUserAvatar &table()
{
    return QVDatabase::current()->dbUserAvatar();
}

// The defaults are null values, not empty ones; the round trip checks that this difference
// survives.
UserAvatarPtr avatar(const QString &userId, const QByteArray &data = QByteArray(), const QString &imageId = QString())
{
    auto a = std::make_shared<UserAvatar>();
    a->setUserId(userId);
    a->setImageData(data);
    a->setImageId(imageId);
    return a;
}

// The length is given because the bytes contain zeros: a constructor that stops at the first zero
// would keep 8 of the 11.
const QByteArray kPng("\x89PNG\r\n\x1a\n\x00\x00\xff", 11);

} // namespace

class TestQVDBUserAvatar : public QObject
{
    Q_OBJECT

    QString m_path;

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
        QTest::addColumn<UserAvatarPtr>("avatar");
        UserAvatarPtr full = avatar(QStringLiteral("U-1"), kPng, QStringLiteral("IMG-1"));
        full->setCreated(kDay);
        full->setUpdated(kDay.addingSeconds(0.5));
        full->setFilename(QStringLiteral("me.png"));
        QTest::newRow("every field") << full;
        QTest::newRow("no picture data") << avatar(QStringLiteral("U-2"));
        UserAvatarPtr odd = avatar(QStringLiteral("U'3\";--"), kPng, QStringLiteral("x' or 1=1;--"));
        odd->setFilename(QStringLiteral("Zoë's \"photo\";--.jpg"));
        QTest::newRow("quotes, ;-- and Unicode") << odd;
    }

    void rowRoundTrip()
    {
        QFETCH(UserAvatarPtr, avatar);
        QVERIFY(table().save(avatar));
        QVERIFY(table().isUserIdExist(avatar->userId()));
        const UserAvatarPtr back = table().findByUserId(avatar->userId());
        QVERIFY(back);
        QCOMPARE(back->userId(), avatar->userId());
        QCOMPARE(back->imageId(), avatar->imageId());
        QCOMPARE(back->imageId().isNull(), avatar->imageId().isNull());
        QCOMPARE(back->imageData(), avatar->imageData());
        QCOMPARE(back->imageData().isNull(), avatar->imageData().isNull());
        QCOMPARE(back->created(), avatar->created());
        QCOMPARE(back->updated(), avatar->updated());
        QCOMPARE(back->filename(), avatar->filename());
        // Looks at the column itself: a null byte array has to be stored as SQL NULL, not as an
        // empty blob.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zimagedata is null from zuseravatars")),
                 QStringList{avatar->imageData().isNull() ? QStringLiteral("1") : QStringLiteral("0")});

        QVERIFY(table().destroyWithUserId(avatar->userId()));
        QVERIFY(!table().isUserIdExist(avatar->userId()));
        QVERIFY(!table().findByUserId(avatar->userId()));
    }

    void aSecondPictureReplacesTheFirst()
    {
        QVERIFY(table().save(avatar(QStringLiteral("U-1"), kPng, QStringLiteral("old"))));
        QVERIFY(table().save(avatar(QStringLiteral("U-1"), QByteArray("new"), QStringLiteral("new"))));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*), zimageid from zuseravatars")),
                 QStringList{QStringLiteral("1|new")});
        QCOMPARE(table().findByUserId(QStringLiteral("U-1"))->imageData(), QByteArray("new"));
        // Another user's row is untouched by the delete of a user without a row.
        QVERIFY(table().destroyWithUserId(QStringLiteral("U-nobody")));
        QVERIFY(table().isUserIdExist(QStringLiteral("U-1")));
    }

    void emptyUserIds()
    {
        // A null and an empty id are both refused, and each refusal logs one line, hence the two
        // lines expected below.
        QVERIFY(!table().save(avatar(QString(), kPng)));
        QVERIFY(!table().save(avatar(QStringLiteral(""), kPng)));
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(!isEmptyString(avatar.userId))")).size(), 2);
        QVERIFY(!table().findByUserId(QString()));
        QVERIFY(!table().isUserIdExist(QString()));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zuseravatars")), QStringList{"0"});
    }

    void findByUserIdNeedsExactlyOneRow()
    {
        QVERIFY(table().save(avatar(QStringLiteral("U-1"))));
        // A second row for the same user is made behind the table object's back, since save()
        // would replace the first. With two matches the lookup returns null instead of picking
        // one.
        execPlain(m_path, QStringLiteral("insert into zuseravatars (ZUSER_ID) values ('U-1')"));
        QVERIFY(!table().findByUserId(QStringLiteral("U-1")));
    }

    // A failed write reports the row as JSON text, except when it holds picture bytes.
    void failedSaveReportsTheRowWithoutPictureBytes()
    {
        // The trigger's raise(abort) makes the insert fail with SQLite's constraint code 19 and
        // the text "refused", both of which appear in the report.
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on zuseravatars "
                                         "begin select raise(abort, 'refused'); end"));
        QVERIFY(!table().save(avatar(QStringLiteral("U-1"), kPng)));
        QVERIFY(!table().save(avatar(QStringLiteral("U-2"))));
        const QStringList reports = queryPlain(m_path, QStringLiteral("select zexception, ZNOTES from zexception "
                                                                      "where zrestype = 'useravatar' order by Z_PK"));
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0), QStringLiteral("-[QVDBUserAvatar save:], 19, refused|<null>"));
        QVERIFY2(reports.at(1).startsWith(QStringLiteral("-[QVDBUserAvatar save:], 19, refused|{")), qPrintable(reports.at(1)));
        QVERIFY(reports.at(1).contains(QStringLiteral("\"ZUSER_ID\":\"U-2\"")));
    }
};

QUORVA_TEST_MAIN(TestQVDBUserAvatar)
#include "tst_QVDBUserAvatar.moc"
