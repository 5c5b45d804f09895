/*
 * Drives the kit's text views, text fields and round label with made-up drops, clicks and focus
 * changes, then compares what their delegates logged and what the widgets report. One helper plays
 * a whole drag and drop and another finds the point to click for a given character. The delegate
 * structs append a short word for each call to one list, so a test checks the order and number of
 * calls as well as their kind. Views built on a text edit get their mouse and drop events through
 * the viewport, while fields get them directly.
 */
#include "QuorvaTest.h"

#include "KWClickableTextView.h"
#include "KWHoverAndClickTextView.h"
#include "KWRoundLabel.h"
#include "KWTakeEventsSecureTextField.h"
#include "KXTextView.h"
#include "KXWrapTextField.h"
#include "QVTextField.h"

#include <QMimeData>
#include <QTextCursor>
#include <QUrl>

namespace {

struct DropDelegate : KXLocalAttachmentTextViewDelegate
{
    // Has three states: empty means that the delegate gives no opinion, which is not the same as
    // refusing with false.
    std::optional<bool> answer;
    QList<QUrl> dropped;
    std::optional<bool> performDragOperation(const QMimeData *data, KXLocalAttachmentTextView *) override
    {
        dropped = data->urls();
        return answer;
    }
};

// Serves two kinds of view with one log; the words differ, so a call from the wrong interface
// would show.
struct ClickDelegate : KWHoverAndClickTextViewDelegate, KWClickableTextViewDelegate
{
    QStringList calls;
    // Sets the answer to a double click; the call is logged whatever the answer is.
    bool takeDoubleClick = false;
    void didClickHoverAndClickTextView(KWHoverAndClickTextView *) override { calls << "click"; }
    bool didDoubleClickHoverAndClickTextView(KWHoverAndClickTextView *) override
    {
        calls << "double";
        return takeDoubleClick;
    }
    void clickableTextViewClicked(KWClickableTextView *) override { calls << "clickable"; }
    bool rightMouseDown(KWClickableTextView *, QMouseEvent *) override
    {
        calls << "right";
        return true;
    }
};

struct TakeEvents : KWTakeEventsTextFieldDelegate, KWTakeEventsSecureTextFieldDelegate
{
    QStringList calls;
    void takeEventsTextFieldDidClick(KWTakeEventsTextField *) override { calls << "click"; }
    void takeEventsTextFieldBecomeFirstResponder(KWTakeEventsTextField *) override { calls << "focus"; }
    void takeEventsSecureTextFieldDidClick(KWTakeEventsSecureTextField *) override { calls << "secure click"; }
    // The secure calls carry their own prefix, because one object listens to both fields and their
    // order is compared in a single list.
    void takeEventsSecureTextFieldBecomeFirstResponder(KWTakeEventsSecureTextField *) override { calls << "secure focus"; }
};

// Drops `data` on the view's text area; answers whether the drop was accepted.
bool drop(QTextEdit *view, QMimeData *data)
{
    const QPoint point(10, 10);
    // Qt sends a drop only after the drag was accepted on entering. A refusal here returns early,
    // so the view never sees a drop event.
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dropped);
    return dropped.isAccepted();
}

// The centre of the character at `index` of a text view, in viewport coordinates.
QPoint characterCentre(QTextEdit *view, int index)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(index);
    const QRect left = view->cursorRect(cursor);
    cursor.setPosition(index + 1);
    const QRect right = view->cursorRect(cursor);
    // Halfway between the caret before the character and the caret after it: carets at x = 10 and
    // x = 18 give 14. Both must be on the same line, and `index + 1` must be a valid position, so
    // the last usable index is the text's length minus one.
    return QPoint((left.x() + right.x()) / 2, left.center().y());
}

} // namespace

class TestKXLocalAttachmentTextView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileDrops_data()
    {
        QTest::addColumn<bool>("withDelegate");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no delegate: success") << false << std::optional<bool>() << true;
        // A delegate that gives no opinion counts as success, just like having no delegate; only
        // an explicit false refuses the drop.
        QTest::newRow("delegate without an answer: success") << true << std::optional<bool>() << true;
        QTest::newRow("delegate accepts") << true << std::optional<bool>(true) << true;
        QTest::newRow("delegate refuses") << true << std::optional<bool>(false) << false;
    }

    void fileDrops()
    {
        QFETCH(bool, withDelegate);
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, accepted);
        KXLocalAttachmentTextView view;
        view.resize(200, 100);
        DropDelegate delegate;
        delegate.answer = answer;
        if (withDelegate)
            view.setDelegate(&delegate);
        QMimeData data;
        // Nothing here creates the file: only its URL travels with the drop.
        const QUrl file = QUrl::fromLocalFile(QuorvaTest::homeDirectory() + "/note.txt");
        data.setUrls({file});
        // In the refusing row the delegate still receives the URLs, so the refusal comes at the
        // drop and not when the drag enters.
        QCOMPARE(drop(&view, &data), accepted);
        if (withDelegate)
            QCOMPARE(delegate.dropped, QList<QUrl>{file});
        QVERIFY(view.toPlainText().isEmpty());   // the files are the delegate's, not text
    }

    void unregisteredTypeIsRefused()
    {
        KXLocalAttachmentTextView view;
        // Registering one type narrows what the view takes, so the plain text below is refused.
        view.registerForDraggedTypes({KXLocalAttachmentTextView::FileNamesType});
        DropDelegate delegate;
        view.setDelegate(&delegate);
        QMimeData data;
        data.setText(QStringLiteral("words"));
        QVERIFY(!drop(&view, &data));
        QVERIFY(delegate.dropped.isEmpty());
    }

    // The attachment view hides its placeholder while focused; the bordered text view keeps it.
    void placeholders()
    {
        QWidget window;
        auto *first = new QLineEdit(&window);   // takes the focus when the window opens
        first->move(0, 120);
        auto *attachment = new KXLocalAttachmentTextView(&window);
        auto *bordered = new KXTextView(&window);
        attachment->setGeometry(0, 0, 200, 50);
        bordered->setGeometry(0, 60, 200, 50);
        attachment->setPlaceholderText(QStringLiteral("Add a note"));
        bordered->setPlaceholderText(QStringLiteral("Add a comment"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Both views are empty and unfocused at this point, which is the state where both show the
        // placeholder.
        QVERIFY(attachment->showsPlaceholder());
        QVERIFY(bordered->showsPlaceholder());
        attachment->setFocus();
        QVERIFY(!attachment->showsPlaceholder());
        bordered->setFocus();
        QVERIFY(bordered->showsPlaceholder());
        // Done while the view still has the focus, so it is the text and not a focus change that
        // hides the placeholder.
        bordered->setPlainText(QStringLiteral("x"));
        QVERIFY(!bordered->showsPlaceholder());
    }

    void hoverClicks_data()
    {
        QTest::addColumn<bool>("dotBorder");
        QTest::addColumn<qint64>("hoveredLocation");
        QTest::addColumn<int>("character");
        QTest::addColumn<QStringList>("calls");
        // "Open link": the first five characters underlined.
        QTest::newRow("underlined character") << false << qint64(0) << 1 << QStringList{"click"};
        QTest::newRow("plain character") << false << qint64(0) << 7 << QStringList{};
        // The character is underlined, yet the click is not reported: the hovered range has to be
        // valid as well.
        QTest::newRow("hovered range not found") << false << KWHoverAndClickTextView::NotFound << 1 << QStringList{};
        // A dotted border overrides both conditions, so a plain character with no hovered range
        // still counts.
        QTest::newRow("dotted border: anywhere") << true << KWHoverAndClickTextView::NotFound << 7 << QStringList{"click"};
    }

    void hoverClicks()
    {
        QFETCH(bool, dotBorder);
        QFETCH(qint64, hoveredLocation);
        QFETCH(int, character);
        QFETCH(QStringList, calls);
        KWHoverAndClickTextView view;
        view.resize(300, 60);
        view.setPlainText(QStringLiteral("Open link"));
        QTextCursor cursor(view.document());
        cursor.setPosition(0);
        // Moving with KeepAnchor selects characters 0 to 4, "Open " with its space. Character 1 is
        // inside the selection and character 7, the "n" of "link", is outside.
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        cursor.mergeCharFormat(underline);
        // The range is a location and a length, not a start and an end.
        view.setHoveredRange({hoveredLocation, 5});
        view.setIsDotBorder(dotBorder);
        ClickDelegate delegate;
        view.setClickDelegate(&delegate);
        view.show();
        const QPoint point = characterCentre(&view, character);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(delegate.calls, calls);
        // The press still reaches the text view: the caret moved to the click.
        QVERIFY(view.textCursor().position() >= character);
    }

    void doubleClicks()
    {
        KWHoverAndClickTextView view;
        view.resize(300, 60);
        view.setPlainText(QStringLiteral("word"));
        // With the dotted border any point counts, so the test need not look for an underlined
        // character.
        view.setIsDotBorder(true);
        ClickDelegate delegate;
        view.setClickDelegate(&delegate);
        view.show();
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!delegate.calls.contains("double"));   // not allowed yet
        // The first attempt may have logged plain clicks, so the list is emptied before the second
        // one. For the same reason the test looks for "double" in the list instead of comparing
        // all of it.
        delegate.calls.clear();
        view.setAllowDoubleClick(true);
        delegate.takeDoubleClick = true;
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(delegate.calls.contains("double"));
    }

    void hoverRestylesTheText()
    {
        KWHoverAndClickTextView view;
        view.setPlainText(QStringLiteral("Due today"));
        QTextCharFormat normal, hover;
        normal.setForeground(Qt::black);
        hover.setForeground(Qt::blue);
        hover.setFontUnderline(true);
        view.setAttributes(normal);
        view.setHoverAttributes(hover);
        // Called directly, so the test does not depend on where the real pointer is.
        view.mouseEntered();
        QTextCursor cursor(view.document());
        // A cursor's format is that of the character before it, so position 3 reads the last
        // letter of "Due".
        cursor.setPosition(3);
        QVERIFY(cursor.charFormat().fontUnderline());
        view.mouseExited();
        cursor.setPosition(3);
        QVERIFY(!cursor.charFormat().fontUnderline());
        // The colour is checked too, because leaving must bring back the normal format and not
        // merely remove the underline.
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::black));
    }

    void clickableText()
    {
        KWClickableTextView view;
        view.resize(300, 60);
        view.setPlainText(QStringLiteral("see more"));
        QTextCursor cursor(view.document());
        cursor.setPosition(4);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        QTextCharFormat clickable;
        // A clickable range is marked by a custom property on the characters and not by their
        // look. Here it covers positions 4 to 8, the word "more".
        clickable.setProperty(KWClickableTextView::ClickableFlag, true);
        cursor.mergeCharFormat(clickable);
        ClickDelegate delegate;
        view.setDelegate(&delegate);
        view.show();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, characterCentre(&view, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, characterCentre(&view, 5));
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, characterCentre(&view, 5));
        // Three clicks give two calls: character 1 is in "see" and carries no mark, while
        // character 5 is in "more" and answers the left and the right button differently.
        QCOMPARE(delegate.calls, (QStringList{"clickable", "right"}));
    }

    void takeEventsFields()
    {
        QWidget window;
        auto *field = new KWTakeEventsTextField(&window);
        auto *secure = new KWTakeEventsSecureTextField(&window);
        field->setGeometry(0, 0, 100, 20);
        secure->setGeometry(0, 30, 100, 20);
        TakeEvents delegate;
        field->setFieldDelegate(&delegate);
        secure->setDelegate(&delegate);
        field->setText(QStringLiteral("abc"));
        // Setting the text leaves the caret at its end, so it is moved to the start; otherwise a
        // click past the text could not be seen to move it.
        field->setCursorPosition(0);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // x = 90 is aimed past the short text "abc", where an ordinary line edit would put the
        // caret at 3.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(90, 10));
        QTest::mouseClick(secure, Qt::LeftButton, {}, QPoint(10, 10));
        // In both fields the focus is reported before the click. The click on the second field
        // adds no further call from the first.
        QCOMPARE(delegate.calls, (QStringList{"focus", "click", "secure focus", "secure click"}));
        QCOMPARE(field->cursorPosition(), 0);   // the click did not place the caret
        QCOMPARE(secure->echoMode(), QLineEdit::Password);
    }

    void textFieldColoursFollowTheFocus()
    {
        QWidget window;
        auto *field = new QVTextField(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        field->setBorderColor(Qt::gray);
        field->setBorderhighlightColor(Qt::blue);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Gives the focus to the other field first, so that the colours below are surely those of
        // the unfocused state.
        other->setFocus();
        QCOMPARE(field->currentFillColor(), field->backgroundColor());
        QCOMPARE(field->currentBorderColor(), QColor(Qt::gray));
        field->setFocus();
        QCOMPARE(field->currentFillColor(), field->selectedBackgroundColor());
        QCOMPARE(field->currentBorderColor(), QColor(Qt::blue));
        QCOMPARE(field->borderRadius(), 0.0f);
    }

    void wrapFieldFitsItsText()
    {
        struct RightClicks : KXWrapTextFieldDelegate
        {
            int count = 0;
            bool rightMouseDown(KXWrapTextField *, QMouseEvent *) override
            {
                ++count;
                return true;
            }
        } delegate;
        KXWrapTextField field;
        field.setWordWrap(true);
        field.resize(120, 20);
        field.setText(QStringLiteral("one line"));
        const int oneLine = field.intrinsicContentSize().height();
        field.setText(QStringLiteral("a text long enough to need several lines at this width"));
        // The width is the field's own 120 and not the text's; wrapping at that width is what
        // makes the height grow.
        QCOMPARE(field.intrinsicContentSize().width(), 120);
        QVERIFY(field.intrinsicContentSize().height() > 2 * oneLine);
        field.setDelegate(&delegate);
        field.show();
        // Without a point QTest clicks the widget's centre.
        QTest::mouseClick(&field, Qt::RightButton);
        QCOMPARE(delegate.count, 1);
    }

    void roundLabelSize()
    {
        const KWRoundLabel empty(QString(), QPoint(4, 5));
        // The point is the label's top left corner, and an empty label still measures 16 by 16.
        QCOMPARE(empty.geometry(), QRect(4, 5, 16, 16));
        const KWRoundLabel three(QStringLiteral("12"), QPoint(0, 0));
        // Text widens the label beyond 16 while the height stays fixed, so a longer number
        // stretches it sideways only.
        QVERIFY(three.width() > 16);
        QCOMPARE(three.height(), 16);
    }
};

QUORVA_TEST_MAIN(TestKXLocalAttachmentTextView)
#include "tst_KXLocalAttachmentTextView_widgets.moc"
