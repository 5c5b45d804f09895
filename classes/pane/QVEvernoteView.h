#pragma once

#include "KWButton.h"
#include "KWTextAttributes.h"

class KXHoverButton;

// One button of the linked-notes row: a white flat button 270 × 30 with a grey border, the
// note's title drawn from x = 10 (cut at the tail, never under the remove control) and a remove
// control whose right edge is 4 from the button's, centred vertically.
class QVEvernoteView : public KWButton
{
    Q_OBJECT
public:
    explicit QVEvernoteView(const QRect &frame, QWidget *parent = nullptr);

    void setNoteTitle(const QString &title);
    const QString &noteTitle() const { return m_title; }
    KXHoverButton *deleteButton() const { return m_deleteButton; }

    // The title's style: the system font of 14 px in #111111, cut at the tail, left aligned.
    static KWTextAttributes titleAttributes();
    // Where the title is drawn: from x = 10, as wide as the text but ending 20 before the remove
    // control at most, vertically centred one pixel high. Empty without a title.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutDeleteButton();

    QString m_title;
    KXHoverButton *m_deleteButton = nullptr;
};
