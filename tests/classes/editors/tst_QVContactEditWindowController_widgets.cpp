// The contact sheet: what each input leaves on the information line, the Add button and in the
// store (known, removed and own addresses compared without case, blanks and pasted line breaks,
// long addresses), Return, a refused store, and the main window's New Contact opening it.

#include "MainWindowTestFakes.h"

#include "QVBizContact.h"
#include "QVContactEditWindowController.h"
#include "QVDesktopContentFactory.h"
#include "QVLocalizedString.h"
#include "QVMainWindow.h"
#include "QVUserAccount.h"
#include "SQLiteManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace MainWindowTest;

namespace {
// Runs the contact sheet against a real SQLite store and checks each input from three sides: the
// widgets, the delegate calls and the rows left behind. initTestCase seeds the known and removed
// addresses and the account's own one, and the cases then share that store. What one case saves
// stays for the next, so the cases that save use addresses of their own. Most build a sheet
// directly and hang a recording delegate on it; the last goes through the main window instead.
class Recorder : public QVContactEditorDelegate
{
public:
    // The pointers are kept as handed over, so a test can check that the sheet reports the very
    // object it was given, not a copy.
    QList<QPair<ContactPtr, EditType>> saved;
    void contactEditorDidSaveContact(const ContactPtr &contact, EditType editType) override
    {
        saved.append({contact, editType});
    }
};

// Seeds a row through the database layer, past the sheet and its checks. Null means the save
// failed, so callers wrap the call in QVERIFY.
ContactPtr storeContact(const QString &email, bool deleted)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(newUuid());
    contact->setName(email);
    contact->setEmail(email);
    contact->setStatus(QVStrContactStatusPassed);
    if (deleted)
        contact->setDeleted(QVDate::now());
    return QVDatabase::current()->dbContact().save(contact, true) ? contact : nullptr;
}

// The live contacts' e-mails (stored exactly).
qint64 liveContacts(const QString &email)
{
    // A null and a zero zdeleted both count as live; a row seeded with a deletion date does not.
    return SQLiteManager::countWithSql(
        QStringLiteral("select count(*) from zcontact where zemail=? and (zdeleted is null or zdeleted=0)"), {email});
}

QString info(QVContactEditWindowController &sheet)
{
    // isVisible() is also false once the sheet itself is hidden, so this gives an empty string
    // after a successful Add. That is why the stored rows of inputs_data expect an empty line.
    return sheet.infoLabel()->isVisible() ? sheet.infoLabel()->text() : QString();
}

QString L(const char *key)
{
    return QVLocalizedString(key);
}

// Records the keys that reach the sheet itself.
class KeyWatcher : public QObject
{
public:
    // A key pressed in the field gets here only if the field leaves the event unaccepted, since Qt
    // then passes it on to the parent widget. An empty list therefore means the key was used up on
    // the way.
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false afterwards lets the sheet still handle the key, so watching does not
        // change the behaviour under test.
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};
} // namespace

class TestContactSheet : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(storeMainWindowBoxes());
        // aRefusedStoreKeepsTheSheet uses this path to put a trigger into the store from outside,
        // so it must name the same file the sheet saves to.
        m_path = QDir::current().filePath(QStringLiteral("Quorva.sqlite"));
        QVERIFY(storeContact(QStringLiteral("bob@example.com"), false));
        QVERIFY(storeContact(QStringLiteral("gone@example.com"), true));
        QVERIFY(storeContact(QStringLiteral("old@example.com"), true));
        QVUserAccount::currentAccount().setEmail(QStringLiteral("me@example.com"));
        // Comes last, so the shared data is reloaded with the seeded rows and the own address
        // already in place.
        QVGlobalData::sharedInstance().reloadData();
    }
    void cleanupTestCase()
    {
        // The account object is shared by the whole process, so the address set for these tests is
        // taken back.
        QVUserAccount::currentAccount().setEmail(QString());
        QVDatabase::replaceCurrent(nullptr);
    }

    // Typed (or pasted) text → the line and Add while typing; the line after Add; the address
    // stored (none: nothing stored, the sheet stays).
    void inputs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("typingInfo");
        QTest::addColumn<QString>("addInfo");
        QTest::addColumn<QString>("stored");
        const QString listed = L("already_in_contact_list");
        const QString invalid = L("invalid_email");
        QTest::newRow("empty") << "" << false << "" << "" << "";
        // Add goes by the raw text, so three blanks enable it; trimmed they leave nothing, and Add
        // then stores nothing and shows no line.
        QTest::newRow("blanks only") << "   " << true << "" << "" << "";
        // An incomplete address brings no line while typing; only Add complains about it.
        QTest::newRow("invalid") << "ann@" << true << "" << invalid << "";
        // The last part after the final dot takes two to four letters: the local service's
        // accounts are not addresses the sheet takes, the signed-in one's own neither.
        QTest::newRow("a local service account") << "ann@quorva.localhost" << true << "" << invalid << "";
        // "email" has five letters, one over the limit; "info" in the next row has four and just
        // passes.
        QTest::newRow("a five-letter last part") << "ann@example.email" << true << "" << invalid << "";
        QTest::newRow("a four-letter last part") << "ann@example.info" << true << "" << "" << "ann@example.info";
        QTest::newRow("known") << "bob@example.com" << true << listed << listed << "";
        QTest::newRow("known in another case") << "Bob@EXAMPLE.com" << true << listed << listed << "";
        QTest::newRow("own address in another case") << "ME@example.COM" << true << listed << listed << "";
        QTest::newRow("removed contact") << "gone@example.com" << true << "" << "" << "gone@example.com";
        // Case is ignored only when comparing: the address is stored as typed. A removed contact
        // does not count as listed, so it can be added again.
        QTest::newRow("removed contact in another case") << "Old@Example.com" << true << "" << "" << "Old@Example.com";
        QTest::newRow("new") << "ann@example.com" << true << "" << "" << "ann@example.com";
        // The outer blanks go, and the line break inside is dropped rather than turned into a
        // blank: "exam\nple" becomes "example".
        QTest::newRow("blanks and a pasted line break") << "  carl@exam\nple.com \n" << true << "" << ""
                                                        << "carl@example.com";
        // The check while typing does not find the address with its blanks; Add trims first and
        // then does.
        QTest::newRow("known behind blanks") << " bob@example.com " << true << "" << listed << "";
        QTest::newRow("longer than a name") << "a.rather.long.address.indeed@example.com" << true << "" << ""
                                            << "a.rather.long.address.indeed@example.com";
    }
    void inputs()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QString, typingInfo);
        QFETCH(QString, addInfo);
        QFETCH(QString, stored);
        QVContactEditWindowController sheet;
        Recorder recorder;
        sheet.setEditorDelegate(&recorder);
        auto contact = std::make_shared<Contact>();
        sheet.setContact(contact);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(!sheet.addButton()->isEnabled());
        QVERIFY(!sheet.infoLabel()->isVisible());
        // setText() emits textChanged but not textEdited, so the sheet has to react to text that
        // was not typed key by key.
        sheet.contactField()->setText(typed);
        QCOMPARE(sheet.addButton()->isEnabled(), enabled);
        QCOMPARE(info(sheet), typingInfo);
        // Called directly rather than by a click, so the "empty" row reaches the method although
        // its button is disabled.
        sheet.addContact();
        QCOMPARE(info(sheet), addInfo);
        if (stored.isEmpty()) {
            QVERIFY(recorder.saved.isEmpty());
            QVERIFY(sheet.isVisible());
            // The uuid is given only by a successful store; still empty, it marks the contact as
            // new.
            QVERIFY(contact->uuid().isEmpty());
            return;
        }
        QCOMPARE(recorder.saved.size(), 1);
        QCOMPARE(recorder.saved.first().first, contact);
        QCOMPARE(recorder.saved.first().second, EditTypeCreated);
        QVERIFY(!sheet.isVisible());
        const ContactPtr row = QVDatabase::current()->dbContact().findById(contact->uuid());
        QVERIFY(row);
        QCOMPARE(row->email(), stored);
        // The name is taken from the address and cut to 30 units: the 40-character address of the
        // last row gives "a.rather.long.address.indeed@e".
        QCOMPARE(row->name(), stored.left(30));
        QCOMPARE(row->status(), QString(QVStrContactStatusWaiting));
        QCOMPARE(operationCount(contact->uuid(), 1), 1);
        // Once stored, the address is known.
        QVERIFY(QVContactEditWindowController::isAlreadyListed(stored.toUpper()));
    }

    // Typing into a known address shows the line as soon as it is valid; one more character that
    // makes a new address hides it.
    void theLineFollowsTyping()
    {
        QVContactEditWindowController sheet;
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(sheet.contactField(), QStringLiteral("bob@example.co"));
        QVERIFY(sheet.addButton()->isEnabled());
        QCOMPARE(info(sheet), QString());
        QTest::keyClick(sheet.contactField(), Qt::Key_M);
        QCOMPARE(info(sheet), L("already_in_contact_list"));
        QTest::keyClick(sheet.contactField(), Qt::Key_X);
        QCOMPARE(info(sheet), QString());
        sheet.contactField()->selectAll();
        QTest::keyClick(sheet.contactField(), Qt::Key_Backspace);
        QVERIFY(!sheet.addButton()->isEnabled());
    }

    void returnAddsAndAnEmptyFieldPassesItOn()
    {
        QVContactEditWindowController sheet;
        Recorder recorder;
        sheet.setEditorDelegate(&recorder);
        sheet.setContact(std::make_shared<Contact>());
        KeyWatcher watcher;
        sheet.installEventFilter(&watcher);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClick(sheet.contactField(), Qt::Key_Return);
        // With nothing typed the field does not use Return, so it reaches the sheet, which must
        // stay open all the same.
        QCOMPARE(watcher.keys, QList<int>({Qt::Key_Return}));
        QVERIFY(sheet.isVisible());
        QTest::keyClicks(sheet.contactField(), QStringLiteral("nope"));
        watcher.keys.clear();
        QTest::keyClick(sheet.contactField(), Qt::Key_Return);
        // With text in the field Return acts as Add and goes no further, even when the address is
        // refused.
        QVERIFY(watcher.keys.isEmpty());
        QCOMPARE(info(sheet), L("invalid_email"));
        sheet.contactField()->setText(QStringLiteral("dora@example.com"));
        // The keypad's Enter is a key code of its own in Qt and has to add as well.
        QTest::keyClick(sheet.contactField(), Qt::Key_Enter);
        QCOMPARE(recorder.saved.size(), 1);
        QCOMPARE(liveContacts(QStringLiteral("dora@example.com")), 1);
        QVERIFY(!sheet.isVisible());
    }

    void cancelStoresNothing()
    {
        QVContactEditWindowController sheet;
        Recorder recorder;
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // A valid, unknown address, so that only Cancel can be the reason nothing is stored.
        sheet.contactField()->setText(QStringLiteral("eve@example.com"));
        QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        QVERIFY(!sheet.isVisible());
        QVERIFY(recorder.saved.isEmpty());
        QCOMPARE(liveContacts(QStringLiteral("eve@example.com")), 0);
    }

    // A store the table refuses keeps the sheet open, tells nobody and leaves the contact new.
    void aRefusedStoreKeepsTheSheet()
    {
        // Only inserts fail; reads still work, so the sheet gets past its checks and fails at the
        // store itself.
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on zcontact "
                                         "begin select raise(abort, 'refused by test'); end"));
        QVContactEditWindowController sheet;
        Recorder recorder;
        sheet.setEditorDelegate(&recorder);
        auto contact = std::make_shared<Contact>();
        sheet.setContact(contact);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.contactField()->setText(QStringLiteral("fay@example.com"));
        sheet.addContact();
        // Dropped before the checks: a failing QVERIFY returns from the function at once, and a
        // trigger left behind would break the later cases.
        execPlain(m_path, QStringLiteral("drop trigger refuse"));
        QVERIFY(sheet.isVisible());
        QVERIFY(recorder.saved.isEmpty());
        QVERIFY(contact->uuid().isEmpty());
        QCOMPARE(liveContacts(QStringLiteral("fay@example.com")), 0);
        // A second try goes through.
        sheet.addContact();
        QCOMPARE(recorder.saved.size(), 1);
        QCOMPARE(liveContacts(QStringLiteral("fay@example.com")), 1);
    }

    // The contact rules cut a long name to 30 UTF-16 units, never inside a surrogate pair.
    void theNameCutKeepsSurrogatePairsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cut");
        const QString face = QString::fromUtf8("😀");
        // 29 letters and a two-unit face fill units 1 to 31, so a cut at 30 would split the pair;
        // the whole face goes and 29 units remain.
        QTest::newRow("pair across the limit") << QString(29, QLatin1Char('a')) + face + "b"
                                               << QString(29, QLatin1Char('a'));
        QTest::newRow("pair ending at the limit") << QString(28, QLatin1Char('a')) + face + "b"
                                                  << QString(28, QLatin1Char('a')) + face;
        // 16 faces are 32 units; 15 make exactly 30.
        QTest::newRow("pairs only") << face.repeated(16) << face.repeated(15);
    }
    void theNameCutKeepsSurrogatePairsWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, cut);
        auto contact = std::make_shared<Contact>();
        // Hashing the name gives each row its own address in the shared store.
        contact->setEmail(QStringLiteral("%1@example.com").arg(QString::number(qHash(name))));
        contact->setName(name);
        contact->setStatus(QVStrContactStatusWaiting);
        QVERIFY(QVBizContact::sharedInstance().saveContact(contact));
        QCOMPARE(QVDatabase::current()->dbContact().findById(contact->uuid())->name(), cut);
    }

    // New Contact of the main window opens the sheet window-modal on it; a saved contact closes
    // and deletes it.
    void openedFromTheMainWindow()
    {
        DesktopBench bench;
        QVERIFY(bench.exposed());
        MainWindowController &controller = bench.controller;
        controller.addContact();
        auto *sheet = controller.mainWindow()->findChild<QVContactEditWindowController *>();
        // Turns null when the sheet is deleted, while the plain pointer would dangle.
        QPointer<QVContactEditWindowController> guard(sheet);
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->titleLabel()->text(), L("new_contact"));
        QCOMPARE(sheet->contactField()->placeholderText(), L("email_address"));
        QVERIFY(grabToPng(sheet, QStringLiteral("contact-sheet-new")));
        QTest::keyClicks(sheet->contactField(), QStringLiteral("Bob@example.com"));
        QVERIFY(grabToPng(sheet, QStringLiteral("contact-sheet-listed")));
        sheet->contactField()->setText(QStringLiteral("gina@example.com"));
        sheet->addContact();
        // The deletion may come only once the event loop runs, so this keeps trying instead of
        // checking once; sheet must not be used from here on.
        QTRY_VERIFY(!guard);
        QCOMPARE(liveContacts(QStringLiteral("gina@example.com")), 1);
    }
};

QUORVA_TEST_MAIN(TestContactSheet)
#include "tst_QVContactEditWindowController_widgets.moc"
