#pragma once

#include "KWDelegatePointer.h"
#include "MediaProtocol.h"
#include "QVProjectPageParts.h"

#include <QList>
#include <QWidget>

class QVEvernoteView;

// The row of a task's or project's linked notes: one QVEvernoteView button per note, 270 × 30,
// in a grid with gaps of 10, filled row by row from the top left. A click on a button asks the
// delegate to open its note, a click on its remove control to remove the link; the row does
// neither itself (without a delegate clicks do nothing) and changes only when its notes are set
// again. The embedding view hands the notes over, asks sizeThatFit for the width it has and
// places the row; it keeps the row out of its layout while there are no notes.
class QVEvernotesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 270;
    static constexpr int ButtonHeight = 30;
    static constexpr int Gap = 10;

    explicit QVEvernotesView(QWidget *parent = nullptr);
    explicit QVEvernotesView(const QRect &frame, QWidget *parent = nullptr);

    // Shows the notes in this order. A list equal to the shown one (same notes with the same
    // titles and addresses, in the same order) keeps the buttons; any other replaces them all.
    void setNotes(const QList<MediaPtr> &notes);
    const QList<MediaPtr> &notes() const { return m_notes; }
    const QList<QVEvernoteView *> &evernoteViews() const { return m_buttons; }

    // Not owned (a QObject delegate is forgotten once destroyed).
    void setDelegate(QVLinkedNotesViewDelegate *delegate) { m_delegate.set(delegate); }
    QVLinkedNotesViewDelegate *delegate() const { return m_delegate.get(); }

    // The columns that fit a width: (width + 10) / 280, at least 1.
    static int columns(int width);
    // The size the row needs within `width` × `height`: zero without notes; else as wide as all
    // columns that fit (used or not) and as high as the rows of buttons, each at most the given.
    QSize sizeThatFit(int width, int height = QWIDGETSIZE_MAX) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();
    void pressedNote(QVEvernoteView *button);
    void pressedDelete(QObject *control);

    QList<MediaPtr> m_notes;
    QList<QVEvernoteView *> m_buttons;
    KWDelegatePointer<QVLinkedNotesViewDelegate> m_delegate;
};
