// The task, project and goal edit windows under a window manager: a click on the window they were
// opened over (the main window, dimmed behind them) leaves the editor above it and with the
// keyboard, so the editor never hides behind the window that waits for it and what the user types
// next still reaches the editor; a warning the program gives meanwhile shows above the editor;
// the keys that save (Ctrl+Return anywhere, Return in the title) and cancel (Escape), as real keys.

#include "ShellTestFixture.h"

#include "KXTokenField.h"
#include "QVBaseEditWindowController.h"
#include "QVDesktopContentFactory.h"
#include "QVDesktopWindows.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVNotesTextView.h"
#include "QuorvaTest.h"
#include "QuorvaTestAlerts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

using namespace ShellTest;

namespace {
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The managed windows bottom to top, as the window manager stacks them.
QList<quint64> stackingOrder()
{
    const QString said = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<quint64> order;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(said); match.hasNext();)
        order << match.next().captured().mid(2).toULongLong(nullptr, 16);
    return order;
}

// Runs xdotool for its effect (a click, keys); true when it succeeded.
bool xdotoolDoes(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool clickAt(QWidget *window, int x, int y)
{
    return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window->winId()),
                        QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool typeText(const QString &text)
{
    return xdotoolDoes({QStringLiteral("type"), text});
}

// What an edit window told its opener.
class RecordingEditorDelegate : public QVItemEditorWindowDelegate
{
public:
    void editorDidEditItem(QWidget *, const QVObjectPtr &, EditType) override { ++saved; }
    void editorWindowDidResign(QWidget *) override { ++closed; }
    int saved = 0;
    int closed = 0;
};

// The main window shown, and an edit window for `item` opened over it: active, or none.
std::unique_ptr<QWidget> showEditorOver(QWidget &main, const QVObjectPtr &item, QVItemEditorWindowDelegate *delegate = nullptr)
{
    main.setWindowTitle(QStringLiteral("Main"));
    main.resize(900, 640);
    main.move(20, 20);
    main.show();
    if (!QTest::qWaitForWindowActive(&main))
        return nullptr;
    QVDesktopContentFactory factory;
    std::unique_ptr<QWidget> editor(factory.makeEditor(item, &main, QVEditorDelegates{delegate}));
    if (!editor || !editor->isWindow())
        return nullptr;
    editor->move(main.x() + (main.width() - editor->width()) / 2, main.y() + 60);
    editor->show();
    if (!QTest::qWaitForWindowActive(editor.get()))
        return nullptr;
    return editor;
}

// Whether the line or the text `field` ends with the letter "x".
bool endsWithTypedLetter(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text().endsWith(QLatin1Char('x'));
    if (const auto *text = qobject_cast<const QTextEdit *>(field))
        return text->toPlainText().endsWith(QLatin1Char('x'));
    return false;
}

// The screen as shown, in the test's home and in QUORVA_SHELL_PNG_DIR when it names a folder.
void savePicture(const QString &name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QVERIFY(!screen.isNull());
    QVERIFY(screen.save(QDir(QuorvaTest::homeDirectory()).filePath(name)));
    if (const QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR"); !folder.isEmpty())
        QVERIFY(screen.save(QDir(folder).filePath(name)));
}
} // namespace

class TestEditWindowStacking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(!run(QStringLiteral("xdotool"), {QStringLiteral("version")}).isEmpty());
    }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    void staysAboveItsMainWindow_data()
    {
        QTest::addColumn<QVObjectPtr>("item");
        QTest::newRow("task") << QVObjectPtr(std::make_shared<Task>());
        QTest::newRow("project") << QVObjectPtr(std::make_shared<Project>());
        QTest::newRow("goal") << QVObjectPtr(std::make_shared<Goal>());
    }
    void staysAboveItsMainWindow()
    {
        QFETCH(QVObjectPtr, item);
        QWidget main;
        std::unique_ptr<QWidget> editor = showEditorOver(main, item);
        QVERIFY(editor);
        const auto above = [&] {
            const QList<quint64> order = stackingOrder();
            return order.contains(main.winId()) && order.indexOf(editor->winId()) > order.indexOf(main.winId());
        };
        QVERIFY(above());

        // A click on the main window beside the editor: the editor stays on top of it, and keys
        // typed next go to its title, which had the keyboard.
        auto *base = qobject_cast<QVBaseEditWindowController *>(editor.get());
        QVERIFY(base);
        base->titleField()->setFocus();
        QVERIFY(clickAt(&main, 30, main.height() - 30));
        QVERIFY(typeText(QStringLiteral("Goal")));
        QTRY_COMPARE(base->titleField()->text(), QStringLiteral("Goal"));
        QVERIFY(editor->isActiveWindow());
        QVERIFY2(above(), "the editor went behind the window it was opened over");
        editor->close();
    }

    // Ctrl+Return (or Ctrl+Enter on the keypad) saves from any field, as a click on Save does, so
    // with its checks: a blank title saves nothing and the window stays. Return saves from the
    // title; the notes and the context field keep Return for themselves. Escape cancels.
    void keysSaveOrCancel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::newRow("task, Ctrl+Return in the title") << "task" << "Buy milk" << "title" << "ctrl+Return" << true << true;
        QTest::newRow("task, Ctrl+Enter in the notes") << "task" << "Buy bread" << "notes" << "ctrl+KP_Enter" << true << true;
        QTest::newRow("task, Return in the title") << "task" << "Buy tea" << "title" << "Return" << true << true;
        QTest::newRow("task, Enter in the title") << "task" << "Buy rice" << "title" << "KP_Enter" << true << true;
        QTest::newRow("task, Ctrl+Return with a blank title") << "task" << " " << "title" << "ctrl+Return" << false << false;
        QTest::newRow("task, Return in the notes") << "task" << "Buy eggs" << "notes" << "Return" << false << false;
        QTest::newRow("task, Escape") << "task" << "Buy salt" << "title" << "Escape" << false << true;
        QTest::newRow("project, Ctrl+Return in the notes") << "project" << "Garden" << "notes" << "ctrl+Return" << true << true;
        QTest::newRow("project, Return in the title") << "project" << "Kitchen" << "title" << "Return" << true << true;
        QTest::newRow("project, Return in the context field")
            << "project" << "Garage" << "context" << "Return" << false << false;
        QTest::newRow("goal, Ctrl+Return in the notes") << "goal" << "Run a marathon" << "notes" << "ctrl+Return" << true << true;
        QTest::newRow("goal, Return in the title") << "goal" << "Learn Spanish" << "title" << "Return" << true << true;
    }
    void keysSaveOrCancel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        QVObjectPtr item;
        if (kind == QLatin1String("task"))
            item = std::make_shared<Task>();
        else if (kind == QLatin1String("project"))
            item = std::make_shared<Project>();
        else
            item = std::make_shared<Goal>();
        QWidget main;
        RecordingEditorDelegate delegate;
        std::unique_ptr<QWidget> editor = showEditorOver(main, item, &delegate);
        QVERIFY(editor);
        auto *base = qobject_cast<QVBaseEditWindowController *>(editor.get());
        QVERIFY(base);
        QCOMPARE(base->saveBtn()->toolTip(), QStringLiteral("Save (Ctrl+Return)"));
        base->titleField()->setFocus();
        // Active may still mean that the main window, its transient parent, has the keyboard:
        // letters typed then would reach that window. Wait for the editor's own.
        QTRY_VERIFY(QGuiApplication::focusWindow() == editor->windowHandle());
        QVERIFY(typeText(title));
        QTRY_COMPARE(base->titleField()->text(), title);
        QWidget *target = base->titleField();
        if (field == QLatin1String("notes")) {
            target = base->descView();
        } else if (field == QLatin1String("context")) {
            auto *context = editor->findChild<KXTokenField *>(QStringLiteral("contextField"));
            QVERIFY(context);
            target = context->editor();
        }
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QVERIFY(xdotoolDoes({QStringLiteral("key"), keys}));
        if (closed) {
            QTRY_VERIFY(!editor->isVisible());
        } else {
            // A letter typed next reaches the field with the keyboard: the key before it has been
            // handled, and the window is still open.
            QVERIFY(typeText(QStringLiteral("x")));
            QTRY_VERIFY(endsWithTypedLetter(QApplication::focusWidget()));
            QVERIFY(editor->isVisible());
        }
        QCOMPARE(delegate.saved > 0, saved);
        QCOMPARE(delegate.closed, closed ? 1 : 0);
    }

    // Save names its key in its tool tip, shown as the pointer rests on it.
    void saveToolTipNamesTheKey()
    {
        QWidget main;
        std::unique_ptr<QWidget> editor = showEditorOver(main, std::make_shared<Task>());
        QVERIFY(editor);
        auto *base = qobject_cast<QVBaseEditWindowController *>(editor.get());
        QVERIFY(typeText(QStringLiteral("Water the plants")));
        QTRY_VERIFY(base->saveBtn()->isEnabled());
        QPushButton *save = base->saveBtn();
        const QPoint middle = save->mapTo(editor.get(), save->rect().center());
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(editor->winId()),
                             QString::number(middle.x()), QString::number(middle.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
        QCOMPARE(QToolTip::text(), QStringLiteral("Save (Ctrl+Return)"));
        savePicture(QStringLiteral("task-window-save-tool-tip.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    }

    // A warning the program gives while a task window is open over the main window (a sync that
    // failed) shows above that window and takes the keyboard there: Return answers it, and the
    // keys typed next reach the task window again.
    void warningShowsAboveAnOpenEditor()
    {
        QVDesktopWindows windows;
        windows.showMainWindow();
        QWidget *main = windows.mainWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QVDesktopContentFactory factory;
        std::unique_ptr<QWidget> editor(factory.makeEditor(std::make_shared<Task>(), main, QVEditorDelegates{}));
        QVERIFY(editor);
        editor->move(main->x() + (main->width() - editor->width()) / 2, main->y() + 60);
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        auto *base = qobject_cast<QVBaseEditWindowController *>(editor.get());
        QVERIFY(base);
        QTRY_VERIFY(base->isKeptAbove());
        base->titleField()->setFocus();

        windows.alertWithMessage(QStringLiteral("The sync failed."));
        QMessageBox *warning = nullptr;
        QTRY_VERIFY((warning = QuorvaTest::visibleMessageBox()));
        QVERIFY(QTest::qWaitForWindowActive(warning));
        const auto warningAbove = [&] {
            const QList<quint64> order = stackingOrder();
            return order.contains(editor->winId()) && order.indexOf(warning->winId()) > order.indexOf(editor->winId());
        };
        QTRY_VERIFY2(warningAbove(), "the warning opened behind the task window");
        // The picture once the X server shows the warning as it paints itself.
        const QImage painted = warning->grab().toImage().convertToFormat(QImage::Format_RGB32);
        (void)QTest::qWaitFor([&] {
            const QPoint at = warning->mapToGlobal(QPoint(0, 0));
            return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), warning->width(), warning->height())
                       .toImage().convertToFormat(QImage::Format_RGB32) == painted;
        }, 3000);
        savePicture(QStringLiteral("warning-over-task-window.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("Return")}));
        QTRY_VERIFY(!QuorvaTest::visibleMessageBox());
        QTRY_VERIFY(editor->isActiveWindow());
        QVERIFY(typeText(QStringLiteral("Call")));
        QTRY_COMPARE(base->titleField()->text(), QStringLiteral("Call"));
        editor.reset();
    }
};

QUORVA_TEST_MAIN(TestEditWindowStacking)
#include "tst_EditWindowStacking_wm_x11.moc"
