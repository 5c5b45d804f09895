// Project and goal rows: where every element goes by the item's state and list (with 7 px per
// character), the check box's images and clicks, and a picture of project and goal rows.

#include "ListCellTestSupport.h"

#include "QVListCellPainters.h"
#include "QVTextMeasurer.h"

#include <QPainter>

using Kind = QVCellElementKind;

// QtTest stores table columns by meta type, so both row structs are declared here before
// addColumn() and QFETCH use them. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(QVProjectRowData)
Q_DECLARE_METATYPE(QVGoalRowData)

namespace {

using ListCellTest::inList;
// One measurer serves the whole file: by reference for QVListCellLayout, by address for the
// painters. With 7 px per character the expected widths can be worked out by hand: "Garden" is 6 *
// 7 = 42 and its title frame 46, so a title frame is 4 wider than its text.
const QVFixedWidthTextMeasurer &sevenPixels = ListCellTest::sevenPixels();

// Fills start, due, context and task count, so an element absent from a layout is absent because
// of the state or the list and not for want of data. It returns by value, so a test can change its
// copy without touching another row.
QVProjectRowData garden()
{
    QVProjectRowData project;
    project.title = QStringLiteral("Garden");
    project.startText = QStringLiteral("Tomorrow");
    project.dueText = QStringLiteral("Due");
    project.contextTitle = QStringLiteral("Home");
    project.openTaskCount = 12;
    return project;
}

} // namespace

// QtTest pairs a slot with the slot of the same name plus "_data" and runs it once per table row.
// Renaming one of such a pair without the other cuts the test off from its rows.
class tst_QVProjectCellPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectLayout_data()
    {
        // The streamed values must have exactly the column types. A bare 0 fits the qint32 box
        // type, while the grouping needs qint64(0).
        QTest::addColumn<QVProjectRowData>("data");
        QTest::addColumn<qint32>("boxType");
        QTest::addColumn<qint64>("groupBy");
        QTest::addColumn<QString>("expected");

        // The badge keeps 10 inside the right cursor; the due label touches it and the separator.
        QTest::newRow("open") << garden() << 0 << qint64(0)
                              << "CheckBox 16,9,18,18 | StartLabel 44,10,60,16 | Title 114,9,46,18 | "
                                 "TitlePanel 170,0,328,36 | ContextLabel 170,10,39,16 | Separator 508,5,2,26 | "
                                 "DueLabel 510,10,45,16 | TaskCountBadge 555,9.5,32,17";
        // The due text and the count of 12 are still set here, yet the expected row has neither
        // label nor badge. With nothing at the right the panel runs to 587: 149 + 438.
        QVProjectRowData completed = garden();
        completed.completed = true;
        completed.startText = QStringLiteral("10:30");
        QTest::newRow("completed") << completed << 0 << qint64(0)
                                   << "CheckBox 16,9,18,18 | StartLabel 44,10,39,16 | Title 93,9,46,18 | "
                                      "TitlePanel 149,0,438,36 | ContextLabel 149,10,39,16";
        // Archived: no due label; the badge, rightmost, still 10 in.
        QVProjectRowData archived = garden();
        archived.archived = true;
        // The panel ends 10 before the badge instead of before a separator: 555 - 10 = 545, which
        // is 170 + 375.
        QTest::newRow("archived") << archived << 0 << qint64(0)
                                  << "CheckBox 16,9,18,18 | StartLabel 44,10,60,16 | Title 114,9,46,18 | "
                                     "TitlePanel 170,0,375,36 | ContextLabel 170,10,39,16 | TaskCountBadge 555,9.5,32,17";
        // In Trash: its icon, title and notes icon only.
        QVProjectRowData trashed = garden();
        // The same value feeds both trashed rows. Its start text, context title and open count
        // stay set, but neither row shows them, and the project icon stands where the check box
        // would be. Notes are switched on so that the icon after the title is covered as well.
        trashed.trashed = true;
        trashed.hasNotes = true;
        QTest::newRow("trashed in Trash") << trashed << QVRowList::Trash << qint64(0)
                                          << "ProjectIcon 16,9,14,18 | Title 40,9,46,18 | NotesIcon 96,8,20,20 | "
                                             "TitlePanel 126,0,461,36";
        // Trashed elsewhere: its due label stays.
        QTest::newRow("trashed elsewhere") << trashed << QVRowList::Filter << qint64(0)
                                           << "ProjectIcon 16,9,14,18 | Title 40,9,46,18 | NotesIcon 96,8,20,20 | "
                                              "TitlePanel 126,0,414,36 | Separator 550,5,2,26 | DueLabel 552,10,45,16";
        // Inside its own context the project drops the context label. The other frames equal those
        // of "open", because the label lies within the title panel and takes no room from its
        // neighbours.
        QTest::newRow("in its context") << garden() << QVRowList::OneContext << qint64(0)
                                        << "CheckBox 16,9,18,18 | StartLabel 44,10,60,16 | Title 114,9,46,18 | "
                                           "TitlePanel 170,0,328,36 | Separator 508,5,2,26 | "
                                           "DueLabel 510,10,45,16 | TaskCountBadge 555,9.5,32,17";
        // The icon is 14 wide with a gap of 10, so start label, title and panel move right by 24
        // and the panel shrinks from 328 to 304. The group at the right stays put.
        QTest::newRow("Tomorrow") << garden() << QVRowList::Tomorrow << qint64(0)
                                  << "CheckBox 16,9,18,18 | ProjectIcon 44,9,14,18 | StartLabel 68,10,60,16 | "
                                     "Title 138,9,46,18 | TitlePanel 194,0,304,36 | ContextLabel 194,10,39,16 | "
                                     "Separator 508,5,2,26 | DueLabel 510,10,45,16 | TaskCountBadge 555,9.5,32,17";
        // Grouping by project takes the icon away again, which brings back the frames of "open".
        QTest::newRow("Tomorrow by project") << garden() << QVRowList::Tomorrow << QVRowList::ByProject
                                             << "CheckBox 16,9,18,18 | StartLabel 44,10,60,16 | Title 114,9,46,18 | "
                                                "TitlePanel 170,0,328,36 | ContextLabel 170,10,39,16 | "
                                                "Separator 508,5,2,26 | DueLabel 510,10,45,16 | "
                                                "TaskCountBadge 555,9.5,32,17";
        // An empty title takes no room: the notes icon follows the leading group directly.
        QVProjectRowData untitled;
        untitled.hasNotes = true;
        QTest::newRow("untitled") << untitled << 0 << qint64(0)
                                  << "CheckBox 16,9,18,18 | NotesIcon 44,8,20,20 | TitlePanel 74,0,513,36";
    }

    void projectLayout()
    {
        QFETCH(QVProjectRowData, data);
        QFETCH(qint32, boxType);
        QFETCH(qint64, groupBy);
        QFETCH(QString, expected);
        // describe() turns the layout into one string of names and frames, so a single comparison
        // covers which elements exist, their order and their geometry.
        QCOMPARE(ListCellTest::describe(QVListCellLayout::projectRow(data, inList(boxType, groupBy), sevenPixels)),
                 expected);
    }

    // Rows are laid out anew for each item: one with an empty title never inherits the title
    // room of the row laid out before it.
    void emptyTitleAfterLongTitle()
    {
        QVProjectRowData long_ = garden();
        long_.title = QString(40, QLatin1Char('x'));
        // Makes sure the first layout really had a title, 40 * 7 = 280 px of text. Without that
        // the check on the next row would prove nothing.
        QVERIFY(QVListCellLayout::projectRow(long_, inList(), sevenPixels).has(Kind::Title));
        QVProjectRowData untitled;
        untitled.hasNotes = true;
        const QVCellLayout layout = QVListCellLayout::projectRow(untitled, inList(), sevenPixels);
        QVERIFY(!layout.has(Kind::Title));
        // 44 is the left margin 16, the check box's 18 and a gap of 10. Title room left over from
        // the row before would push the icon further right.
        QCOMPARE(layout.find(Kind::NotesIcon)->frame.left(), 44.0);
        QVGoalRowData goal;
        goal.hasNotes = true;
        // The goal row goes through a layout function of its own, so the same rule is checked
        // there too.
        const QVCellLayout goalLayout = QVListCellLayout::goalRow(goal, inList(QVRowList::Goals), sevenPixels);
        QVERIFY(!goalLayout.has(Kind::Title));
        QCOMPARE(goalLayout.find(Kind::NotesIcon)->frame.left(), 44.0);
    }

    void projectIconByList_data()
    {
        QTest::addColumn<qint32>("boxType");
        QTest::addColumn<qint64>("groupBy");
        QTest::addColumn<bool>("shown");
        QTest::newRow("projects box") << 0 << qint64(0) << false;
        QTest::newRow("Today") << 3 << qint64(0) << false;
        QTest::newRow("Scheduled") << QVRowList::Scheduled << qint64(0) << true;
        QTest::newRow("Completed") << QVRowList::Completed << qint64(0) << true;
        QTest::newRow("Trash") << QVRowList::Trash << qint64(0) << true;
        QTest::newRow("filter") << QVRowList::Filter << qint64(0) << true;
        QTest::newRow("Tomorrow") << QVRowList::Tomorrow << qint64(0) << true;
        // The pair with the row above shows that box type alone does not decide: Tomorrow has the
        // icon, Tomorrow grouped by project has not.
        QTest::newRow("Tomorrow by project") << QVRowList::Tomorrow << QVRowList::ByProject << false;
        QTest::newRow("a context") << QVRowList::OneContext << qint64(0) << false;
        QTest::newRow("a goal") << 17 << qint64(0) << false;
    }

    void projectIconByList()
    {
        QFETCH(qint32, boxType);
        QFETCH(qint64, groupBy);
        // QTEST compares with the "shown" column of the current row by itself, which is why that
        // column is not fetched above.
        QTEST(QVListCellLayout::projectRow(garden(), inList(boxType, groupBy), sevenPixels).has(Kind::ProjectIcon), "shown");
    }

    void badge()
    {
        // The layout searched here is a temporary that ends with this statement, so the element
        // found in it is copied and not kept by pointer.
        const QVCellElement badge = *QVListCellLayout::projectRow(garden(), inList(), sevenPixels).find(Kind::TaskCountBadge);
        QCOMPARE(badge.text, QStringLiteral("12"));
        QCOMPARE(badge.image, QStringLiteral("bg-projectbar-num"));
        QVProjectRowData none = garden();
        // A count of 0 leaves the badge out altogether instead of showing "0".
        none.openTaskCount = 0;
        QVERIFY(!QVListCellLayout::projectRow(none, inList(), sevenPixels).has(Kind::TaskCountBadge));
        // Without a due label the badge, rightmost, still keeps its 10 inside the cursor.
        none.openTaskCount = 3;
        none.dueText.clear();
        const QVCellLayout layout = QVListCellLayout::projectRow(none, inList(), sevenPixels);
        QVERIFY(!layout.has(Kind::Separator));
        // The right cursor stands at 597 and the badge keeps its 10 from it, the same right edge
        // as in the "open" row, where it is 555 + 32.
        QCOMPARE(layout.find(Kind::TaskCountBadge)->frame.right(), 587.0);
    }

    void narrowPanelCollapses()
    {
        // The elements before the panel need 170, those after it 2 + 45 + 32 = 79, and a gap of 10
        // lies on either side of that group: 269 in total, more than 240. The panel's width has to
        // stop at 0 instead of turning negative.
        const QVCellLayout layout = QVListCellLayout::projectRow(garden(), inList(0, 0, 240), sevenPixels);
        QCOMPARE(layout.find(Kind::TitlePanel)->frame.width(), 0.0);
        QVERIFY(layout.find(Kind::Title)->frame.width() >= 0);
    }

    void goalLayout_data()
    {
        QTest::addColumn<QVGoalRowData>("data");
        QTest::addColumn<qint32>("boxType");
        QTest::addColumn<QString>("expected");
        QVGoalRowData open;
        open.title = QStringLiteral("Run a marathon");
        open.hasNotes = true;
        // "Run a marathon" has 14 characters: 98 + 4 = 102. The title ends at 146 and the notes
        // icon follows 10 later, at 156.
        QTest::newRow("goals box") << open << QVRowList::Goals
                                   << "CheckBox 16,9,18,18 | Title 44,9,102,18 | NotesIcon 156,8,20,20";
        QVGoalRowData completed = open;
        completed.hasNotes = false;
        completed.completed = true;
        completed.completedText = QStringLiteral("Dec 1, 10:30");
        // The completion text takes the place of a start label: 12 characters give 84 + 4 = 88.
        // The title starts at 168 and is cut to the 19 px left before 187.
        QTest::newRow("completed") << completed << QVRowList::Completed
                                   << "CheckBox 16,9,18,18 | GoalIcon 44,10,16,16 | StartLabel 70,10,88,16 | "
                                      "Title 168,9,19,18";
        QVGoalRowData trashed = completed;
        trashed.trashed = true;
        // Being trashed outweighs being completed: check box and completion text go, although both
        // completed fields are still set. That frees enough room for the title's full 102.
        QTest::newRow("completed and trashed") << trashed << QVRowList::Trash
                                               << "GoalIcon 16,10,16,16 | Title 42,9,102,18";
        // The title never runs past the right margin.
        QVGoalRowData long_ = open;
        long_.title = QString(100, QLatin1Char('g'));
        // The text alone would need 700 px. The notes icon keeps its 20 and the gap of 10 before
        // the edge at 187, so the title is cut at 157: 157 - 44 = 113.
        QTest::newRow("long title") << long_ << QVRowList::Goals
                                    << "CheckBox 16,9,18,18 | Title 44,9,113,18 | NotesIcon 167,8,20,20";
    }

    void goalLayout()
    {
        QFETCH(QVGoalRowData, data);
        QFETCH(qint32, boxType);
        QFETCH(QString, expected);
        // The width of 200 is chosen small so that the cutting of titles shows up with short
        // texts.
        QCOMPARE(ListCellTest::describe(QVListCellLayout::goalRow(data, inList(boxType, 0, 200), sevenPixels)),
                 expected);
    }

    void checkBoxes_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open") << false << false << "icon-taskbar-checkbox-ori" << true;
        QTest::newRow("completed") << true << false << "icon-taskbar-checkbox-completed" << true;
        // An archived item still draws a box, with an image of its own, but the box is disabled.
        // The hit test below must then report no element there.
        QTest::newRow("archived") << false << true << "icon-taskbar-checkbox-archived" << false;
    }

    void checkBoxes()
    {
        QFETCH(bool, completed);
        QFETCH(bool, archived);
        QVProjectRowData project = garden();
        project.completed = completed;
        project.archived = archived;
        QVGoalRowData goal;
        goal.title = QStringLiteral("Goal");
        goal.completed = completed;
        goal.archived = archived;
        QVCellState state;
        const QRectF rect(0, 0, 600, 36);
        // Project and goal layouts go through the same two checks, so the images and the enabled
        // flag cannot drift apart between the two painters.
        for (const QVCellLayout &layout : {QVProjectCellPainter::layout(rect, project, state, &sevenPixels),
                                           QVGoalCellPainter::layout(rect, goal, state, &sevenPixels)}) {
            QTEST(layout.find(Kind::CheckBox)->image, "image");
            QTEST(layout.find(Kind::CheckBox)->enabled, "enabled");
        }
        const bool enabled = !archived;
        const int box = int(enabled ? Kind::CheckBox : Kind::None);
        // The point (25, 18) is the centre of the box at 16,9,18,18. No measurer is passed to
        // hitTest(), so the hit is probed on the check box, whose place does not depend on any
        // text width.
        QCOMPARE(int(QVProjectCellPainter::hitTest(rect, project, state, QPointF(25, 18))), box);
        QCOMPARE(int(QVGoalCellPainter::hitTest(rect, goal, state, QPointF(25, 18))), box);
        // The badge is no button.
        QCOMPARE(int(QVProjectCellPainter::hitTest(rect, project, state, QPointF(570, 18))), int(Kind::None));
    }

    void pictureOfProjectsAndGoals()
    {
        QVector<QVProjectRowData> projects;
        projects.append(garden());
        projects.last().startColor = QColor(0x9DB0C2);
        projects.last().dueColor = QColor(0xD5731E);
        projects.last().hasNotes = true;
        QVProjectRowData completed = garden();
        completed.completed = true;
        completed.startText = QStringLiteral("Dec 14, 10:30");
        completed.startColor = QColor(0x9DB0C2);
        projects.append(completed);
        QVProjectRowData archived = garden();
        archived.title = QStringLiteral("Archived project");
        archived.archived = true;
        archived.startText.clear();
        projects.append(archived);
        // Creates two default goals that are then filled in place by index. The first stays open,
        // the second is completed.
        QVector<QVGoalRowData> goals(2);
        goals[0].title = QStringLiteral("Run a marathon");
        goals[0].hasNotes = true;
        goals[1].title = QStringLiteral("Learn Italian");
        goals[1].completed = true;
        goals[1].completedText = QStringLiteral("Dec 1, 10:30");

        const int width = 560;
        const int count = int(projects.size() + goals.size());
        // The height is 36 per row plus 30: 10 above, 10 between projects and goals, 10 below.
        // Five rows give 210.
        QImage image(width + 20, count * 36 + 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xEEF1F4));
        QPainter painter(&image);
        auto card = [&](const QRectF &rect) {
            painter.setPen(QColor(0, 0, 0, 31));
            painter.setBrush(QColor(0xFAFAF9));
            // Moving the edges in by half a pixel puts the 1 px pen on pixel centres, so the
            // outline stays sharp and inside the row.
            painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        };
        qreal y = 10;
        QVCellState state;
        // The Filter list is one of those that show the project icon, so the picture includes it.
        state.row.boxType = QVRowList::Filter;
        for (const QVProjectRowData &project : projects) {
            // The card goes first, as the row is painted over its background.
            card(QRectF(10, y, width, 36));
            QVProjectCellPainter::paint(&painter, QRectF(10, y, width, 36), project, state);
            y += 36;
        }
        y += 10;
        state.row.boxType = QVRowList::Completed;
        for (const QVGoalRowData &goal : goals) {
            card(QRectF(10, y, width, 36));
            QVGoalCellPainter::paint(&painter, QRectF(10, y, width, 36), goal, state);
            y += 36;
        }
        // The painter must let go of the image before it is saved.
        painter.end();
        // The test fails only if the picture cannot be saved. No pixels are compared, so the looks
        // have to be judged by eye.
        QVERIFY(ListCellTest::savePng(image, QStringLiteral("project-goal-rows")));
    }
};

QUORVA_TEST_MAIN(tst_QVProjectCellPainter)
#include "tst_QVProjectCellPainter_widgets.moc"
