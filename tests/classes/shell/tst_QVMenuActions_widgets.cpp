// The menu's and the hot keys' commands that need no window manager: the main window's own keys
// and the task made from the clipboard.
#include "QuorvaTest.h"

#include "ShellTestFixture.h"

#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMenuActions.h"
#include "Task.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

using namespace ShellTest;

namespace {
// Takes the place of the main window: boxes and fullScreen are the answers a data row sets
// beforehand, and each command appends one entry to done. Comparing done therefore shows which
// command ran, that it ran once, and that no other ran with it.
class RecordingShortcutTarget : public QVWindowShortcutTarget
{
public:
    int boxes = 0;
    bool fullScreen = false;
    QStringList done;
    int visibleBoxCount() const override { return boxes; }
    bool isFullScreen() const override { return fullScreen; }
    // The row goes into the record because digit and sidebar row differ: Ctrl+2 has to ask for row
    // 4, not row 2.
    void selectSidebarRow(int row) override { done << QStringLiteral("row %1").arg(row); }
    void closeWindow() override { done << QStringLiteral("close"); }
    void leaveFullScreen() override { done << QStringLiteral("leave full screen"); }
    void sync() override { done << QStringLiteral("sync"); }
    void showSearchField() override { done << QStringLiteral("search"); }
};
} // namespace

class TestQVMenuActions : public QObject
{
    Q_OBJECT

    QString m_path;
    // Title and message of each notice in the order given, filled by the notifier that useActions
    // installs.
    QList<QPair<QString, QString>> m_notices;
    int m_loginRequests = 0;

    // Connects an actions object to this test's recorders. The session flag is captured by
    // reference, so it must be a variable that lives as long as the actions ask for it; each test
    // declares it before the actions object, and a literal passed here would be gone once the call
    // returns.
    void useActions(QVMenuActions &actions, const bool &session)
    {
        actions.setSessionCheck([&session] { return session; });
        actions.setNotifier([this](const QString &title, const QString &message) { m_notices.append({title, message}); });
        connect(&actions, &QVMenuActions::loginWindowRequested, this, [this] { ++m_loginRequests; });
    }
    // Counts the rows of ZTASK with SQL and without a condition, so zero means that no task was
    // stored in whatever state.
    int taskCount() const { return queryPlain(m_path, QStringLiteral("SELECT COUNT(*) FROM ZTASK")).value(0).toInt(); }

private Q_SLOTS:
    // Qt Test runs this before every data row, not just once per function, so each row starts on
    // its own database and the tests can expect exact counts.
    void init()
    {
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // One test object serves all rows, so notices and login requests of an earlier row would
        // be counted again without this reset.
        m_notices.clear();
        m_loginRequests = 0;
    }
    void cleanup()
    {
        QVDatabase::replaceCurrent(nullptr);
        // The clipboard outlives the test that filled it; clearing it keeps one test's text from
        // becoming the next one's input.
        QGuiApplication::clipboard()->clear();
    }

    // The type column holds plain numbers that the rows fix: 1 for a digit, 3 for close, 4 for
    // Escape, 5 for sync, 6 for search and 0 for a key that is no shortcut. The number column
    // carries the digit for type 1 and is 0 otherwise. An empty action with consumed true means
    // the key is swallowed although nothing happens.
    void windowShortcut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("action");
        const int ctrl = int(Qt::ControlModifier);
        // Inbox needs no box, so the digit 1 works with a box count of zero.
        QTest::newRow("Ctrl+1 is Inbox") << int(Qt::Key_1) << ctrl << 0 << false << 1 << 1 << true << "row 1";
        // A digit from 2 up selects the sidebar row two further down: 2 gives row 4, 3 gives row 5
        // and 7 gives row 9.
        QTest::newRow("Ctrl+2 is the first box") << int(Qt::Key_2) << ctrl << 2 << false << 1 << 2 << true << "row 4";
        QTest::newRow("Ctrl+3 is the second box") << int(Qt::Key_3) << ctrl << 2 << false << 1 << 3 << true << "row 5";
        // Two boxes answer to the digits 2 and 3. The digit 5 would need a fourth box, so it is
        // still recognised as type 1 but selects no row.
        QTest::newRow("Ctrl+5 with two boxes: consumed, nothing") << int(Qt::Key_5) << ctrl << 2 << false << 1 << 5 << true << "";
        QTest::newRow("Ctrl+7 with six boxes") << int(Qt::Key_7) << ctrl << 6 << false << 1 << 7 << true << "row 9";
        // Qt adds KeypadModifier to keys of the number pad, so it has to be left out when the
        // modifiers are compared; Shift, Alt and Meta do count.
        QTest::newRow("keypad digit") << int(Qt::Key_2) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1 << false << 1 << 2
                                      << true << "row 4";
        // Nine boxes would be enough for an eighth digit, so the refusal here comes from the key
        // itself and not from a missing box.
        QTest::newRow("Ctrl+8 is not one") << int(Qt::Key_8) << ctrl << 9 << false << 0 << 0 << false << "";
        QTest::newRow("Ctrl+0 is not one") << int(Qt::Key_0) << ctrl << 9 << false << 0 << 0 << false << "";
        QTest::newRow("a digit alone is typed") << int(Qt::Key_1) << 0 << 2 << false << 0 << 0 << false << "";
        QTest::newRow("Alt+1 is not one") << int(Qt::Key_1) << int(Qt::AltModifier) << 2 << false << 0 << 0 << false << "";
        QTest::newRow("Ctrl+Shift+W is not one") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0
                                                 << false << 0 << 0 << false << "";
        QTest::newRow("Ctrl+W closes") << int(Qt::Key_W) << ctrl << 0 << false << 3 << 0 << true << "close";
        QTest::newRow("Escape in full screen") << int(Qt::Key_Escape) << 0 << 0 << true << 4 << 0 << true << "leave full screen";
        // The key alone yields type 4 in both Escape rows. Whether the window is in full screen is
        // asked only when the shortcut is carried out.
        QTest::newRow("Escape outside full screen: consumed, nothing") << int(Qt::Key_Escape) << 0 << 0 << false << 4 << 0
                                                                       << true << "";
        QTest::newRow("Ctrl+Escape is not one") << int(Qt::Key_Escape) << ctrl << 0 << true << 0 << 0 << false << "";
        QTest::newRow("Ctrl+R syncs") << int(Qt::Key_R) << ctrl << 0 << false << 5 << 0 << true << "sync";
        QTest::newRow("Ctrl+F searches") << int(Qt::Key_F) << ctrl << 0 << false << 6 << 0 << true << "search";
        QTest::newRow("Meta+F is not one") << int(Qt::Key_F) << int(Qt::MetaModifier) << 0 << false << 0 << 0 << false << "";
    }
    // Checks the two steps apart: the key is first turned into a shortcut without knowing a
    // window, then the shortcut is carried out on the target. Box count and full screen can
    // influence the second step only.
    void windowShortcut()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, boxes);
        QFETCH(bool, fullScreen);
        QFETCH(int, type);
        QFETCH(int, number);
        QFETCH(bool, consumed);
        QFETCH(QString, action);
        const QVMenuActions::WindowShortcut shortcut =
            QVMenuActions::windowShortcutForKey(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shortcut.type, type);
        QCOMPARE(shortcut.number, number);
        RecordingShortcutTarget target;
        target.boxes = boxes;
        target.fullScreen = fullScreen;
        // Rows of type 0 come through here too, so a shortcut that stands for nothing must report
        // false and leave the target alone.
        QCOMPARE(QVMenuActions::windowDoShortcut(target, shortcut), consumed);
        QCOMPARE(target.done.join(QLatin1Char(',')), action);
    }

    void clipboardTask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        // Sixty and fifty characters lie on either side of the title's limit: up to 50 the text is
        // the title and the notes stay empty, above that the title takes 49 and the notes take the
        // text.
        const QString sixty = QStringLiteral("abcdefghij").repeated(6);
        const QString fifty = sixty.left(50);
        QTest::newRow("short line") << QStringLiteral("Call the plumber") << QStringLiteral("Call the plumber") << QString();
        QTest::newRow("fifty characters stay the title") << fifty << fifty << QString();
        QTest::newRow("sixty: 49 in the title, all in the notes") << sixty << sixty.left(49) << sixty;
        QTest::newRow("line breaks become blanks, ends trimmed") << QStringLiteral("\n  buy\nmilk\n\n") << QStringLiteral("buy milk")
                                                                  << QString();
        const QString huge = QStringLiteral("x").repeated(12000);
        QTest::newRow("notes stop at 9,999") << huge << huge.left(49) << huge.left(9999);
        // A character outside the basic plane is never cut in half.
        const QString emoji = QStringLiteral("a").repeated(48) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b").repeated(10);
        // The 48 letters are followed by a character of two UTF-16 units at positions 48 and 49. A
        // cut after 49 units would keep its first half, so the title ends at 48, while the notes
        // hold all 60 units.
        QTest::newRow("cut before a surrogate pair") << emoji << QStringLiteral("a").repeated(48) << emoji;
    }
    void clipboardTask()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, notes);
        const std::shared_ptr<Task> task = QVMenuActions::taskFromClipboardText(text);
        QVERIFY(task);
        QCOMPARE(task->title(), title);
        // An unset and an empty note count as the same result.
        QCOMPARE(task->notes().isEmpty() ? QString() : task->notes(), notes);
        QCOMPARE(task->attribute(), qint32(QVTaskAttributeInbox));
    }

    void blankClipboardMakesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and line breaks") << QStringLiteral(" \n\t \n ");
    }
    void blankClipboardMakesNothing()
    {
        QFETCH(QString, text);
        QVERIFY(!QVMenuActions::taskFromClipboardText(text));
        // With a session present, the silence checked below comes from the blank text and not from
        // the login check.
        bool session = true;
        QVMenuActions actions;
        useActions(actions, session);
        QGuiApplication::clipboard()->setText(text);
        actions.autoFill();
        QCOMPARE(taskCount(), 0);
        QVERIFY(m_notices.isEmpty());
    }

    // "New Task" is said once the task is stored, with its title.
    void autoFillStoresAndSays()
    {
        bool session = true;
        QVMenuActions actions;
        useActions(actions, session);
        // The trailing line break must be gone from both the stored title and the notice.
        QGuiApplication::clipboard()->setText(QStringLiteral("Renew the passport\n"));
        actions.autoFill();
        QCOMPARE(taskCount(), 1);
        QCOMPARE(queryPlain(m_path, QStringLiteral("SELECT ZTITLE FROM ZTASK")).value(0), QStringLiteral("Renew the passport"));
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(m_notices.at(0).first, QVLocalizedString(lskey_new_task));
        QCOMPARE(m_notices.at(0).second, QStringLiteral("Renew the passport"));
    }

    // A store that refuses the task: an error, never "New Task".
    void autoFillFailureSaysSo()
    {
        // The trigger makes SQLite abort each insert into ZTASK, while reading still works, so
        // taskCount can prove that nothing arrived. It lives in this test's own database only.
        execPlain(m_path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZTASK BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        bool session = true;
        QVMenuActions actions;
        useActions(actions, session);
        QGuiApplication::clipboard()->setText(QStringLiteral("Renew the passport"));
        actions.autoFill();
        QCOMPARE(taskCount(), 0);
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(m_notices.at(0).first, QVLocalizedString(lskey_error));
        QCOMPARE(m_notices.at(0).second, QVLocalizedString(lskey_failed) + QStringLiteral(": Renew the passport"));
    }

    // The clipboard's text up to the length quick add takes is stored whole (title and notes);
    // a longer one is refused with an error naming the limit, never stored cut.
    void autoFillLengths_data() { ShellTest::addQuickAddLengthRows(); }
    void autoFillLengths()
    {
        QFETCH(qsizetype, length);
        bool session = true;
        QVMenuActions actions;
        useActions(actions, session);
        // Without blanks or line breaks nothing is trimmed or replaced, so the stored text can be
        // compared with the input directly.
        const QString text(length, QLatin1Char('w'));
        QGuiApplication::clipboard()->setText(text);
        actions.autoFill();
        QCOMPARE(m_notices.size(), 1);
        if (length <= QVQuickAddMaximumLength) {
            QCOMPARE(taskCount(), 1);
            // The notes hold the whole text only when it is longer than the 50 characters a title
            // can take, and no longer than 9,999; accepted lengths have to lie in that range.
            QCOMPARE(queryPlain(m_path, QStringLiteral("SELECT ZNOTES FROM ZTASK")).value(0), text);
            QCOMPARE(m_notices.at(0).first, QVLocalizedString(lskey_new_task));
        } else {
            QCOMPARE(taskCount(), 0);
            QCOMPARE(m_notices.at(0).first, QVLocalizedString(lskey_error));
            QCOMPARE(m_notices.at(0).second, QVQuickAddLengthRefusal(length));
            QVERIFY(m_notices.at(0).second.contains(QString::number(QVQuickAddMaximumLength)));
        }
    }

    // The menu's labels come from the string table: a key missing from it would show as the key.
    void menuLabelsReadTheStringTable_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("label");
        // The position in this list is the only link to the action: it must match the order of the
        // list built in menuLabelsReadTheStringTable, so a new label needs its action at the same
        // place there.
        const QStringList labels = {QStringLiteral("Quick Add"), QStringLiteral("Sync"), QStringLiteral("Pull Linked Calendar"),
                                    QStringLiteral("Sign Out"), QStringLiteral("Quit Quorva"), QStringLiteral("Quorva Web Site"),
                                    QStringLiteral("Up One Level"), QStringLiteral("New Project"), QStringLiteral("New Goal"),
                                    QStringLiteral("New Context"), QStringLiteral("New Filter"), QStringLiteral("New Contact")};
        for (int action = 0; action < labels.size(); ++action)
            QTest::newRow(qPrintable(labels[action])) << action << labels[action];
    }

    void menuLabelsReadTheStringTable()
    {
        QFETCH(int, action);
        QFETCH(QString, label);
        QVMenuActions actions;
        const QList<QAction *> all = {actions.quickAddAction(), actions.syncAction(), actions.calendarPullAction(),
                                      actions.signOutAction(), actions.quitAction(), actions.webSiteAction(),
                                      actions.uplevelAction(), actions.newItemAction(QVMenuActions::NewItem::Project),
                                      actions.newItemAction(QVMenuActions::NewItem::Goal),
                                      actions.newItemAction(QVMenuActions::NewItem::Context),
                                      actions.newItemAction(QVMenuActions::NewItem::Filter),
                                      actions.newItemAction(QVMenuActions::NewItem::Contact)};
        QCOMPARE(all.at(action)->text(), label);
    }

    // Signed out, the hot keys' and menu's commands show the login window and touch nothing.
    void signedOutAsksForLogin()
    {
        bool session = false;
        QVMenuActions actions;
        useActions(actions, session);
        QGuiApplication::clipboard()->setText(QStringLiteral("Renew the passport"));
        actions.autoFill();
        actions.openWindow(0);
        actions.showSmartAddAt(0);
        actions.uplevel();
        actions.addItem(QVMenuActions::NewItem::Project);
        actions.performanceAction()->trigger();
        // One request for each of the six commands above; a command that asked twice or not at all
        // would change the sum.
        QCOMPARE(m_loginRequests, 6);
        QCOMPARE(taskCount(), 0);
        QVERIFY(m_notices.isEmpty());
        // showSmartAddAt has to stop at the login check before it creates its controller.
        QVERIFY(!actions.smartAddController());
    }
};

QUORVA_TEST_MAIN(TestQVMenuActions)
#include "tst_QVMenuActions_widgets.moc"
