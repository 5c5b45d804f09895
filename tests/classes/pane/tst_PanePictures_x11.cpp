// The smaller panes in real windows on an X server, each grabbed to a PNG file for a look
// (QUORVA_SHELL_PNG_DIR): the project header (notes with a web link, an attachment link and linked
// notes, a bar filled by the done share), the goal header, the goal editor new and with a
// two-line description, the contact sheet naming a listed address, the priority list with its
// check mark, the stepping date control, the filter check list with a choice ticked and the audio
// bar while it plays (through the fake player). The repeat editor per mode has its own file.

#include "MainWindowTestFakes.h"

#include "Media.h"
#include "QVAudioPlayerBar.h"
#include "QVContactEditWindowController.h"
#include "QVCustomDatePicker.h"
#include "QVFilterSelectionList.h"
#include "QVGoalDetailView.h"
#include "QVGoalEditWindowController.h"
#include "QVPriorityPickerViewController.h"
#include "QVProjectDetailView.h"
#include "QuorvaFakeAudioPlayer.h"
#include "TaskLocalAttachment.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// Whether anything as dark as text is drawn in the picture.
bool hasInk(const QImage &picture, const QRect &area)
{
    // The area is clamped to the picture, so a widget reaching past the window's edge reads no
    // pixel outside it. QRect's bottom and right are inclusive, hence the <=; a rectangle of
    // height 0 has its bottom one above its top, so the loop never starts and the answer is false.
    // The window grey 0xF0 counts as 240, far above the limit of 120, so bare background is no
    // ink.
    for (int y = std::max(0, area.top()); y <= area.bottom() && y < picture.height(); ++y)
        for (int x = std::max(0, area.left()); x <= area.right() && x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 120)
                return true;
    return false;
}

// A header in a grey window as the pages are, shown; the header follows its content's height.
template <typename Header>
Header *showHeader(QWidget &window, const QString &title, int height)
{
    window.setWindowTitle(title);
    window.resize(640, height);
    QPalette grey = window.palette();
    grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    window.setPalette(grey);
    window.setAutoFillBackground(true);
    // The window owns the header and deletes it, so the returned pointer is good only while the
    // caller's window lives.
    auto *header = new Header(&window);
    // The height starts at 0, so a greater height seen later comes from the header sizing itself
    // to its content, not from this setup.
    header->setGeometry(10, 10, 620, 0);
    window.show();
    return header;
}
} // namespace

// Each test builds its own widgets, waits until the window is exposed and only then grabs it. The
// database is shared: it is filled once in initTestCase, and what headers() stores there is not
// removed before the later tests run.
class TestPanePictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(storeMainWindowBoxes());
        QVERIFY(ShellTest::storeContact(QStringLiteral("Bob")));   // bob@example.org
        // Reloaded after the contact is stored, since the shared data could not know of Bob
        // otherwise; contactSheet() relies on his address being listed.
        QVGlobalData::sharedInstance().reloadData();
    }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    void headers()
    {
        const ProjectPtr project = ShellTest::storeProject(QStringLiteral("Paint the house"), QVProjectStatusActive);
        // Two of the three tasks are completed and Tape stays open, so the done share is 2/3 and
        // the bar can be told from both an empty and a full one. The tasks are stored before
        // resetProject() so that they can be counted.
        for (const QString &title : {QStringLiteral("Buy paint"), QStringLiteral("Sand the walls"), QStringLiteral("Tape")})
            QVERIFY(ShellTest::storeTask(title, QVTaskAttributeNext, [&](Task &task) {
                task.setProjectId(project->uuid());
                if (title != QLatin1String("Tape"))
                    task.setCompleted(QVDate::now());
            }));
        // The name in square brackets is the title of the attachment added below; the two must
        // stay equal for the notes to refer to it. Notes, attachment and media are set on the
        // object in memory after it was stored, and the header is handed that same object.
        project->setNotes(QStringLiteral("Colours from https://example.com/colours and the [swatches.pdf].\nAsk mail@example.com."));
        auto attachment = std::make_shared<TaskLocalAttachment>();
        attachment->setTitle(QStringLiteral("swatches.pdf"));
        attachment->setLinkURL(QStringLiteral("file:///tmp/swatches.pdf"));
        project->setLocalAttachments({attachment});
        auto note = std::make_shared<Media>();
        note->setType(1);
        note->setTitle(QStringLiteral("Colour ideas"));
        note->setURL(QUrl(QStringLiteral("https://notes.example.org/colours")));
        project->setMedias({note});
        QWidget window;
        auto *header = showHeader<QVProjectDetailView>(window, QStringLiteral("Project header"), 260);
        header->resetProject(project);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(header->height() > 40);
        // geometry() is relative to the window, as is the grabbed picture, so only the header's
        // own part is searched for ink.
        QVERIFY(hasInk(window.grab().toImage(), header->geometry()));
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("x11-project-header")));

        // This goal is never stored; the header gets all it shows from the object, which is why it
        // is given a uuid by hand.
        auto goal = std::make_shared<Goal>();
        goal->setUuid(ShellTest::newUuid());
        goal->setTitle(QStringLiteral("Run a marathon"));
        goal->setNotes(QStringLiteral("Three runs a week, plans at https://example.com/runs."));
        QWidget goalWindow;
        auto *goalHeader = showHeader<QVGoalDetailView>(goalWindow, QStringLiteral("Goal header"), 160);
        goalHeader->resetGoal(goal);
        QVERIFY(QTest::qWaitForWindowExposed(&goalWindow));
        QVERIFY(hasInk(goalWindow.grab().toImage(), goalHeader->geometry()));
        QVERIFY(ShellTest::grabToPng(&goalWindow, QStringLiteral("x11-goal-header")));
    }

    void goalEditor()
    {
        QVGoalEditWindowController fresh;
        fresh.setGoal(std::make_shared<Goal>());
        fresh.move(100, 100);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        // Qt reports a focus widget only while one of the program's windows is active. The typing
        // below goes to QApplication::focusWidget(), so the test must not go on before the
        // activation has come through.
        fresh.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fresh));
        // Focus may arrive a little after the activation, so this polls. The cast gives both sides
        // the same type, which QCOMPARE needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fresh.titleField()));
        QVERIFY(ShellTest::grabToPng(&fresh, QStringLiteral("x11-goal-editor-new")));
        // Measured while the editor is still empty, as the base for the growth check below.
        const int height = fresh.height();
        QTest::keyClicks(fresh.titleField(), QStringLiteral("Learn Italian"));
        // The description is reached by Tab and not by name, so the test depends on it following
        // the title in the tab order.
        QTest::keyClick(fresh.titleField(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Two lessons a week"));
        // Four rounds of Return and text after the first sentence make five lines. The check that
        // follows asks only for a greater height, not for a set amount, and polls because the
        // layout may settle later.
        for (int line = 0; line < 4; ++line) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("and a film on Sundays"));
        }
        QTRY_VERIFY(fresh.height() > height);
        QVERIFY(ShellTest::grabToPng(&fresh, QStringLiteral("x11-goal-editor-grown")));
    }

    void contactSheet()
    {
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Contact sheet owner"));
        owner.resize(500, 300);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto *sheet = new QVContactEditWindowController(&owner);
        // The sheet deletes itself when closed, so it has to live on the heap and must not be
        // touched after close(). If a check fails earlier and the test returns, the owner deletes
        // it as its child.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(ShellTest::grabToPng(sheet, QStringLiteral("x11-contact-sheet-new")));
        QTest::keyClicks(sheet->contactField(), QStringLiteral("BOB@example.org"));
        QVERIFY(sheet->infoLabel()->isVisible());
        QVERIFY(ShellTest::grabToPng(sheet, QStringLiteral("x11-contact-sheet-listed")));
        sheet->close();
    }

    void priorityPickerAndDateControl()
    {
        QVPriorityPickerViewController picker;
        auto task = std::make_shared<Task>();
        // The priority is set before the picker gets the task and reloads, so the first picture
        // already has a chosen row.
        task->setPriority(2);
        picker.setData(task);
        picker.reloadData();
        picker.view()->setWindowTitle(QStringLiteral("Priority"));
        picker.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.view()));
        QVERIFY(ShellTest::grabToPng(picker.view(), QStringLiteral("x11-priority-picker")));

        QWidget window;
        window.setWindowTitle(QStringLiteral("Date control"));
        window.resize(240, 50);
        auto *date = new QVCustomDatePicker(&window);
        // Set before sizeHint() is asked below, so that the hint can allow for the time part.
        date->setShowsTime(true);
        date->setDate(ShellTest::localDate(2026, 12, 14, 9, 30));
        date->move(10, 10);
        // expandedTo takes the larger value in each direction: a hint of 180 by 30 would give 200
        // by 30. The minimum of 200 by 24, placed at 10, 10, fits the window of 240 by 50.
        date->resize(date->sizeHint().expandedTo(QSize(200, 24)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(hasInk(window.grab().toImage(), date->geometry()));
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("x11-date-control")));
    }

    void filterList()
    {
        auto list = QVFilterSelectionList::make();
        list->setItems({{QStringLiteral("Home"), QStringLiteral("home")}, {QStringLiteral("Office"), QStringLiteral("office")},
                        {QStringLiteral("Car"), QStringLiteral("car")}});
        // The same pair as in the items above, so that the selection matches a listed choice.
        list->setSelectedItems({{QStringLiteral("Office"), QStringLiteral("office")}});
        list->reload();
        QWidget *view = list->viewController()->view();
        view->setWindowTitle(QStringLiteral("Filter choices"));
        // 89 pixels high: 28 for each of the three items and 5 more.
        view->resize(200, 3 * 28 + 5);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Toggled once the view is on screen, so the picture shows a change made to a live list
        // and not only the starting selection.
        list->toggleRow(2);
        QVERIFY(ShellTest::grabToPng(view, QStringLiteral("x11-filter-list")));
    }

    void audioBar()
    {
        // Declared before the bar so that the fakes are in place when the bar needs a player, and
        // are destroyed after it.
        QuorvaTest::FakeAudioPlayers players(125.7);
        QVAudioPlayerBar bar;
        bar.setWindowTitle(QStringLiteral("Audio bar"));
        bar.resize(514, 30);
        auto audio = std::make_shared<Audio>();
        audio->setAudioData(QByteArrayLiteral("sound"));
        bar.setAudio(audio);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // 125.7 seconds are 2 minutes and 5.7 seconds; the fraction is dropped, as rounding would
        // give 06.
        QTRY_COMPARE(bar.totalTimeLabel()->text(), QStringLiteral("2´ 05"));
        QVERIFY(ShellTest::grabToPng(&bar, QStringLiteral("x11-audio-bar-stopped")));
        QTest::mouseClick(bar.playButton(), Qt::LeftButton);
        // The fake's clock moves only by this call, so the position is exact: 70.2 seconds read as
        // 1:10.
        players.last()->advanceTo(70.2);
        QTRY_COMPARE(bar.currentTimeLabel()->text(), QStringLiteral("1:10"));
        QVERIFY(ShellTest::grabToPng(&bar, QStringLiteral("x11-audio-bar-playing")));
    }
};

QUORVA_TEST_MAIN(TestPanePictures)
#include "tst_PanePictures_x11.moc"
