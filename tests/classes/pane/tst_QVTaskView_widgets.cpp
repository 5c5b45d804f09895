// The task card: the chip flow, the chips of the ordinary, processing and trashed forms, the
// stacking of its parts, the comment view, send-to panel and Add-comment buttons as a state
// table of clicks, the send-to candidates, and the Tomorrow button's day across midnight.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "DailyReviewBox.h"
#include "KWCellButton.h"
#include "KWImageButton.h"
#include "KWView.h"
#include "QVBizContact.h"
#include "QVContactAvatar.h"
#include "QVDBContact.h"
#include "QVDBTaskComment.h"
#include "QVDropWindowManager.h"
#include "KXMoveableWindow.h"
#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVSearchBar.h"
#include "QVSendToView.h"
#include "QVTaskCardParts.h"
#include "QVTaskView.h"
#include "Reminder.h"
#include "TaskComment.h"

#include <QScrollBar>
#include <QTest>

namespace {

using ShellTest::newUuid;
using ShellTest::storeContact;

// A detail view of a fixed height and a comment view 80 high, each reporting its height as the
// real ones do.
class FixedDetail final : public QVTaskDetailPart
{
public:
    using QVTaskDetailPart::QVTaskDetailPart;
    // The height the next refresh() takes. A test sets it and calls refresh() to play a detail
    // view that grows or shrinks; the default 50 is behind positions such as a bar at 80, from 10
    // + 50 + 20.
    int wanted = 50;
    // Null until setViewDelegate() is called, so refresh() checks it before reporting.
    QVTaskDetailPartDelegate *delegate = nullptr;
    // Kept so that a test can send an edit through it, as if the user had changed the task inside
    // the detail view.
    QVItemEditDelegate *observer = nullptr;
    void setViewDelegate(QVTaskDetailPartDelegate *d, QVItemEditDelegate *o) override
    {
        delegate = d;
        observer = o;
    }
    void setHideDragging(bool) override {}
    // The task itself is ignored: the height depends on wanted alone, so the expected positions
    // hold for every title.
    void resetTask(const TaskPtr &) override { refresh(); }
    void refresh() override
    {
        // Read before the resize, because the delegate gets both the old and the new height. An
        // unchanged height is not reported, which also keeps a refresh() during a layout from
        // setting off another one.
        const int old = height();
        resize(width(), wanted);
        if (delegate && old != wanted)
            delegate->taskDetailViewDidChangeHeight(this, old, wanted);
    }
};

class FixedComments final : public QVTaskCommentPart
{
public:
    using QVTaskCommentPart::QVTaskCommentPart;
    QVTaskCommentPartDelegate *delegate = nullptr;
    void setViewDelegate(QVTaskCommentPartDelegate *d) override { delegate = d; }
    // The comments handed in do not change the height, so one comment or none gives the same 80.
    void resetComments(const QList<TaskCommentPtr> &, const TaskPtr &) override { refresh(); }
    void refresh() override
    {
        // Once the view is 80 high, further refreshes stay silent; only a height set from outside
        // makes it report again.
        const int old = height();
        resize(width(), 80);
        if (delegate && old != 80)
            delegate->commentViewDidChangeHeight(this, old, 80);
    }
    // The card is thus told that no comment is being written, whatever was clicked before.
    bool isEditing() const override { return false; }
    void makeToFirstResponder() override {}
};

// A reminders list that records what it was handed.
struct RecordingReminders : QVTaskRemindersList
{
    KWViewController controller{new QWidget};
    // Points at the record in FixedParts and is not owned here; the record has to outlive the
    // list.
    QList<ReminderPtr> *handed;
    explicit RecordingReminders(QList<ReminderPtr> *record) : handed(record) { controller.view()->resize(120, 60); }
    KWViewController *viewController() override { return &controller; }
    void setReminders(const QList<ReminderPtr> &reminders, const TaskPtr &) override { *handed = reminders; }
};

// The factory that init() installs and from which the card gets its parts. The tests rely on it
// when they cast card.detailView() to FixedDetail, so a card built without it installed would make
// those casts invalid.
struct FixedParts : QVTaskCardParts
{
    // One record for every list this factory makes, and it lives as long as the test object. It
    // keeps its value between data rows, so a test clears it before the click it wants to observe.
    QList<ReminderPtr> handedReminders;
    std::unique_ptr<QVTaskRemindersList> makeRemindersList() override
    {
        // The caller owns the list, while the record stays here and can be read after the list is
        // gone.
        return std::make_unique<RecordingReminders>(&handedReminders);
    }
    QVTaskDetailPart *makeDetailView(const QRect &frame, QWidget *parent) override
    {
        auto *view = new FixedDetail(parent);
        view->setGeometry(frame);
        return view;
    }
    QVTaskCommentPart *makeCommentView(const QRect &frame, QWidget *parent) override
    {
        auto *view = new FixedComments(parent);
        view->setGeometry(frame);
        return view;
    }
};

// Logs what the card reports in three separate lists: button clicks as words in the order they
// came, picked contacts, and edits with their sender.
class RecordingCardDelegate : public QObject, public QVTaskViewDelegate
{
public:
    QStringList clicks;
    QList<ContactPtr> picks;
    QList<QPair<void *, EditType>> edits;
    void taskViewDidClickTomorrowButton(QVTaskView *, QAbstractButton *) override { clicks << "tomorrow"; }
    void taskViewDidClickEditButton(QVTaskView *, QAbstractButton *) override { clicks << "edit"; }
    void taskViewDidClickConvertButton(QVTaskView *, QAbstractButton *) override { clicks << "convert"; }
    void taskViewDidClickSendToButton(QVTaskView *, QAbstractButton *button) override
    {
        // Logs the button's checked state at the moment of the call, so the log tells opening from
        // closing, and a card that called the delegate before changing the button would fail the
        // click table.
        clicks << (button->isChecked() ? "sendto on" : "sendto off");
    }
    void taskViewDidSelectContact(QVTaskView *, const ContactPtr &contact) override { picks << contact; }
    // The sender is kept as a bare address, so a test can compare it with the card's own.
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &, EditType type) override { edits.append({actor, type}); }
};

// A stored task without priority, date, context, tags, reminders or sender, so it gives no chips
// and the detail view starts at 10.
TaskPtr plainTask(const QString &title = QStringLiteral("Write the report"))
{
    return ShellTest::storeTask(title, QVTaskAttributeNext);
}

// Ties the comment to the task by uuid. Call it before the card's resetTask() when the card is to
// start with its comments shown, as clickStates() does.
void storeComment(const TaskPtr &task)
{
    auto comment = std::make_shared<TaskComment>();
    comment->setUuid(newUuid());
    comment->setTaskId(task->uuid());
    comment->setContent(QStringLiteral("Looks good"));
    comment->setCreated(QVDate::now());
    QVDatabase::current()->dbComment().save(comment, true);
}

// The chips' object names in the order of attributeViews(), so a comparison checks both which
// chips there are and their order.
QStringList chipKinds(const QVTaskView &card)
{
    QStringList kinds;
    for (QWidget *chip : card.attributeViews())
        kinds << chip->objectName();
    return kinds;
}

QStringList avatarNames(const QVSendToView *panel)
{
    QStringList names;
    for (QVContactAvatar *avatar : panel->avatars())
        names << avatar->userData()->name();
    return names;
}

// The first row below the view, y + height, where QRect::bottom() would be one less. A view at 10
// that is 50 high gives 60, so gaps can be added to it directly.
int bottomOf(const QWidget *view)
{
    return view->y() + view->height();
}

} // namespace

// The test slots share m_parts, while init() and cleanup() run around each slot and each data row,
// so every row starts on a newly opened store.
class tst_QVTaskView : public QObject
{
    Q_OBJECT

    FixedParts m_parts;

private Q_SLOTS:
    // The store is opened before the shared data is reloaded from it, and the parts are installed
    // before a test builds its card.
    void init()
    {
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        QVGlobalData::sharedInstance().reloadData();
        QVTaskCardParts::install(&m_parts);
        if (const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)) {
            // Frequent contacts sit in the settings, apart from the rule store. Those that
            // sendToCandidates() saves would otherwise be offered in the panels of later tests.
            settings->removeObjectForKey(QVKeyFrequentContacts);
            settings->synchronize();
        }
    }
    // Runs after a failed row too. A failing QCOMPARE leaves the test function at once, so the
    // time zone that remindersChip() changes is put back here and not at the end of that test.
    void cleanup()
    {
        // The cards are locals of the test functions and are gone by now, so no card loses its
        // factory while in use.
        QVTaskCardParts::install(nullptr);
        RuleTest::closeRuleStore();
        QuorvaTest::setLocalTimeZone("UTC");
    }

    void chipFlow_data()
    {
        QTest::addColumn<QList<int>>("widths");   // negative: a tag chip of that width
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << QList<int>{} << QList<QPoint>{} << 0;
        QTest::newRow("one") << QList<int>{50} << QList<QPoint>{{2, 0}} << 20;
        // The second chip 16 after the first's right edge, later ones 18.
        QTest::newRow("three on a line") << QList<int>{50, 60, 70} << QList<QPoint>{{2, 0}, {68, 0}, {146, 0}} << 20;
        // The panel is 400 wide. The first chip ends at 202 and the second runs from 218 to 368;
        // the third would run from 386 to 486, so it starts a new line at 2, 30. Height: 30 + 20 =
        // 50.
        QTest::newRow("wraps 30 lower") << QList<int>{200, 150, 100} << QList<QPoint>{{2, 0}, {218, 0}, {2, 30}} << 50;
        // The offset of 1 moves the tag chip only; the line still counts as 20 high.
        QTest::newRow("tag one lower") << QList<int>{50, -64} << QList<QPoint>{{2, 0}, {68, 1}} << 20;
        // The 500 wide chip fits on no line. It gets a line of its own and the flow goes on below
        // it, so the height is 60 + 20 = 80.
        QTest::newRow("wider than the panel") << QList<int>{50, 500, 40}
                                              << QList<QPoint>{{2, 0}, {2, 30}, {2, 60}} << 80;
        // The limit itself still fits: 2 + 191 + 16 = 209, and 209 + 191 = 400, exactly the
        // panel's width. One pixel more would wrap.
        QTest::newRow("exactly filling") << QList<int>{191, 191} << QList<QPoint>{{2, 0}, {209, 0}} << 20;
    }
    void chipFlow()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<QPoint>, places);
        QFETCH(int, height);
        QList<QVTaskView::ChipSize> chips;
        for (int width : widths)
            chips.append({qAbs(width), width < 0});
        // A static function fed with plain sizes, so the flow is checked without a card, fonts or
        // real chips.
        const QVTaskView::ChipFlow flow = QVTaskView::flowChips(chips, 400);
        QCOMPARE(flow.places, places);
        QCOMPARE(flow.height, height);
    }

    // The forms: which chips show, the bar and where the parts stack.
    void forms_data()
    {
        QTest::addColumn<bool>("processing");
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<QStringList>("kinds");
        // Each tag has its own chip, while the two reminders share one.
        QTest::newRow("plain") << false << false
                               << QStringList{"priority", "time", "context", "tag", "tag", "reminders", "sender"};
        // The context, tag and reminders chips are left out although the task has all three.
        QTest::newRow("processing") << true << false << QStringList{"priority", "time", "sender"};
        QTest::newRow("trashed") << false << true
                                 << QStringList{"priority", "time", "context", "tag", "tag", "reminders", "sender"};
    }
    void forms()
    {
        QFETCH(bool, processing);
        QFETCH(bool, trashed);
        QFETCH(QStringList, kinds);
        // The same full task serves all rows, so a difference in chips comes from the form and not
        // from the data. It has two reminders because a single one gives no reminderView().
        const TaskPtr task = ShellTest::storeTask("Call the printer shop", QVTaskAttributeNext, [&](Task &t) {
            t.setPriority(2);
            t.setStartAt(ShellTest::localDate(2026, 12, 18, 9, 0));
            t.setContextTitle("Phone");
            t.setTags({"work", "urgent"});
            auto first = std::make_shared<Reminder>();
            first->setAbsoluteReminder();
            first->setTime(ShellTest::localDate(2026, 12, 18, 8, 0));
            auto second = std::make_shared<Reminder>();
            second->setAbsoluteReminder();
            second->setTime(ShellTest::localDate(2026, 12, 18, 8, 30));
            t.setReminders({first, second});
            t.setSenderEmail("bob@example.org");
            if (trashed)
                t.setTrashed(QVDate::now());
        });
        QVTaskView card(QRect(0, 0, 600, 500));
        // Set before the task, so the chips made for the task are already those of the form.
        card.setOnPrcessingMode(processing);
        card.resetTask(task);
        QCOMPARE(chipKinds(card), kinds);
        QCOMPARE(card.attributePanel()->y(), 14);
        QCOMPARE(card.detailView()->y(), bottomOf(card.attributePanel()) + 14);
        // A tag chip 1 lower than its line's other chips.
        for (QWidget *chip : card.attributeViews())
            QCOMPARE(chip->y() % 30, chip->objectName() == "tag" ? 1 : 0);
        QCOMPARE(card.buttonBar()->isHidden(), trashed);
        QCOMPARE(card.button(QVTaskView::EditTag)->isEnabled(), !trashed);
        // The reminders chip is missing while processing, so there must be no pointer to one
        // either.
        QCOMPARE(card.reminderView() != nullptr, !processing);
        if (trashed) {
            // With the bar hidden the comment view is placed from the detail view, 40 below it,
            // and not from the bar.
            QCOMPARE(card.commentView()->y(), bottomOf(card.detailView()) + 40);
            // This task has neither comments nor an open panel, so the content ends at the bar's
            // geometry even though the bar is hidden.
            QCOMPARE(card.contentHeight(), bottomOf(card.buttonBar()) + 10);
        } else {
            QCOMPARE(card.buttonBar()->y(), bottomOf(card.detailView()) + 20);
            QCOMPARE(card.commentView()->y(), bottomOf(card.buttonBar()) + 20);
            // Panel and comment view have the same top, since only one of them is shown at a time.
            QCOMPARE(card.sendToView()->y(), bottomOf(card.buttonBar()) + 20);
        }
        card.resize(620, 500);
        // The row's name is part of the picture's name, so the three forms do not overwrite each
        // other.
        QVERIFY(ShellTest::grabToPng(&card, QStringLiteral("task-card-") + QTest::currentDataTag()));
    }

    void noChipsPutsTheDetailAtTen()
    {
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(plainTask());
        QVERIFY(card.attributeViews().isEmpty());
        QVERIFY(card.attributePanel()->isHidden());
        QCOMPARE(card.detailView()->y(), 10);
        // 10 for the detail view's top, 50 for its height and a gap of 20.
        QCOMPARE(card.buttonBar()->y(), 80);
        // The buttons from the right, 12 apart; Tomorrow hidden outside the daily review.
        QVERIFY(card.button(QVTaskView::TomorrowTag)->isHidden());
        const QRect edit = card.button(QVTaskView::EditTag)->geometry();
        const QRect sendTo = card.button(QVTaskView::SendToTag)->geometry();
        const QRect convert = card.button(QVTaskView::ConvertTag)->geometry();
        // The card is 600 wide and keeps a margin of 10 on the right.
        QCOMPARE(edit.x() + edit.width(), 590);
        QCOMPARE(sendTo.x() + sendTo.width(), edit.x() - 12);
        QCOMPARE(convert.x() + convert.width(), sendTo.x() - 12);
        QCOMPARE(card.button(QVTaskView::AddCommentTag)->x(), 6);
    }

    // Re-stacking after a part reports a new height.
    void detailHeightMovesTheRest()
    {
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(plainTask());
        auto *detail = static_cast<FixedDetail *>(card.detailView());
        detail->wanted = 120;
        detail->refresh();
        // The bar goes from 80 to 150, because the detail view grew by 70.
        QCOMPARE(card.buttonBar()->y(), 10 + 120 + 20);
        QCOMPARE(card.sendToView()->y(), 150 + 28 + 20);
        // The panel has moved to 198 but is hidden, so it does not count: the content ends 10
        // below the bar, at 188.
        QCOMPARE(card.contentHeight(), 150 + 28 + 10);
        // The scrolled widget is never lower than the viewport; with content of 188 in a card of
        // 400 the viewport's height decides.
        QCOMPARE(card.documentView()->height(), qMax(card.contentHeight(), card.viewport()->height()));
    }

    // The scroller lies over the card's right edge once the parts outgrow the card: they then keep
    // their right margin from its left edge (the Edit button whole), and get their width back
    // when it goes.
    void partsStayLeftOfTheScroller_data()
    {
        QTest::addColumn<int>("detailHeight");
        QTest::addColumn<bool>("scrolls");
        // The content is 10 + 100 + 20 + 28 + 10 = 168 in a card 300 high; the row below it comes
        // to 568 and has to scroll.
        QTest::newRow("fits") << 100 << false;
        QTest::newRow("taller than the card") << 500 << true;
    }
    void partsStayLeftOfTheScroller()
    {
        QFETCH(int, detailHeight);
        QFETCH(bool, scrolls);
        QVTaskView card(QRect(0, 0, 600, 300));
        card.resetTask(plainTask());
        card.show();
        // The scroller's visibility and place are read below, and both mean something only once
        // the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *detail = static_cast<FixedDetail *>(card.detailView());
        detail->wanted = detailHeight;
        detail->refresh();
        // Waits, because the scroller may come or go only after events have been handled. The
        // geometry read next depends on it.
        QTRY_COMPARE(card.verticalScrollBar()->isVisible(), scrolls);
        // The scroller's left edge in the card's coordinates, or the card's full width when there
        // is no scroller. Both rows can then share the same margin check.
        const int clearRight = scrolls ? card.verticalScrollBar()->mapTo(&card, QPoint()).x() : 600;
        QCOMPARE(detail->x() + detail->width(), clearRight - 10);
        const QRect edit = card.button(QVTaskView::EditTag)->geometry();
        QCOMPARE(edit.x() + edit.width(), clearRight - 10);
        QVERIFY(card.documentView()->width() <= clearRight);

        // Shorter again: the scroller goes and the parts reach the card's margin.
        detail->wanted = 60;
        detail->refresh();
        QTRY_VERIFY(!card.verticalScrollBar()->isVisible());
        QTRY_COMPARE(detail->x() + detail->width(), 590);
        // QRect::right() is x + width - 1, hence the 1 added.
        QCOMPARE(card.button(QVTaskView::EditTag)->geometry().right() + 1, 590);
    }

    // Clicks from a start with or without comments → comment view, panel, Send to state, Add a
    // comment, and what the delegate heard.
    void clickStates_data()
    {
        QTest::addColumn<bool>("comments");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("state");   // comments, panel, send to, add: 1 shown/on, 0 not
        QTest::addColumn<QStringList>("heard");
        // The digits stand in the order given at the state column: here comments, panel and Send
        // to are off and only Add a comment shows.
        QTest::newRow("closed") << false << QStringList{} << "0001" << QStringList{};
        QTest::newRow("shown") << true << QStringList{} << "1000" << QStringList{};
        QTest::newRow("closed, open panel") << false << QStringList{"send"} << "0111" << QStringList{"sendto on"};
        QTest::newRow("closed, open and close panel") << false << QStringList{"send", "send"} << "0001"
                                                      << QStringList{"sendto on", "sendto off"};
        QTest::newRow("shown, open panel") << true << QStringList{"send"} << "0110" << QStringList{"sendto on"};
        QTest::newRow("shown, panel closed shows comments again")
            << true << QStringList{"send", "send"} << "1000" << QStringList{"sendto on", "sendto off"};
        // The delegate hears "sendto off" even though the panel was never open: Add a comment
        // reports the closed state in either case.
        QTest::newRow("closed, add a comment") << false << QStringList{"add"} << "1000" << QStringList{"sendto off"};
        QTest::newRow("panel open, add a comment closes it")
            << false << QStringList{"send", "add"} << "1000" << QStringList{"sendto on", "sendto off"};
        // Adding a comment makes the comment view count as shown, so closing the panel afterwards
        // brings it back even though the task has no stored comment.
        QTest::newRow("added, panel, closed") << false << QStringList{"add", "send", "send"} << "1000"
                                              << QStringList{"sendto off", "sendto on", "sendto off"};
        // The card laid out again while the panel covers the comments (its scroller came, or the
        // window was resized): closing the panel still brings the comments back.
        QTest::newRow("shown, panel, laid out again, closed")
            << true << QStringList{"send", "resize", "send"} << "1000" << QStringList{"sendto on", "sendto off"};
    }
    void clickStates()
    {
        QFETCH(bool, comments);
        QFETCH(QStringList, clicks);
        QFETCH(QString, state);
        QFETCH(QStringList, heard);
        const TaskPtr task = plainTask();
        // Stored before resetTask(), so the card finds the comment when it decides whether to
        // start with the comments shown.
        if (comments)
            storeComment(task);
        QVTaskView card(QRect(0, 0, 600, 400));
        RecordingCardDelegate delegate;
        card.setViewDelegate(&delegate);
        card.resetTask(task);
        card.show();
        for (const QString &click : clicks) {
            // A height 40 smaller makes the card lay itself out without a click, so the delegate
            // hears nothing of this step.
            if (click == "resize")
                card.resize(card.width(), card.height() - 40);
            else
                QTest::mouseClick(card.button(click == "send" ? QVTaskView::SendToTag : QVTaskView::AddCommentTag),
                                  Qt::LeftButton);
        }
        // Uses isHidden(), which tells whether the part itself was hidden. isVisible() would also
        // depend on the card and its window being on screen.
        const QString shown = QString::number(int(!card.commentView()->isHidden()))
                              + QString::number(int(!card.isSendToHidden()))
                              + QString::number(int(card.button(QVTaskView::SendToTag)->isChecked()))
                              + QString::number(int(!card.button(QVTaskView::AddCommentTag)->isHidden()));
        QCOMPARE(shown, state);
        QCOMPARE(delegate.clicks, heard);
        // The last visible part ends the content.
        const QWidget *last = !card.commentView()->isHidden() ? static_cast<QWidget *>(card.commentView())
                              : !card.isSendToHidden()       ? static_cast<QWidget *>(card.sendToView())
                                                              : card.buttonBar();
        // Checked after every click sequence, so a part that was hidden but still counted in the
        // height would show up here.
        QCOMPARE(card.contentHeight(), bottomOf(last) + 10);
    }

    // Frequent contacts first, most recent first; never the assignee or the sender; a frequent
    // address without a contact passes.
    void sendToCandidates()
    {
        for (const char *name : {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"})
            QVERIFY(storeContact(name));
        // Brings the contacts just stored into the shared data, from which byName() picks them
        // below.
        QVGlobalData::sharedInstance().reloadContacts();
        // A contact that exists in memory only and is never stored, so its address in the frequent
        // list leads to no contact.
        auto ghost = std::make_shared<Contact>();
        ghost->setEmail("ghost@example.org");
        const auto contacts = QVGlobalData::sharedInstance().contacts();
        // Gives a null pointer when no contact has the name.
        const auto byName = [&](const QString &name) {
            for (const ContactPtr &c : contacts)
                if (c->name() == name)
                    return c;
            return ContactPtr();
        };
        // Saved one after the other, so Eve is the most recent and Cid the oldest of the three.
        for (const ContactPtr &frequent : {byName("Cid"), ghost, byName("Eve")})
            QVERIFY(QVBizContact::sharedInstance().saveToFrequentContact(frequent));
        const TaskPtr task = ShellTest::storeTask("Shared", QVTaskAttributeNext, [](Task &t) {
            auto assignment = std::make_shared<Assignment>();
            assignment->setItems({std::make_shared<AssignmentItem>("bob", "bob@example.org")});
            t.setAssignment(assignment);
            t.setSenderEmail("dee@example.org");
        });
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(task);
        // Eve, the ghost and Cid are the frequent ones, newest first, and the ghost drops out. Of
        // the others Bob is the assignee and Dee the sender, which leaves Ann and Fay.
        QCOMPARE(avatarNames(card.sendToView()), (QStringList{"Eve", "Cid", "Ann", "Fay"}));
        QCOMPARE(card.sendToView()->autoComplete(), true);
        QVERIFY(card.autoCompleteSentTask());
    }

    // A search with the panel open changes its height; the card's content follows.
    void searchInThePanelRestacksTheCard()
    {
        for (const char *name : {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"})
            QVERIFY(storeContact(name));
        QVGlobalData::sharedInstance().reloadContacts();
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(plainTask());
        card.show();
        QTest::mouseClick(card.button(QVTaskView::SendToTag), Qt::LeftButton);
        QVSendToView *panel = card.sendToView();
        QCOMPARE(card.contentHeight(), bottomOf(panel) + 10);
        const int before = panel->height();
        // Matches none of the six names, so the panel shrinks to the height it has without
        // contacts, the same 140 as in openingThePanelScrolls().
        QTest::keyClicks(panel->searchBar()->inputTextField(), QStringLiteral("nobody"));
        QCOMPARE(panel->height(), 140);
        // Makes sure the search did change the height; had it been 140 before, the last check
        // would prove nothing.
        QVERIFY(panel->height() != before);
        QCOMPARE(card.contentHeight(), bottomOf(panel) + 10);
    }

    // Opening the panel shows the card's end when bar, gaps and panel fit; else from the detail
    // view's bottom. Detail 10..60, bar 80..108, panel 128..268 (no contacts), content to 278.
    void openingThePanelScrolls_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("scrolled");
        // From the detail view's bottom at 60 to the content's end at 278 is 218. That is more
        // than 200, so the view is scrolled to 60.
        QTest::newRow("does not fit") << 200 << 60;
        // 218 fits into 250, so the view goes to the end: 278 - 250 = 28.
        QTest::newRow("fits: the end") << 250 << 28;
    }
    void openingThePanelScrolls()
    {
        QFETCH(int, height);
        QFETCH(int, scrolled);
        QVTaskView card(QRect(0, 0, 600, height));
        card.resetTask(plainTask());
        card.show();
        // The expected scroll values assume that nothing, such as a frame, takes height from the
        // viewport.
        QCOMPARE(card.viewport()->height(), height);
        QTest::mouseClick(card.button(QVTaskView::SendToTag), Qt::LeftButton);
        QCOMPARE(bottomOf(card.sendToView()), 268);
        QCOMPARE(card.verticalScrollBar()->value(), scrolled);
    }

    // A task whose stored reminder list is there but empty gets no reminders chip.
    void emptyRemindersNoChip()
    {
        const TaskPtr task = ShellTest::storeTask("Dentist", QVTaskAttributeNext, [&](Task &t) {
            t.setStartAt(ShellTest::localDate(2026, 12, 18, 9, 0));
        });
        // Written as JSON to get a list that is present but holds nothing. The two checks below
        // confirm that hasReminders() is then true while reminders() is empty, so the chip cannot
        // depend on hasReminders() alone.
        task->setRemindersJson(QStringLiteral("[]"));
        QVERIFY(task->hasReminders());
        QVERIFY(task->reminders().isEmpty());
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(task);
        for (QWidget *view : card.attributeViews())
            QVERIFY(view->objectName() != QLatin1String("reminders"));
        QVERIFY(!card.reminderView());
    }

    // One reminder: an inert chip; several: a chip that opens the reminders list under it. A
    // relative reminder names its offset in calendar days: "a day before" a start at 09:00 on the
    // Sunday the clocks go forward in Berlin is 23 hours earlier, and reads "1 day before".
    void remindersChip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("title");
        QTest::newRow("one") << 1 << false << "Reminder: 12/18/2026 08:00";
        QTest::newRow("two") << 2 << false << "2 reminders";
        // Dividing the 23 hours by 24 would give 0 whole days; the title has to come from the
        // calendar dates.
        QTest::newRow("a day before, across the spring change") << 1 << true << "Reminder: 1 day before";
    }
    void remindersChip()
    {
        QFETCH(int, count);
        QFETCH(bool, relative);
        QFETCH(QString, title);
        // Has to come before the dates below, which are made in the local time zone.
        if (relative)
            QuorvaTest::setLocalTimeZone("Europe/Berlin");
        const QVDate start = relative ? ShellTest::localDate(2027, 3, 28, 9, 0) : ShellTest::localDate(2026, 12, 18, 9, 0);
        const QVDate first = relative ? ShellTest::localDate(2027, 3, 27, 9, 0) : ShellTest::localDate(2026, 12, 18, 8, 0);
        const TaskPtr task = ShellTest::storeTask("Dentist", QVTaskAttributeNext, [&](Task &t) {
            t.setStartAt(start);
            QList<ReminderPtr> reminders;
            for (int i = 0; i < count; ++i) {
                auto reminder = std::make_shared<Reminder>();
                if (relative)
                    reminder->setRelativeReminder();
                else
                    reminder->setAbsoluteReminder();
                // Half an hour apart, so with two reminders they fall at 08:00 and 08:30.
                reminder->setTime(first.addingSeconds(1800.0 * i));
                reminders.append(reminder);
            }
            t.setReminders(reminders);
        });
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(task);
        QWidget *chip = nullptr;
        for (QWidget *view : card.attributeViews())
            if (view->objectName() == "reminders")
                chip = view;
        QVERIFY(chip);
        // findChildren() does not include the chip itself. A single reminder's chip is the button,
        // so the list is empty; with several reminders the chip holds the title button and then
        // the one that opens the list.
        const auto buttons = chip->findChildren<KWCellButton *>();
        const auto *titled = buttons.isEmpty() ? qobject_cast<KWCellButton *>(chip) : buttons.first();
        QVERIFY(titled);
        QCOMPARE(titled->text(), title);
        // reminderView() is the chip only when there is a list to open; for a single reminder it
        // must not be.
        QCOMPARE(card.reminderView() == chip, count > 1);
        if (count > 1) {
            QCOMPARE(buttons.size(), 2);
            // The opening button stands 4 right of the title. At 16 high and 2 from the top it is
            // centred in a line of 20.
            QCOMPARE(buttons[1]->geometry(), QRect(buttons[0]->width() + 4, 2, 16, 16));
            QCOMPARE(chip->width(), buttons[1]->x() + 16);
            card.show();
            // Ensures that what is read after the click was handed over by this click.
            m_parts.handedReminders.clear();
            QTest::mouseClick(buttons[1], Qt::LeftButton);
            // The elements are shared pointers, so this compares identity: the list must get the
            // task's own reminders, not copies.
            QCOMPARE(m_parts.handedReminders, task->reminders());
            QVDropWindowManager &popups = QVDropWindowManager::sharedInstance();
            QVERIFY(popups.currentViewController() != nullptr);
            QVERIFY(popups.popupWindow() && popups.popupWindow()->isVisible());
            // The popup manager is shared by the whole program, so an open popup would stay behind
            // for the next row.
            popups.dismissPopupWindow();
        } else {
            m_parts.handedReminders.clear();
            QTest::mouseClick(qobject_cast<QAbstractButton *>(chip), Qt::LeftButton);
            QVERIFY(m_parts.handedReminders.isEmpty());
        }
    }

    void pickAndTheSameTaskAgain()
    {
        QVERIFY(storeContact("Ann"));
        QVGlobalData::sharedInstance().reloadContacts();
        const TaskPtr task = plainTask();
        QVTaskView card(QRect(0, 0, 600, 400));
        RecordingCardDelegate delegate;
        card.setViewDelegate(&delegate);
        card.resetTask(task);
        card.show();
        QTest::mouseClick(card.button(QVTaskView::SendToTag), Qt::LeftButton);
        // Ann is the only stored contact, so the first avatar is hers.
        QTest::mouseClick(card.sendToView()->avatars().first(), Qt::LeftButton);
        QCOMPARE(card.selectedContact()->name(), QStringLiteral("Ann"));
        QCOMPARE(delegate.picks.size(), 1);
        // Turns auto-complete off, away from its starting value, so the checks below can tell a
        // kept setting from a reset one.
        QTest::mouseClick(card.sendToView()->checkBox(), Qt::LeftButton);
        QVERIFY(!card.autoCompleteSentTask());
        // The same task again: the panel stays open with nothing picked, auto-complete as it was.
        card.resetTask(task);
        QVERIFY(!card.isSendToHidden());
        QVERIFY(card.button(QVTaskView::SendToTag)->isChecked());
        QCOMPARE(card.selectedContact(), ContactPtr());
        QVERIFY(!card.autoCompleteSentTask());
        // Another task closes it and turns auto-complete on.
        card.resetTask(plainTask(QStringLiteral("Another")));
        QVERIFY(card.isSendToHidden());
        QVERIFY(!card.button(QVTaskView::SendToTag)->isChecked());
        QVERIFY(card.autoCompleteSentTask());
        QVERIFY(card.sendToView()->autoComplete());
    }

    void hiddenSendToAndConvert_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("sendToHidden");
        QTest::addColumn<bool>("convertHidden");
        QTest::newRow("open") << "open" << false << false;
        QTest::newRow("completed") << "completed" << true << true;
        // An assigned task can still be sent to someone, so only Convert disappears; a completed
        // one loses both buttons.
        QTest::newRow("assigned") << "assigned" << false << true;
    }
    void hiddenSendToAndConvert()
    {
        QFETCH(QString, state);
        QFETCH(bool, sendToHidden);
        QFETCH(bool, convertHidden);
        const TaskPtr task = ShellTest::storeTask("T", QVTaskAttributeNext, [&](Task &t) {
            if (state == "completed")
                t.setCompleted(QVDate::now());
            if (state == "assigned") {
                auto assignment = std::make_shared<Assignment>();
                assignment->setItems({std::make_shared<AssignmentItem>("bob", "bob@example.org")});
                t.setAssignment(assignment);
            }
        });
        QVTaskView card(QRect(0, 0, 600, 400));
        card.resetTask(task);
        QCOMPARE(card.button(QVTaskView::SendToTag)->isHidden(), sendToHidden);
        QCOMPARE(card.button(QVTaskView::ConvertTag)->isHidden(), convertHidden);
    }

    // The Tomorrow button in the daily review, for a task of Today: its day follows the date,
    // also when the card stays up past midnight.
    void tomorrowDayAfterMidnight()
    {
        // The card's clock reads this variable by reference, so assigning to it moves the card's
        // time. It is declared before the card and therefore outlives it.
        QVDate now = ShellTest::localDate(2026, 12, 31, 23, 59);
        const TaskPtr task = ShellTest::storeTask("Today's", QVTaskAttributePlan, [](Task &t) {
            t.setStartAt(ShellTest::localDate(2026, 12, 14, 0, 0));
        });
        // A precondition: the Tomorrow button is expected for a task of Today, so a task in
        // another box would make the checks below meaningless.
        QCOMPARE(task->getBoxType(false), QVBoxTypeToday);
        QVTaskView card(QRect(0, 0, 600, 400));
        // Puts the card in the daily review; without this parent the button stays hidden, as
        // noChipsPutsTheDetailAtTen() checks.
        card.setParentObj(std::make_shared<DailyReviewBox>());
        // Set before resetTask(), so the first day shown and the first timer already follow the
        // test's time.
        card.setClock([&now] { return now; });
        card.resetTask(task);
        auto *tomorrow = static_cast<KWImageButton *>(card.button(QVTaskView::TomorrowTag));
        QVERIFY(!tomorrow->isHidden());
        // The day of the month of the date after the clock's: 31 December gives 1.
        QCOMPARE(card.tomorrowDay(), 1);
        QCOMPARE(tomorrow->cell()->image().toImage(), QVTaskView::tomorrowImage(1, false).toImage());
        // The timer waits for the next midnight (and a second).
        QVERIFY(card.midnightTimer().isActive());
        // From 23:59 to midnight is 60 seconds, and one more makes 61000 ms. The tolerance of a
        // second allows for rounding.
        QVERIFY(qAbs(card.midnightTimer().interval() - 61000) <= 1000);
        now = ShellTest::localDate(2027, 1, 1, 0, 0);
        // Called directly, so the test does not wait a minute for the timer.
        card.dateChanged();
        QCOMPARE(card.tomorrowDay(), 2);
        QCOMPARE(tomorrow->cell()->image().toImage(), QVTaskView::tomorrowImage(2, false).toImage());
        // Makes sure the pictures for the two days differ; otherwise the check above would pass
        // with a stale image.
        QVERIFY(tomorrow->cell()->image().toImage() != QVTaskView::tomorrowImage(1, false).toImage());
        // Showing a task after midnight also shows the new day.
        now = ShellTest::localDate(2027, 1, 2, 0, 5);
        card.resetTask(task);
        QCOMPARE(card.tomorrowDay(), 3);
        // No delegate was ever set on this card, so the click must get by without one.
        QTest::mouseClick(tomorrow, Qt::LeftButton);
    }

    // A delegate gone before the card: the buttons and edits then reach nobody.
    void delegateGoneFirst()
    {
        QVTaskView card(QRect(0, 0, 600, 400));
        // On the heap, so that it can be deleted while the card still exists.
        auto *delegate = new RecordingCardDelegate;
        card.setViewDelegate(delegate);
        card.resetTask(plainTask());
        card.show();
        QTest::mouseClick(card.button(QVTaskView::EditTag), Qt::LeftButton);
        QCOMPARE(delegate->clicks, QStringList{"edit"});
        delete delegate;
        // There is nothing left to compare from here on: the test passes when the clicks and the
        // edit run through without touching the deleted delegate.
        QTest::mouseClick(card.button(QVTaskView::EditTag), Qt::LeftButton);
        QTest::mouseClick(card.button(QVTaskView::SendToTag), Qt::LeftButton);
        static_cast<FixedDetail *>(card.detailView())->observer->actorDidEditTask(nullptr, card.task(), EditTypeChanged);
    }

    // Edits inside the detail view reach the delegate with the card as sender.
    void editsPassThrough()
    {
        QVTaskView card(QRect(0, 0, 600, 400));
        RecordingCardDelegate delegate;
        card.setViewDelegate(&delegate);
        card.resetTask(plainTask());
        // Sent with a null actor, so the card's address found below can only have been put in by
        // the card.
        static_cast<FixedDetail *>(card.detailView())->observer->actorDidEditTask(nullptr, card.task(), EditTypeCompleted);
        QCOMPARE(delegate.edits.size(), 1);
        QCOMPARE(delegate.edits.first().first, static_cast<void *>(&card));
        QCOMPARE(delegate.edits.first().second, EditTypeCompleted);
    }

    void pictureWithPanelOpen()
    {
        for (const char *name : {"Ann", "Bob", "Cid", "Dee", "Eve"})
            QVERIFY(storeContact(name));
        QVGlobalData::sharedInstance().reloadContacts();
        const TaskPtr task = ShellTest::storeTask("Send the slides", QVTaskAttributeNext, [](Task &t) {
            t.setPriority(3);
            t.setContextTitle("Office");
            t.setTags({"deck"});
        });
        QVTaskView card(QRect(0, 0, 600, 520));
        card.resetTask(task);
        card.show();
        QTest::mouseClick(card.button(QVTaskView::SendToTag), Qt::LeftButton);
        // Picks the second avatar, so the picture shows a picked contact beside ones that are not.
        QTest::mouseClick(card.sendToView()->avatars()[1], Qt::LeftButton);
        QVERIFY(ShellTest::grabToPng(&card, QStringLiteral("task-card-sendto")));
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this .cpp and not
// in a header; its generated code needs to see the class.
QUORVA_TEST_MAIN(tst_QVTaskView)
#include "tst_QVTaskView_widgets.moc"
