/*
 * Shows a list of notes as a grid of buttons and reports clicks to the delegate. setNotes rebuilds
 * the buttons so that m_buttons and m_notes keep the same length and order; the click handlers
 * depend on this, as they find a button's index and pass on the note stored there. The layout and
 * sizeThatFit share one column count, so the size asked for matches the grid drawn.
 */
#include "QVEvernotesView.h"

#include "KWFlip.h"
#include "KXHoverButton.h"
#include "QVEvernoteView.h"

#include <algorithm>

namespace {

// What a button shows and opens of a note.
bool sameShown(const MediaPtr &a, const MediaPtr &b)
{
    // Two null notes are equal here; a null and a real note differ below.
    if (a == b)
        return true;
    return a && b && a->type() == b->type() && a->uuid() == b->uuid() && a->title() == b->title()
           && a->URL() == b->URL();
}

} // namespace

QVEvernotesView::QVEvernotesView(QWidget *parent)
    : QWidget(parent)
{
}

QVEvernotesView::QVEvernotesView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

void QVEvernotesView::setNotes(const QList<MediaPtr> &notes)
{
    // An equal list keeps the existing buttons and also the stored notes, so the delegate goes on
    // receiving the earlier objects.
    if (std::equal(notes.begin(), notes.end(), m_notes.begin(), m_notes.end(), sameShown))
        return;
    m_notes = notes;
    for (QVEvernoteView *button : std::as_const(m_buttons)) {
        // The call may come from a click on one of these buttons, so deleting it at once would
        // destroy the sender while its signal is still running. Until the event loop deletes it,
        // it is disconnected and hidden.
        button->disconnect(this);
        button->deleteButton()->disconnect(this);
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    for (const MediaPtr &note : notes) {
        auto *button = new QVEvernoteView(QRect(0, 0, ButtonWidth, ButtonHeight), this);
        // A null note still gets a button, which keeps the indexes of both lists aligned.
        button->setNoteTitle(note ? note->title() : QString());
        connect(button, &QAbstractButton::clicked, this, [this, button] { pressedNote(button); });
        KXHoverButton *remove = button->deleteButton();
        connect(remove, &QAbstractButton::clicked, this, [this, remove] { pressedDelete(remove); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        m_buttons.append(button);
    }
    layoutButtons();
}

int QVEvernotesView::columns(int width)
{
    // The last column needs no gap after it, hence the extra Gap: width 550 gives 560 / 280 = 2
    // columns, 549 gives 1. The minimum of 1 keeps callers from dividing by zero.
    return std::max(1, (width + Gap) / (ButtonWidth + Gap));
}

QSize QVEvernotesView::sizeThatFit(int width, int height) const
{
    const int count = int(m_buttons.size());
    if (count == 0)
        return {0, 0};
    const int c = columns(width);
    // Five notes at width 550 take 2 columns and 2 + 1 = 3 rows, 3 × 30 + 2 × 10 = 110 high.
    const int rows = count / c + (count % c != 0 ? 1 : 0);
    return {std::min(width, c * ButtonWidth + (c - 1) * Gap), std::min(height, rows * ButtonHeight + (rows - 1) * Gap)};
}

void QVEvernotesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void QVEvernotesView::layoutButtons()
{
    if (m_buttons.isEmpty())
        return;
    // The grid is counted from the top left of a row whose y grows upwards: button i's centre
    // lies at (column × 280 + 135, height − row × 40 − 15); turned once into Qt's y.
    const int c = columns(width());
    const qreal h = height();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int column = i % c;
        const int row = i / c;
        const QPointF centre(column * (ButtonWidth + Gap) + ButtonWidth / 2.0,
                             h - row * (ButtonHeight + Gap) - ButtonHeight / 2.0);
        // With two columns and height 70, button 2 has its centre at (135, 15), so this rectangle
        // starts at y = 0. Flipped, its top is 70 - 0 - 30 = 40, one row down.
        const QRectF up(centre.x() - ButtonWidth / 2.0, centre.y() - ButtonHeight / 2.0, ButtonWidth, ButtonHeight);
        m_buttons.at(i)->setGeometry(KWFlip::rect(up, h).toRect());
    }
}

void QVEvernotesView::pressedNote(QVEvernoteView *button)
{
    const qsizetype index = m_buttons.indexOf(button);
    QVLinkedNotesViewDelegate *delegate = m_delegate.get();
    // A click without a delegate, or from a button no longer in the list, is ignored.
    if (index < 0 || !delegate)
        return;
    delegate->evernotesViewDidSelectNote(m_notes.at(index));
}

void QVEvernotesView::pressedDelete(QObject *control)
{
    // The click comes from the remove control, so its note button is found by comparing pointers;
    // the control itself is not used further.
    const auto found = std::find_if(m_buttons.cbegin(), m_buttons.cend(),
                                    [control](QVEvernoteView *button) { return button->deleteButton() == control; });
    QVLinkedNotesViewDelegate *delegate = m_delegate.get();
    if (found == m_buttons.cend() || !delegate)
        return;
    delegate->evernotesViewDidSelectDeleteNote(m_notes.at(found - m_buttons.cbegin()));
}
