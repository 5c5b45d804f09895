// The comments view of a task: the time texts around their boundaries with a fixed clock, the
// heights of its forms, the 1024-unit limit by keys and paste, blank and failed posts, Ctrl+S,
// half-typed text across resets, cuts that keep surrogate pairs whole, and links through the
// shared opener.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"
#include "QuorvaTestAlerts.h"

#include "Contact.h"
#include "KWImageButton.h"
#include "QVAlertUtils.h"
#include "QVAvatarImageView.h"
#include "QVCommentInputView.h"
#include "QVDBContact.h"
#include "QVDBTaskComment.h"
#include "QVLinkOpener.h"
#include "QVLinkTextView.h"
#include "QVLocalizedString.h"
#include "QVNoteLinkOpener.h"
#include "QVStyledLabel.h"
#include "QVTaskCommentView.h"
#include "QVUserAccount.h"
#include "TaskComment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

namespace {

using ShellTest::newUuid;

// Stands in for the desktop behind the link opener: nothing is opened, and the calls land in one
// list as a word plus its argument. Because the kinds of call share that list, a single comparison
// checks both what happened and in which order, such as the question before the opening.
class RecordingDesktop final : public QVNoteLinkDesktop
{
public:
    QStringList calls;
    bool openUrl(const QUrl &url) override
    {
        calls << QStringLiteral("open ") + url.toString();
        return true;
    }
    bool showInFileManager(const QString &path) override
    {
        calls << QStringLiteral("show ") + path;
        return true;
    }
    // Answers yes, so a link that is asked about still goes on to openUrl(). The text of the
    // question is dropped; only the fact that it was asked is recorded.
    bool confirm(const QString &) override
    {
        calls << QStringLiteral("ask");
        return true;
    }
    void tell(const QString &message) override { calls << QStringLiteral("tell ") + message; }
};

// Keeps the height reports in order as (old, new) pairs. The part that reports is ignored, so use
// one recorder for one view, or the pairs can't be told apart.
class RecordingHeights final : public QVTaskCommentPartDelegate
{
public:
    QList<QPair<int, int>> reports;
    void commentViewDidChangeHeight(QVTaskCommentPart *, int oldHeight, int newHeight) override
    {
        reports.append({oldHeight, newHeight});
    }
};

// Builds a comment in memory only; nothing is saved and no task is set on it. Tests hand it
// straight to resetComments(), so storedComments() will not find it.
TaskCommentPtr comment(const QString &author, const QString &content, const QVDate &created,
                       const QString &authorEmail = QString())
{
    auto made = std::make_shared<TaskComment>();
    made->setUuid(newUuid());
    made->setAuthor(author);
    made->setAuthorEmail(authorEmail);
    made->setContent(content);
    made->setCreated(created);
    return made;
}

// The first row below the widget, in its parent's coordinates. This is one more than
// QRect::bottom(): a view at y 10 with height 36 gives 46, so gaps can be added to it directly.
int bottomOf(const QWidget *view)
{
    return view->y() + view->height();
}

// Reads the store and not the view, so a test can tell a saved comment from one that is merely
// shown. The current database is dereferenced, so a test that swaps it out must put it back before
// calling this.
QList<TaskCommentPtr> storedComments(const TaskPtr &task)
{
    return QVDatabase::current()->dbComment().findByTaskId(task->uuid(), task->repeatNo());
}

} // namespace

// The tests share m_now, which init() sets once before each of them. Views get it through their
// clock, so the age of a comment can't drift while a slow test runs.
class tst_QVTaskCommentView : public QObject
{
    Q_OBJECT

    QVDate m_now;

    // A trashed task gets m_now as its trash time, set through the callback handed to storeTask(),
    // so init() must have run first.
    TaskPtr task(const QString &title = QStringLiteral("Plan the trip"), bool trashed = false)
    {
        return ShellTest::storeTask(title, QVTaskAttributeNext, [&](Task &t) {
            if (trashed)
                t.setTrashed(m_now);
        });
    }

    // The view has no parent, is 500 wide and starts with height 0; the widths in the layout
    // checks and the old height 0 in forms() come from here. The delegate is passed as a plain
    // pointer, so tests declare the recorder before the view and it is destroyed after it.
    std::unique_ptr<QVTaskCommentView> view(RecordingHeights *heights = nullptr)
    {
        auto made = std::make_unique<QVTaskCommentView>(QRect(10, 0, 500, 0));
        // The lambda reads m_now at each call instead of copying it, so a later change of m_now
        // would reach views already made.
        made->setClock([this] { return m_now; });
        made->setViewDelegate(heights);
        return made;
    }

private Q_SLOTS:
    // Set once for the whole run, since it is the alert class that is replaced and not a single
    // alert. The recorded messages are shared by all tests, which is why init() clears them.
    void initTestCase() { QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>(); }

    // The order matters: the store is opened first because the contact is saved into the current
    // database, and the global data is reloaded only once the contact is there.
    void init()
    {
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        m_now = QVDate::now();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("me"));
        account.setEmail(QStringLiteral("me@example.org"));
        account.setNickname(QStringLiteral("Mia"));
        auto contact = std::make_shared<Contact>();
        contact->setUuid(newUuid());
        contact->setName(QStringLiteral("Bob"));
        contact->setEmail(QStringLiteral("bob@example.org"));
        contact->setUserId(QStringLiteral("bob"));
        // Bob is the one other person the tests expect to see by name. The "stranger" of forms()
        // has no contact record, and his comments are left out.
        contact->setStatus(QString(QVStrContactStatusPassed));
        QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
        QVGlobalData::sharedInstance().reloadData();
        QuorvaTest::RecordingAlertView::messages().clear();
    }
    // Qt Test runs this after a failed test too, so the account and the store don't leak into the
    // next one.
    void cleanup()
    {
        QVUserAccount::resetCurrentAccount();
        RuleTest::closeRuleStore();
    }

    // Seconds before the fixed now → the time text.
    void timeText_data()
    {
        // The rows sit on both sides of each change of unit. Ages are cut down to whole units, not
        // rounded: 119 s is still 1 minute and 7199 s still 1 hour, while 59.9 s must not become a
        // minute. A time in the future counts as no age at all.
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in the future") << -300.0 << "Just now";
        QTest::newRow("now") << 0.0 << "Just now";
        QTest::newRow("59 s") << 59.0 << "Just now";
        QTest::newRow("59.9 s") << 59.9 << "Just now";
        QTest::newRow("60 s") << 60.0 << "1 minute ago";
        QTest::newRow("119 s") << 119.0 << "1 minute ago";
        QTest::newRow("120 s") << 120.0 << "2 minutes ago";
        QTest::newRow("3599 s") << 3599.0 << "59 minutes ago";
        QTest::newRow("3600 s") << 3600.0 << "1 hour ago";
        QTest::newRow("7199 s") << 7199.0 << "1 hour ago";
        QTest::newRow("7200 s") << 7200.0 << "2 hours ago";
        QTest::newRow("86399 s") << 86399.0 << "23 hours ago";
        // From a full day on, the date replaces the age: 86400 s before 12/14/2026 10:30 is the
        // same time on the day before.
        QTest::newRow("86400 s") << 86400.0 << "12/13/2026 10:30";
    }
    void timeText()
    {
        QFETCH(double, secondsAgo);
        QFETCH(QString, expected);
        // A literal date instead of m_now, so that the last row can spell out the date it expects.
        const QVDate now = RuleTest::localDate(2026, 12, 14, 10, 30);
        const QVDate written = QVDate::fromTimeIntervalSince1970(now.timeIntervalSince1970() - secondsAgo);
        QCOMPARE(QVTaskCommentView::formatCommentTime(written, now), expected);
    }

    // The view reads its own clock, not the system's.
    void shownTimeFollowsTheClock()
    {
        const TaskPtr shown = task();
        auto comments = view();
        comments->resetComments({comment("me", "Booked", QVDate::fromTimeIntervalSince1970(m_now.timeIntervalSince1970() - 7200))}, shown);
        QCOMPARE(comments->blocks().size(), 1);
        QCOMPARE(comments->blocks().at(0).time->text(), QStringLiteral("2 hours ago"));
        // The time text ends 20 short of the view's right edge, at x 480, however wide the text
        // itself is.
        QCOMPARE(comments->blocks().at(0).time->x() + comments->blocks().at(0).time->width(), 500 - 20);
    }

    void cutToLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 units
        QTest::newRow("within") << "abc" << 5 << "abc";
        QTest::newRow("exactly") << "abcde" << 5 << "abcde";
        QTest::newRow("longer") << "abcdef" << 5 << "abcde";
        // The limit of 5 falls between the two halves of the pair, which fill units 5 and 6. The
        // whole pair goes, so the result is 4 units long, shorter than the limit.
        QTest::newRow("pair across the end") << QString("abcd" + face + "x") << 5 << "abcd";
        // Three letters and the pair make exactly 5 units, so the pair stays whole and only the
        // "x" is cut.
        QTest::newRow("pair just inside") << QString("abc" + face + "x") << 5 << QString("abc" + face);
        // When not even the first character fits, the result is empty instead of half a pair.
        QTest::newRow("only a pair, limit 1") << face << 1 << "";
    }
    void cutToLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(QVTaskCommentView::cutToLimit(text, limit), expected);
    }

    // The forms: heights, what is shown, and which comments are left out.
    void forms_data()
    {
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<QStringList>("authors");   // "me", "bob", "mail:<address>" or "stranger"
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("input");
        QTest::newRow("open, none") << false << QStringList{} << QStringList{} << true;
        QTest::newRow("open, mine and a contact's") << false << QStringList{"me", "bob"} << QStringList{"Mia", "Bob"} << true;
        // Strangers stand before and after Bob, so the position checks also show that a comment
        // left out leaves no gap: Bob's block starts where a first block does.
        QTest::newRow("a stranger is left out wherever he stands")
            << false << QStringList{"stranger", "bob", "stranger"} << QStringList{"Bob"} << true;
        QTest::newRow("an address alone names nobody") << false << QStringList{"mail:eve@example.org"} << QStringList{} << true;
        QTest::newRow("trashed, none") << true << QStringList{} << QStringList{} << false;
        QTest::newRow("trashed, two") << true << QStringList{"me", "bob"} << QStringList{"Mia", "Bob"} << false;
    }
    void forms()
    {
        QFETCH(bool, trashed);
        QFETCH(QStringList, authors);
        QFETCH(QStringList, names);
        QFETCH(bool, input);
        const TaskPtr shown = task(QStringLiteral("Plan the trip"), trashed);
        QList<TaskCommentPtr> list;
        for (const QString &author : authors) {
            // The part after "mail:" (5 characters) becomes the author's address, while the author
            // id is "someone", which matches neither the account nor the contact.
            if (author.startsWith("mail:"))
                list << comment("someone", "Hi", m_now, author.mid(5));
            else
                list << comment(author, "Line one\nline two", m_now);
        }
        RecordingHeights heights;
        auto comments = view(&heights);
        comments->resetComments(list, shown);

        // The title counts the comments handed in, not the blocks shown: with two strangers and
        // Bob it reads "Comments (3)" above a single block.
        QCOMPARE(comments->commentsTitle()->text(), QStringLiteral("Comments (%1)").arg(authors.size()));
        QCOMPARE(comments->topOfCommentsBackground(), bottomOf(comments->commentsTitle()) + 12);
        QStringList shownNames;
        // The running top of the next block. A block's text starts 42 below its top and the next
        // block 40 below that text, so a text of height h moves it on by 82 + h. After the loop it
        // is the place where the input must start.
        int top = comments->topOfCommentsBackground() + 10;
        for (const QVTaskCommentView::Block &block : comments->blocks()) {
            shownNames << block.name->text();
            QCOMPARE(block.avatar->geometry(), QRect(10, top, 36, 36));
            QCOMPARE(block.name->pos(), QPoint(60, top));
            QCOMPARE(block.text->geometry().topLeft(), QPoint(60, top + 42));
            QCOMPARE(block.text->width(), 500 - 80);
            QVERIFY(block.text->height() > 0);
            top = bottomOf(block.text) + 40;
        }
        QCOMPARE(shownNames, names);

        // The input may be missing altogether, hence the null check first. isVisibleTo() is used
        // because the view is never shown here, and isVisible() would be false in either case.
        QCOMPARE(comments->commentTextView() && comments->commentTextView()->isVisibleTo(comments.get()), input);
        if (input) {
            QCOMPARE(comments->ownAvatar()->geometry(), QRect(10, top, 36, 36));
            QCOMPARE(comments->commentTextView()->geometry(), QRect(60, top, 500 - 70, 36));
            QCOMPARE(comments->buttonBar()->y(), bottomOf(comments->commentTextView()) + 10);
            QCOMPARE(comments->height(), bottomOf(comments->buttonBar()) + 10);
            QVERIFY(!comments->postButton()->isEnabled());
            QCOMPARE(comments->hintLabel()->text(), QStringLiteral("(Ctrl+S)"));
            QCOMPARE(bottomOf(comments->postButton()), 28);
            QCOMPARE(comments->postButton()->x() + comments->postButton()->width(), 500 - 10);
        } else if (authors.isEmpty()) {
            // Without an input the bottom margin depends on what stands last: 22 below the title
            // if there are no comments, 10 below the last text otherwise. The other branch calls
            // last(), so a trashed row with authors needs at least one who is shown.
            QCOMPARE(comments->height(), bottomOf(comments->commentsTitle()) + 22);
        } else {
            QCOMPARE(comments->height(), bottomOf(comments->blocks().last().text) + 10);
        }
        // One reset gives exactly one report, from 0 to the final height; reporting steps in
        // between would fail here.
        QCOMPARE(heights.reports, (QList<QPair<int, int>>{{0, comments->height()}}));
    }

    // Typing and pasting at and past the limit: refused whole, with the alert.
    void limit_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<QString>("how");   // "key", "paste" or "commit"
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("taken");
        // Each row is a sum against 1024: 1023 + 1 fits, 1020 + 5 does not. A Return counts as one
        // unit and a surrogate pair as two, so 1023 plus a pair makes 1025 and is refused.
        QTest::newRow("key to the limit") << 1023 << "key" << "a" << true;
        QTest::newRow("key past the limit") << 1024 << "key" << "a" << false;
        QTest::newRow("Return past the limit") << 1024 << "key" << "\n" << false;
        QTest::newRow("paste to the limit") << 1020 << "paste" << "abcd" << true;
        QTest::newRow("paste one past is refused whole") << 1020 << "paste" << "abcde" << false;
        QTest::newRow("paste of a pair past the limit") << 1023 << "paste" << QString::fromUtf8("\xF0\x9F\x98\x80") << false;
        QTest::newRow("input method commit to the limit") << 1022 << "commit" << "ab" << true;
        QTest::newRow("input method commit past the limit") << 1023 << "commit" << "ab" << false;
    }
    void limit()
    {
        QFETCH(int, present);
        QFETCH(QString, how);
        QFETCH(QString, added);
        QFETCH(bool, taken);
        const TaskPtr shown = task();
        auto comments = view();
        comments->resetComments({}, shown);
        QVCommentInputView *input = comments->commentTextView();
        const QString before(present, QLatin1Char('x'));
        input->setText(before);
        // The expected text is the old one with the addition at its end, so the cursor has to
        // stand there before anything is entered.
        input->moveCursor(QTextCursor::End);
        if (how == "key") {
            if (added == "\n")
                QTest::keyClick(input, Qt::Key_Return);
            else
                QTest::keyClicks(input, added);
        } else if (how == "paste") {
            // The paste goes through the clipboard and Ctrl+V, so the key binding is tested along
            // with the limit.
            QApplication::clipboard()->setText(added);
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        } else {
            // An input method delivers finished text in an event of its own, not as key presses,
            // so a limit checked in the key handling alone would miss it.
            QInputMethodEvent commit;
            commit.setCommitString(added);
            QApplication::sendEvent(input, &commit);
        }
        QCOMPARE(input->text(), taken ? before + added : before);
        // A refusal brings up the alert exactly once, and an entry that is taken brings up none.
        QCOMPARE(QuorvaTest::RecordingAlertView::messages(),
                 taken ? QStringList{} : QStringList{QStringLiteral("A comment can be at most 1024 characters long.")});
    }

    // Replacing a selection counts only what stays.
    void pasteOverSelectionAtTheLimit()
    {
        auto comments = view();
        comments->resetComments({}, task());
        QVCommentInputView *input = comments->commentTextView();
        input->setText(QString(1024, QLatin1Char('x')));
        QTextCursor cursor = input->textCursor();
        cursor.setPosition(0);
        // Selects the first 3 of 1024 units. Pasting 3 more gives 1024 - 3 + 3 = 1024, which fits;
        // counting the selected text as well would give 1027 and a refusal.
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        input->setTextCursor(cursor);
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        input->paste();
        QCOMPARE(input->text(), QStringLiteral("abc") + QString(1021, QLatin1Char('x')));
        QVERIFY(QuorvaTest::RecordingAlertView::messages().isEmpty());
    }

    void blankPosts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("newlines and tabs") << "\n\t \n" << false;
        // Blank text is recognised for the check only; what is saved keeps its leading spaces and
        // final newline.
        QTest::newRow("text between spaces is stored as typed") << "  Done \n" << true;
    }
    void blankPosts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        const TaskPtr shown = task();
        RecordingHeights heights;
        auto comments = view(&heights);
        comments->resetComments({}, shown);
        comments->commentTextView()->setText(typed);
        // The button is enabled even for blanks, so the refusal has to come from posting itself.
        QVERIFY(comments->postButton()->isEnabled());
        // Drops the reports from the reset and from setting the text, so that only those caused by
        // the post are counted.
        heights.reports.clear();
        comments->postButton()->click();
        const QList<TaskCommentPtr> saved = storedComments(shown);
        QCOMPARE(saved.size(), stored ? 1 : 0);
        QCOMPARE(comments->blocks().size(), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(saved.first()->content(), typed);
            QCOMPARE(saved.first()->author(), QStringLiteral("me"));
            QCOMPARE(comments->commentTextView()->text(), QString());
            QVERIFY(!comments->postButton()->isEnabled());
            QCOMPARE(comments->commentsTitle()->text(), QStringLiteral("Comments (1)"));
            QCOMPARE(comments->blocks().first().text->toPlainText(), typed);
            // A post adds a block and empties the input, both of which can change the height, yet
            // the host must hear of it once, with the final height.
            QCOMPARE(heights.reports.size(), 1);
            QCOMPARE(heights.reports.last().second, comments->height());
        } else {
            QCOMPARE(comments->commentTextView()->text(), typed);
            QVERIFY(heights.reports.isEmpty());
        }
    }

    // A save that fails keeps the text, shows no comment and says so.
    void failedPostKeepsTheText()
    {
        const TaskPtr shown = task();
        auto comments = view();
        comments->resetComments({}, shown);
        comments->commentTextView()->setText(QStringLiteral("Call the hotel"));
        const int height = comments->height();
        const std::shared_ptr<QVDatabase> store = QVDatabase::current();
        // With no current database the save must fail. No check stands between the two swaps: a
        // failing one would return at once and leave the later steps without a store.
        QVDatabase::replaceCurrent(nullptr);
        comments->postComment();
        QVDatabase::replaceCurrent(store);
        QCOMPARE(comments->commentTextView()->text(), QStringLiteral("Call the hotel"));
        QVERIFY(comments->blocks().isEmpty());
        QVERIFY(comments->comments().isEmpty());
        QCOMPARE(comments->commentsTitle()->text(), QStringLiteral("Comments (0)"));
        QCOMPARE(comments->height(), height);
        QCOMPARE(QuorvaTest::RecordingAlertView::messages(),
                 QStringList{QStringLiteral("The comment could not be saved. Your text is kept; please try again.")});
        QVERIFY(storedComments(shown).isEmpty());
    }

    // Ctrl+S posts while the keyboard is in the comments view, and only then.
    void ctrlSPostsFromTheViewOnly()
    {
        const TaskPtr shown = task();
        QWidget window;
        window.resize(600, 400);
        auto *comments = new QVTaskCommentView(QRect(10, 0, 500, 0), &window);
        comments->setClock([this] { return m_now; });
        auto *elsewhere = new QLineEdit(&window);
        elsewhere->move(10, 360);
        comments->resetComments({}, shown);
        window.show();
        window.activateWindow();
        // Shortcuts and focus need an active window, so the test waits for it before it sends any
        // key.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        comments->commentTextView()->setText(QStringLiteral("Tickets bought"));

        elsewhere->setFocus();
        // Focus can arrive through the event loop, so it is waited for. The same keys are then
        // sent to a neighbour in the same window, which shows that the shortcut is not valid
        // window-wide.
        QTRY_VERIFY(elsewhere->hasFocus());
        QTest::keyClick(elsewhere, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(storedComments(shown).isEmpty());

        comments->makeToFirstResponder();
        QTRY_VERIFY(comments->isEditing());
        QTest::keyClick(comments->commentTextView(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(storedComments(shown).size(), 1);
        QCOMPARE(comments->commentTextView()->text(), QString());
        ShellTest::grabToPng(&window, QStringLiteral("task-comments-posted"));
    }

    // Half-typed text stays while the same task is shown again, and only then.
    void halfTypedText_data()
    {
        QTest::addColumn<QString>("next");   // "same", "same copy", "other", "other instance"
        QTest::addColumn<bool>("kept");
        QTest::newRow("same task") << "same" << true;
        QTest::newRow("same task read again") << "same copy" << true;
        QTest::newRow("another task") << "other" << false;
        // The repeat number is part of a task's identity: the uuid is the same here, but the text
        // must still go.
        QTest::newRow("another instance of the task") << "other instance" << false;
    }
    void halfTypedText()
    {
        QFETCH(QString, next);
        QFETCH(bool, kept);
        const TaskPtr first = task();
        auto comments = view();
        comments->resetComments({}, first);
        comments->commentTextView()->setText(QStringLiteral("line\nline\nline"));
        TaskPtr second = first;
        if (next == "same copy") {
            second = QVDatabase::current()->dbTask().findById(first->uuid(), QString());
            // Makes sure the store gave back a different object, so that a view comparing pointers
            // instead of ids would fail this row.
            QVERIFY(second && second.get() != first.get());
        } else if (next == "other") {
            second = task(QStringLiteral("Pack"));
        } else if (next == "other instance") {
            second = std::make_shared<Task>(*first);
            // A copy in memory with only the repeat number changed; it is not saved, as the view
            // is simply handed the object.
            second->setRepeatNo(QStringLiteral("20261215"));
        }
        comments->resetComments({}, second);
        QCOMPARE(comments->commentTextView()->text(), kept ? QStringLiteral("line\nline\nline") : QString());
        QCOMPARE(comments->postButton()->isEnabled(), kept);
        // Three lines make the input taller than its 36 for one line. When the text is dropped,
        // the height must fall back as well, and the bar below must follow.
        QCOMPARE(comments->commentTextView()->height() > 36, kept);
        QCOMPARE(comments->height(), bottomOf(comments->buttonBar()) + 10);
    }

    // The input grows with its text and the host hears the view grow by as much.
    void growingInputReportsHeight()
    {
        RecordingHeights heights;
        auto comments = view(&heights);
        comments->resetComments({}, task());
        const int start = comments->height();
        heights.reports.clear();
        comments->commentTextView()->setText(QStringLiteral("one\ntwo\nthree"));
        QVERIFY(comments->commentTextView()->height() > 36);
        QCOMPARE(heights.reports, (QList<QPair<int, int>>{{start, comments->height()}}));
        // All of the view's growth comes from the input: whatever it gains above 36 is what the
        // view gains, since the gaps around the button bar stay as they are.
        QCOMPARE(comments->height() - start, comments->commentTextView()->height() - 36);
        QCOMPARE(comments->buttonBar()->y(), bottomOf(comments->commentTextView()) + 10);
    }

    // Comment texts are shown as typed: markup stays text, addresses become links.
    void commentTextIsPlain()
    {
        auto comments = view();
        const QString content = QStringLiteral("<b>bold?</b> see https://example.org/a?b=1 or write to bob@example.org");
        comments->resetComments({comment("bob", content, m_now)}, task());
        QTextBrowser *text = comments->blocks().at(0).text;
        QCOMPARE(text->toPlainText(), content);
        // With openLinks off, the browser doesn't follow a link by itself and only emits
        // anchorClicked, which leaves the decision to the opener.
        QVERIFY(!text->openLinks());
        QStringList anchors;
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    anchors << it.fragment().charFormat().anchorHref();
        // The links keep the order of the text. The query stays part of the web address, and the
        // mail address gets a "mailto:" that the visible text doesn't have.
        QCOMPARE(anchors, (QStringList{"https://example.org/a?b=1", "mailto:bob@example.org"}));
    }

    // A click on a link in a comment goes through the shared opener and its filter; the links of
    // another user's comment are asked about first.
    void clickedLinkGoesThroughTheOpener_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QStringList>("calls");
        const QString refused = QStringLiteral("tell ") + QVLocalizedString("text_link_refused_msg");
        QTest::newRow("own comment") << "me" << QStringList{"open https://example.org", refused};
        // Two links are clicked but there is a single "ask": the javascript link is refused before
        // the user is asked about it, even in another user's comment.
        QTest::newRow("another user's comment") << "bob" << QStringList{"ask", "open https://example.org", refused};
    }
    void clickedLinkGoesThroughTheOpener()
    {
        QFETCH(QString, author);
        QFETCH(QStringList, calls);
        // The test keeps its own share of the recorder, so the calls can still be read after the
        // opener has let go of it.
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        auto comments = view();
        comments->resetComments({comment(author, "x", m_now)}, task());
        QTextBrowser *text = comments->blocks().at(0).text;
        // The signal is emitted directly, so no place in the laid-out text has to be hit with the
        // mouse; what runs is whatever the view connected to it.
        Q_EMIT text->anchorClicked(QUrl(QStringLiteral("https://example.org")));
        Q_EMIT text->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        // Taken out before the comparison, because a failing QCOMPARE returns and would leave the
        // recorder installed for the tests that follow.
        QVLinkOpener::installDesktop(nullptr);
        QCOMPARE(desktop->calls, calls);
    }

    // A picture of the view with comments, for a look.
    void picture()
    {
        QWidget window;
        window.resize(520, 520);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF0));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *comments = new QVTaskCommentView(QRect(10, 10, 500, 0), &window);
        comments->setClock([this] { return m_now; });
        const double now = m_now.timeIntervalSince1970();
        // The two ages show both kinds of relative time in the picture: 7300 s reads "2 hours ago"
        // and 30 s "Just now".
        comments->resetComments({comment("bob", "Which hotel did you pick? See https://example.org/hotels", QVDate::fromTimeIntervalSince1970(now - 7300)),
                                 comment("me", "The one by the station.\nBooked for two nights.", QVDate::fromTimeIntervalSince1970(now - 30))},
                                task());
        comments->commentTextView()->setText(QStringLiteral("Half typed"));
        window.show();
        // The one check here is that grabToPng() reports success; how the view looks is left to
        // the eye.
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("task-comments")));
    }
};

QUORVA_TEST_MAIN(tst_QVTaskCommentView)
#include "tst_QVTaskCommentView_widgets.moc"
