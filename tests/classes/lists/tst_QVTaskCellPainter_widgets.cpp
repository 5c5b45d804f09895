// Task rows: where every element goes for each kind of task and list (with 7 px per character),
// which spots take a click, the priority strip, and a picture of a column of rows.

#include "ListCellTestSupport.h"

#include "QVListCellPainters.h"
#include "QVTextMeasurer.h"

#include <QPainter>

using Kind = QVCellElementKind;

// Checks task rows at two levels: QVListCellLayout::taskRow, which turns row data and options into
// placed elements, and QVTaskCellPainter, which hit tests and paints from the same data and
// options. Most tests come as a pair, where a _data method fills a table and the method it is
// named after runs once per row of that table. Text is measured at a fixed 7 px per character, so
// expected frames can be worked out by hand and do not depend on installed fonts. The last test
// paints a column of rows into an image, saves it and samples one pixel. The two metatype
// declarations let the row data and options be columns in those tables, and they must come before
// the test class that uses them.
Q_DECLARE_METATYPE(QVTaskRowData)
Q_DECLARE_METATYPE(QVRowOptions)

namespace {

using ListCellTest::inList;
// One measurer serves all the layout calls made here directly; a change to its width per character
// would shift nearly every expected frame below.
const QVFixedWidthTextMeasurer &sevenPixels = ListCellTest::sevenPixels();

// Builds a row with only a title, so each case below shows just the fields it sets on top of the
// defaults.
QVTaskRowData task(const QString &title)
{
    QVTaskRowData data;
    data.title = title;
    return data;
}

} // namespace

class tst_QVTaskCellPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each expected string lists elements as x,y,width,height. Neighbours stand 10 apart, so "Buy
    // milk" gives a check box from 16 to 34, a title at 44 that is 8 * 7 + 4 = 60 wide, and a
    // panel at 114. Without trailing elements the panel ends at 587, 10 short of the content edge
    // at 597. The priority strip is absent from these strings and has its own test, priorityStrip.
    void layoutByState_data()
    {
        QTest::addColumn<QVTaskRowData>("data");
        QTest::addColumn<QVRowOptions>("options");
        QTest::addColumn<QString>("expected");

        QTest::newRow("open") << task(QStringLiteral("Buy milk")) << inList()
                              << "CheckBox 16,9,18,18 | Title 44,9,60,18 | TitlePanel 114,0,473,36";

        // Trashed, in Trash: no check box, start, context or due; its project, notes, subtasks
        // and avatar stay. The rightmost element sits 5 further in.
        QVTaskRowData trashed = task(QStringLiteral("Old"));
        // The start, due and context texts are filled in on purpose, to show that the trashed
        // state hides them rather than missing data. With no check box the title moves to 16. On
        // the right, the avatar ends at 592, the subtask button ends 10 before it at 552, and the
        // panel stops at 516.
        trashed.trashed = true;
        trashed.startText = QStringLiteral("Mon");
        trashed.dueText = QStringLiteral("2 days overdue");
        trashed.contextName = QStringLiteral("Home");
        trashed.projectTitle = QStringLiteral("Garden");
        trashed.hasNotes = trashed.hasSubtasks = trashed.hasContact = true;
        trashed.avatarInitial = QStringLiteral("A");
        QTest::newRow("trashed") << trashed << inList(QVRowList::Trash)
                                 << "Title 16,9,25,18 | NotesIcon 51,8,20,20 | TitlePanel 81,0,435,36 | "
                                    "ProjectLabel 81,10,53,16 | SubtaskButton 526,5,26,26 | Avatar 562,3,30,30";

        // Repeating: the repeat icon instead of the start; the due label (from the rule's end)
        // right at the edge, the separator touching it.
        QVTaskRowData repeating = task(QStringLiteral("Water plants"));
        // The due label is 11 * 7 + 24 = 101 wide and ends at 597, so it starts at 496. The
        // separator takes the 2 px before it, and the panel stops 10 short of that, at 484.
        repeating.repeating = true;
        repeating.startText = QStringLiteral("Tomorrow");
        repeating.dueText = QStringLiteral("3 days left");
        QTest::newRow("repeating") << repeating << inList()
                                   << "CheckBox 16,9,18,18 | RepeatIcon 44,8,20,20 | Title 74,9,88,18 | "
                                      "TitlePanel 172,0,312,36 | Separator 494,5,2,26 | DueLabel 496,10,101,16";

        // The copy keeps the due text "3 days left", yet no due label is expected, because
        // completion hides it. The start label, which the repeat icon replaces while the task is
        // open, now appears beside the icon.
        QVTaskRowData completedRepeating = repeating;
        completedRepeating.completed = true;
        completedRepeating.startText = QStringLiteral("10:30");
        QTest::newRow("repeating, completed") << completedRepeating << inList(QVRowList::Completed, QVRowList::ByCompletion)
                                              << "CheckBox 16,9,18,18 | RepeatIcon 44,8,20,20 | StartLabel 74,10,39,16 | "
                                                 "Title 123,9,88,18 | TitlePanel 221,0,366,36";

        // Sent: the badge, the sent date and the avatar; in Waiting grouped by contact neither
        // badge nor avatar.
        QVTaskRowData sent = task(QStringLiteral("Report"));
        // The avatar needs no button or due label next to it: it ends at 592, 5 inside the content
        // edge, and the panel stops 10 before it at 552.
        sent.sent = sent.hasContact = true;
        sent.startText = QStringLiteral("Dec 3");
        sent.avatarInitial = QStringLiteral("B");
        QTest::newRow("sent") << sent << inList()
                              << "CheckBox 16,9,18,18 | SentBadge 44,11,38,14 | StartLabel 92,10,39,16 | "
                                 "Title 141,9,46,18 | TitlePanel 197,0,355,36 | Avatar 562,3,30,30";
        // The same data with other options, so the difference comes from the list alone. Without
        // the badge the start label takes its place at 44, and without the avatar the panel runs
        // on to 587.
        QTest::newRow("sent, waiting by contact")
            << sent << inList(QVRowList::Waiting, QVRowList::ByContact)
            << "CheckBox 16,9,18,18 | StartLabel 44,10,39,16 | Title 93,9,46,18 | TitlePanel 149,0,438,36";

        // Untitled: the icons follow the leading group directly.
        QVTaskRowData untitled = task(QString());
        // A missing title takes up neither width nor a gap: the notes icon sits at 44, where the
        // title would have started.
        untitled.hasNotes = untitled.hasAudio = true;
        QTest::newRow("untitled") << untitled << inList()
                                  << "CheckBox 16,9,18,18 | NotesIcon 44,8,20,20 | AudioIcon 74,8,20,20 | "
                                     "TitlePanel 104,0,483,36";

        // Processing mode: only the check box at 10 and the title.
        QVTaskRowData busy = task(QStringLiteral("Buy milk"));
        // Notes, subtasks, due, context and start are all set, so the short result proves that
        // showDetail removes them. The panel goes as well, which the other cases keep even at zero
        // width.
        busy.hasNotes = busy.hasSubtasks = true;
        busy.dueText = QStringLiteral("Due");
        busy.contextName = QStringLiteral("Home");
        busy.startText = QStringLiteral("Today");
        QVRowOptions noDetail = inList();
        noDetail.showDetail = false;
        QTest::newRow("detail off") << busy << noDetail << "CheckBox 10,9,18,18 | Title 38,9,60,18";

        // Narrow: the title shrinks to the room left and the panel collapses to 0 (its context
        // label is clipped away).
        QVTaskRowData narrow = task(QStringLiteral("A long task title"));
        narrow.contextName = QStringLiteral("Work");
        narrow.dueText = QStringLiteral("Due");
        // At width 120 the due label fills 72 to 117 and the separator starts at 70. The title
        // must end 10 before that, which leaves 70 - 10 - 44 = 16 of the 123 it wants. The panel
        // then starts at 70, past its own right limit of 60, so its width is held at 0. The
        // context label still has a frame in the layout.
        QTest::newRow("narrow") << narrow << inList(0, 0, 120)
                                << "CheckBox 16,9,18,18 | Title 44,9,16,18 | TitlePanel 70,0,0,36 | "
                                   "ContextLabel 70,10,39,16 | Separator 70,5,2,26 | DueLabel 72,10,45,16";
        // Narrower still: no room at all leaves the title 0 wide, never a negative width that
        // would run back over the check box.
        QTest::newRow("no room") << narrow << inList(0, 0, 60)
                                 << "CheckBox 16,9,18,18 | Title 44,9,0,18 | TitlePanel 54,0,0,36 | "
                                    "ContextLabel 54,10,39,16 | Separator 10,5,2,26 | DueLabel 12,10,45,16";

        // Context and project labels in the panel, 10 apart; hidden in their own lists.
        QVTaskRowData labelled = task(QStringLiteral("Call"));
        // "Phone" takes 5 * 7 + 11 = 46, so the project label starts at 86 + 46 + 10 = 142. When
        // one of the two is hidden, the other starts at the panel's left edge, as the next two
        // cases show.
        labelled.contextName = QStringLiteral("Phone");
        labelled.projectTitle = QStringLiteral("Move");
        QTest::newRow("context and project")
            << labelled << inList()
            << "CheckBox 16,9,18,18 | Title 44,9,32,18 | TitlePanel 86,0,501,36 | ContextLabel 86,10,46,16 | "
               "ProjectLabel 142,10,39,16";
        QTest::newRow("in its context") << labelled << inList(QVRowList::OneContext)
                                        << "CheckBox 16,9,18,18 | Title 44,9,32,18 | TitlePanel 86,0,501,36 | "
                                           "ProjectLabel 86,10,39,16";
        QTest::newRow("grouped by project") << labelled << inList(0, QVRowList::ByProject)
                                            << "CheckBox 16,9,18,18 | Title 44,9,32,18 | TitlePanel 86,0,501,36 | "
                                               "ContextLabel 86,10,46,16";

        // Completed: no due label, whatever its date.
        QVTaskRowData completed = task(QStringLiteral("Done"));
        // The due text is set so that its absence from the result means something. The start text
        // shows ahead of the title.
        completed.completed = true;
        completed.startText = QStringLiteral("10:30");
        completed.dueText = QStringLiteral("Due");
        QTest::newRow("completed") << completed << inList(QVRowList::Completed, QVRowList::ByCompletion)
                                   << "CheckBox 16,9,18,18 | StartLabel 44,10,39,16 | Title 93,9,32,18 | "
                                      "TitlePanel 135,0,452,36";
    }

    // Compares the whole layout as one string, so an extra, missing or reordered element fails the
    // case just as a wrong frame does.
    void layoutByState()
    {
        QFETCH(QVTaskRowData, data);
        QFETCH(QVRowOptions, options);
        QFETCH(QString, expected);
        QCOMPARE(ListCellTest::describe(QVListCellLayout::taskRow(data, options, sevenPixels)), expected);
    }

    // The alternate image, the enabled flag and the opacity vary separately: an archived box is
    // disabled but fully opaque, while one disabled through the options is disabled and half
    // transparent.
    void checkBoxImages_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("alternate");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("open") << false << false << false << "icon-taskbar-checkbox-ori" << "icon-taskbar-checkbox-sel"
                              << true << 1.0;
        QTest::newRow("completed") << true << false << false << "icon-taskbar-checkbox-completed"
                                   << "icon-taskbar-checkbox-ori" << true << 1.0;
        // An archived task cannot be completed from its row.
        QTest::newRow("archived") << false << true << false << "icon-taskbar-checkbox-archived"
                                  << "icon-taskbar-checkbox-archived" << false << 1.0;
        // The images stay those of an open task; only the flag and the opacity tell the two apart.
        QTest::newRow("disabled") << false << false << true << "icon-taskbar-checkbox-ori"
                                  << "icon-taskbar-checkbox-sel" << false << 0.5;
    }

    void checkBoxImages()
    {
        QFETCH(bool, completed);
        QFETCH(bool, archived);
        QFETCH(bool, disable);
        QVTaskRowData data = task(QStringLiteral("T"));
        data.completed = completed;
        data.archived = archived;
        QVRowOptions options = inList();
        options.disableCheckBox = disable;
        // The layout is kept in a variable because find returns a pointer to an element that is
        // read several times below.
        const QVCellLayout layout = QVListCellLayout::taskRow(data, options, sevenPixels);
        const QVCellElement *box = layout.find(Kind::CheckBox);
        QVERIFY(box);
        QTEST(box->image, "image");
        QTEST(box->alternateImage, "alternate");
        QTEST(box->enabled, "enabled");
        QTEST(box->opacity, "opacity");
    }

    // Points are given relative to the row. Only an enabled check box, the subtask button and the
    // Today button are expected to answer; everywhere else gives None.
    void hitAreas_data()
    {
        QTest::addColumn<QVTaskRowData>("data");
        QTest::addColumn<QVRowOptions>("options");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected");

        QVTaskRowData open = task(QStringLiteral("Plan trip"));
        open.hasSubtasks = true;
        QVRowOptions withToday = inList();
        withToday.showTodayButton = true;
        // Trailing: subtask 26 then Today 16 (rightmost, 5 in): Today 576..592, subtask 540..566.
        QTest::newRow("check box") << open << withToday << QPointF(25, 18) << int(Kind::CheckBox);
        // The top left corner point of the box counts as inside, while the next case, 1 px further
        // left, gives None, so the box has no extra margin there.
        QTest::newRow("check box edge") << open << withToday << QPointF(16, 9) << int(Kind::CheckBox);
        QTest::newRow("left of check box") << open << withToday << QPointF(15, 18) << int(Kind::None);
        QTest::newRow("title") << open << withToday << QPointF(60, 18) << int(Kind::None);
        // This point and the next are the centres of their buttons: (540 + 566) / 2 = 553 and (576
        // + 592) / 2 = 584. The one after lies in the 10 px gap from 566 to 576.
        QTest::newRow("subtask spot") << open << withToday << QPointF(553, 18) << int(Kind::SubtaskButton);
        QTest::newRow("Today spot") << open << withToday << QPointF(584, 18) << int(Kind::TodayButton);
        QTest::newRow("between spots") << open << withToday << QPointF(570, 18) << int(Kind::None);

        // In the three cases from here the point is the one that hits the box in an open row.
        // Archived and disabled rows still have a box that must not answer; a trashed row has
        // none, and the point falls on its title, which starts at 16.
        QVTaskRowData archived = open;
        archived.archived = true;
        QTest::newRow("archived check box") << archived << withToday << QPointF(25, 18) << int(Kind::None);
        QVRowOptions disabled = withToday;
        disabled.disableCheckBox = true;
        QTest::newRow("disabled check box") << open << disabled << QPointF(25, 18) << int(Kind::None);
        QVTaskRowData trashed = open;
        trashed.trashed = true;
        QTest::newRow("trashed: no check box") << trashed << withToday << QPointF(25, 18) << int(Kind::None);
        QVRowOptions noDetail = inList();
        noDetail.showDetail = false;
        // The task still has subtasks, so the None comes from the hidden detail, at the very point
        // that hits the button above.
        QTest::newRow("no detail: no subtask spot") << open << noDetail << QPointF(553, 18) << int(Kind::None);
    }

    void hitAreas()
    {
        QFETCH(QVTaskRowData, data);
        QFETCH(QVRowOptions, options);
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        QVCellState state;
        // hitTest takes its options from the state, so they have to be put there for each case to
        // have any effect.
        state.row = options;
        // The painter's hit test works in the caller's coordinates: a row placed 100 down.
        const QRectF rect(0, 100, options.tableWidth, 36);
        // The point is moved down by the same 100 as the row. A hit test that forgot to subtract
        // the row's origin would miss the check box and the buttons.
        QCOMPARE(int(QVTaskCellPainter::hitTest(rect, data, state, point + QPointF(0, 100))), expected);
    }

    // The two images swap with startsToday: the normal one shows the current state and the
    // alternate shows the opposite.
    void todayButtonImages()
    {
        QVTaskRowData data = task(QStringLiteral("T"));
        QVRowOptions options = inList();
        options.showTodayButton = true;
        data.startsToday = true;
        // The element is copied because the layout is a temporary that is gone once this statement
        // ends, and a pointer kept from find would dangle.
        const QVCellElement today = *QVListCellLayout::taskRow(data, options, sevenPixels).find(Kind::TodayButton);
        QCOMPARE(today.image, QStringLiteral("icon-taskbar-today"));
        QCOMPARE(today.alternateImage, QStringLiteral("icon-taskbar-nottoday"));
        data.startsToday = false;
        const QVCellElement other = *QVListCellLayout::taskRow(data, options, sevenPixels).find(Kind::TodayButton);
        QCOMPARE(other.image, QStringLiteral("icon-taskbar-nottoday"));
        QCOMPARE(other.alternateImage, QStringLiteral("icon-taskbar-today"));
    }

    // The strip runs along the left edge, so of the row's rounded corners it takes only the left
    // ones: Top becomes TopLeft, and All becomes TopLeft with BottomLeft. A row that is last in
    // its card, alone or not, gets a strip 2 px shorter, 33 instead of 35.
    void priorityStrip_data()
    {
        QTest::addColumn<qint64>("cornerStyle");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qint64>("corners");
        QTest::newRow("middle") << qint64(0) << 35.0 << qint64(0);
        QTest::newRow("first") << qint64(QVCorner::Top) << 35.0 << qint64(QVCorner::TopLeft);
        QTest::newRow("last") << qint64(QVCorner::Bottom) << 33.0 << qint64(QVCorner::BottomLeft);
        QTest::newRow("single") << qint64(QVCorner::All) << 33.0 << qint64(QVCorner::TopLeft | QVCorner::BottomLeft);
    }

    void priorityStrip()
    {
        QFETCH(qint64, cornerStyle);
        QFETCH(qreal, height);
        QVRowOptions options = inList();
        options.cornerStyle = cornerStyle;
        const QVCellLayout layout = QVListCellLayout::taskRow(task(QStringLiteral("T")), options, sevenPixels);
        const QVCellElement *strip = layout.find(Kind::PriorityStrip);
        QVERIFY(strip);
        // The strip starts 1 px in from the row's left edge, and only its height changes with the
        // row's position. The radius checked below is 2 even for a middle row, where no corner is
        // rounded.
        QCOMPARE(strip->frame, QRectF(1, 0, 5, height));
        QTEST(strip->corners, "corners");
        QCOMPARE(strip->radius, 2.0);
        // The same options with detail off must drop the strip entirely, not just leave it empty.
        options.showDetail = false;
        QVERIFY(!QVListCellLayout::taskRow(task(QStringLiteral("T")), options, sevenPixels).has(Kind::PriorityStrip));
    }

    // A column of rows in each look, on a card as the row views draw it.
    void pictureOfRows()
    {
        // Rows are filled by braces in this field order, so {selected, true, Kind::CheckBox} means
        // selected with the check box pressed, and fields left out keep the defaults given here.
        // Reordering the fields would change what those lists mean.
        struct Row
        {
            QVTaskRowData data;
            bool selected = false;
            QVCellElementKind pressed = Kind::None;
            bool today = false;
        };
        QVector<Row> rows;
        QVTaskRowData normal = task(QStringLiteral("Buy milk and bread"));
        normal.startText = QStringLiteral("Today");
        normal.startColor = QColor(0xD5731E);
        normal.contextName = QStringLiteral("Errands");
        normal.projectTitle = QStringLiteral("Household");
        normal.priority = 1;
        rows.append({normal});
        QVTaskRowData selected = normal;
        selected.title = QStringLiteral("Selected row, check box pressed");
        rows.append({selected, true, Kind::CheckBox});
        QVTaskRowData completed = task(QStringLiteral("Send the invoice"));
        completed.completed = true;
        completed.startText = QStringLiteral("Dec 14, 09:12");
        completed.startColor = QColor(0x9DB0C2);
        // This must stay the third row appended, at index 2: the pixel check at the end finds its
        // check box by that index.
        rows.append({completed});
        QVTaskRowData overdue = task(QStringLiteral("Renew passport"));
        overdue.dueText = QStringLiteral("3 days overdue");
        overdue.dueColor = QColor(0xD5731E);
        overdue.priority = 3;
        overdue.contextName = QStringLiteral("Town");
        rows.append({overdue});
        QVTaskRowData marks = task(QStringLiteral("Plan the trip"));
        marks.hasNotes = marks.hasAudio = marks.hasSubtasks = true;
        marks.repeating = true;
        marks.dueText = QStringLiteral("5 days left");
        marks.dueColor = QColor(0x9DB0C2);
        marks.projectTitle = QStringLiteral("Holiday");
        marks.priority = 2;
        rows.append({marks, false, Kind::None, true});
        QVTaskRowData sentTask = task(QStringLiteral("Review the draft"));
        sentTask.sent = sentTask.hasContact = true;
        sentTask.startText = QStringLiteral("Dec 3");
        sentTask.startColor = QColor(0x9DB0C2);
        sentTask.avatarInitial = QStringLiteral("M");
        sentTask.contactName = QStringLiteral("Mia");
        rows.append({sentTask});
        QVTaskRowData archived = task(QStringLiteral("Archived task"));
        archived.archived = true;
        rows.append({archived});
        QVTaskRowData trashed = task(QStringLiteral("Trashed task"));
        trashed.trashed = true;
        trashed.projectTitle = QStringLiteral("Old");
        rows.append({trashed});

        const int width = 560;
        // The 20 extra pixels leave a margin of 10 on each side of the card. The eight rows give
        // an image of 580 by 308.
        QImage image(width + 20, int(rows.size()) * 36 + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xEEF1F4));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card(10, 10, width, rows.size() * 36);
        painter.setPen(QColor(0, 0, 0, 31));
        painter.setBrush(QColor(0xFAFAF9));
        // The half pixel inset puts the 1 px outline on pixel centres, so antialiasing does not
        // smear it over two pixels. The divider lines below use + 0.5 for the same reason.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        for (int i = 0; i < rows.size(); ++i) {
            const QRectF rect(10, 10 + i * 36, width, 36);
            QVCellState state;
            // Only the end rows get rounded corners, matching the card; rows between them pass 0.
            state.row.cornerStyle = i == 0 ? QVCorner::Top : i == rows.size() - 1 ? QVCorner::Bottom : 0;
            state.row.showTodayButton = rows[i].today;
            state.selected = rows[i].selected;
            state.pressed = rows[i].pressed;
            // The first row needs no divider, since the card's outline is already there. The line
            // stops 1 px short at both ends to keep off that outline.
            if (i > 0) {
                painter.setPen(QColor(0, 0, 0, 13));
                painter.drawLine(QPointF(rect.left() + 1, rect.top() + 0.5), QPointF(rect.right() - 1, rect.top() + 0.5));
            }
            // The tint is drawn before the row's elements so that it lies beneath them, and its 1
            // px inset leaves the divider and the card's outline uncovered.
            if (state.selected)
                painter.fillRect(rect.adjusted(1, 1, -1, -1), QColor(0, 0x7A, 0xFF, 13));
            QVTaskCellPainter::paint(&painter, rect, rows[i].data, state);
        }
        // Painting is finished before the image is saved and read back.
        painter.end();
        QVERIFY(ListCellTest::savePng(image, QStringLiteral("task-rows")));
        // The completed row's check box is the filled blue one.
        const QColor tick = image.pixelColor(10 + 16 + 3, 10 + 2 * 36 + 18);
        // The limits are loose so that a small change of shade passes, while an empty box on the
        // light card, with its high red value, fails. The colour found is printed on failure.
        QVERIFY2(tick.blue() > 150 && tick.red() < 120, qPrintable(tick.name()));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QUORVA_TEST_MAIN(tst_QVTaskCellPainter)
#include "tst_QVTaskCellPainter_widgets.moc"
