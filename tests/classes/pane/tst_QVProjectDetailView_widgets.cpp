// The project and goal headers: the share of done tasks over task counts and the bar it fills,
// the layout of each state (trashed, inside the daily plan and review, attachment links in the
// notes, linked notes without notes, a goal without title), the height reports, the check box
// through the rules with the edit messages passed on, the drag data, clicked links, and pictures.

#include "MainWindowTestFakes.h"

#include "KWPasteboard.h"
#include "Media.h"
#include "QVDesktopProjectPageParts.h"
#include "QVGoalDetailView.h"
#include "QVProjectDetailView.h"
#include "QuorvaTestAlerts.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QtTest>

using namespace MainWindowTest;

namespace {

// Hears heights and edit messages as a page does.
class Page final : public QVProjectHeaderViewDelegate, public QVGoalHeaderViewDelegate, public QVItemEditDelegate
{
public:
    // Heights and edits share one list in the order they come. Comparing the whole list thus also
    // proves that no further call was made.
    QStringList calls;
    void projectDetailViewDidChangeHeight(QVProjectHeaderView *, int from, int to) override
    {
        calls << QStringLiteral("height %1 %2").arg(from).arg(to);
    }
    void goalDetailViewDidChangeHeight(QVGoalHeaderView *, int from, int to) override
    {
        calls << QStringLiteral("height %1 %2").arg(from).arg(to);
    }
    void actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType type) override
    {
        calls << QStringLiteral("project %1 %2").arg(project->title()).arg(int(type));
    }
    void actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType type) override
    {
        calls << QStringLiteral("goal %1 %2").arg(goal->title()).arg(int(type));
    }
};

// Stores a task of the project in the given state. A state the branches do not name, such as
// "open", sets no date. The callers wrap the result in QVERIFY, so a null pointer stops the test.
TaskPtr taskIn(const ProjectPtr &project, const QString &state)
{
    return storeTask(QStringLiteral("%1 task").arg(state), QVTaskAttributeNext, [&](Task &task) {
        task.setProjectId(project->uuid());
        const QVDate when = localDate(2026, 3, 1);
        if (state == QLatin1String("completed"))
            task.setCompleted(when);
        else if (state == QLatin1String("archived")) {
            // An archived task is a completed one as well, so it carries both dates.
            task.setCompleted(when);
            task.setArchived(when);
        } else if (state == QLatin1String("trashed"))
            task.setTrashed(when);
    });
}

// The title is what notes name in square brackets; the address is what the link made from it
// opens.
TaskLocalAttachmentPtr attachment(const QString &title, const QString &url)
{
    auto made = std::make_shared<TaskLocalAttachment>();
    made->setTitle(title);
    made->setLinkURL(url);
    return made;
}

// The title also ends the address, so notes with different titles have different addresses.
MediaPtr linkedNote(const QString &title)
{
    auto note = std::make_shared<Media>();
    note->setType(1);
    note->setTitle(title);
    note->setURL(QUrl(QStringLiteral("https://notes.example.org/") + title));
    return note;
}

// How many pixels of the row have the colour, at most one off by blending at the rounded ends.
int widthOfColour(const QImage &image, int y, const QColor &colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Matches are counted anywhere in the row, connected or not. The bar's two colours are 38
        // apart in red (0xD0 and 0xF6), far more than the 2 allowed here, so no pixel counts for
        // both.
        if (qAbs(pixel.red() - colour.red()) <= 2 && qAbs(pixel.green() - colour.green()) <= 2
            && qAbs(pixel.blue() - colour.blue()) <= 2)
            ++count;
    }
    return count;
}

QString runsText(const QList<QVHeaderTextRun> &runs)
{
    QStringList parts;
    for (const QVHeaderTextRun &run : runs)
        parts << (run.href.isEmpty() ? run.text : QStringLiteral("<%1|%2>").arg(run.text, run.href));
    return parts.join(QLatin1Char('+'));
}

} // namespace

class TestProjectDetailView : public QObject
{
    Q_OBJECT

    // The page the headers stand on.
    QWidget m_host;

    // Makes a header that the caller owns although m_host is its parent: it is deleted at the end
    // of the test and takes itself out of the host. The page is held as a plain pointer, so
    // callers declare it before the header and it is destroyed after it. The header starts with
    // height 0 and hidden, as the host is already on screen.
    std::unique_ptr<QVProjectDetailView> projectHeader(Page *page, bool disableDragging = false)
    {
        auto header = std::make_unique<QVProjectDetailView>(&m_host);
        header->setGeometry(10, 10, 600, 0);
        header->setViewDelegate(page);
        header->setDisableDragging(disableDragging);
        return header;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before all else, as the tests put their projects, tasks and goals into the current
        // database; cleanupTestCase takes that database away again.
        QVERIFY(storeMainWindowBoxes());
        m_host.resize(640, 600);
        // isVisible() is true only when the parents are shown too, so without this the visibility
        // checks of the layout tests would fail.
        m_host.show();
    }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    // ---- Progress ----

    void progressOverCounts_data()
    {
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<double>("progress");
        // With no tasks there is nothing to divide by; the share is 0 and no fill is drawn.
        QTest::newRow("none: only the track") << QStringList{} << 0.0;
        // An archived task counts as done and stays in the total: (2 + 1) / 4 = 0.75.
        QTest::newRow("two done, one archived, one open")
            << QStringList{"completed", "completed", "archived", "open"} << 0.75;
        QTest::newRow("trashed tasks count for nothing") << QStringList{"open", "trashed", "trashed"} << 0.0;
        QTest::newRow("all archived") << QStringList{"archived", "archived"} << 1.0;
        // The trashed task leaves the total as well, so the share is 1 / 3 and not 1 / 4.
        QTest::newRow("one of three") << QStringList{"completed", "open", "open", "trashed"} << 1.0 / 3;
    }
    void progressOverCounts()
    {
        QFETCH(QStringList, tasks);
        QFETCH(double, progress);
        // The row's tag goes into the title, so the rows, which share one database, each have a
        // project they can be told apart by.
        const ProjectPtr project = storeProject(QStringLiteral("Progress %1").arg(QTest::currentDataTag()), QVProjectStatusActive);
        QVERIFY(project);
        // The tasks are stored before resetProject() below, since the progress is read right after
        // it with no later refresh.
        for (const QString &state : tasks)
            QVERIFY(taskIn(project, state));
        Page page;
        auto header = projectHeader(&page);
        header->resetProject(project);
        // A third has different nearest values in float and double, so the expected value is
        // brought to float before the two are compared.
        QCOMPARE(header->progress(), float(progress));
        // The track spans width - 6 from x 3; the fill covers its share of it.
        const QImage picture = header->grab().toImage();
        // The header is 600 wide, so the track is 594. At 0.75 the fill is 445.5, rounded to 446,
        // and 148 of the track stay grey; at one third they are 198 and 396.
        const int track = header->width() - 6;
        const int fill = widthOfColour(picture, 5, QColor(0xD0, 0xE2, 0xF2));
        QVERIFY2(qAbs(fill - qRound(track * progress)) <= 2, qPrintable(QStringLiteral("fill %1").arg(fill)));
        const int grey = widthOfColour(picture, 5, QColor(0xF6, 0xF6, 0xF6));
        // Grey gets one pixel more of tolerance than the fill, as it can lose blended pixels both
        // at its rounded end and where the fill meets it.
        QVERIFY2(qAbs(grey - (track - qRound(track * progress))) <= 3, qPrintable(QStringLiteral("track %1").arg(grey)));
    }

    // ---- Layout ----

    void projectLayout_data()
    {
        // The columns hang together: the title stands 30 to the right of the check box (28 + 30 =
        // 58, 20 + 30 = 50), and at 16 when there is no box.
        QTest::addColumn<QString>("state");       // open, trashed, plan, completed, archived
        QTest::addColumn<bool>("handle");
        QTest::addColumn<int>("checkBoxX");       // -1: hidden
        QTest::addColumn<bool>("checkEnabled");
        QTest::addColumn<QString>("checkImage");
        QTest::addColumn<int>("titleX");
        QTest::newRow("open") << "open" << true << 28 << true << "icon-taskbar-checkbox-ori" << 58;
        QTest::newRow("trashed: no handle, no box, title at 16") << "trashed" << false << -1 << false << "" << 16;
        // "plan" is no state of the project. It stands for a header made with dragging disabled,
        // which removes the handle and moves the box and title 8 to the left.
        QTest::newRow("in plan and review: no handle, box at 20") << "plan" << false << 20 << true
                                                                 << "icon-taskbar-checkbox-ori" << 50;
        QTest::newRow("completed") << "completed" << true << 28 << true << "icon-taskbar-checkbox-completed" << 58;
        QTest::newRow("archived: box without click") << "archived" << true << 28 << false
                                                    << "icon-taskbar-checkbox-archived" << 58;
    }
    void projectLayout()
    {
        QFETCH(QString, state);
        QFETCH(bool, handle);
        QFETCH(int, checkBoxX);
        QFETCH(bool, checkEnabled);
        QFETCH(QString, checkImage);
        QFETCH(int, titleX);
        const ProjectPtr project = storeProject(QStringLiteral("Layout %1").arg(state), QVProjectStatusActive, QVDate(),
                                                [&](Project &p) {
                                                    const QVDate when = localDate(2026, 3, 2);
                                                    if (state == QLatin1String("trashed"))
                                                        p.setTrashed(when);
                                                    // An archived project is given the completed date
                                                    // too, so the archived row shows that the archived
                                                    // image wins over the completed one.
                                                    if (state == QLatin1String("completed") || state == QLatin1String("archived"))
                                                        p.setCompleted(when);
                                                    if (state == QLatin1String("archived"))
                                                        p.setArchived(when);
                                                });
        Page page;
        auto header = projectHeader(&page, state == QLatin1String("plan"));
        // A child made under a parent already on screen stays hidden until it is shown itself, and
        // all its parts would then answer isVisible() with false.
        header->show();
        header->resetProject(project);
        QCOMPARE(header->dragBar()->isVisible(), handle);
        QCOMPARE(header->checkBox()->isVisible(), checkBoxX >= 0);
        // With -1 the box is hidden, and its place, state and image are not looked at.
        if (checkBoxX >= 0) {
            QCOMPARE(header->checkBox()->x(), checkBoxX);
            QCOMPARE(header->checkBox()->isEnabled(), checkEnabled);
            QCOMPARE(header->checkBox()->image(), checkImage);
        }
        QVERIFY(header->titleTextView());
        QCOMPARE(header->titleTextView()->x(), titleX);
        // The title takes what is left up to a margin of 20: 600 - 58 - 20 = 522 for an open
        // project, 600 - 16 - 20 = 564 for a trashed one.
        QCOMPARE(header->titleTextView()->width(), header->width() - titleX - 20);
        QCOMPARE(header->titleTextView()->y(), 26);
        // Without notes there is no note view at all, not an empty one, so a caller has to check
        // the pointer first.
        QVERIFY(!header->noteTextView());
        // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free row
        // below; 30 more is the space under the last part.
        QCOMPARE(header->height(), header->titleTextView()->geometry().bottom() + 1 + 30);
        // There is one report for the whole layout, from the height 0 set in projectHeader() to
        // the final one. A report for a step in between would add an entry and fail.
        QCOMPARE(page.calls, QStringList{QStringLiteral("height 0 %1").arg(header->height())});
    }

    // Notes, attachment links and linked notes: where each part stands and the height under them.
    void notesAndLinkedNotes_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("linkedNotes");
        QTest::newRow("notes only") << "Paint the fence\nand the gate" << 0;
        QTest::newRow("linked notes without notes") << "" << 2;
        QTest::newRow("notes and linked notes") << "Quote in [quote.pdf]" << 1;
    }
    void notesAndLinkedNotes()
    {
        QFETCH(QString, notes);
        QFETCH(int, linkedNotes);
        const ProjectPtr project = storeProject(QStringLiteral("Notes %1").arg(QTest::currentDataTag()), QVProjectStatusActive);
        // Notes, attachments and linked notes are set on the object after it was stored and are
        // not stored again, so the header has to show the object it is handed.
        project->setNotes(notes);
        project->setLocalAttachments({attachment(QStringLiteral("quote.pdf"), QStringLiteral("file:///tmp/quote.pdf"))});
        QList<MediaPtr> medias;
        for (int i = 0; i < linkedNotes; ++i)
            medias << linkedNote(QStringLiteral("Note %1").arg(i));
        project->setMedias(medias);
        Page page;
        auto header = projectHeader(&page);
        header->show();
        header->resetProject(project);
        const int titleBottom = header->titleTextView()->geometry().bottom() + 1;
        // Holds the first free row under the parts checked so far. Each part that is present moves
        // it down, and the header's height is worked out from it at the end.
        int lowest = titleBottom;
        if (notes.isEmpty()) {
            QVERIFY(!header->noteTextView());
        } else {
            QVERIFY(header->noteTextView());
            QCOMPARE(header->noteTextView()->y(), titleBottom + 40);
            QCOMPARE(header->noteTextView()->x(), 58);
            // Every line of the notes is shown, none cut off.
            const int lines = int(notes.count(QLatin1Char('\n'))) + 1;
            // "Paint the fence\nand the gate" has one line break, so two lines. This is a lower
            // bound, as line spacing and wrapped lines can only add to it.
            QVERIFY(header->noteTextView()->height() >= lines * QFontMetrics(header->noteTextView()->font()).height());
            lowest = header->noteTextView()->geometry().bottom() + 1;
        }
        QCOMPARE(header->evernotesView()->isVisible(), linkedNotes > 0);
        if (linkedNotes > 0) {
            // The gap depends on what stands above: 40 under the title, but 30 under notes.
            // Without notes the linked notes take the place the notes would have had.
            const int top = notes.isEmpty() ? titleBottom + 40 : lowest + 30;
            QCOMPARE(header->evernotesView()->y(), top);
            QCOMPARE(header->evernotesView()->x(), 58);
            QVERIFY(header->evernotesView()->height() > 0);
            lowest = header->evernotesView()->geometry().bottom() + 1;
        }
        QCOMPARE(header->height(), lowest + 30);
        // A second refresh reports the same height again.
        page.calls.clear();
        header->refresh();
        // arg() fills every place marked %1, so one value serves as both the old and the new
        // height. The report comes although nothing changed.
        QCOMPARE(page.calls, QStringList{QStringLiteral("height %1 %1").arg(header->height())});
    }

    void noteRuns_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("attachments");   // title=url
        QTest::addColumn<QString>("runs");
        // Brackets alone make no link; without an attachment of that title they stay in the text
        // as typed.
        QTest::newRow("no attachments") << "Plain [a.pdf]" << QStringList{} << "Plain [a.pdf]";
        // The linked occurrence loses its brackets and the later one keeps them. One attachment
        // gives one link.
        QTest::newRow("first occurrence linked, second plain")
            << "See [a.pdf] and [a.pdf]" << QStringList{"a.pdf=file:///a.pdf"}
            << "See +<a.pdf|file:///a.pdf>+ and [a.pdf]";
        // "In their order" is the order in the text: a.pdf comes first in the list, yet b.txt is
        // the first run because the notes name it first.
        QTest::newRow("two attachments in their order")
            << "[b.txt] then [a.pdf]." << QStringList{"a.pdf=file:///a.pdf", "b.txt=file:///b.txt"}
            << "<b.txt|file:///b.txt>+ then +<a.pdf|file:///a.pdf>+.";
        QTest::newRow("attachment not in the text") << "Nothing here" << QStringList{"a.pdf=file:///a.pdf"}
                                                    << "Nothing here";
        QTest::newRow("whole text") << "[a.pdf]" << QStringList{"a.pdf=file:///a.pdf"} << "<a.pdf|file:///a.pdf>";
        // A bare web address becomes a link to itself and needs no brackets or attachment.
        QTest::newRow("web address beside an attachment link")
            << "[a.pdf] and https://example.org/plan" << QStringList{"a.pdf=file:///a.pdf"}
            << "<a.pdf|file:///a.pdf>+ and +<https://example.org/plan|https://example.org/plan>";
    }
    void noteRuns()
    {
        QFETCH(QString, notes);
        QFETCH(QStringList, attachments);
        QFETCH(QString, runs);
        QList<TaskLocalAttachmentPtr> list;
        // Only the first equals sign splits title from address. The second section() runs to the
        // end, so an address with a query would stay whole.
        for (const QString &entry : attachments)
            list << attachment(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        QCOMPARE(runsText(QVHeaderViewParts::noteRuns(notes, list)), runs);
    }

    // A click on an attachment's title in the notes goes to the link handler with its address.
    void clickedAttachmentLink()
    {
        const ProjectPtr project = storeProject(QStringLiteral("Clicks"), QVProjectStatusActive);
        project->setNotes(QStringLiteral("Open [plan.pdf] now"));
        project->setLocalAttachments({attachment(QStringLiteral("plan.pdf"), QStringLiteral("file:///tmp/plan.pdf"))});
        Page page;
        auto header = projectHeader(&page);
        QList<QUrl> opened;
        header->setLinkHandler([&opened](const QUrl &url) { opened << url; });
        header->show();
        // The host is waited for, not the header: the header is a child and has no window of its
        // own. The click below needs a window that is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
        header->resetProject(project);
        QVHeaderTextView *notes = header->noteTextView();
        QVERIFY(notes);
        // The brackets are gone from the shown text, so positions are counted in this string and
        // not in the notes as stored.
        QCOMPARE(notes->toPlainText(), QStringLiteral("Open plan.pdf now"));
        QTextCursor cursor(notes->document());
        // The link covers positions 5 to 13, after "Open ". Position 7 lies between "pl" and "an",
        // so the point hits the link on whichever side of the cursor it falls.
        cursor.setPosition(7);
        const QPoint inLink = notes->cursorRect(cursor).center();
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, Qt::NoModifier, inLink);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("file:///tmp/plan.pdf"))});
    }

    // ---- The check box ----

    void checkBoxCompletesAndReopens()
    {
        const ProjectPtr project = storeProject(QStringLiteral("Finish me"), QVProjectStatusActive);
        Page page;
        auto header = projectHeader(&page);
        header->show();
        header->resetProject(project);
        // Drops the height report of resetProject(), so the list below holds just what the click
        // caused.
        page.calls.clear();
        QTest::mouseClick(header->checkBox(), Qt::LeftButton);
        QCOMPARE(page.calls, QStringList{QStringLiteral("project Finish me %1").arg(int(EditTypeCompleted))});
        // The project is read from the database again, which shows that the click was saved and
        // not just set on the object in hand.
        QVERIFY(QVDatabase::current()->dbProject().findById(project->uuid())->completed().isValid());
        // The stored project is handed to the header again before the second click. The box's
        // image and the direction of the next click follow from its completed date.
        header->resetProject(QVDatabase::current()->dbProject().findById(project->uuid()));
        QCOMPARE(header->checkBox()->image(), QStringLiteral("icon-taskbar-checkbox-completed"));
        page.calls.clear();
        QTest::mouseClick(header->checkBox(), Qt::LeftButton);
        QCOMPARE(page.calls, QStringList{QStringLiteral("project Finish me %1").arg(int(EditTypeUncompleted))});
        QVERIFY(!QVDatabase::current()->dbProject().findById(project->uuid())->completed().isValid());
    }

    void goalCheckBoxCompletes()
    {
        const GoalPtr goal = storeGoal(QStringLiteral("Run a marathon"), 1);
        Page page;
        // The header is on the stack although it has a parent. It is destroyed first, when the
        // function returns, and leaves the host's children, so the host does not delete it a
        // second time. It is declared after the page and so goes before it.
        QVGoalDetailView header(&m_host);
        header.setGeometry(10, 10, 600, 0);
        header.setViewDelegate(&page);
        header.show();
        header.resetGoal(goal);
        page.calls.clear();
        QTest::mouseClick(header.checkBox(), Qt::LeftButton);
        QCOMPARE(page.calls, QStringList{QStringLiteral("goal Run a marathon %1").arg(int(EditTypeCompleted))});
    }

    // ---- Goal header ----

    void goalLayout_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("trashed");
        QTest::newRow("title and notes") << "Learn Spanish" << "Lessons\ntwice a week" << false;
        QTest::newRow("trashed") << "Old goal" << "" << true;
        // With no title the notes are measured from the title's top at 26, so they stand at 26 +
        // 40 = 66.
        QTest::newRow("no title: notes below where it would stand") << "" << "Only notes" << false;
        // Nothing but the check box is left: 26 + 18 = 44, and with the 30 below it the header is
        // 74 high.
        QTest::newRow("neither: the check box holds the height") << "" << "" << false;
    }
    void goalLayout()
    {
        QFETCH(QString, title);
        QFETCH(QString, notes);
        QFETCH(bool, trashed);
        // This goal is not stored, unlike the one in goalCheckBoxCompletes. The layout has to come
        // from the object alone.
        auto goal = std::make_shared<Goal>();
        goal->setUuid(newUuid());
        goal->setTitle(title);
        goal->setNotes(notes);
        if (trashed)
            goal->setTrashed(localDate(2026, 3, 3));
        Page page;
        QVGoalDetailView header(&m_host);
        header.setGeometry(10, 10, 600, 0);
        header.setViewDelegate(&page);
        header.show();
        header.resetGoal(goal);
        QCOMPARE(header.dragBar()->isVisible(), !trashed);
        QCOMPARE(header.checkBox()->isVisible(), !trashed);
        // The same left edges as in the project header: 16 without a box, 58 beside one.
        const int left = trashed ? 16 : 58;
        QCOMPARE(bool(header.titleTextView()), !title.isEmpty());
        int lowest = 26 + 18;   // the check box's bottom
        // Stays at the title's top when there is no title, which is what the place of the notes is
        // measured from.
        int titleBottom = 26;
        if (!title.isEmpty()) {
            QCOMPARE(header.titleTextView()->geometry().topLeft(), QPoint(left, 26));
            titleBottom = header.titleTextView()->geometry().bottom() + 1;
            // Replaces the check box's bottom. In the trashed row the box is hidden, but that row
            // has a title, so the box's bottom is not used there.
            lowest = titleBottom;
        }
        QCOMPARE(bool(header.noteTextView()), !notes.isEmpty());
        if (!notes.isEmpty()) {
            QCOMPARE(header.noteTextView()->geometry().topLeft(), QPoint(left, titleBottom + 40));
            lowest = header.noteTextView()->geometry().bottom() + 1;
        }
        QCOMPARE(header.height(), lowest + 30);
        QCOMPARE(page.calls, QStringList{QStringLiteral("height 0 %1").arg(header.height())});
    }

    // ---- Dragging ----

    void dragCarriesTheItem()
    {
        const ProjectPtr project = storeProject(QStringLiteral("Dragged"), QVProjectStatusActive);
        Page page;
        auto header = projectHeader(&page);
        header->show();
        header->resetProject(project);
        const std::optional<QVariantMap> data = header->dragDataForDragButton(header->dragBar());
        // QVERIFY leaves the function when the optional is empty, so the dereference on the next
        // line is not reached without a value.
        QVERIFY(data);
        QCOMPARE(*data, project->pasteboardPropertyListForType(KWPasteboardTypes::TypeText));
        const std::optional<QPixmap> strip = header->dragViewForDragButton(header->dragBar());
        QVERIFY(strip);
        // The size is compared in device-independent pixels, since on a screen with scale 2 the
        // pixmap itself holds twice as many each way. The strip is 600 - 2 = 598 wide and 20
        // higher than the title.
        QCOMPARE(strip->deviceIndependentSize().toSize(),
                 QSize(header->width() - 2, header->titleTextView()->height() + 20));
    }

    // ---- The program's parts ----

    void programMakesTheHeaders()
    {
        QVDesktopProjectPageParts parts;
        QWidget parent;
        // The header belongs to the parent, which deletes it. The cast gives null both for no
        // widget and for one of another class, and either fails.
        QVERIFY(qobject_cast<QVProjectDetailView *>(parts.makeProjectHeader(&parent)));
        QVERIFY(qobject_cast<QVGoalDetailView *>(parts.makeGoalHeader(&parent)));
    }

    // ---- Pictures ----

    void pictures()
    {
        // Writes pictures to be looked at. A failed grab or a window that does not appear stops
        // the test, but what the pictures show is not compared.
        const ProjectPtr project = storeProject(QStringLiteral("Paint the house"), QVProjectStatusActive);
        QVERIFY(taskIn(project, QStringLiteral("completed")) && taskIn(project, QStringLiteral("open")));
        project->setNotes(QStringLiteral("Colours from the [swatches.pdf] and the quote.\nSecond line of notes."));
        project->setLocalAttachments({attachment(QStringLiteral("swatches.pdf"), QStringLiteral("file:///tmp/swatches.pdf"))});
        project->setMedias({linkedNote(QStringLiteral("Colour ideas")), linkedNote(QStringLiteral("Quotes"))});
        QWidget window;
        window.resize(640, 320);
        QPalette grey = window.palette();
        grey.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        window.setPalette(grey);
        window.setAutoFillBackground(true);
        Page page;
        // Made with new because the window owns it and deletes it with its other children; the
        // goal header below is held the same way.
        auto *header = new QVProjectDetailView(&window);
        header->setGeometry(10, 10, 620, 0);
        header->setViewDelegate(&page);
        window.show();
        header->resetProject(project);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("project-header")));

        auto goal = std::make_shared<Goal>();
        goal->setUuid(newUuid());
        goal->setTitle(QStringLiteral("Run a marathon"));
        goal->setNotes(QStringLiteral("Three runs a week."));
        QWidget goalWindow;
        goalWindow.resize(640, 200);
        auto *goalHeader = new QVGoalDetailView(&goalWindow);
        goalHeader->setGeometry(10, 10, 620, 0);
        goalWindow.show();
        goalHeader->resetGoal(goal);
        QVERIFY(QTest::qWaitForWindowExposed(&goalWindow));
        QVERIFY(ShellTest::grabToPng(&goalWindow, QStringLiteral("goal-header")));
    }
};

QUORVA_TEST_MAIN(TestProjectDetailView)

#include "tst_QVProjectDetailView_widgets.moc"
