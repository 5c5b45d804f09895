/*
 * Checks the list texts and time zone texts of QVUtils, most of them from data tables, and its
 * warning about differing time zones. The warning depends on the account's zone, the computer's
 * zone, the clock and a day kept in the settings, so a test sets the first three itself and starts
 * from a fresh user folder. The computer's zone has to be chosen before a local time is worked out
 * from it.
 */
#include "QuorvaTest.h"

#include "QVDate.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVStringFormat.h"
#include "QVUserAccount.h"
#include "QVUtils.h"
#include "../UserAccount/UserFolderTestHelpers.h"

class TestQVUtils : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test function and each data row, as Qt Test runs init() and cleanup()
    // around both. noTimeZoneWarning() counts on this: it expects no alert day in the settings.
    std::unique_ptr<UserFolderTest::UserFolder> m_folder;

    // Text and offset are passed separately so that a row can make them disagree, as "(GMT+05:30)
    // Chennai" with 5.0 does.
    static void setAccountZone(const QString &text, double offset)
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserTimezone(text);
        account.setOffset(offset);
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<UserFolderTest::UserFolder>();
        QVERIFY(m_folder->isValid());
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2024, 3, 10, 9, 30)));
    }

    void cleanup()
    {
        m_folder.reset();
        QVDate::setFixedNow(QVDate());
        // init() works out 09:30 local time before a test has picked its zone, so a zone left
        // behind here would shift the next test's start time.
        QuorvaTest::setLocalTimeZone("UTC");
    }

    void emptyTitles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("key");   // null: an empty title
        QTest::newRow("completed box") << 0 << 9 << "empty_msg_title_completed";
        QTest::newRow("trash box") << 0 << 10 << "empty_msg_title_trashed";
        QTest::newRow("projects box") << 0 << 12 << "empty_msg_title_projects";
        QTest::newRow("goals box") << 0 << 15 << "empty_goals_title";
        QTest::newRow("inbox") << 0 << 2 << "empty_msg_title";
        QTest::newRow("projects list") << 3 << 0 << "empty_msg_title_projects";
        // Box 10 has its own title under kind 0, but kind 3 gives the projects title whatever the
        // box. The row for kind 1 with box 10 shows the same: the box number counts only under
        // kind 0.
        QTest::newRow("projects list, any box") << 3 << 10 << "empty_msg_title_projects";
        QTest::newRow("search") << 10 << 0 << QString();
        QTest::newRow("project") << 2 << 0 << "empty_msg_title";
        QTest::newRow("filter with a trash box number") << 1 << 10 << "empty_msg_title";
        QTest::newRow("daily plan") << 11 << 23 << "empty_msg_title";
    }

    void emptyTitles()
    {
        QFETCH(int, kind);
        QFETCH(int, box);
        QFETCH(QString, key);
        // A null key stands for an empty title and must not be looked up as a localization key.
        const QString expected = key.isNull() ? QStringLiteral("") : QVLocalizedString(key);
        QCOMPARE(QVUtils::emptyTitleForList(kind, box, false), expected);
        QCOMPARE(QVUtils::emptyTitleForList(kind, box, true), expected);
        // QString compares null and empty as equal, so the comparisons above would accept a null
        // title. This line demands an empty string that is not null.
        QVERIFY(!QVUtils::emptyTitleForList(kind, box, true).isNull());
    }

    void emptyMessages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("key");   // null: an empty message
        const QList<QPair<int, const char *>> boxes = {
            {2, "empty_inbox"}, {3, "empty_today"}, {4, "empty_tomorrow"}, {5, "empty_next"},
            {6, "empty_scheduled"}, {7, "empty_someday"}, {8, "empty_waiting"}, {9, "empty_completed"},
            {10, "empty_trash"}, {13, "empty_custom"}, {15, "empty_goals"}, {19, "empty_filters"}};
        // Each pair becomes a row of kind 0 named after its number, such as "box 2", so a failure
        // tells which box broke.
        for (const auto &[box, key] : boxes)
            QTest::addRow("box %d", box) << 0 << box << QString::fromLatin1(key);
        QTest::newRow("projects box has none") << 0 << 12 << QString();
        QTest::newRow("contexts box has none") << 0 << 17 << QString();
        QTest::newRow("filter") << 1 << 0 << "empty_custom";
        QTest::newRow("project") << 2 << 3 << "empty_project";
        QTest::newRow("projects list") << 3 << 0 << "empty_projects";
        QTest::newRow("context") << 4 << 0 << "empty_context";
        QTest::newRow("goal") << 5 << 0 << "empty_goal";
        QTest::newRow("contexts list") << 6 << 0 << "empty_contexts";
        QTest::newRow("goals list") << 7 << 0 << "empty_goals";
        QTest::newRow("contact") << 8 << 0 << QString();
        // Kinds 9 and 12 get an empty message even with boxes 3 and 5, which have messages of
        // their own under kind 0.
        QTest::newRow("status item") << 9 << 3 << QString();
        QTest::newRow("search") << 10 << 0 << "no_results";
        QTest::newRow("daily plan next") << 12 << 5 << QString();
    }

    void emptyMessages()
    {
        QFETCH(int, kind);
        QFETCH(int, box);
        QFETCH(QString, key);
        const QString message = QVUtils::emptyMessageForList(kind, box);
        QCOMPARE(message, key.isNull() ? QStringLiteral("") : QVLocalizedString(key));
        QVERIFY(!message.isNull());
    }

    // Hours are written without a leading zero and minutes with two digits: 5.75 is 5 hours and
    // 0.75 * 60 = 45 minutes, so "GMT+5:45".
    void zoneTexts_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("east, whole hours") << 8.0 << "GMT+8:00";
        QTest::newRow("east, half hour") << 5.5 << "GMT+5:30";
        QTest::newRow("east, three quarters") << 5.75 << "GMT+5:45";
        QTest::newRow("west, half hour") << -3.5 << "GMT-3:30";
        QTest::newRow("west, whole hours") << -5.0 << "GMT-5:00";
        QTest::newRow("Greenwich") << 0.0 << "GMT+0:00";
        // The whole hours of -0.5 are 0, which carries no sign, so the minus has to come from the
        // offset itself.
        QTest::newRow("less than an hour west") << -0.5 << "GMT-0:30";
        QTest::newRow("two digits") << 12.75 << "GMT+12:45";
    }

    void zoneTexts()
    {
        QFETCH(double, offset);
        QFETCH(QString, expected);
        QCOMPARE(QVUtils::zoneTextForOffset(offset), expected);
    }

    // A text is used when sign, hours, colon and closing parenthesis can all be found;
    // "(GMT-03:30) Newfoundland" then gives "GMT-3:30", without the leading zero. Otherwise the
    // result is what zoneTextForOffset() gives for the offset.
    void accountZoneTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("east") << "(GMT+08:00) Beijing" << 8.0 << "GMT+8:00";
        QTest::newRow("west with minutes") << "(GMT-03:30) Newfoundland" << -3.5 << "GMT-3:30";
        QTest::newRow("two-digit hours") << "(GMT+10:00) Sydney" << 10.0 << "GMT+10:00";
        QTest::newRow("the text wins over the offset") << "(GMT+09:00) Tokyo" << 8.0 << "GMT+9:00";
        // Texts without the parts fall back to the offset, and never stop the check.
        QTest::newRow("no sign") << "Beijing" << 8.0 << "GMT+8:00";
        QTest::newRow("no colon") << "(GMT+08) Beijing" << 8.0 << "GMT+8:00";
        // The text says +08:00 and the offset 5.5, so "GMT+5:30" can only come from the fallback.
        QTest::newRow("no closing parenthesis") << "GMT+08:00 Beijing" << 5.5 << "GMT+5:30";
        QTest::newRow("no number") << "(GMT+xx:00)" << -2.0 << "GMT-2:00";
        QTest::newRow("empty") << "" << 0.0 << "GMT+0:00";
    }

    void accountZoneTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, offset);
        QFETCH(QString, expected);
        QCOMPARE(QVUtils::accountZoneText(text, offset), expected);
    }

    // The first call returns the text and stores the day, which silences further calls until the
    // local date changes. With UTC left by an earlier cleanup(), the 09:30 from init() is 15:00 in
    // Kolkata, still 10 March.
    void timeZoneWarningOnceADay()
    {
        QuorvaTest::setLocalTimeZone("Asia/Kolkata");
        setAccountZone(QStringLiteral("(GMT+08:00) Beijing"), 8);
        const QString text = QVUtils::checkTimeZoneConsistent();
        QCOMPARE(text, QVStringWithFormat(QVLocalizedString("timezone_inconsistent"),
                                          {QStringLiteral("GMT+8:00"), QStringLiteral("GMT+5:30")}));

        // The day is stored on disk.
        const QVDate today = QVDate::today();
        // Drops the instance held in memory, so the date read next has to come from the file.
        QVPropertyList::sharedInstanceReset();
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->dateForKey(QVKeyLastTimezoneAlertDate),
                 today);

        // Later the same day: nothing.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2024, 3, 10, 23, 59)));
        QVERIFY(QVUtils::checkTimeZoneConsistent().isNull());
        // The next day: again.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2024, 3, 11, 0, 0)));
        QCOMPARE(QVUtils::checkTimeZoneConsistent(), text);
        // The repeated warning has stored the new day in turn, so a second call on 11 March is
        // silent again.
        QVERIFY(QVUtils::checkTimeZoneConsistent().isNull());
    }

    void noTimeZoneWarning_data()
    {
        QTest::addColumn<QByteArray>("computerZone");
        QTest::addColumn<QString>("accountText");
        QTest::addColumn<double>("accountOffset");
        QTest::newRow("blank account zone") << QByteArray("Asia/Kolkata") << "" << 8.0;
        QTest::newRow("no account zone") << QByteArray("Asia/Kolkata") << QString() << 8.0;
        // The offsets differ here, 5.5 against 8, so the equal name alone prevents the warning.
        QTest::newRow("same name") << QByteArray("Asia/Kolkata") << "Asia/Kolkata" << 8.0;
        QTest::newRow("same offset, other name") << QByteArray("Asia/Singapore") << "(GMT+08:00) Beijing" << 8.0;
        // The offsets differ but both zones read the same.
        QTest::newRow("same text") << QByteArray("Asia/Kolkata") << "(GMT+05:30) Chennai" << 5.0;
        // The computer's standard offset counts, not its summer time.
        QTest::newRow("summer time left out") << QByteArray("Europe/Berlin") << "(GMT+01:00) Berlin" << 1.0;
    }

    void noTimeZoneWarning()
    {
        QFETCH(QByteArray, computerZone);
        QFETCH(QString, accountText);
        QFETCH(double, accountOffset);
        QuorvaTest::setLocalTimeZone(computerZone);
        // In July Berlin is two hours ahead of UTC, while the account says 1.0. Only the standard
        // offset of one hour makes the two agree.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2024, 7, 1, 12, 0)));
        setAccountZone(accountText, accountOffset);
        QVERIFY(QVUtils::checkTimeZoneConsistent().isNull());
        // A check that finds nothing must not store the day either, or a real difference later
        // that day would go unreported.
        QVERIFY(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)
                    ->dateForKey(QVKeyLastTimezoneAlertDate).isNull());
    }

    // Newfoundland switches to summer time in the early hours of 10 March 2024, yet the text must
    // show the standard -3:30, not -2:30. The parentheses come from the localized sentence, not
    // from the zone texts.
    void westernZonesReadWithTheirSign()
    {
        QuorvaTest::setLocalTimeZone("America/St_Johns");
        setAccountZone(QStringLiteral("(GMT-05:00) Eastern Time"), -5);
        const QString text = QVUtils::checkTimeZoneConsistent();
        QVERIFY2(text.contains(QStringLiteral("(GMT-5:00)")) && text.contains(QStringLiteral("(GMT-3:30)")), qPrintable(text));
    }
};

QUORVA_TEST_MAIN(TestQVUtils)
#include "tst_QVUtils.moc"
