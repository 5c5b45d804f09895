// The task, project and goal edit windows under a window manager: a click on the window they were
// opened over (the main window, dimmed behind them) leaves the editor above it and with the
// keyboard, so the editor never hides behind the window that waits for it and what the user types
// next still reaches the editor; a warning the program gives meanwhile shows above the editor.

#include "ShellTestFixture.h"

#include "QVBaseEditWindowController.h"
#include "QVDesktopContentFactory.h"
#include "QVDesktopWindows.h"
#include "QVItemEditorWindowDelegate.h"
#include "QuorvaTest.h"
#include "QuorvaTestAlerts.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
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
        main.setWindowTitle(QStringLiteral("Main"));
        main.resize(900, 640);
        main.move(20, 20);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        QVDesktopContentFactory factory;
        QWidget *editor = factory.makeEditor(item, &main, QVEditorDelegates{});
        QVERIFY(editor);
        QVERIFY(editor->isWindow());
        editor->move(main.x() + (main.width() - editor->width()) / 2, main.y() + 60);
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        const auto above = [&] {
            const QList<quint64> order = stackingOrder();
            return order.contains(main.winId()) && order.indexOf(editor->winId()) > order.indexOf(main.winId());
        };
        QVERIFY(above());

        // A click on the main window beside the editor: the editor stays on top of it, and keys
        // typed next go to its title, which had the keyboard.
        auto *base = qobject_cast<QVBaseEditWindowController *>(editor);
        QVERIFY(base);
        base->titleField()->setFocus();
        QVERIFY(clickAt(&main, 30, main.height() - 30));
        QVERIFY(typeText(QStringLiteral("Goal")));
        QTRY_COMPARE(base->titleField()->text(), QStringLiteral("Goal"));
        QVERIFY(editor->isActiveWindow());
        QVERIFY2(above(), "the editor went behind the window it was opened over");
        editor->close();
        delete editor;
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
