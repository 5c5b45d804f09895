// The collection triggers' file and the editor's list over a real store: imports as a table
// (size bounds, line length in UTF-16 units, counts on append and replace, line ends, blank lines,
// invalid UTF-8, empty files), the exported bytes, edits, a failed save in the middle of an
// import (everything rolled back), and triggers a sync changed or deleted meanwhile.
#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"
#include "GuideTipTestHelpers.h"

#include "QVBizGuideTip.h"
#include "QVDBGuideTip.h"
#include "QVGuideThemeList.h"
#include "QVGuideThemesFile.h"

#include <QFile>

using namespace RuleTest;
using Result = QVGuideThemeList::ImportResult;
using Edit = QVGuideThemeList::EditResult;

namespace {

// Counts from 1, giving "t 1", "t 2" and so on. The failing-save cases below name 't 2' in their
// SQL and depend on this form.
QStringList numbered(const QString &prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return lines;
}

// Ends the last line too; cases about a missing final line end write their bytes out instead.
QByteArray fileOf(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

QString emoji(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8("\xF0\x9F\x93\xA5");   // one code point, two UTF-16 units
    return text;
}

QStringList storedTitles()
{
    return QVDatabase::current()->dbGuideTip().findAllTitles();
}

} // namespace

// Most cases follow one path: fill the store, load the list with reload(), act on it, then compare
// the list, the stored rows and the logged operations. Checking all three catches a list that
// shows something other than what was saved.
class TestQVGuideThemeList : public QObject
{
    Q_OBJECT

    QString m_path;

    // Returns an empty path when the file cannot be opened or takes fewer bytes than given. The
    // local QFile closes on return, so the bytes are on file before an import reads them.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = QuorvaTest::homeDirectory() + QStringLiteral("/triggers.txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    void store(const QStringList &contents) { storeGuideTips(m_path, contents); }

    QStringList operationTypes() const { return guideTipOperationTypes(m_path); }

    // A sync's copy of the stored trigger `content`: changed text and a later change time, or
    // marked deleted.
    void syncChanges(const QString &content, const QString &newContent, bool deleted)
    {
        GuideTipPtr tip;
        for (const GuideTipPtr &stored : QVDatabase::current()->dbGuideTip().findAll())
            if (stored->content() == content)
                tip = stored;
        // In a helper a failed check returns from the helper only: the failure is recorded, but
        // the calling test goes on.
        QVERIFY(tip);
        tip->setContent(newContent);
        tip->setUpdated(QVDate::fromTimeIntervalSince1970(tip->updated().timeIntervalSince1970() + 60));
        if (deleted)
            tip->setDeleted(tip->updated());
        // Saved like this, the change leaves no entry in the operation log, so entries found later
        // come from the list under test.
        QVERIFY(QVDatabase::current()->dbGuideTip().save(tip, true));
    }

private Q_SLOTS:
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { closeRuleStore(); }

    void import_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("append");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("expected");   // the list afterwards

        const QStringList three{"Bills", "Car", "Desk"};
        // Together with the two bytes of "a\n" this makes exactly 102,400. The padding is nothing
        // but line ends, so the size alone decides and not the number of triggers.
        const QByteArray padding(102400 - 2, '\n');
        QTest::newRow("102,400 bytes are read") << QStringList() << QByteArray("a\n" + padding) << true
                                                << int(Result::Imported) << QStringList{"a"};
        QTest::newRow("102,401 bytes are refused") << three << QByteArray("a\n" + padding + "\n") << false
                                                   << int(Result::Refused) << three;
        const QString fifty(50, QLatin1Char('x'));
        // The line is 2 + 50 + 2 characters long before its line end; it fits because the outer
        // white space is dropped before counting.
        QTest::newRow("50 characters, spaces around") << QStringList() << ("  " + fifty + " \t\n").toUtf8() << true
                                                      << int(Result::Imported) << QStringList{fifty};
        // One line that is too long refuses the whole file, so neither "ok" around it is taken.
        QTest::newRow("51 characters refuse the file") << three << ("ok\n" + fifty + "y\nok").toUtf8() << true
                                                       << int(Result::Refused) << three;
        // 25 code points are 50 UTF-16 units and 100 UTF-8 bytes. That this fits and 26 do not
        // shows that units are counted, not bytes or code points.
        QTest::newRow("25 two-unit characters fit") << QStringList() << emoji(25).toUtf8() << true
                                                    << int(Result::Imported) << QStringList{emoji(25)};
        QTest::newRow("26 two-unit characters do not") << QStringList() << emoji(26).toUtf8() << true
                                                       << int(Result::Refused) << QStringList();
        QTest::newRow("50 lines into an empty list") << QStringList() << fileOf(numbered("t", 50)) << true
                                                     << int(Result::Imported) << numbered("t", 50);
        // When replacing, only the lines of the file count towards the limit of 50; the three that
        // are about to go do not.
        QTest::newRow("50 lines replace three") << three << fileOf(numbered("t", 50)) << false
                                                << int(Result::Imported) << numbered("t", 50);
        QTest::newRow("51 lines replace nothing") << three << fileOf(numbered("t", 51)) << false
                                                  << int(Result::Refused) << three;
        // 3 + 47 = 50 just fits. With 48 the sum is 51, and the file is refused as a whole instead
        // of being taken up to the limit.
        QTest::newRow("47 appended to three") << three << fileOf(numbered("t", 47)) << true
                                              << int(Result::Imported) << three + numbered("t", 47);
        QTest::newRow("48 appended to three") << three << fileOf(numbered("t", 48)) << true
                                              << int(Result::Refused) << three;
        QTest::newRow("CRLF line ends") << QStringList() << QByteArray("Post\r\nPhone\r\n") << true
                                        << int(Result::Imported) << QStringList{"Post", "Phone"};
        QTest::newRow("no line end after the last") << three << QByteArray("Post\nPhone") << true
                                                    << int(Result::Imported) << three + QStringList{"Post", "Phone"};
        // The length check must reach the text after the last line end too, here 51 characters.
        QTest::newRow("a long last line without line end") << three << ("Post\n" + fifty + "y").toUtf8() << true
                                                           << int(Result::Refused) << three;
        // Lines of spaces, a tab or a lone carriage return count as blank and make no triggers.
        QTest::newRow("blank lines skipped") << QStringList() << QByteArray("\n  \nPost\n\t\r\n\nPhone\n \n") << true
                                             << int(Result::Imported) << QStringList{"Post", "Phone"};
        QTest::newRow("invalid byte") << three << QByteArray("Post\n\xff\nPhone") << false
                                      << int(Result::Refused) << three;
        // 0xc0 0xaf spells "/" in two bytes where UTF-8 allows only the one-byte form, so a strict
        // decoder rejects it.
        QTest::newRow("overlong encoding") << three << QByteArray("Post\xc0\xaf") << true
                                           << int(Result::Refused) << three;
        // 0xe2 opens a sequence of three bytes and the file ends after two, so the error shows
        // only at the very end.
        QTest::newRow("cut-off sequence at the end") << three << QByteArray("Post\n\xe2\x82") << true
                                                     << int(Result::Refused) << three;
        QTest::newRow("empty file appends nothing") << three << QByteArray() << true
                                                    << int(Result::Imported) << three;
        // Unlike an append, which simply adds nothing, a replacement without a single trigger is
        // refused: it would wipe the list.
        QTest::newRow("empty file replaces nothing") << three << QByteArray() << false
                                                     << int(Result::Refused) << three;
        QTest::newRow("blank file replaces nothing") << three << QByteArray(" \n\r\n\t") << false
                                                     << int(Result::Refused) << three;
    }

    void import()
    {
        QFETCH(QStringList, stored);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, append);
        QFETCH(int, result);
        QFETCH(QStringList, expected);
        store(stored);
        QVGuideThemeList list;
        list.reload();
        const QString path = writeFile(bytes);
        QVERIFY(!path.isEmpty());

        QCOMPARE(int(list.importFile(path, append)), result);
        QCOMPARE(list.contents(), expected);
        QCOMPARE(storedTitles(), expected);
        // Works out the expected new triggers. Appending 47 to three gives 50 - 3 = 47, replacing
        // three by 50 gives 50, and a refused file gives none.
        const int created = result == int(Result::Imported) ? int(expected.size() - (append ? stored.size() : 0)) : 0;
        const int deleted = result == int(Result::Imported) && !append ? int(stored.size()) : 0;
        // The order matters: a replacement first creates the new triggers and then deletes the
        // old, so three replaced by 50 log fifty "1" and then three "200".
        QCOMPARE(operationTypes(), QStringList(created, QStringLiteral("1")) + QStringList(deleted, QStringLiteral("200")));
    }

    void readsOneBytePastTheLimitAtMost()
    {
        // An endless file: refused after 102,401 bytes instead of being read to its end.
        QCOMPARE(QVGuideThemesFile::read(QStringLiteral("/dev/zero")).refusal, QVGuideThemesFile::Refusal::TooLarge);
        QCOMPARE(QVGuideThemesFile::read(QuorvaTest::homeDirectory() + QStringLiteral("/missing.txt")).refusal,
                 QVGuideThemesFile::Refusal::Unreadable);
    }

    void exportedBytes_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("three triggers, no final line end") << QStringList{"a", "b", "c"} << QByteArray("a\nb\nc");
        // The accented letter takes two bytes and the emoji four. As the bytes are compared
        // exactly, a byte order mark in front would fail too.
        QTest::newRow("UTF-8") << QStringList{QString::fromUtf8("Caf\u00e9"), emoji(1)}
                               << QByteArray("Caf\xc3\xa9\n\xF0\x9F\x93\xA5");
        // An empty list still exports with success and leaves an empty file.
        QTest::newRow("none") << QStringList() << QByteArray();
    }

    void exportedBytes()
    {
        QFETCH(QStringList, stored);
        QFETCH(QByteArray, bytes);
        store(stored);
        QVGuideThemeList list;
        list.reload();
        list.appendNewTheme();   // an unsaved trigger is not exported
        const QString path = QuorvaTest::homeDirectory() + QStringLiteral("/export.txt");
        QVERIFY(list.exportFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();
        // Imported back in place of the list: the same triggers.
        if (!stored.isEmpty()) {
            // The unsaved trigger added above is gone from the list as well after this, not just
            // the stored ones.
            QCOMPARE(list.importFile(path, false), Result::Imported);
            QCOMPARE(list.contents(), stored);
        }
    }

    void exportToAFolderNobodyWritesFails()
    {
        store({"a"});
        QVGuideThemeList list;
        list.reload();
        // The proc file system lets nobody create files, not even root, so this fails whichever
        // user runs the tests.
        QVERIFY(!list.exportFile(QStringLiteral("/proc/quorva-triggers.txt")));
    }

    void cutKeepsSurrogatePairsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString a49(49, QLatin1Char('a'));
        QTest::newRow("short") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("51 plain") << QString(51, QLatin1Char('a')) << QString(50, QLatin1Char('a'));
        // The pair takes units 50 and 51, so the limit falls between its halves and the text
        // shrinks to 49.
        QTest::newRow("pair across the cut") << a49 + emoji(1) << a49;
        // 48 + 4 = 52 units. The first pair ends exactly at unit 50 and stays whole; the second
        // goes.
        QTest::newRow("pair before the cut") << QString(48, QLatin1Char('a')) + emoji(2) << QString(48, QLatin1Char('a')) + emoji(1);
    }

    void cutKeepsSurrogatePairsWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QVGuideThemesFile::cut(text), expected);
    }

    void failedSaveRollsTheImportBack_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("trigger");
        // Refusing the second line and not the first means that 't 1' is already inserted when the
        // import fails, so there is something to roll back.
        QTest::newRow("append, second line") << true << "before insert on zguidetip when new.zcontent = 't 2'";
        QTest::newRow("replace, second line") << false << "before insert on zguidetip when new.zcontent = 't 2'";
        // Here the row goes in and its log entry is refused. The count lets the first entry pass,
        // so the failure comes with one trigger and its operation already written.
        QTest::newRow("replace, its operation") << false << "before insert on ZOperationLogs when new.zoptype = 1 and "
                                                            "(select count(*) from ZOperationLogs) > 0";
        // A deletion marks the row by an update, so an update trigger catches it. By then the new
        // triggers are in and have to go again.
        QTest::newRow("replace, deleting an old one") << false << "before update on zguidetip when old.zcontent = 'Car'";
    }

    void failedSaveRollsTheImportBack()
    {
        QFETCH(bool, append);
        QFETCH(QString, trigger);
        const QStringList three{"Bills", "Car", "Desk"};
        store(three);
        const QStringList rowsBefore = queryPlain(m_path, QStringLiteral("select * from zguidetip order by z_pk"));
        // In SQLite raise(abort) undoes only the statement that failed and leaves the transaction
        // open, so undoing the earlier lines is up to the import. The trigger is created after the
        // store is filled, so it cannot hit the preparation.
        execPlain(m_path, QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused by test'); end").arg(trigger));
        QVGuideThemeList list;
        list.reload();
        const QString path = writeFile(fileOf(numbered("t", 3)));

        // Failed, unlike Refused, means that the file was accepted and the store then could not
        // save it.
        QCOMPARE(list.importFile(path, append), Result::Failed);
        QCOMPARE(list.contents(), three);
        // Compares whole rows, which shows both a new trigger left behind and an old one left
        // marked as deleted.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from zguidetip order by z_pk")), rowsBefore);
        QCOMPARE(operationTypes(), QStringList());
    }

    void edits_data()
    {
        QTest::addColumn<int>("index");   // -1: a new trigger
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("operations");
        // The typed text is trimmed before it is compared and saved.
        QTest::newRow("changed") << 1 << " Garage " << int(Edit::Saved) << QStringList{"Bills", "Garage"} << QStringList{"100"};
        QTest::newRow("same text writes nothing") << 1 << "Car" << int(Edit::Unchanged) << QStringList{"Bills", "Car"} << QStringList();
        // Emptying a stored trigger does not delete it; only a new one that was never saved is
        // dropped, as in the last row.
        QTest::newRow("emptied keeps the text") << 0 << "  " << int(Edit::Unchanged) << QStringList{"Bills", "Car"} << QStringList();
        QTest::newRow("new with text") << -1 << "Garden" << int(Edit::Saved) << QStringList{"Bills", "Car", "Garden"} << QStringList{"1"};
        QTest::newRow("new left empty") << -1 << "" << int(Edit::Dropped) << QStringList{"Bills", "Car"} << QStringList();
    }

    void edits()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, operations);
        store({"Bills", "Car"});
        QVGuideThemeList list;
        list.reload();
        // appendNewTheme() returns the row of the new trigger, here 2, so both kinds of edit go
        // through the same call below.
        const qsizetype row = index < 0 ? list.appendNewTheme() : index;
        QCOMPARE(int(list.endEditing(row, typed)), result);
        QCOMPARE(list.contents(), expected);
        QCOMPARE(storedTitles(), expected);
        QCOMPARE(operationTypes(), operations);
        // A second edit of the saved row is checked against the row as stored, and passes.
        if (result == int(Edit::Saved)) {
            QCOMPARE(list.endEditing(row, QStringLiteral("Again")), Edit::Saved);
            QCOMPARE(storedTitles().at(row), QStringLiteral("Again"));
        }
    }

    void syncedChangesWin_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("changed by a sync") << false;
        QTest::newRow("deleted by a sync") << true;
    }

    void syncedChangesWin()
    {
        QFETCH(bool, deleted);
        store({"Bills", "Car"});
        QVGuideThemeList list;
        list.reload();
        // Changes the store behind the back of the list, which still holds the copy of "Car"
        // loaded by reload().
        syncChanges(QStringLiteral("Car"), QStringLiteral("Car (synced)"), deleted);
        const QStringList rowsAfterSync = queryPlain(m_path, QStringLiteral("select * from zguidetip order by z_pk"));

        // The list notices that its copy is out of date and gives up "Mine" in favour of the
        // stored version.
        QCOMPARE(list.endEditing(1, QStringLiteral("Mine")), Edit::Stale);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from zguidetip order by z_pk")), rowsAfterSync);
        QCOMPARE(operationTypes(), QStringList());
        const QStringList now = deleted ? QStringList{"Bills"} : QStringList{"Bills", "Car (synced)"};
        // No reload() is called here: the refused edit itself has to bring the list up to date.
        QCOMPARE(list.contents(), now);
    }

    void removingWhatASyncChanged()
    {
        store({"Bills", "Car", "Desk"});
        QVGuideThemeList list;
        list.reload();
        syncChanges(QStringLiteral("Car"), QStringLiteral("Car"), true);
        syncChanges(QStringLiteral("Desk"), QStringLiteral("Desk (synced)"), false);
        // Deleted meanwhile: gone from the list, nothing written.
        QVERIFY(list.remove(1));
        QCOMPARE(operationTypes(), QStringList());
        // Changed meanwhile: the stored copy is marked, its synced text kept.
        QVERIFY(list.remove(1));
        QCOMPARE(operationTypes(), QStringList{"200"});
        // Two rows are marked but just one "200" is logged: "Car" was marked by the sync and "Desk
        // (synced)" by the list.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zcontent from zguidetip where zdeleted is not null order by z_pk")),
                 QStringList({"Car", "Desk (synced)"}));
        QCOMPARE(list.contents(), QStringList{"Bills"});
    }
};

QUORVA_TEST_MAIN(TestQVGuideThemeList)
#include "tst_QVGuideThemeList.moc"
