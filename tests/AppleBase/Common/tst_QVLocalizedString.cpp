/*
 * Checks the lookup of texts by key and language, and holds the English table to the header that
 * declares the keys and to the argument kinds listed for each format. Set-up reads both sources
 * into members that the later tests only read, and puts a small second table on the search path.
 * The lookup tests go through the language setting, which is shared by the whole process and
 * therefore put back after each test. The table tests read the parsed JSON directly instead,
 * because the lookup hides a missing text by answering with the key.
 */
#include "QuorvaTest.h"

#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

// The lookup, and the English table against the declared keys and the arguments their callers
// supply.
class TestQVLocalizedString : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase. A key that is absent here reads as an undefined value and not
    // as its own name, so a gap in the table shows.
    QJsonObject m_english;
    QStringList m_declaredKeys;   // the lskey_ constants, in declaration order
    // A member and not a local of initTestCase: the folder is deleted with this object, and the
    // tests choose languages from it after the set-up has returned.
    QTemporaryDir m_tables;

    // The conversions of an Objective-C style format text, in order: 'i' for an integer
    // placeholder (%d, %ld, %lld, %u, %02d, …), '@' for an object; "%%" is a literal percent.
    // Answers false for a '%' that starts no placeholder we fill.
    static bool placeholders(const QString &text, QString *kinds)
    {
        // Accepts "%%", or an optional position such as "1$" followed by '@' or by an integer: an
        // optional zero, one width digit at most, an optional length, then d, i or u. So "%1$@",
        // "%02d" and "%lld" match, while "%s", "%f" and the two-digit width in "%12d" do not.
        static const QRegularExpression placeholder(
            QStringLiteral("%(?:%|(?:[1-9]\\$)?(?:@|0?[1-9]?(?:l|ll|q)?[diu]))"));
        // Kinds are collected in the order of the text, not of the positions: "%2$@ %1$d" gives
        // "@i".
        kinds->clear();
        qsizetype from = 0;
        while ((from = text.indexOf(QLatin1Char('%'), from)) >= 0) {
            // The match has to begin at this very '%'. An unanchored search would skip a bad one
            // and find the next: "%s %d" would then pass as "i" instead of being refused.
            const QRegularExpressionMatch match = placeholder.match(
                text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                return false;
            const QString found = match.captured();
            // The last character alone decides the kind, so width and length make no difference:
            // "%ld" and "%02d" are both 'i'.
            if (found != QLatin1String("%%"))
                kinds->append(found.endsWith(QLatin1Char('@')) ? QLatin1Char('@') : QLatin1Char('i'));
            // Stepping over the whole placeholder keeps the second half of "%%" from being read as
            // a new start: "%%d" is a literal percent and the letter d, with no kinds.
            from += found.size();
        }
        return true;
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests, and runs none of them if it fails, so they may rely
    // on the members being filled.
    void initTestCase()
    {
        QFile table(QStringLiteral(":/strings/en.json"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(table.readAll(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // A document that is valid JSON but no object gives an empty object here;
        // everyDeclaredKeyHasAnEnglishText then fails on its first key.
        m_english = document.object();

        // The key constants as the code declares them.
        const QString header = QDir(QuorvaTest::sourceDirectory()).filePath(
            QStringLiteral("AppleBase/Constants/QVLocalizedKeys.h"));
        QFile keys(header);
        QVERIFY2(keys.open(QIODevice::ReadOnly), qPrintable(header));
        // Takes only declarations written in exactly this form on one line, such as inline
        // constexpr char lskey_today[] = "today"; which captures "today" twice. A constant laid
        // out differently is not collected, and its text in the table is then reported as
        // undeclared.
        static const QRegularExpression declaration(
            QStringLiteral("inline constexpr char lskey_(\\w+)\\[\\] = \"([^\"]*)\";"));
        for (const QRegularExpressionMatch &match : declaration.globalMatch(QString::fromUtf8(keys.readAll()))) {
            QCOMPARE(match.captured(2), match.captured(1));   // a constant holds its own key
            m_declaredKeys.append(match.captured(1));
        }
        // With no keys collected, the loop over the declared keys would pass without checking
        // anything.
        QVERIFY(!m_declaredKeys.isEmpty());

        // A second language with only a few texts, found through the "strings:" search path.
        // Beside the search folder lies a table that no language may reach.
        QVERIFY(m_tables.isValid());
        QVERIFY(QDir(m_tables.path()).mkdir(QStringLiteral("strings")));
        QFile partial(m_tables.filePath(QStringLiteral("strings/qq.json")));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        // "save" holds a number on purpose, for the row about a text that is no string. Keys other
        // than these two have to come from English.
        partial.write(R"({"today": "Heute", "save": 7})");
        partial.close();
        // Placed so that the language name "../outside", if it were simply joined to the search
        // folder, would lead to this table.
        QFile outside(m_tables.filePath(QStringLiteral("outside.json")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(R"({"today": "Outside"})");
        outside.close();
        // This adds a folder to the prefix and does not replace those already registered for it.
        QDir::addSearchPath(QStringLiteral("strings"), m_tables.filePath(QStringLiteral("strings")));
    }

    // Runs after each data row too. Without it a row's language would reach the next test: under
    // "qq", keyConstantsLookUpLikeTexts would get "Heute" where it expects "Today".
    void cleanup() { QVLocalizedStringSetLanguage(QStringLiteral("en")); }

    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English text") << "en" << "today" << "Today";
        QTest::newRow("exact exceptions of the key spelling") << "en" << "OK" << "OK";
        QTest::newRow("missing key shows the key") << "en" << "groupby_overdue_of_yesterday" << "groupby_overdue_of_yesterday";
        QTest::newRow("keys are case-sensitive") << "en" << "Today" << "Today";
        // The next-week label looks up the text "Next " + weekday and shows it as it stands.
        QTest::newRow("composed text shows itself") << "en" << "Next Mon" << "Next Mon";
        // The rows for "qq" cover the three cases of a partial table: a text of its own, a key it
        // lacks, and a key whose value is unusable. The last two end at the English text, not at
        // the key.
        QTest::newRow("other language") << "qq" << "today" << "Heute";
        QTest::newRow("other language falls back to English") << "qq" << "tomorrow" << "Tomorrow";
        QTest::newRow("a text that is no string counts as absent") << "qq" << "save" << "Save";
        QTest::newRow("language without a table reads English") << "xx" << "today" << "Today";
        // The table by that name does exist and says "Outside", so this row fails if the name is
        // ever followed as a path.
        QTest::newRow("a language is never a path") << "../outside" << "today" << "Today";
    }

    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QVLocalizedStringSetLanguage(language);
        QCOMPARE(QVLocalizedString(key), expected);
    }

    // The constants are char arrays and the other callers pass a QString; both ways in must give
    // the same text. The expected "Today" relies on English being the current language.
    void keyConstantsLookUpLikeTexts()
    {
        QCOMPARE(QVLocalizedString(lskey_today), QStringLiteral("Today"));
        QCOMPARE(QVLocalizedString(lskey_badge_option_DueSoon), QVLocalizedString(QStringLiteral("badge_option_DueSoon")));
        // A null key gives a null text. isNull is stricter than a comparison with an empty string,
        // which QString treats as equal to null.
        QVERIFY(QVLocalizedString(QString()).isNull());
    }

    void everyDeclaredKeyHasAnEnglishText()
    {
        for (const QString &key : std::as_const(m_declaredKeys)) {
            // One check for two faults: an absent key gives an undefined value, which is no string
            // either.
            QVERIFY2(m_english.value(key).isString(), qPrintable(key));
            QVERIFY2(!m_english.value(key).toString().isEmpty(), qPrintable(key));
        }
        // And the table holds no text for a key the code does not declare (a misspelt key).
        for (auto it = m_english.begin(); it != m_english.end(); ++it)
            QVERIFY2(m_declaredKeys.contains(it.key()), qPrintable(it.key()));
        // After both loops the two sets of keys are equal, so the counts can differ only if a key
        // was collected twice: the list keeps duplicates, a JSON object does not.
        QCOMPARE(m_english.size(), m_declaredKeys.size());
    }

    // Every '%' of every English text starts a placeholder the safe formatter fills; texts of
    // keys that are not formats hold none.
    void placeholdersAreWellFormed()
    {
        // "_formatter" may stand anywhere in the key, which takes in names like
        // notice_formatter_task_from_sender; the other endings must close the key. The names
        // between ^ and $ are formats whose keys have no such ending and are matched whole. A new
        // format key outside these patterns has to be added here, or its placeholders fail the
        // test.
        static const QRegularExpression formatKey(QStringLiteral("_formatter|_fromatter$|_fmt$|_format$|^timezone_inconsistent$|^comments_parentheses_number$|^alert_msg_active_proj_by_task_not_in_today$"));
        for (auto it = m_english.begin(); it != m_english.end(); ++it) {
            QString kinds;
            QVERIFY2(placeholders(it.value().toString(), &kinds), qPrintable(it.key()));
            // "%%" adds no kind, so a plain text may still show a percent sign by doubling it.
            if (!formatKey.match(it.key()).hasMatch())
                QVERIFY2(kinds.isEmpty(), qPrintable(it.key()));
        }
    }

    // What each format's callers pass, in order: 'i' an integer, '@' a text or number object.
    void formatsTakeTheirCallersArguments_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kinds");
        // The kinds are compared as a whole, so number, order and type all count: "i@" takes an
        // integer and then an object, and "@i" would fail. An empty string is a format key whose
        // English text takes no argument.
        const QList<std::pair<const char *, const char *>> rows{
            {"comments_parentheses_number", "i"}, {"limits_title_max_length_formatter", "i"},
            {"limits_desc_max_length_formatter", "i"}, {"limits_reminders_max_count_formatter", "i"},
            {"limits_context_name_max_length_formatter", "i"}, {"limits_project_name_max_length_formatter", "i"},
            {"limits_tag_max_length_formatter", "i"}, {"limits_comment_max_length_formatter", "i"},
            {"timezone_inconsistent", "@@"}, {"alert_msg_active_proj_by_task_not_in_today", "@"},
            {"sync_failed_local_service_not_running_formatter", "@"},
            {"sync_refused_too_many_attempts_formatter", "@"}, {"sync_refused_busy_formatter", "@"},
            {"alert_msg_goal_fewer_chars_for_description_fmt", "i"},
            {"enspaced_parentheses_formatter", "i"},
            {"first_formatter", "@"}, {"second_formatter", "@"}, {"third_formatter", "@"},
            {"fourth_formatter", "@"}, {"last_formatter", "@"},
            {"until_formatter", "@@"}, {"daily_formatter", ""}, {"dailys_formatter", "i"},
            {"weekly_formatter", "@"}, {"weeklys_formatter", "i@"}, {"monthly_formatter", "@"},
            {"monthlys_formatter", "i@"}, {"yearly_formatter", "@"}, {"yearlys_formatter", "i@"},
            {"obj_ahead_formatter", "@"}, {"n_day_formatter", "i"}, {"n_days_formatter", "i"},
            {"n_hour_formatter", "i"}, {"n_hours_formatter", "i"}, {"n_minute_formatter", "i"},
            {"n_minutes_formatter", "i"}, {"newline_start_at_colon_obj_formatter", "@"},
            {"newline_start_on_colon_obj_formatter", "@"}, {"newline_due_at_colon_obj_formatter", "@"},
            {"newline_due_on_colon_obj_formatter", "@"}, {"multi_formatter", "@@"}, {"day_formatter", "i"},
            {"smartadd_success_to_formatter", ""}, {"ndays_left_fromatter", "i"}, {"ndays_overdue_formatter", "i"},
            {"groupby_sent_to_formatter", "@"}, {"hours_ago_formatter", "i"}, {"hour_ago_formatter", "i"},
            {"mins_ago_formatter", "i"}, {"min_ago_formatter", "i"}, {"n_reminders_formatter", "i"},
            {"to_as_send_formatter", "@"}, {"topbar_project_list_both_items_formatter", "ii"},
            {"topbar_project_list_active_items_formatter", "i@"},
            {"topbar_project_list_inactive_items_formatter", "i@"},
            {"topbar_daily_plan_n_hours_n_minutes_left_formatter", "@@"},
            {"topbar_daily_plan_n_hours_left_formatter", "@"}, {"topbar_daily_plan_n_minutes_left_formatter", "@"},
            {"topbar_daily_plan_n_hours_n_minutes_arranged_formatter", "@@"},
            {"topbar_daily_plan_n_hours_arranged_formatter", "@"},
            {"topbar_daily_plan_n_minutes_arranged_formatter", "@"},
            {"processing_n_N_formatter", "@@"}, {"reviewing_tasks_n_N_formatter", "@@"},
            {"email_title_for_error_report_format", "@"},
            {"alert_title_trash_named_formatter", "@"}, {"alert_title_delete_named_formatter", "@"},
        };
        for (const auto &[key, kinds] : rows)
            QTest::newRow(key) << QString::fromLatin1(key) << QString::fromLatin1(kinds);
        // Notices name the contact who acted.
        for (const char *notice : {"task_from_sender", "receiver_completed_task", "sender_completed_task",
                                   "sender_deleted_task", "contact_application_title", "invitee_passed_application",
                                   "invitee_reject_application", "sender_add_comment", "receiver_add_comment"})
            QTest::addRow("notice_formatter_%s", notice) << QStringLiteral("notice_formatter_%1").arg(QLatin1String(notice)) << "@";
        // Two rows for each month: jan_formatter takes an integer, jan_last_formatter an object.
        for (const char *month : {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"}) {
            QTest::addRow("%s_formatter", month) << QStringLiteral("%1_formatter").arg(QLatin1String(month)) << "i";
            QTest::addRow("%s_last_formatter", month) << QStringLiteral("%1_last_formatter").arg(QLatin1String(month)) << "@";
        }
    }

    void formatsTakeTheirCallersArguments()
    {
        QFETCH(QString, key);
        QFETCH(QString, kinds);
        // Needed before the comparison: an absent key reads as an empty text, which is well formed
        // and has no kinds, so a row that expects "" would pass without its key.
        QVERIFY(m_english.contains(key));
        QString found;
        QVERIFY(placeholders(m_english.value(key).toString(), &found));
        QCOMPARE(found, kinds);
    }

    void labelsWithAColonEndInOne()
    {
        for (auto it = m_english.begin(); it != m_english.end(); ++it) {
            // Trimmed first, so a blank after the colon is allowed.
            if (it.key().endsWith(QLatin1String("_with_colon")))
                QVERIFY2(it.value().toString().trimmed().endsWith(QLatin1Char(':')), qPrintable(it.key()));
        }
    }
};

QUORVA_TEST_MAIN(TestQVLocalizedString)
#include "tst_QVLocalizedString.moc"
