#pragma once

// What the tests of the program on a desktop share: the run command (scripts/run.sh on the
// programs of this build) started and ended, real input through the X server (xdotool), the
// sidebar's rows as the program draws them, pictures of the screen, the store the program left
// and the local service's copy. Runs under an X server with a window manager and a private
// keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "QuorvaTest.h"

#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "KWPasteboard.h"
#include "Project.h"
#include "QVDBBox.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVKeychainQt.h"
#include "QVStandardPaths.h"
#include "SQLiteManager.h"
#include "SyncService.h"
#include "SyncServiceStore.h"
#include "Task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUuid>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr int kStartMilliseconds = 60000;   // a sanitizer build starts slowly

QString buildDirectory()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
}

// Runs a short command; its standard output (trimmed) and, asked for, its exit status.
QString command(const QString &program, const QStringList &arguments, int *status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // A window that goes away while xdotool reads it fails the command, but what it found stands.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList &arguments)
{
    return command(QStringLiteral("xdotool"), arguments);
}

// Runs xdotool for its effect (moves, clicks, keys); true when it succeeded.
bool xdotoolDoes(const QStringList &arguments)
{
    int status = -1;
    command(QStringLiteral("xdotool"), arguments, &status);
    return status == 0;
}

// The first visible top-level window whose title is exactly `title`; empty when none.
QString visibleWindow(const QString &title)
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    return found.section(QLatin1Char('\n'), 0, 0);
}

// How many windows of the program are mapped (menus included).
[[maybe_unused]] int visibleProgramWindows()
{
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                   QStringLiteral("^Quorva$")});
    return found.isEmpty() ? 0 : int(found.count(QLatin1Char('\n'))) + 1;
}

QString activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")});
}

// A window as the X server has it, for a failure's message: its id, title and geometry.
QString describeWindow(const QString &window)
{
    if (window.isEmpty())
        return QStringLiteral("no window");
    return QStringLiteral("%1 \"%2\" %3")
        .arg(window, xdotool({QStringLiteral("getwindowname"), window}),
             xdotool({QStringLiteral("getwindowgeometry"), window}).simplified());
}

// Waits until `window` is the active one; false (with what is active instead in `active`) when it
// did not become so in time.
bool becomesActive(const QString &window, int milliseconds, QString *active = nullptr)
{
    QString last;
    const bool done = QTest::qWaitFor([&] { return (last = activeWindow()) == window; }, milliseconds);
    if (!done && active)
        *active = QStringLiteral("expected %1, active %2").arg(describeWindow(window), describeWindow(last));
    return done;
}

// Fails the test unless `window` becomes the active window in time, saying what is active instead.
#define QV_EXPECT_ACTIVE(window, milliseconds)                                                      \
    do {                                                                                            \
        QString activeInstead_;                                                                     \
        QVERIFY2(becomesActive((window), (milliseconds), &activeInstead_), qPrintable(activeInstead_)); \
    } while (false)

bool servicePortOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(2000);
}
// ---- sidebar rows, as the program draws them (heights of its rows, top to bottom) ----
enum class SidebarRow { Inbox, Today, Next, Scheduled, Projects, FirstChildOfProjects, Goals, Contexts, Filters,
                        Completed, Trash };

QString rowName(SidebarRow row)
{
    static const char *names[] = {"Inbox", "Today", "Next", "Scheduled", "Projects", "first project", "Goals",
                                  "Contexts", "Filters", "Completed", "Trash"};
    return QString::fromLatin1(names[int(row)]);
}

// The drag source of another program: a small window whose label, pressed and moved, drags the
// task it names as the program's own drags do.
class TaskDragSource : public QLabel
{
public:
    explicit TaskDragSource(const QString &taskId) : QLabel(QStringLiteral("Drag me")), m_taskId(taskId)
    {
        setWindowTitle(QStringLiteral("Task drag source"));
        setAlignment(Qt::AlignCenter);
        resize(160, 60);
    }
    std::function<void(QDrag *)> onDragStarted;
    bool dragEnded = false;
    Qt::DropAction result = Qt::IgnoreAction;

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressed = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressed).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        auto task = std::make_shared<Task>();
        task->setUuid(m_taskId);
        auto *data = new QMimeData;
        KWPasteboard::writeObject(*data, *task);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        if (onDragStarted)
            onDragStarted(drag);
        result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        dragEnded = true;
    }

private:
    QString m_taskId;
    QPoint m_pressed;
    bool m_dragging = false;
};
} // namespace

// Input and looks of the program's windows, shared by the tests that drive its editors and popups
// (`using namespace DesktopWindows;`).
namespace DesktopWindows {
constexpr int kWindowMilliseconds = 30000;

// The program's visible windows (menus and popups included). A window that goes away while
// xdotool walks the tree fails the search part-way, which would leave windows out: such a search is
// made again.
inline QSet<QString> programWindows()
{
    QString found;
    for (int attempt = 0; attempt < 5; ++attempt) {
        int status = -1;
        found = command(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--class"), QStringLiteral("^Quorva$")},
                        &status);
        // 1 with nothing printed: no window of the program is mapped.
        if (status == 0 || (status == 1 && found.isEmpty()))
            break;
    }
    QSet<QString> windows;
    for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.insert(line.trimmed());
    return windows;
}

// The shared objects of OpenGL drivers (GLX or EGL vendor libraries, DRI and Gallium drivers)
// that the process owning a window has loaded, from its memory map; "?" when it cannot be read.
inline QStringList glDriversOf(const QString &window)
{
    const QString pid = xdotool({QStringLiteral("getwindowpid"), window}).trimmed();
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (pid.isEmpty() || !maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("?")};
    static const QRegularExpression driver(QStringLiteral("/(dri/[^/]+|libGLX_mesa[^/]*|libEGL_mesa[^/]*|libgallium[^/]*)$"));
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && driver.match(path).hasMatch() && !found.contains(path))
            found.append(path);
    }
    return found;
}

// A window's size, as the X server has it.
inline QSize windowSize(const QString &window)
{
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QSize size;
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

// A window's place and size on the screen, as the X server has it (its frame left out).
inline QRect windowGeometry(const QString &window)
{
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QRect geometry;
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            geometry.moveLeft(value);
        else if (line.startsWith(QLatin1String("Y=")))
            geometry.moveTop(value);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            geometry.setWidth(value);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            geometry.setHeight(value);
    }
    return geometry;
}

inline bool clickAt(const QString &window, int x, int y, int button = 1, int repeat = 1)
{
    return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                        QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                        QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

inline bool typeText(const QString &text)
{
    return xdotoolDoes({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

inline bool pressKeys(const QStringList &keys)
{
    return xdotoolDoes(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
}

// The window's picture as the screen shows it.
inline QImage windowPicture(const QString &window)
{
    return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage();
}

// The tool bar's items: the middle of each, from the pictures drawn in its band, left to right.
inline QList<int> toolbarItemCentres(const QString &window)
{
    const QImage picture = windowPicture(window);
    const QColor background = picture.pixelColor(picture.width() - 2, 2);
    QList<int> centres;
    int start = -1;
    for (int x = 0; x <= picture.width(); ++x) {
        bool drawn = false;
        for (int y = 4; x < picture.width() && y < 36 && !drawn; ++y) {
            const QColor colour = picture.pixelColor(x, y);
            drawn = qAbs(colour.red() - background.red()) + qAbs(colour.green() - background.green())
                        + qAbs(colour.blue() - background.blue()) > 90;
        }
        if (drawn && start < 0)
            start = x;
        if (!drawn && start >= 0) {
            centres.append((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// True once the window's picture has stayed the same for longer than a transition (0.4 s).
inline bool pictureStill(const QString &window)
{
    QImage last;
    QElapsedTimer unchanged;
    return QTest::qWaitFor([&] {
        const QImage now = windowPicture(window);
        if (!unchanged.isValid() || now != last) {
            last = now;
            unchanged.start();
            return false;
        }
        return unchanged.elapsed() >= 400;
    }, kWindowMilliseconds);
}

// Whether anything as dark as text is drawn in the rectangle of the window; a higher `darkerThan`
// counts lighter greys too (kGreyInk: the sidebar's and the guide's grey texts on their grounds).
constexpr int kGreyInk = 185;
inline bool hasInk(const QString &window, const QRect &area, int darkerThan = 120)
{
    const QImage picture = windowPicture(window);
    for (int y = area.top(); y <= area.bottom() && y < picture.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < darkerThan)
                return true;
    return false;
}

// Whether the picture holds a patch of the notice badge's red (strong red, little green or blue).
inline bool hasRed(const QImage &picture, const QRect &area)
{
    for (int y = std::max(0, area.top()); y <= area.bottom() && y < picture.height(); ++y)
        for (int x = std::max(0, area.left()); x <= area.right() && x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.red() > 180 && colour.green() < 110 && colour.blue() < 110)
                return true;
        }
    return false;
}
} // namespace DesktopWindows

// Where the program draws (its main window at the screen's top left): the content panel right of
// the 180-pixel sidebar and below the 36-pixel title strip; a box page's list 10 in from the
// panel's left and below its top, rows 38 apart below a 49-pixel section header; the Inbox page's
// quick-add line at its top (`using namespace DesktopLayout;`).
namespace DesktopLayout {
constexpr int kContentLeft = 181;
constexpr int kContentTop = 36;
constexpr int kListLeft = kContentLeft + 10;
constexpr int kCheckBoxX = kListLeft + 1 + 16 + 9;
constexpr int kCardColumn = kContentLeft + 400;
constexpr int kQuickAddY = kContentTop + 10 + 18;
constexpr int kRowWaitMilliseconds = 15000;
} // namespace DesktopLayout

// The preferences window as the program lays it out (`using namespace DesktopPreferences;`): the
// tool bar's height (its items' pictures with their names under them) above the pane, and in the
// General pane the left edge of the controls, the rows of the time format, of the week start and
// of the working hours' time popups, and a control's height.
namespace DesktopPreferences {
constexpr int kToolbarHeight = 65;
constexpr int kControlLeft = 222;
constexpr int kTimeFormatRow = 24 + 36;
constexpr int kWeekStartRow = 24 + 2 * 36;
constexpr int kWorkingHoursRow = 24 + 3 * 36;
constexpr int kRowControlHeight = 26;
} // namespace DesktopPreferences

// The copies of the account: the stores the programs keep and what the service holds.
namespace DesktopStores {
// Every row of a query on a store a program may keep open (it may be writing meanwhile: the read
// waits for it, and a read that fails answers nothing), its columns joined by "|".
inline QStringList queryWhileInUse(const QString &path, const QString &sql)
{
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        db.setBusyTimeout(5000);
        SQLite::Statement statement(db, sql.toStdString());
        QStringList rows;
        while (statement.executeStep()) {
            QStringList columns;
            for (int i = 0; i < statement.getColumnCount(); ++i)
                columns << QString::fromUtf8(statement.getColumn(i).getText());
            rows << columns.join(QLatin1Char('|'));
        }
        return rows;
    } catch (const std::exception &error) {
        qWarning("reading the program's store: %s", error.what());
        return {};
    }
}

// What every copy of the account must agree on, sorted: the tasks (not deleted, repeat instances
// aside) with their titles, completion and trash state, and the projects and contexts with their
// names (projects with their trash state).
inline QStringList contentOfStore(const QString &path)
{
    QStringList content =
        queryWhileInUse(path, QStringLiteral("select 'task', zuuid, ifnull(ztitle, ''), zcompleted is not null, "
                                             "ztrashed is not null from ZTASK where zdeleted is null "
                                             "and ifnull(zrepeatno, '') = ''"))
        + queryWhileInUse(path, QStringLiteral("select 'project', zuuid, ifnull(zname, ''), ztrashed is not null "
                                               "from ZPROJECT where zdeleted is null"))
        + queryWhileInUse(path, QStringLiteral("select 'context', zuuid, ifnull(zname, '') from ZCONTEXT "
                                               "where zdeleted is null"));
    content.sort();
    return content;
}

// The uuids a table of the store holds more than once, as "table uuid ×count" (a task's
// repeat instances share its uuid: a task counts with its repeat number), in every table with a
// ZUUID column.
inline QStringList repeatedUuids(const QString &path)
{
    QStringList repeated;
    for (const QString &table : queryWhileInUse(path, QStringLiteral("select name from sqlite_master where type = 'table' "
                                                                     "and name not like 'sqlite_%' order by name"))) {
        const QStringList columns = queryWhileInUse(path, QStringLiteral("select upper(name) from pragma_table_info('%1')")
                                                              .arg(table));   // a name the store itself lists
        if (!columns.contains(QStringLiteral("ZUUID")))
            continue;
        const QString key = columns.contains(QStringLiteral("ZREPEATNO")) && table.compare(QStringLiteral("ZTASK"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("ZUUID, ifnull(ZREPEATNO, '')")
                                : QStringLiteral("ZUUID");
        for (const QString &row : queryWhileInUse(path, QStringLiteral("select ZUUID, count(*) from \"%1\" group by %2 "
                                                                       "having count(*) > 1").arg(table, key)))
            repeated << QStringLiteral("%1 %2 ×%3").arg(table, row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1));
    }
    return repeated;
}

inline bool isSetDate(const nlohmann::json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_number() && it->get<double>() != 0;
}

inline QString text(const nlohmann::json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The lines of `a` that `b` lacks, one a line.
inline QString onlyIn(const QStringList &a, const QStringList &b)
{
    return QStringList(QSet<QString>(a.begin(), a.end()).subtract(QSet<QString>(b.begin(), b.end())).values()).join(u'\n');
}
} // namespace DesktopStores

// The base of a desktop test case: derive, call prepareDesktop() in initTestCase,
// keepTracesOfAFailure() in cleanup and stopRunCommand() in cleanupTestCase.
class QuorvaDesktopFixture : public QObject
{
protected:
    QProcess m_run;   // scripts/run.sh in a process group of its own: it, the service, the program
    QString m_output;
    quint16 m_port = 0;
    QString m_mainWindow;

    void saveScreen(const QString &name) { keepPicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), name); }

    // A picture in the test's home, and in QUORVA_DESKTOP_PNG_DIR when that is set.
    static void keepPicture(const QImage &image, const QString &name)
    {
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(QuorvaTest::homeDirectory()).filePath(name)));
        const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
        if (!folder.isEmpty())
            QVERIFY(image.save(QDir(folder).filePath(name)));
    }

    // A picture of one window, in front (the programs' windows may lie over each other), kept as
    // saveScreen keeps its pictures.
    void saveWindow(const QString &window, const QString &name)
    {
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        QV_EXPECT_ACTIVE(window, 20000);
        keepPicture(DesktopWindows::windowPicture(window), name);
    }

    // Starts the run command and waits for the signed-in main window, in front; the first-run
    // setup is answered with its Start button unless the test answers it itself. `arguments` go
    // on to the program. A start with a prompt due brings the prompt's panel forward, which may
    // take the activation from the main window: then only the main window's showing is awaited.
    enum class MainWindow { Active, Shown };
    void startRunCommand(bool answerSetup = true, const QStringList &arguments = {},
                         MainWindow mainWindow = MainWindow::Active)
    {
        m_output.clear();
        m_port = 0;
        m_run.setProcessChannelMode(QProcess::MergedChannels);
        m_run.setChildProcessModifier([] { ::setpgid(0, 0); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVA_BUILD_DIR"), buildDirectory());
        m_run.setProcessEnvironment(environment);
        m_run.start(QStringLiteral("bash"), QStringList{QuorvaTest::sourceDirectory() + QStringLiteral("/scripts/run.sh")} + arguments);
        QVERIFY(m_run.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(m_output.contains(QStringLiteral("Signed in as ")) || m_run.state() == QProcess::NotRunning,
                                  qPrintable(m_output), kStartMilliseconds);
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(m_output);
        QVERIFY2(port.hasMatch(), qPrintable(m_output));
        m_port = port.captured(1).toUShort();
        // Waited for with qWaitFor, which asks once per turn: QTRY's macros ask again after a
        // success, and a window the window manager is remapping can be missing from that second look.
        QVERIFY2(QTest::qWaitFor([this] { return !(m_mainWindow = visibleWindow(QStringLiteral("Quorva"))).isEmpty(); },
                                 kStartMilliseconds),
                 qPrintable(m_output));
        if (mainWindow == MainWindow::Active)
            QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        if (answerSetup)
            answerPlanReviewSetup();
    }

    // What the signed-in user's settings store holds as text; empty before it is written. `data`:
    // the program's data folder (another HOME's), this process's by default.
    static QByteArray programSettingsText(const QString &dataFolder = QVStandardPaths::quorvaDirectory())
    {
        const QDir data(dataFolder);
        for (const QString &folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile settings(data.filePath(folder + QStringLiteral("/settings.xml")));
            if (QFileInfo::exists(data.filePath(folder + QStringLiteral("/Quorva.sqlite"))) && settings.open(QIODevice::ReadOnly))
                return settings.readAll();
        }
        return QByteArray();
    }

    // A user who has not answered the plan and review setup finds it over the main window soon
    // after that shows (the store holds the key only once it is answered): answered with its
    // Start button, as a user would. `dataFolder`: the program's data folder, as for
    // programSettingsText.
    void answerPlanReviewSetup(const QString &dataFolder = QVStandardPaths::quorvaDirectory())
    {
        if (programSettingsText(dataFolder).contains("<key>QVKeyPlanReviewSettingAlertDone</key>"))
            return;
        const QString setup = waitForWindow(QStringLiteral("Plan & Review Settings"));
        QVERIFY2(!setup.isEmpty(), "the plan and review setup did not show");
        const QSize size = DesktopWindows::windowSize(setup);
        // A slow build (ThreadSanitizer) may show the window before it takes clicks: clicked
        // again until it goes.
        QVERIFY(QTest::qWaitFor([&] {
            return DesktopWindows::clickAt(setup, size.width() - 20 - 75, size.height() - 20 - 16)
                   && QTest::qWaitFor([&] { return !DesktopWindows::programWindows().contains(setup); }, 3000);
        }, DesktopWindows::kWindowMilliseconds));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
    }

    // Ends whatever of the run command's processes is left, the service included.
    void stopRunCommand()
    {
        if (m_run.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(m_run.processId());
        ::kill(-group, SIGTERM);
        if (!m_run.waitForFinished(15000))
            ::kill(-group, SIGKILL);
        m_run.waitForFinished(15000);
        (void)QTest::qWaitFor([group] { return ::kill(-group, 0) != 0; }, 15000);
        ::kill(-group, SIGKILL);
    }

    // The run command ends with status 0 and takes the service with it.
    void expectRunCommandEnded()
    {
        QVERIFY2(m_run.waitForFinished(60000), qPrintable(m_output));
        QVERIFY2(m_run.exitStatus() == QProcess::NormalExit && m_run.exitCode() == 0, qPrintable(m_output));
        QTRY_VERIFY_WITH_TIMEOUT(!servicePortOpen(m_port), 20000);
        QTRY_VERIFY(visibleWindow(QStringLiteral("Quorva")).isEmpty());
    }

    bool m_projectsOpen = false;

    // Top and height of a row in the main window (the sidebar starts below the 36-pixel title
    // strip): two headers, Inbox, the six boxes, the four groups with their separators (Projects
    // open or shut), Completed and Trash.
    QPair<int, int> rowBand(SidebarRow wanted) const
    {
        struct Band { int height; std::optional<SidebarRow> row; };
        QList<Band> bands = {{26, {}}, {27, SidebarRow::Inbox}, {6, {}}, {26, {}}, {27, SidebarRow::Today},
                             {26, SidebarRow::Next}, {26, {}}, {26, SidebarRow::Scheduled}, {26, {}}, {26, {}},
                             {6, {}}, {26, SidebarRow::Projects}};
        if (m_projectsOpen)
            bands.append({27, SidebarRow::FirstChildOfProjects});
        bands.append({{6, {}}, {26, SidebarRow::Goals}, {6, {}}, {26, SidebarRow::Contexts}, {6, {}},
                      {26, SidebarRow::Filters}, {6, {}}, {26, SidebarRow::Completed}, {26, SidebarRow::Trash}});
        int top = 36;
        for (const Band &band : bands) {
            if (band.row == wanted)
                return {top, band.height};
            top += band.height;
        }
        return {-1, 0};
    }
    int rowTop(SidebarRow row) const { return rowBand(row).first; }

    QImage mainWindowPicture() const
    {
        return DesktopWindows::windowPicture(m_mainWindow);
    }

    // Whether the row is filled with the selection's blue across most of its width.
    bool rowIsSelectedAt(int top) const
    {
        const QImage picture = mainWindowPicture();
        int blue = 0, samples = 0;
        for (int x = 20; x < 176; x += 4, ++samples) {
            const QColor colour = picture.pixelColor(x, top + 13);
            blue += qAbs(colour.red() - 0x8B) < 8 && qAbs(colour.green() - 0xA8) < 8 && qAbs(colour.blue() - 0xC2) < 8;
        }
        return blue * 2 > samples;
    }
    bool rowIsSelected(SidebarRow row) const { return rowIsSelectedAt(rowTop(row)); }

    // Whether anything darker than the sidebar's grey (text, even the light grey of a count) is
    // drawn in the row between x0 and x1.
    bool rowHasInk(SidebarRow row, int x0, int x1) const
    {
        const auto [top, height] = rowBand(row);
        return DesktopWindows::hasInk(m_mainWindow, QRect(x0, top + 3, x1 - x0, height - 6), DesktopWindows::kGreyInk);
    }

    void clickRow(SidebarRow row)
    {
        const auto [top, height] = rowBand(row);
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("100"),
                             QString::number(top + height / 2), QStringLiteral("click"), QStringLiteral("1")}));
    }

    // A click on the group's fold button (left end of its row).
    // Whether the group's fold button shows open (its triangle wider than tall, pointing down);
    // false too where no button is drawn. The triangle is what stands out of the row's own
    // background (grey, or the selection's blue).
    bool foldShowsOpen(SidebarRow group) const
    {
        const auto [top, height] = rowBand(group);
        return foldShowsOpenAt(top, height);
    }
    bool foldShowsOpenAt(int top, int height) const
    {
        const QImage picture = mainWindowPicture();
        const int background = qGray(picture.pixel(17, top + height / 2));
        QRect ink;
        for (int y = top + 2; y < top + height - 2; ++y)
            for (int x = 2; x < 16; ++x)
                if (qAbs(qGray(picture.pixel(x, y)) - background) > 40)
                    ink |= QRect(x, y, 1, 1);
        return !ink.isEmpty() && ink.width() > ink.height();
    }

    // Clicks the group's fold button until it shows open or shut as asked: a click the sidebar
    // takes while it rebuilds its rows (a sync's download) may find no button to press.
    bool setFold(SidebarRow group, bool open)
    {
        const auto [top, height] = rowBand(group);
        const bool done = setFoldAt(top, height, open);
        if (group == SidebarRow::Projects && done)
            m_projectsOpen = open;
        return done;
    }
    bool setFoldAt(int top, int height, bool open)
    {
        return QTest::qWaitFor([&] {
            if (foldShowsOpenAt(top, height) == open)
                return true;
            return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("9"),
                                QString::number(top + 13), QStringLiteral("click"), QStringLiteral("1")})
                   && QTest::qWaitFor([&] { return foldShowsOpenAt(top, height) == open; }, 10000);
        }, 60000);
    }

    void clickFold(SidebarRow group)
    {
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("9"),
                             QString::number(rowTop(group) + 13), QStringLiteral("click"), QStringLiteral("1")}));
        m_projectsOpen = !m_projectsOpen;
    }

    // Presses on the source window, moves onto the row with the button held and lets go there once
    // the program has answered the drag; waits until the drag ended.
    void dragTaskOntoRow(const QString &taskId, SidebarRow row)
    {
        TaskDragSource source(taskId);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        const QString sourceWindow = QString::number(source.winId());
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), sourceWindow, QStringLiteral("1080"),
                             QStringLiteral("700")}));
        const int y = rowTop(row) + 13;
        bool accepted = false;
        int running = 0;       // steps not ended yet
        QStringList pending;   // the steps after the drag started, each run when the one before ended
        std::function<void()> next = [&] {
            if (pending.isEmpty())
                return;
            // Let go only once the program took the drag over its row.
            if (pending.first() == QLatin1String("mouseup 1") && !accepted)
                pending.prepend(QStringLiteral("mousemove --window %1 %2 %3").arg(m_mainWindow).arg(100 + pending.size() % 3).arg(y));
            auto *step = new QProcess(&source);
            ++running;
            connect(step, &QProcess::finished, &source, [step, &next, &running] {
                --running;
                step->deleteLater();
                next();
            });
            step->start(QStringLiteral("xdotool"), pending.takeFirst().split(QLatin1Char(' ')));
        };
        source.onDragStarted = [&](QDrag *drag) {
            connect(drag, &QDrag::actionChanged, &source, [&accepted](Qt::DropAction action) {
                accepted = accepted || action != Qt::IgnoreAction;
            });
            pending = {QStringLiteral("mousemove --window %1 400 300").arg(m_mainWindow),
                       QStringLiteral("mousemove --window %1 100 %2").arg(m_mainWindow).arg(y - 3),
                       QStringLiteral("mousemove --window %1 101 %2").arg(m_mainWindow).arg(y),
                       QStringLiteral("mouseup 1")};
            next();
        };
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), sourceWindow, QStringLiteral("40"),
                             QStringLiteral("30"), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                             QStringLiteral("--window"), sourceWindow, QStringLiteral("60"), QStringLiteral("40"),
                             QStringLiteral("mousemove"), QStringLiteral("--window"), sourceWindow, QStringLiteral("80"),
                             QStringLiteral("45")}));
        QVERIFY2(QTest::qWaitFor([&source] { return source.dragEnded; }, 30000), "the drag did not end");
        // The steps hold on to this function's locals: let the last one end first.
        pending.clear();
        QVERIFY(QTest::qWaitFor([&running] { return running == 0; }, 30000));
        QVERIFY2(source.result != Qt::IgnoreAction, "the program refused the drop");
        // The drag's data stays with the source until the program has read it: the task leaves
        // the Inbox, whose count goes.
        QVERIFY2(QTest::qWaitFor([this] { return !rowHasInk(SidebarRow::Inbox, 140, 178); }, 30000),
                 "the Inbox still shows a count");
    }

    // Runs `read` on the store of the account the program left (the program not running).
    bool withProgramStore(const std::function<void()> &read)
    {
        const QDir data(QVStandardPaths::quorvaDirectory());
        QString store;
        for (const QString &folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(data.filePath(folder + QStringLiteral("/Quorva.sqlite"))))
                store = data.filePath(folder);
        if (store.isEmpty())
            return false;
        const QString previous = QDir::currentPath();
        if (!QDir::setCurrent(store))
            return false;
        const bool opened = InitDB();
        if (opened)
            read();
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QDir::setCurrent(previous);
        return opened;
    }

    QString storedTaskAttribute(const QString &taskId)
    {
        QString attribute;
        withProgramStore([&attribute, &taskId] {
            if (const TaskPtr task = QVDatabase::current()->dbTask().findById(taskId, QString()))
                attribute = taskAttrEnumToStr(QVTaskAttribute(task->attribute()));
        });
        return attribute;
    }

    QString serviceDataFolder() const
    {
        return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("QuorvaMac/local-service"));
    }

    // Has the local service give the run command's account a notice (--add-notice or
    // --add-invite), the account made first as the run command makes it; the notice's uuid.
    QString seedServiceNotice(const QString &option, const QString &value)
    {
        const QDir data(serviceDataFolder());
        if (!QDir().mkpath(data.path()))
            return {};
        const QString password = data.filePath(QStringLiteral("account-password"));
        if (!QFileInfo::exists(password)) {
            QFile file(password);
            if (!file.open(QIODevice::WriteOnly)
                || file.write(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '\n') < 0)
                return {};
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QProcess service;
        service.start(buildDirectory() + QStringLiteral("/tools/sync-service/quorva-sync-service"),
                      {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--create-account"),
                       command(QStringLiteral("id"), {QStringLiteral("-un")}) + QStringLiteral("@quorva.localhost"),
                       QStringLiteral("--password-file"), password, option, value, QStringLiteral("--no-serve")});
        if (!service.waitForFinished(kStartMilliseconds) || service.exitCode() != 0) {
            qWarning() << service.readAllStandardError();
            return {};
        }
        const QRegularExpressionMatch notice =
            QRegularExpression(QStringLiteral("notice=(\\S+)")).match(QString::fromUtf8(service.readAllStandardOutput()));
        return notice.hasMatch() ? notice.captured(1) : QString();
    }

    // Brings the main window to front, waits for the bell's badge (the start's download brought
    // the unread notices) and opens the notices popover from the bell; the popover, empty when
    // the badge or the popover did not come (the test failed then).
    QString openNoticesPopover(const QString &picture)
    {
        if (!xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow})
            || !becomesActive(m_mainWindow, 20000))
            return {};
        const int width = DesktopWindows::windowSize(m_mainWindow).width();
        if (!QTest::qWaitFor([&] { return DesktopWindows::hasRed(mainWindowPicture(), QRect(width - 115, 0, 60, 36)); },
                             kStartMilliseconds)) {
            qWarning("no badge on the bell");
            return {};
        }
        return clickForPopup(m_mainWindow, width - 97, 17, picture);
    }

    // The run command's account at the service: the login name at the local host.
    static std::optional<SyncServiceStore::Account> runCommandAccount(SyncServiceStore &store)
    {
        return store.account(runCommandEmail());
    }
    static QString runCommandEmail()
    {
        return command(QStringLiteral("id"), {QStringLiteral("-un")}) + QStringLiteral("@quorva.localhost");
    }
    QString runCommandPasswordFile() const { return QDir(serviceDataFolder()).filePath(QStringLiteral("account-password")); }
    QString runCommandPassword() const
    {
        QFile file(runCommandPasswordFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
    }

    // The run command's account made at the service before its first start, as the run command
    // would make it, with its password file; the account, none when it could not be made.
    std::optional<SyncServiceStore::Account> makeRunCommandAccount(SyncServiceStore &store)
    {
        if (!QDir().mkpath(serviceDataFolder()))
            return std::nullopt;
        QFile file(runCommandPasswordFile());
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return std::nullopt;
        file.write(QUuid::createUuid().toString(QUuid::Id128).toLatin1() + '\n');
        file.close();
        QString error;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error)
            || !store.createAccount(runCommandEmail(), runCommandPassword(), QString::fromLatin1(SyncService::international),
                                    &error)) {
            qWarning() << error;
            return std::nullopt;
        }
        return store.account(runCommandEmail());
    }

    // The white cards (list rows, panes, input lines) that the main window's column `x` meets
    // below `top`, as (top, bottom) pairs.
    QList<QPair<int, int>> whiteCards(int x, int top) const
    {
        const QImage picture = mainWindowPicture();
        QList<QPair<int, int>> found;
        int start = -1;
        for (int y = top; y < picture.height() - 40; ++y) {
            const QColor colour = picture.pixelColor(x, y);
            const bool white = colour.red() >= 249 && colour.green() >= 249 && colour.blue() >= 248;
            if (white && start < 0)
                start = y;
            if (!white && start >= 0) {
                if (y - start >= 20)
                    found.append({start, y});
                start = -1;
            }
        }
        return found;
    }

    // A new object's uuid and times, as a client stamps them.
    static void stampNew(QVObject &object)
    {
        const QVDate now = QVDate::now();
        object.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
        object.setCreated(now);
        object.setUpdated(now);
    }

    // Clicks the window at the distances from its bottom right corner (its Save or Add); true once
    // it is gone.
    bool clickFromCornerUntilGone(const QString &window, int fromRight, int fromBottom)
    {
        const QSize size = DesktopWindows::windowSize(window);
        return size.isValid() && DesktopWindows::clickAt(window, size.width() - fromRight, size.height() - fromBottom)
               && waitUntilGone(window);
    }

    // A saved filter, as a client makes it: with one the sidebar shows the Filters group, as the
    // rows of rowBand expect.
    static nlohmann::json urgentFilter()
    {
        Filter filter;
        stampNew(filter);
        filter.setTitle(QStringLiteral("Urgent"));
        filter.setOrderBy(QStringLiteral("priority,desc"));
        return filter.toDictionary();
    }

    // Adds objects of one kind to the run command's account at the service (not running); false
    // when the store or the account is missing.
    bool addServiceObjects(const QString &kind, const std::vector<nlohmann::json> &objects)
    {
        SyncServiceStore store;
        QString error;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error)) {
            qWarning() << error;
            return false;
        }
        const std::optional<SyncServiceStore::Account> account = runCommandAccount(store);
        if (!account)
            return false;
        store.addObjects(account->uuid, kind, objects);
        return true;
    }

    // Puts a task into a box of the run command's account at the service (not running); its id.
    QString seedServiceTask(const QString &title, QVTaskAttribute attribute)
    {
        Task task;
        stampNew(task);
        task.setTitle(title);
        task.setAttribute(attribute);
        return addServiceObjects(QStringLiteral("tasks"), {task.toDictionary()}) ? task.uuid() : QString();
    }

    // Puts a project, a goal, a context, a filter and an Inbox task into the local account at the
    // service (not running); the task's id.
    QString seedServiceLists()
    {
        const auto stamp = stampNew;
        Project project;
        stamp(project);
        project.setTitle(QStringLiteral("Garden"));
        project.setStatus(QVProjectStatusActive);
        Goal goal;
        stamp(goal);
        goal.setTitle(QStringLiteral("Run a marathon"));
        Context context;
        stamp(context);
        context.setTitle(QStringLiteral("Office"));
        Task task;
        stamp(task);
        task.setTitle(QStringLiteral("Drag me to Next"));
        task.setAttribute(QVTaskAttributeInbox);
        const bool added = addServiceObjects(QStringLiteral("projects"), {project.toDictionary()})
            && addServiceObjects(QStringLiteral("goals"), {goal.toDictionary()})
            && addServiceObjects(QStringLiteral("contexts"), {context.toDictionary()})
            && addServiceObjects(QStringLiteral("filters"), {urgentFilter()})
            && addServiceObjects(QStringLiteral("tasks"), {task.toDictionary()});
        return added ? task.uuid() : QString();
    }

    // The task's attribute in the service's copy ("" when it has none).
    QString serviceTaskAttribute(const QString &taskId) const
    {
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = 'tasks' AND uuid = ?");
            query.bind(1, taskId.toStdString());
            if (!query.executeStep())
                return {};
            const nlohmann::json body = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
            return body.is_object() && body.contains("attribute") && body["attribute"].is_string()
                       ? QString::fromStdString(body["attribute"].get<std::string>()) : QString();
        } catch (const std::exception &) {
            return {};
        }
    }

    // The title bar menu's Performance (ninth from the bottom), with a picture of the menu when
    // `menuPicture` names one: the performance window, empty when it did not come.
    QString openPerformanceFromMenu(const QString &menuPicture = QString())
    {
        const QSet<QString> before = DesktopWindows::programWindows();
        if (!DesktopWindows::clickAt(m_mainWindow, 28, 18)
            || !QTest::qWaitFor([&] { return DesktopWindows::programWindows().size() > before.size(); },
                                DesktopWindows::kWindowMilliseconds)
            || !DesktopWindows::pressKeys(QStringList(9, QStringLiteral("Up"))))
            return {};
        if (!menuPicture.isEmpty())
            saveScreen(menuPicture);
        if (!DesktopWindows::pressKeys({QStringLiteral("Return")}))
            return {};
        QString performance;
        (void)QTest::qWaitFor([&] {
            for (const QString &window : DesktopWindows::programWindows())
                if (!before.contains(window) && window != m_mainWindow && DesktopWindows::windowSize(window).width() > 400)
                    performance = window;
            return !performance.isEmpty();
        }, DesktopWindows::kWindowMilliseconds);
        return performance;
    }

    // Waits for a window of the program that was not among `before`; its id.
    // A window of the program mapped since `before` was read; the main window never counts (a read
    // of the windows made while it is being remapped can miss it).
    QString newWindowSince(const QSet<QString> &before)
    {
        QString found;
        (void)QTest::qWaitFor([&] {
            for (const QString &window : DesktopWindows::programWindows())
                if (!before.contains(window) && window != m_mainWindow && DesktopWindows::windowSize(window).isValid()) {
                    found = window;
                    return true;
                }
            return false;
        }, DesktopWindows::kWindowMilliseconds);
        return found;
    }

    QString waitForWindow(const QString &title)
    {
        QString found;
        (void)QTest::qWaitFor([&] { return !(found = visibleWindow(title)).isEmpty(); }, DesktopWindows::kWindowMilliseconds);
        return found;
    }

    bool waitUntilGone(const QString &window)
    {
        return QTest::qWaitFor([&] { return !DesktopWindows::programWindows().contains(window); },
                               DesktopWindows::kWindowMilliseconds);
    }

    // The popup that opens from a click, and a picture of the screen with it open (none when
    // `picture` is empty).
    QString clickForPopup(const QString &window, int x, int y, const QString &picture, int button = 1)
    {
        const QSet<QString> before = DesktopWindows::programWindows();
        if (!DesktopWindows::clickAt(window, x, y, button))
            return {};
        const QString popup = newWindowSince(before);
        if (!popup.isEmpty() && !picture.isEmpty())
            saveScreen(picture);
        return popup;
    }

    // A new task's edit window (titled New Task) hides the repeat, reminder and send-to rows
    // until Show More, which grows it by them; a stored task's window shows them from the start.
    // True once they show.
    bool showAllTaskRows(const QString &editor)
    {
        if (xdotool({QStringLiteral("getwindowname"), editor}) != QStringLiteral("New Task"))
            return true;
        const int shortHeight = DesktopWindows::windowSize(editor).height();
        return shortHeight > 0 && DesktopWindows::clickAt(editor, 85, 245)
               && QTest::qWaitFor([&] { return DesktopWindows::windowSize(editor).height() == shortHeight + 113; }, 10000);
    }

    // Picks the sidebar row, clicks New (or Add) in the bottom bar under the sidebar and waits for
    // the window of that title, in front; its id, empty when it did not come.
    QString openFromBottomBar(SidebarRow row, bool add, const QString &title)
    {
        clickRow(row);
        if (!QTest::qWaitFor([&] { return rowIsSelected(row); }, 10000))
            return {};
        const int height = DesktopWindows::windowSize(m_mainWindow).height();
        if (height <= 0 || !DesktopWindows::clickAt(m_mainWindow, add ? 62 : 26, height - 20))
            return {};
        const QString window = waitForWindow(title);
        if (window.isEmpty() || !QTest::qWaitFor([&] { return activeWindow() == window; }, 10000))
            return {};
        return window;
    }

    // Folds the group shut when it is open: the next group's fold triangle is then drawn in its
    // own band (a child row has none).
    void shutGroup(SidebarRow group, SidebarRow next)
    {
        if (rowHasInk(next, 4, 13))
            return;
        QVERIFY(DesktopWindows::clickAt(m_mainWindow, 9, rowTop(group) + 13));
        QVERIFY2(QTest::qWaitFor([&] { return rowHasInk(next, 4, 13); }, 10000), qPrintable(rowName(group)));
    }

    // The account's objects of one kind at the service.
    QList<nlohmann::json> serviceObjects(const QString &kind) const
    {
        QList<nlohmann::json> objects;
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = ?");
            query.bind(1, kind.toStdString());
            while (query.executeStep()) {
                const nlohmann::json body = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
                if (body.is_object())
                    objects.append(body);
            }
        } catch (const std::exception &) {
        }
        return objects;
    }

    // After a failed test, with pictures kept: the program's logs beside them.
    void keepProgramLogsOfAFailure()
    {
        const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
        if (!QTest::currentTestFailed() || folder.isEmpty())
            return;
        QDirIterator logs(qEnvironmentVariable("XDG_DATA_HOME"), {QStringLiteral("quorva_*.log")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext())
            QFile::copy(logs.next(), QDir(folder).filePath(logs.fileInfo().fileName()));
    }

    // The program prompts to plan the day at 09:00 and to review it at 21:00 (the first-run
    // setup's times), each for half an hour after, and refreshes at noon and midnight: a test run
    // then would meet windows it does not expect. This process and the programs it starts keep
    // local time in a fixed zone in which it is now between 15:00 and 16:00, hours from all of them.
    static void useLocalTimeAwayFromPrompts()
    {
        int offset = 15 - QDateTime::currentDateTimeUtc().time().hour();
        if (offset > 14)
            offset -= 24;
        // The zone's name counts the other way: "Etc/GMT-5" is five hours ahead of UTC.
        const QByteArray zone = offset == 0 ? QByteArray("Etc/UTC")
                                            : "Etc/GMT" + QByteArray(offset > 0 ? "-" : "+") + QByteArray::number(std::abs(offset));
        qputenv("TZ", zone);
        ::tzset();
    }

    // The checks and set-up every desktop test needs first.
    void prepareDesktop()
    {
        useLocalTimeAwayFromPrompts();
        connect(&m_run, &QProcess::readyRead, this, [this] { m_output += QString::fromUtf8(m_run.readAll()); });
        if (!QVKeychainQt::secretServiceReachable())
            QFAIL("no Secret Service on the session bus: run through tests/run-with-keyring.sh");
        QVERIFY2(!xdotool({QStringLiteral("version")}).isEmpty(), "xdotool is missing");
        // The window manager the wrapper started: its check window on the root window.
        QVERIFY2(command(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                     .contains(QStringLiteral("window id")),
                 "no window manager: run through tests/run-with-xvfb.sh --window-manager");
        // The desktop's handler of quorva://, as the install step registers it, for this build.
        QFile entry(buildDirectory() + QStringLiteral("/desktop/quorva.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(entry.readAll());
        text.replace(QStringLiteral("Exec=Quorva "), QStringLiteral("Exec=") + buildDirectory() + QStringLiteral("/Quorva "));
        const QString applications = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("applications"));
        QVERIFY(QDir().mkpath(applications));
        QFile installed(applications + QStringLiteral("/quorva.desktop"));
        QVERIFY(installed.open(QIODevice::WriteOnly));
        installed.write(text.toUtf8());
        installed.close();
        int status = -1;
        command(QStringLiteral("update-desktop-database"), {applications}, &status);
        QCOMPARE(status, 0);
    }

    // A first start and Quit: the run command's account exists at the service, to be seeded.
    void makeTheAccountAtTheService()
    {
        startRunCommand();
        QVERIFY(DesktopWindows::pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
    }

    // After a failed test, every trace: the program's logs, the screen and what the run command
    // printed (cleanup()).
    void keepAllTracesOfAFailure()
    {
        keepProgramLogsOfAFailure();
        keepTracesOfAFailure();
    }

    // After a failed test: a picture of the screen and what the run command printed, then the
    // run command ended.
    void keepTracesOfAFailure()
    {
        if (QTest::currentTestFailed()) {
            saveScreen(QStringLiteral("failed-%1.png").arg(QString::fromLatin1(QTest::currentTestFunction())));
            // What the run command printed, beside the picture when pictures are kept.
            const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
            QFile said(QDir(folder.isEmpty() ? QuorvaTest::homeDirectory() : folder)
                           .filePath(QStringLiteral("failed-%1.txt").arg(QString::fromLatin1(QTest::currentTestFunction()))));
            if (said.open(QIODevice::WriteOnly))
                said.write(m_output.toUtf8());
            // Its last lines in the test's own output too, for a run that keeps no files.
            const QStringList lines = m_output.split(QLatin1Char('\n'));
            qWarning().noquote() << "The run command's last lines:\n"
                                 << lines.mid(qMax(0, lines.size() - 40)).join(QLatin1Char('\n'));
            stopRunCommand();
        }
    }
    // ---- the account's copies ----

    // The store of the signed-in user in a program's data folder (this process's by default);
    // empty before there is one.
    static QString programStorePath(const QString &dataFolder = QVStandardPaths::quorvaDirectory())
    {
        const QDir data(dataFolder);
        for (const QString &folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(data.filePath(folder + QStringLiteral("/Quorva.sqlite"))))
                return data.filePath(folder + QStringLiteral("/Quorva.sqlite"));
        return {};
    }

    // The same as DesktopStores::contentOfStore, read from the service's copy.
    QStringList contentAtService() const
    {
        using DesktopStores::isSetDate;
        using DesktopStores::text;
        QStringList content;
        for (const nlohmann::json &task : serviceObjects(QStringLiteral("tasks")))
            if (!isSetDate(task, "deleted") && text(task, "repeat_no").isEmpty())
                content << QStringLiteral("task|%1|%2|%3|%4")
                               .arg(text(task, "uuid"), text(task, "title"), QString::number(int(isSetDate(task, "completed"))),
                                    QString::number(int(isSetDate(task, "trashed"))));
        for (const nlohmann::json &project : serviceObjects(QStringLiteral("projects")))
            if (!isSetDate(project, "deleted"))
                content << QStringLiteral("project|%1|%2|%3")
                               .arg(text(project, "uuid"), text(project, "name"),
                                    QString::number(int(isSetDate(project, "trashed"))));
        for (const nlohmann::json &context : serviceObjects(QStringLiteral("contexts")))
            if (!isSetDate(context, "deleted"))
                content << QStringLiteral("context|%1|%2").arg(text(context, "uuid"), text(context, "name"));
        content.sort();
        return content;
    }

    // ---- the lists of the main window (m_mainWindow), at the screen's top left ----

    QList<QPair<int, int>> cards(int top) const { return whiteCards(DesktopLayout::kCardColumn, top); }

    // The middle of the first row of the page's list below `top` (the Inbox's quick-add line
    // aside), or -1 when the list shows none.
    int firstRowY(int top = DesktopLayout::kContentTop + 40)
    {
        int y = -1;
        (void)QTest::qWaitFor([&] {
            const auto found = cards(top);
            for (const auto &card : found)
                if (card.second - card.first < 60) {
                    y = (card.first + card.second) / 2;
                    return true;
                }
            return false;
        }, 2000);
        return y;
    }
    // The first row of the Inbox page, below its quick-add line.
    int firstInboxRowY() { return firstRowY(DesktopLayout::kQuickAddY + 24); }

    bool click(int x, int y, int button = 1, int repeat = 1)
    {
        return DesktopWindows::clickAt(m_mainWindow, x, y, button, repeat);
    }
    static bool keys(const QStringList &names) { return DesktopWindows::pressKeys(names); }

    bool pickRow(SidebarRow row)
    {
        const auto [top, height] = rowBand(row);
        return click(100, top + height / 2)
               && QTest::qWaitFor([this, row] { return rowIsSelected(row); }, DesktopLayout::kRowWaitMilliseconds);
    }

    // The window that opened for the last input, or empty after `milliseconds`.
    QString windowAfter(const QSet<QString> &before, int milliseconds = 5000)
    {
        QString found;
        (void)QTest::qWaitFor([&] {
            for (const QString &window : DesktopWindows::programWindows())
                if (!before.contains(window) && window != m_mainWindow) {
                    found = window;
                    return true;
                }
            return false;
        }, milliseconds);
        return found;
    }

    // Whatever the last command left open (a menu, a question, an editor) is closed with Escape,
    // and the main window is the active one again. `others`: windows that stay (another program's).
    void backToTheMainWindow(const QSet<QString> &others = {})
    {
        const auto open = [&] {
            QSet<QString> windows = DesktopWindows::programWindows();
            windows.remove(m_mainWindow);
            return windows.subtract(others);
        };
        for (int attempt = 0; attempt < 6; ++attempt) {
            const QSet<QString> before = open();
            if (before.isEmpty())
                break;
            keys({QStringLiteral("Escape")});
            (void)QTest::qWaitFor([&] { return open().size() < before.size(); }, 3000);
        }
        xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow});
    }

    // The sidebar as the fixture's rows expect it: scrolled to its top, the Projects group shut
    // (a conversion opens it to show the new project). The saved filter's group then shows its
    // fold button in its own band.
    void sidebarAtItsTop()
    {
        m_projectsOpen = false;
        xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QStringLiteral("90"),
                     QStringLiteral("300"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("15"),
                     QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("4")});
        if (rowHasInk(SidebarRow::Filters, 4, 13))
            return;
        click(9, rowTop(SidebarRow::Projects) + 13);
        (void)QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Filters, 4, 13); }, 5000);
    }

    // A line typed into the Inbox page's quick-add line, and Return.
    bool quickAdd(const QString &line)
    {
        using namespace DesktopLayout;
        if (!pickRow(SidebarRow::Inbox) || !click(kContentLeft + 200, kQuickAddY))
            return false;
        return DesktopWindows::typeText(line) && keys({QStringLiteral("Return")});
    }

    // The first Inbox row's menu (Edit, Convert to Project, Copy Title, ...): Convert to Project.
    bool convertFirstInboxRow()
    {
        if (!pickRow(SidebarRow::Inbox))
            return false;
        const int y = firstInboxRowY();
        if (y < 0)
            return false;
        const QSet<QString> before = DesktopWindows::programWindows();
        if (!click(DesktopLayout::kCardColumn, y, 3) || windowAfter(before).isEmpty())
            return false;
        return keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    }

    // The first project's menu in the sidebar (Edit, Deactivate, Delete): Delete. A project with
    // tasks asks first, and the question's first button trashes them with it: `asks` says
    // whether the project has tasks (then the question is waited for), unknown when not given
    // (then a question that comes soon is answered). True when Delete was picked (and the
    // question, expected, came).
    bool deleteFirstProject(std::optional<bool> asks = std::nullopt, const QSet<QString> &others = {})
    {
        if (!setFold(SidebarRow::Projects, true))
            return false;
        const auto [top, height] = rowBand(SidebarRow::FirstChildOfProjects);
        const QSet<QString> before = DesktopWindows::programWindows();
        bool done = false;
        if (click(100, top + height / 2, 3) && !windowAfter(before).isEmpty()
            && keys({QStringLiteral("Up"), QStringLiteral("Return")})) {
            done = asks != true;
            if (asks != false) {
                const QString question = windowAfter(before, asks ? DesktopWindows::kWindowMilliseconds : 1500);
                if (!question.isEmpty())
                    done = keys({QStringLiteral("Return")}) && waitUntilGone(question);
            }
        }
        backToTheMainWindow(others);
        m_projectsOpen = false;
        return done;
    }
};
