/*
 * Measures each key press, input-method commit and paste or drop before the editor changes. The
 * handlers work out how many units would come in and pass the number to admits, which takes off
 * the selection and asks the virtual admitsLength. On a no, the refused handler runs and the input
 * is dropped whole. setText does not go through that check. Line spacing is a block format of the
 * document, so it is merged in again after the text is replaced.
 */
#include "QVCommentInputView.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <cmath>

namespace {

constexpr qreal commentLineSpacing = 10;
constexpr qreal commentContainerInset = 10;

} // namespace

QVCommentInputView::QVCommentInputView(QWidget *parent)
    : QVCommentInputView(commentLineSpacing, commentContainerInset, parent)
{
}

QVCommentInputView::QVCommentInputView(qreal lineSpacing, qreal containerInset, QWidget *parent)
    : KXTextView(parent)
    , m_lineSpacing(lineSpacing)
{
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(containerInset);
    applyParagraphStyle();
}

void QVCommentInputView::setText(const QString &text)
{
    {
        // Both the replacement and the format merge can raise textChanged. Listeners get one
        // signal instead, sent below once text and spacing are in place.
        const QSignalBlocker quiet(this);
        setPlainText(text);
        applyParagraphStyle();
    }
    Q_EMIT textChanged();
}

void QVCommentInputView::applyParagraphStyle()
{
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

int QVCommentInputView::fittingHeight(int minimumHeight) const
{
    QTextDocument *doc = document();
    // Height depends on where lines wrap, so the document is laid out at the inner width first. A
    // laid-out height of 54 with spacing 10 gives 44, or the minimum if that is larger.
    doc->setTextWidth(width() - 2 * frameWidth());
    // The spacing follows every line, the last too; the box ends at the last line's text.
    return qMax(minimumHeight, int(std::ceil(doc->size().height() - m_lineSpacing)));
}

bool QVCommentInputView::admitsLength(int currentLength, int newLength)
{
    Q_UNUSED(currentLength);
    return newLength <= maxLength;
}

bool QVCommentInputView::admits(int insertedLength)
{
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    // With 1020 units in the box and 6 selected, inserting 10 gives 1020 - 6 + 10 = 1024 and
    // passes; inserting 11 is refused.
    if (admitsLength(int(toPlainText().size()), int(toPlainText().size()) - selected + insertedLength))
        return true;
    if (m_refused)
        m_refused();
    return false;
}

void QVCommentInputView::keyPressEvent(QKeyEvent *event)
{
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    int inserted = 0;
    // The text of Return is a control character that isPrint rejects, so it is counted by key
    // code, as one unit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        inserted = command ? 0 : 1;
    else if (!command && !event->text().isEmpty() && event->text().at(0).isPrint())
        inserted = int(event->text().size());
    // Arrows, Backspace and Delete leave the count at 0 and skip the check, so a full box can
    // still be edited.
    if (inserted > 0 && !admits(inserted)) {
        event->accept();
        return;
    }
    KXTextView::keyPressEvent(event);
}

void QVCommentInputView::inputMethodEvent(QInputMethodEvent *event)
{
    // The commit replaces the selection (or the range the event names) with its text.
    const int replaced = qMax(0, event->replacementLength());
    const int inserted = int(event->commitString().size());
    // A commit of 3 units over a named range of 2 counts as 1.
    if (inserted > 0 && !admits(inserted - replaced)) {
        // Drop the commit but keep the editor out of composing.
        QInputMethodEvent cleared;
        KXTextView::inputMethodEvent(&cleared);
        event->accept();
        return;
    }
    KXTextView::inputMethodEvent(event);
}

bool QVCommentInputView::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void QVCommentInputView::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    const QString text = source->text();
    if (!admits(int(text.size())))
        return;
    // Inserting through the cursor replaces the selection, which admits has already deducted.
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}
