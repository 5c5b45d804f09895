#pragma once

#include "KXLocalAttachmentTextView.h"

// The notes view of the edit windows: plain text with links (QVNoteLinks). Pasted or dropped
// text comes in as plain text only, so no link enters except the files dropped through the
// delegate (KXLocalAttachmentTextViewDelegate) and the stored links shown again; text typed
// after a link is not part of it; a click on a link (press and release on the same link, without
// dragging) is announced instead of placing the caret.
class QVNotesTextView : public KXLocalAttachmentTextView
{
    Q_OBJECT
public:
    explicit QVNotesTextView(QWidget *parent = nullptr);

    // The address of the link at the point of the viewport, or a null text.
    QString linkAt(const QPoint &viewportPoint) const;

Q_SIGNALS:
    void linkClicked(const QString &address);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void typingFormatChanged(const QTextCharFormat &format);
    // The id of the link under the point, 0 for none.
    qint64 linkIdAt(const QPoint &viewportPoint) const;

    qint64 m_pressedLinkId = 0;
    QPoint m_pressPoint;
};
