// The notices list of the title bar's popover on a real store: the time texts across their
// boundaries with a fixed clock, the dashed line under the last unread row, ticks that follow
// their notices through Invert and a reload before Delete, invitations answered (and a refused
// answer or deletion that keeps the row), only the 50 newest, the empty view, the row heights per
// type agreeing with what the rows lay out, plain texts with their links, and a click on a task
// notice asking for its task.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"
#include "QuorvaTestAlerts.h"

#include "KWScrollView.h"
#include "QVDBNotice.h"
#include "QVDesktopContentFactory.h"
#include "QVLinkTextView.h"
#include "QVNoteLinkOpener.h"
#include "QVDisplayText.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVNoticeViewController.h"
#include "QVNoticesPopover.h"
#include "QVSettings.h"
#include "QVStyledLabel.h"
#include "QVTextLinkifier.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;

namespace {

using ShellTest::newUuid;

// A notice stored as a sync stores it (its display title kept beside it), `secondsAgo` before
// the fixed now.
NoticePtr storedNotice(const QString &type, const QString &title, double secondsAgo, const QString &targetId = {},
                       const QString &repeatNo = {})
{
    // Kept beside each other because the tests read both: titles() compares bodyTitle, while the
    // SQL checks read ztitle from the store.
    auto notice = std::make_shared<Notice>();
    notice->setUuid(newUuid());
    notice->setType(type);
    notice->setTitle(title);
    notice->setBodyTitle(title);
    notice->setSenderNickname(QStringLiteral("Ann"));
    notice->setSenderMail(QStringLiteral("ann@example.org"));
    notice->setTargetId(targetId);
    notice->setTaskRepeatno(repeatNo);
    // The age is taken off the current time, so a larger secondsAgo gives an older notice and a
    // lower place in the list, which shows the newest first.
    notice->setCreated(QVDate::fromTimeIntervalSince1970(QVDate::now().timeIntervalSince1970() - secondsAgo));
    notice->setUpdated(notice->created());
    // A refused save gives back a null pointer, which is why callers wrap the call in QVERIFY
    // before they rely on the row.
    if (!QVDatabase::current()->dbNotice().save(notice, true))
        return {};
    return notice;
}

// A notice shown without a store: its display texts given directly.
NoticePtr shownNotice(const QString &type, const QString &bodyTitle, const QString &bodySection = {})
{
    // No target and no save here, so nothing in the store backs this notice. An empty bodyTitle on
    // a FORWARD notice stands for a task that is gone.
    auto notice = std::make_shared<Notice>();
    notice->setUuid(newUuid());
    notice->setType(type);
    notice->setSenderNickname(QStringLiteral("Ann"));
    notice->setBodyTitle(bodyTitle);
    notice->setBodySection(bodySection);
    notice->setCreated(QVDate::now());
    return notice;
}

// The ticks of the rows as shown, "x" ticked, "." not.
QString ticks(const QVNoticeViewController &list)
{
    // One character per row from top to bottom, so a single comparison covers the whole list:
    // "x.x." means rows 0 and 2 of four are ticked.
    QString shown;
    for (QVNoticeRowView *row : list.rowViews())
        shown += row->cell()->checkBox()->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    return shown;
}

// The bodyTitle of each listed notice in list order. It reads the items and not the row views, so
// tests that care about both also compare rowViews() or cellAt().
QStringList titles(const QVNoticeViewController &list)
{
    QStringList shown;
    for (const NoticePtr &notice : list.items())
        shown << notice->bodyTitle();
    return shown;
}

// The lowest bottom edge of the cell's visible subviews.
int lowestBottom(const QWidget *cell)
{
    // Direct children are enough, and needed: a deeper widget's geometry is relative to its own
    // parent, not to the cell. isHidden() is used because the cells measured here are not shown,
    // and isVisible() would be false for all their children. QRect::bottom() is the last pixel
    // inside, hence the + 1.
    int bottom = 0;
    for (const QWidget *child : cell->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            bottom = qMax(bottom, child->geometry().bottom() + 1);
    }
    return bottom;
}

// Writes both delegate calls into one list of strings, so a test can check their order and number
// at once. A null item is recorded as "view none", which is how a notice whose task is gone shows
// up.
class RecordingDelegate final : public QVNoticesListDelegate
{
public:
    QStringList calls;
    void noticesListDidDeleteAllNotice() override { calls << QStringLiteral("all deleted"); }
    void noticesListRequestViewItem(const QVObjectPtr &item) override
    {
        calls << QStringLiteral("view ") + (item ? item->uuid() : QStringLiteral("none"));
    }
};

} // namespace

// Each test, and each data row of a test, runs between its own init() and cleanup(), so it starts
// with a newly opened store and an empty alert record. Most tests store notices first, then create
// the list and call reloadData(), since the list shows what the store held at its last reload.
class TestQVNoticeViewController : public QObject
{
    Q_OBJECT

    QString m_path;
    // Owned by the test: created in init(), deleted in cleanup(). The installed presenter is this
    // same object.
    RecordingAlertPresenter *m_alerts = nullptr;

private Q_SLOTS:
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
        m_alerts = new RecordingAlertPresenter;
        QVAlertPresenter::install(m_alerts);
    }

    // The presenter is uninstalled before it is deleted, so no pointer to a freed object stays
    // installed. Likewise the current database is replaced with none before the store under it is
    // closed.
    void cleanup()
    {
        QVAlertPresenter::install(nullptr);
        delete m_alerts;
        m_alerts = nullptr;
        QVDatabase::replaceCurrent(nullptr);
        closeRuleStore();
    }

    // The pairs sit on both sides of each change of unit. The count is the whole part of the
    // division: 119 s is still 1 minute, 3599 / 60 = 59.98 gives 59 minutes, and 86399 / 3600 =
    // 23.99 gives 23 hours.
    void timeTexts_data()
    {
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("shown");
        QTest::newRow("59 s") << 59.0 << QStringLiteral("Just now");
        QTest::newRow("60 s") << 60.0 << QStringLiteral("1 minute ago");
        QTest::newRow("119 s") << 119.0 << QStringLiteral("1 minute ago");
        QTest::newRow("3599 s") << 3599.0 << QStringLiteral("59 minutes ago");
        QTest::newRow("3600 s") << 3600.0 << QStringLiteral("1 hour ago");
        QTest::newRow("7200 s") << 7200.0 << QStringLiteral("2 hours ago");
        QTest::newRow("86399 s") << 86399.0 << QStringLiteral("23 hours ago");
        // From a day on: the date and time (13 Dec 2026 10:30) in the account's format.
        QTest::newRow("86400 s") << 86400.0 << QString();
    }

    void timeTexts()
    {
        QFETCH(double, secondsAgo);
        QFETCH(QString, shown);
        // An empty expectation marks the row whose text depends on the date format in the
        // settings, so it is worked out here instead of in the table.
        if (shown.isEmpty())
            shown = localDate(2026, 12, 13, 10, 30).stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute());
        QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("Hello"), secondsAgo));
        QVNoticeViewController list;
        // The list measures from its own clock, not from the time it is drawn.
        const QVDate now = QVDate::now();
        // The global clock moves on after the notice is stored, because storedNotice() dates it
        // from that clock. A list that read the global clock would see the 59 s notice as 5059 s
        // old and show "1 hour ago" instead of "Just now".
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(now.timeIntervalSince1970() + 5000));
        // The lambda holds its own copy of the earlier time, so the list keeps getting the moment
        // the notice was dated from.
        list.setClock([now] { return now; });
        list.reloadData();
        QCOMPARE(list.cellAt(0)->timeLabel()->text(), shown);
    }

    void separatorUnderTheLastUnreadRow()
    {
        // Ages of 0, 100, 200 and 300 s put N0 in row 0 and N3 in row 3.
        for (int i = 0; i < 4; ++i)
            QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("N%1").arg(i), 100 * i));
        QVNoticeViewController list;
        // Three unread notices are rows 0 to 2, so the line belongs to row index 2, the unread
        // count less one.
        list.setUnreadCount(3);
        list.reloadData();
        QList<bool> separators;
        for (QVNoticeRowView *row : list.rowViews())
            separators << row->isSepRow();
        QCOMPARE(separators, (QList<bool>{false, false, true, false}));

        // Drawn along the lower edge, dashed two on and two off, over the row's stripe.
        QVNoticeRowView *third = list.rowViews().at(2);
        // grab() renders the row into a picture without the list being on screen. Along the bottom
        // pixel line, x = 0 and 1 are dash, 2 and 3 are gap, and 4 starts the next dash, so the
        // three samples below hit dash, gap, dash.
        const QImage picture = third->grab().toImage();
        const int last = picture.height() - 1;
        QCOMPARE(QColor(picture.pixel(0, last)), QColor(0xAB, 0xAD, 0xAF));
        QCOMPARE(QColor(picture.pixel(2, last)), QColor(Qt::white));
        QCOMPARE(QColor(picture.pixel(4, last)), QColor(0xAB, 0xAD, 0xAF));
        // Row 1 carries no line, so its bottom pixels show the plain stripe. Rows at even indexes
        // are white, as the gap in row 2 showed, and odd ones are tinted.
        const QImage odd = list.rowViews().at(1)->grab().toImage();
        QCOMPARE(QColor(odd.pixel(2, odd.height() - 1)), QColor(0xF5, 0xF8, 0xFA));

        // With nothing unread there is no last unread row. The reload must also take away the line
        // that row 2 had before.
        list.setUnreadCount(0);
        list.reloadData();
        for (QVNoticeRowView *row : list.rowViews())
            QVERIFY(!row->isSepRow());
    }

    void invertFlipsEveryTick()
    {
        for (int i = 0; i < 4; ++i)
            QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("N%1").arg(i), 100 * i));
        QVNoticeViewController list;
        list.reloadData();
        // The boxes are clicked as a user would, so the click has to reach the list's selection as
        // well as the box itself.
        list.cellAt(0)->checkBox()->click();
        list.cellAt(2)->checkBox()->click();
        QCOMPARE(ticks(list), QStringLiteral("x.x."));
        list.inverseBtn()->click();
        // selectedRows() is what the list holds and ticks() is what the boxes show. Both are
        // compared because Delete acts on the selection while the user goes by the boxes.
        QCOMPARE(list.selectedRows(), (QList<qsizetype>{1, 3}));
        QCOMPARE(ticks(list), QStringLiteral(".x.x"));
        // Select ticks all rows whatever the mix before it: from ".x.x" it gives "xxxx", where
        // another Invert would have given "x.x.".
        list.selectBtn()->click();
        QCOMPARE(ticks(list), QStringLiteral("xxxx"));
        // A click on a ticked box takes its tick away.
        list.cellAt(1)->checkBox()->click();
        QCOMPARE(list.selectedRows(), (QList<qsizetype>{0, 2, 3}));
    }

    void deleteAfterAReloadHitsTheTickedNotices()
    {
        const NoticePtr a = storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("A"), 100);
        const NoticePtr b = storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("B"), 200);
        const NoticePtr c = storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("C"), 300);
        QVERIFY(a && b && c);
        QVNoticeViewController list;
        RecordingDelegate delegate;
        list.setNoticesListDelegate(&delegate);
        list.reloadData();
        // A and C are ticked, at rows 0 and 2. After the reload below, those same rows hold D and
        // B, so ticks kept by row number would mark exactly the two notices the user left alone.
        list.cellAt(0)->checkBox()->click();
        list.cellAt(2)->checkBox()->click();
        // Meanwhile a sync brings a newer notice and removes C.
        QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("D"), 10));
        QVERIFY(QVDatabase::current()->dbNotice().destroy(c));
        list.reloadData();
        QCOMPARE(titles(list), (QStringList{"D", "A", "B"}));
        // A has moved from row 0 to row 1 and took its tick along. The tick of C went with C, and
        // the new D comes in unticked.
        QCOMPARE(ticks(list), QStringLiteral(".x."));

        list.deleteBtn()->click();
        QCOMPARE(titles(list), (QStringList{"D", "B"}));
        QCOMPARE(list.rowViews().size(), 2);
        // Items and row views must shrink together: after A leaves the middle, the cells still
        // have to show the notice at their own index.
        QCOMPARE(list.cellAt(0)->notice()->bodyTitle(), QStringLiteral("D"));
        // Deleting through the list keeps the row in the table with zdeleted set. C, removed with
        // destroy(), does not turn up here.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ztitle from znotice where zdeleted is not null")),
                 QStringList{"A"});
        // Two notices remain, so the host has nothing to hear yet, and a deletion that succeeds
        // puts up no alert.
        QVERIFY(delegate.calls.isEmpty());
        QVERIFY(m_alerts->shown().isEmpty());

        // Every notice deleted: the host hears it once.
        list.selectAll();
        list.deleteNotice();
        QVERIFY(list.items().isEmpty());
        QCOMPARE(delegate.calls, QStringList{"all deleted"});
        // On an empty list a further deletion does nothing, so the host is not told a second time.
        list.deleteNotice();
        QCOMPARE(delegate.calls, QStringList{"all deleted"});
    }

    void refusedDeletionKeepsTheRow()
    {
        QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("A"), 100));
        QVNoticeViewController list;
        RecordingDelegate delegate;
        list.setNoticesListDelegate(&delegate);
        list.reloadData();
        list.cellAt(0)->checkBox()->click();
        // Refusal is switched on after the list has loaded and the box is ticked, so the deletion
        // is the step that meets it.
        refuseOperations(m_path);
        list.deleteBtn()->click();
        QCOMPARE(titles(list), QStringList{"A"});
        QCOMPARE(list.rowViews().size(), 1);
        // The tick stays as well as the row, so the user can press Delete again without choosing
        // anew.
        QCOMPARE(ticks(list), QStringLiteral("x"));
        // The notice in memory must not keep a deletion time that the store refused, or it would
        // count as deleted while still being listed.
        QVERIFY(!list.items().at(0)->deleted().isValid());
        QCOMPARE(m_alerts->shown(), QStringList{"tell " + QVLocalizedString("notice_delete_failed")});
        QVERIFY(delegate.calls.isEmpty());
        // Reading from the store again shows that the refused deletion left nothing behind there
        // either.
        list.reloadData();
        QCOMPARE(titles(list), QStringList{"A"});
    }

    // An empty result means the invitation is still open, and an empty answer tells the test to
    // expect the two buttons instead of a result.
    void answeredInvitations_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("answer");
        QTest::newRow("unanswered") << QString() << QString();
        QTest::newRow("accepted") << QStringLiteral("PASS") << QStringLiteral("Accepted");
        QTest::newRow("rejected") << QStringLiteral("REJECT") << QStringLiteral("Rejected");
    }

    void answeredInvitations()
    {
        QFETCH(QString, result);
        QFETCH(QString, answer);
        // An invitation is stored without a title: its row names the sender as nickname and mail
        // in the contact label.
        const NoticePtr invite = storedNotice(QStringLiteral("INVITE"), QString(), 100);
        QVERIFY(invite);
        invite->setResult(result);
        QVERIFY(QVDatabase::current()->dbNotice().updateContactApplicationResult(invite));
        QVNoticeViewController list;
        list.reloadData();
        QVNoticeCellView *cell = list.cellAt(0);
        QCOMPARE(cell->contactLabel()->text(), QStringLiteral("Ann (ann@example.org)"));
        // The row is in one of two states: Agree and Refuse are shown while there is no answer,
        // and the result takes their place once there is one.
        QCOMPARE(cell->agreeBtn()->isHidden(), !answer.isEmpty());
        QCOMPARE(cell->refuseBtn()->isHidden(), !answer.isEmpty());
        QCOMPARE(cell->resultBtn()->isHidden(), answer.isEmpty());
        if (answer.isEmpty())
            return;
        QCOMPARE(cell->resultBtn()->text(), answer);
        // The result is a button used as a label, so it has to be disabled or it would look like
        // something to press. Its right edge is fixed at 333 whatever the width of its text.
        QVERIFY(!cell->resultBtn()->isEnabled());
        QCOMPARE(cell->resultBtn()->x() + cell->resultBtn()->width(), 333);
    }

    // The column operation is the last part of the line that the answer leaves in the operations
    // list, after the notice's uuid. Accepting and rejecting differ there as well as in the stored
    // result.
    void answeringAnInvitation_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("answer");
        QTest::newRow("accept") << true << QStringLiteral("PASS") << QStringLiteral("112") << QStringLiteral("Accepted");
        QTest::newRow("reject") << false << QStringLiteral("REJECT") << QStringLiteral("111") << QStringLiteral("Rejected");
    }

    void answeringAnInvitation()
    {
        QFETCH(bool, accept);
        QFETCH(QString, stored);
        QFETCH(QString, operation);
        QFETCH(QString, answer);
        const NoticePtr invite = storedNotice(QStringLiteral("INVITE"), QString(), 100);
        QVERIFY(invite);
        // Emptied after the notice is stored, so the comparison at the end sees just what the
        // answer adds.
        clearOperations(m_path);
        QVNoticeViewController list;
        list.reloadData();
        QVNoticeCellView *cell = list.cellAt(0);
        (accept ? cell->agreeBtn() : cell->refuseBtn())->click();
        // The cell fetched before the click is used again here: answering changes the row in place
        // and must not replace its view.
        QCOMPARE(cell->resultBtn()->text(), answer);
        QVERIFY(!cell->resultBtn()->isHidden());
        QVERIFY(cell->agreeBtn()->isHidden());
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zresult from znotice")), QStringList{stored});
        QCOMPARE(operations(m_path), QStringList{QStringLiteral("80 %1 %2").arg(invite->uuid(), operation)});
        // The reload builds the rows from the store, so the answer has to come from what was saved
        // and not from the state of the old cell.
        list.reloadData();
        QCOMPARE(list.cellAt(0)->resultBtn()->text(), answer);
    }

    void refusedAnswerKeepsTheRow()
    {
        QVERIFY(storedNotice(QStringLiteral("INVITE"), QString(), 100));
        QVNoticeViewController list;
        list.reloadData();
        // The list is loaded first, and from here on the store refuses, so the click on Agree is
        // what fails.
        refuseOperations(m_path);
        QVNoticeCellView *cell = list.cellAt(0);
        cell->agreeBtn()->click();
        // The row goes back to the open state with both buttons, and the notice in memory has no
        // result, so the invitation can still be answered.
        QVERIFY(!cell->agreeBtn()->isHidden());
        QVERIFY(!cell->refuseBtn()->isHidden());
        QVERIFY(cell->resultBtn()->isHidden());
        QVERIFY(list.items().at(0)->result().isEmpty());
        QCOMPARE(m_alerts->shown(), QStringList{"tell " + QVLocalizedString("notice_answer_failed")});
        // coalesce turns a NULL result into an empty string, so a column that was not set and one
        // set to nothing both count as unanswered.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select coalesce(zresult, '') from znotice")), QStringList{QString()});
        list.reloadData();
        QVERIFY(list.cellAt(0)->resultBtn()->isHidden());
    }

    void onlyTheNewestFifty()
    {
        // The notices lie a minute apart, so N0 is the newest, and N50 and N51 are the two that
        // fall outside the limit.
        for (int i = 0; i < 52; ++i)
            QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("N%1").arg(i), 60 * i));
        // A deleted notice is not listed.
        NoticePtr gone = storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("gone"), 1);
        // At an age of 1 s this notice would stand second in the list. Were it counted, it would
        // push N49 out and N48 would be the last title.
        gone->setDeleted(QVDate::now());
        QVERIFY(QVDatabase::current()->dbNotice().deleteNotice(gone));
        QVNoticeViewController list;
        list.reloadData();
        QCOMPARE(list.itemCount(), 50);
        QCOMPARE(list.rowViews().size(), 50);
        QCOMPARE(titles(list).first(), QStringLiteral("N0"));
        QCOMPARE(titles(list).last(), QStringLiteral("N49"));
        // The rows stack without gaps, and the list scrolls to its last.
        const QList<QVNoticeRowView *> rows = list.rowViews();
        // Each row starts on the pixel after the one above ends, so there is neither a gap nor an
        // overlap.
        for (qsizetype i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i)->y(), rows.at(i - 1)->geometry().bottom() + 1);
        // The height of the scrolled widget sets how far the list can scroll: shorter and the last
        // row would be cut off, taller and there would be blank space under it.
        QCOMPARE(list.scrollView()->widget()->height(), rows.last()->geometry().bottom() + 1);
    }

    void emptyView()
    {
        QVNoticeViewController list;
        list.reloadData();
        QCOMPARE(list.view()->size(), QSize(250, 52));
        for (QPushButton *button : {list.selectBtn(), list.inverseBtn(), list.deleteBtn()})
            QVERIFY(button->isHidden());
        QVERIFY(list.emptyLabel());
        QVERIFY(!list.emptyLabel()->isHidden());
        QCOMPARE(list.emptyLabel()->text(), QStringLiteral("No notices"));
        const QRect label = list.emptyLabel()->geometry();
        // Compares the margins left and right of the label in the 250 wide view. An odd remainder
        // cannot be split evenly: a label 75 wide leaves 175, which is 87 and 88, hence the
        // tolerance of one.
        QVERIFY(qAbs(label.left() - (250 - label.right() - 1)) <= 1);
        QCOMPARE(label.y(), 16);
        QVERIFY(ShellTest::grabToPng(list.view(), QStringLiteral("notices-empty")));

        // The same controller now gets a notice, so the reload has to undo the empty state: grow
        // the view, bring the buttons back and hide the label.
        QVERIFY(storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("Welcome"), 10));
        list.reloadData();
        QCOMPARE(list.view()->size(), QSize(350, 534));
        for (QPushButton *button : {list.selectBtn(), list.inverseBtn(), list.deleteBtn()})
            QVERIFY(!button->isHidden());
        QVERIFY(list.emptyLabel()->isHidden());
        // The Delete button ends 10 short of the 350 wide view.
        QCOMPARE(list.deleteBtn()->geometry().right() + 1, 340);
        QVERIFY(list.inverseBtn()->x() > list.selectBtn()->geometry().right());
    }

    // The expected height is that of the measured text plus extra. Where there is content, extra
    // is the content's top plus 14 below it: 33 + 14 = 47, 59 + 14 = 73, 73 + 14 = 87. With no
    // text measured, extra is the whole height.
    void rowHeightsPerType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("bodyTitle");
        QTest::addColumn<QString>("bodySection");
        QTest::addColumn<QString>("measured");   // the text measured, empty for a fixed height
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("contentTop");     // -1 without content
        QTest::addColumn<int>("iconTop");        // -1 without icon
        const QString longText = QStringLiteral("A long text that wraps over more than one line in the notices list, "
                                                "so that the row has to grow with it to hold all of it.");
        // A FORWARD notice without a body title shows this text instead, so this is what its row
        // has to be measured with.
        const QString gone = QVLocalizedString("notice_deleted_or_archived");
        QTest::newRow("invite") << "INVITE" << QString() << QString() << QString() << 60 << -1 << 30;
        QTest::newRow("accept") << "ACCEPT" << QString() << QString() << QString() << 60 << -1 << 30;
        QTest::newRow("reject") << "REJECT" << QString() << QString() << QString() << 60 << -1 << 30;
        QTest::newRow("forward") << "FORWARD" << longText << QString() << longText << 47 << 33 << 30;
        QTest::newRow("forward, task gone") << "FORWARD" << QString() << QString() << gone << 47 << 33 << 30;
        QTest::newRow("sender deleted") << "SENDER_DELETED" << longText << QString() << longText << 47 << 33 << 30;
        QTest::newRow("all completed") << "ALL_RECEIVER_COMPLETED" << longText << QString() << longText << 47 << 33 << 30;
        QTest::newRow("comment") << "NEW_COMMENT" << QStringLiteral("Task") << longText << longText << 87 << 73 << 70;
        // With a section, the title has its own place and the section is the content, starting at
        // 59. Without one, as in the next row, the title itself becomes the content and moves up
        // to 33.
        QTest::newRow("system with body") << "SYSTEM" << QStringLiteral("News") << longText << longText << 73 << 59 << 30;
        QTest::newRow("system, title only") << "SYSTEM" << longText << QString() << longText << 47 << 33 << 30;
        QTest::newRow("ad") << "AD" << longText << QString() << longText << 44 << -1 << -1;
        // A type the list does not know gets the fixed height with neither content nor icon, even
        // though the notice carries a text.
        QTest::newRow("unknown type") << "SOMETHING_NEW" << longText << QString() << QString() << 60 << -1 << -1;
    }

    void rowHeightsPerType()
    {
        QFETCH(QString, type);
        QFETCH(QString, bodyTitle);
        QFETCH(QString, bodySection);
        QFETCH(QString, measured);
        QFETCH(int, extra);
        QFETCH(int, contentTop);
        QFETCH(int, iconTop);
        const NoticePtr notice = shownNotice(type, bodyTitle, bodySection);
        // Measured apart from the list: a text view as wide as the row's text.
        int textHeight = 0;
        if (!measured.isEmpty()) {
            QVLinkTextView probe;
            // Style and width must be those the cell uses, or the text would wrap at other places
            // and the heights would differ: 314 for an AD, which has no icon, and 290 for the
            // others.
            probe.setPlainLinkedText(measured, type == "AD" ? QVMacAttributesHelper::noticeReminderTitleAttribute()
                                                            : QVMacAttributesHelper::noticeContentAttribute());
            textHeight = probe.heightForText(type == "AD" ? 314 : 290);
            // Guards the comparison below: with a text height of 0 it would check nothing but the
            // fixed part.
            QVERIFY(textHeight > 0);
        }
        // The height is computed from the notice alone, before any cell exists, so it can disagree
        // with the layout. The cell built below at exactly this height is there to catch that.
        const int height = QVNoticeViewController::heightOfNoticeRow(notice.get());
        QCOMPARE(height, textHeight + extra);

        QVNoticeCellView cell(nullptr);
        cell.resize(350, height);
        cell.setNotice(notice, QVDate::now());
        // Anything the cell places below its own height would be cut off in the list. Space left
        // over at the bottom is allowed.
        QVERIFY2(lowestBottom(&cell) <= height, qPrintable(QStringLiteral("%1 > %2").arg(lowestBottom(&cell)).arg(height)));
        if (contentTop >= 0) {
            QVERIFY(cell.contentView());
            QCOMPARE(cell.contentView()->y(), contentTop);
            // The struck-through style of a deleted task is measured in the plain one's spacing.
            QVERIFY(cell.contentView()->height() <= textHeight);
            QCOMPARE(cell.contentView()->toPlainText(), measured);
        }
        // A missing icon counts as -1, which matches the table's mark for types without one.
        QCOMPARE(cell.iconView() ? cell.iconView()->y() : -1, iconTop);
    }

    void textsStayPlain()
    {
        // Read as HTML, this title would come back from toPlainText() as "Update & more". Getting
        // the same string back shows that tags and entities were taken as ordinary characters.
        const QString title = QStringLiteral("<b>Update</b> &amp; more");
        const QString body = QStringLiteral("<i>Read</i> https://example.org/a?b=1&c=2 <script>x</script>");
        QVNoticeCellView cell(nullptr);
        cell.resize(350, 200);
        cell.setNotice(shownNotice(QStringLiteral("SYSTEM"), title, body), QVDate::now());
        QCOMPARE(cell.titleView()->toPlainText(), title);
        QCOMPARE(cell.contentView()->toPlainText(), body);
        QStringList anchors;
        // A link in a QTextDocument is a property of the character format, so each fragment of
        // each block is looked at. The address must be found whole, with its & unchanged and
        // ending at the space, and the markup around it must not produce further anchors.
        for (QTextBlock block = cell.contentView()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor())
                    anchors << it.fragment().charFormat().anchorHref();
            }
        }
        QCOMPARE(anchors, QStringList{"https://example.org/a?b=1&c=2"});

        // The same cell is given a second notice of another type, so setNotice() also has to
        // replace what the first one left.
        NoticePtr forward = shownNotice(QStringLiteral("FORWARD"), QStringLiteral("<u>x</u>"));
        forward->setSenderNickname(QStringLiteral("<img src=x>Eve"));
        cell.setNotice(forward, QVDate::now());
        QCOMPARE(cell.contactLabel()->text(), QStringLiteral("<img src=x>Eve"));
        QCOMPARE(cell.contentView()->toPlainText(), QStringLiteral("<u>x</u>"));
    }

    // Notices come from other people and the service: a click on a link in one asks first, and
    // nothing opens when the user says no.
    void linksInNoticesAskFirst_data()
    {
        // The calls are compared in order: the question comes before the opening, and after a "no"
        // it is the only entry.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("yes") << true << QStringList{"ask", "open https://example.org/a"};
        QTest::newRow("no") << false << QStringList{"ask"};
    }
    void linksInNoticesAskFirst()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, calls);
        // Stands in for the desktop: it notes each request and gives back the chosen answer, so no
        // browser is started. Its calls and answer are its own members; a local class cannot use
        // the variables of the function around it.
        struct Desktop : QVNoteLinkDesktop
        {
            QStringList calls;
            bool answer = true;
            bool openUrl(const QUrl &url) override
            {
                calls << "open " + url.toString();
                return true;
            }
            bool showInFileManager(const QString &path) override
            {
                calls << "show " + path;
                return true;
            }
            bool confirm(const QString &) override
            {
                calls << QStringLiteral("ask");
                return answer;
            }
            void tell(const QString &) override { calls << QStringLiteral("tell"); }
        };
        auto desktop = std::make_shared<Desktop>();
        desktop->answer = answer;
        QVLinkOpener::installDesktop(desktop);
        QVNoticeCellView cell(nullptr);
        cell.resize(350, 200);
        cell.setNotice(shownNotice(QStringLiteral("SYSTEM"), QStringLiteral("News"), QStringLiteral("https://example.org/a")),
                       QVDate::now());
        cell.show();
        // The click needs real positions, so the test waits until the window is on screen and its
        // text has been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        QTextBrowser *content = cell.contentView();
        QTextCursor inside(content->document());
        // Position 3 lies within "https", well inside the link. cursorRect() gives its place in
        // viewport coordinates, and the viewport is also the widget that receives the mouse in a
        // scroll area.
        inside.setPosition(3);
        QTest::mouseClick(content->viewport(), Qt::LeftButton, {}, content->cursorRect(inside).center());
        QCOMPARE(desktop->calls, calls);
        QVLinkOpener::installDesktop(nullptr);
    }

    // A text of megabytes from the service is shown cut.
    void longTextsCut()
    {
        const QString huge = QString(1'000'000, QLatin1Char('y'));
        QVNoticeCellView cell(nullptr);
        cell.resize(350, 200);
        cell.setNotice(shownNotice(QStringLiteral("SYSTEM"), huge, huge), QVDate::now());
        // The cut text is exactly the first QVDisplayTextLimit characters, with no mark added to
        // the end. Title and content are each cut on their own.
        QCOMPARE(cell.titleView()->toPlainText(), huge.left(QVDisplayTextLimit));
        QCOMPARE(cell.contentView()->toPlainText(), huge.left(QVDisplayTextLimit));
    }

    void aClickOnATaskNoticeAsksForItsTask()
    {
        const TaskPtr task = storedTask(QStringLiteral("Send the report"));
        QVERIFY(storedNotice(QStringLiteral("FORWARD"), task->title(), 10, task->uuid(), task->repeatNo()));
        // The new uuid belongs to no stored task and the title is empty, so this notice shows the
        // text for a missing task. Its age of 20 s puts it in row 1, under the live one.
        QVERIFY(storedNotice(QStringLiteral("FORWARD"), QString(), 20, newUuid(), QString()));
        QVNoticeViewController list;
        RecordingDelegate delegate;
        list.setNoticesListDelegate(&delegate);
        list.reloadData();
        QCOMPARE(list.cellAt(0)->contentView()->toPlainText(), QStringLiteral("Send the report"));
        QWidget *viewport = list.cellAt(0)->contentView()->viewport();
        // The point lies near the start of the first line of the text. The result is waited for
        // with QTRY_COMPARE, so the request may also arrive after the click has returned.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 8));
        QTRY_COMPARE(delegate.calls, QStringList{"view " + task->uuid()});
        // A task no longer stored: the host is asked with nothing.
        QCOMPARE(list.cellAt(1)->contentView()->toPlainText(), QVLocalizedString("notice_deleted_or_archived"));
        QTest::mouseClick(list.cellAt(1)->contentView()->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        QTRY_COMPARE(delegate.calls.size(), 2);
        QCOMPARE(delegate.calls.at(1), QStringLiteral("view none"));
    }

    // The pointer over a task notice's text underlines it all, unless the task is gone.
    void hoverUnderlinesALiveTask_data()
    {
        QTest::addColumn<QString>("bodyTitle");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("task stored") << QStringLiteral("Call the plumber") << true;
        QTest::newRow("task gone") << QString() << false;
    }

    void hoverUnderlinesALiveTask()
    {
        QFETCH(QString, bodyTitle);
        QFETCH(bool, underlined);
        QVNoticeCellView cell(nullptr);
        cell.resize(350, 80);
        cell.setNotice(shownNotice(QStringLiteral("FORWARD"), bodyTitle), QVDate::now());
        QVLinkTextView *text = cell.contentView();
        // QTextCursor::charFormat() describes the character before the cursor, so the cursor is
        // set one further on: underlineAt(2) puts it at 3 and reads the character at index 2.
        const auto underlineAt = [text](int position) {
            QTextCursor cursor(text->document());
            cursor.setPosition(position + 1);
            return cursor.charFormat().fontUnderline();
        };
        QVERIFY(!underlineAt(2));
        // Enter and leave are sent to the viewport directly, so the test needs neither a visible
        // window nor the real pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(text->viewport(), &enter);
        QCOMPARE(underlineAt(2), underlined);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(text->viewport(), &leave);
        QVERIFY(!underlineAt(2));
        // Hovering changes the format and must leave the text itself alone.
        QCOMPARE(text->toPlainText(), bodyTitle.isEmpty() ? QVLocalizedString("notice_deleted_or_archived") : bodyTitle);
    }

    void theProgramsPopoverHostsTheList()
    {
        // The factory is installed before the popover is created, and the inner block destroys the
        // popover before the factory is withdrawn. The factory lives on the stack, so its pointer
        // must not stay installed after this function.
        QVDesktopContentFactory factory;
        QVWindowContentFactory::install(&factory);
        {
            QVNoticesPopover popover;
            QVERIFY(dynamic_cast<QVNoticeViewController *>(popover.list()));
        }
        QVWindowContentFactory::install(nullptr);
    }

    // The time texts end at 338, or clear of the scroller where the rows overflow and it lies
    // over their right edge.
    void timeTextsClearOfTheScroller_data()
    {
        // An invitation row is 60 high: three take 180 and fit in the 534 high view, while twelve
        // take 720 and do not.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("fits") << 3 << false;
        QTest::newRow("overflows") << 12 << true;
    }
    void timeTextsClearOfTheScroller()
    {
        QFETCH(int, count);
        QFETCH(bool, scrolls);
        // The ages run from 30 s upwards in steps of a minute, so the rows mix texts of different
        // widths, from "Just now" to "11 minutes ago", and all of them have to keep to the right
        // edge.
        for (int i = 0; i < count; ++i)
            QVERIFY(storedNotice(QStringLiteral("INVITE"), QString(), 60 * i + 30));
        QVNoticeViewController list;
        list.reloadData();
        list.view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.view()));
        // Retried, because the scroller's cover width may settle only after the window is shown.
        // It is 0 while the rows fit.
        QTRY_COMPARE(list.scrollView()->scrollerCoverWidth() > 0, scrolls);
        // The first x that the scroller covers, or the full list width when there is none. right()
        // is the last pixel of the label, so it has to be smaller than this.
        const int right = QVNoticeViewController::listWidth - list.scrollView()->scrollerCoverWidth();
        for (QVNoticeRowView *row : list.rowViews()) {
            const QRect time = row->cell()->timeLabel()->geometry();
            if (scrolls)
                QVERIFY2(time.right() < right, qPrintable(QString::number(time.right())));
            else
                QCOMPARE(time.right() + 1, 338);
        }
    }

    void looksOfEachType()
    {
        const TaskPtr task = storedTask(QStringLiteral("Plan the trip"));
        // The ages rise from call to call, so the rows come out in the order written here. The
        // last is more than a day old and shows a date instead of an age.
        storedNotice(QStringLiteral("SYSTEM"), QStringLiteral("Welcome to Quorva, see https://quorva.example"), 30);
        storedNotice(QStringLiteral("INVITE"), QString(), 90);
        storedNotice(QStringLiteral("ACCEPT"), QString(), 4000);
        storedNotice(QStringLiteral("FORWARD"), task->title(), 8000, task->uuid(), task->repeatNo());
        storedNotice(QStringLiteral("SENDER_DELETED"), task->title(), 9000, task->uuid(), task->repeatNo());
        storedNotice(QStringLiteral("AD"), QStringLiteral("Try the new daily review"), 100000);
        QVNoticeViewController list;
        list.setUnreadCount(2);
        list.reloadData();
        // Row 1 is the invitation. Answering it puts its result in the picture, and with two
        // unread notices the dashed line runs under this same row.
        list.cellAt(1)->agreeBtn()->click();
        list.view()->show();
        QVERIFY(ShellTest::grabToPng(list.view(), QStringLiteral("notices-list")));
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the code moc generates
// for it has to be included below, after the class is complete.
QUORVA_TEST_MAIN(TestQVNoticeViewController)
#include "tst_QVNoticeViewController_widgets.moc"
