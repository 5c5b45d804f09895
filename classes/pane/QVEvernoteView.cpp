/*
 * Draws a flat button with a note's title and keeps a remove button at its right edge. The
 * constructor styles both and gives the remove button its size; layoutDeleteButton then places it,
 * again after each resize. titleRect reads the remove button's position to limit the title, so
 * that button has to be placed before the title is measured or painted.
 */
#include "QVEvernoteView.h"

#include "KWFont.h"
#include "KWImage.h"
#include "KXHoverButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QVEvernoteView::QVEvernoteView(const QRect &frame, QWidget *parent)
    : KWButton(frame, parent)
{
    m_deleteButton = KXHoverButton::defaultButtonWithFrame(QRect(), this);
    const QPixmap normal = KWImage::imageNamed(QStringLiteral("icon-evernote-remove-ori"), devicePixelRatioF());
    m_deleteButton->setOriginImage(normal);
    m_deleteButton->setImage(normal);
    m_deleteButton->setHoverImage(KWImage::imageNamed(QStringLiteral("icon-evernote-remove-sel"), devicePixelRatioF()));
    // layoutDeleteButton only moves the button and computes from its current size, so the size
    // must be set before it runs.
    m_deleteButton->resize(m_deleteButton->sizeHint());
    m_deleteButton->setToolTip(QString());

    const QColor border(214, 214, 214);
    setBorderCornerRadius(2);
    setBorderColor(border);
    setBottomShadowColor(border);
    setSelectionBottomShadowColor(border);
    setBackgroundColor(Qt::white);
    setSelectionBackgroundColor(QColor(0xF4, 0xF4, 0xF4));
    // No resize event can reach this class's handler during the base constructor, so the first
    // placement is made here.
    layoutDeleteButton();
}

void QVEvernoteView::setNoteTitle(const QString &title)
{
    m_title = title;
    // The title is painted and not set as button text, so assistive tools get it through the
    // accessible name.
    setAccessibleName(title);
    update();
}

KWTextAttributes QVEvernoteView::titleAttributes()
{
    KWTextAttributes attributes;
    attributes.font = KWFont::systemFontOfSize(14);
    attributes.foregroundColor = QColor(17, 17, 17);
    KWParagraphStyle paragraph;
    paragraph.lineBreakMode = KWLineBreakMode::ByTruncatingTail;
    paragraph.alignment = Qt::AlignLeft;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

QRectF QVEvernoteView::titleRect() const
{
    if (m_title.isEmpty())
        return {};
    const QSizeF text = titleAttributes().size(m_title);
    // The limit is a width and not a right edge. With the remove button at x = 250 it is 230, so a
    // long title runs from 10 to 240. On a very narrow button it stops at 0, and paintEvent then
    // draws no title.
    const qreal widest = std::max<qreal>(0, m_deleteButton->x() - 20);
    const float y = float((height() - text.height()) / 2 - 1);
    return {10, y, std::min(text.width(), widest), text.height()};
}

void QVEvernoteView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), borderCornerRadius(), borderCornerRadius());
    // The clip keeps background and border inside the rounded corners.
    painter.setClipPath(clip);
    drawBackground(painter);
    drawBorder(painter);
    const QRectF title = titleRect();
    if (!title.isEmpty())
        titleAttributes().draw(painter, title, m_title);
}

void QVEvernoteView::resizeEvent(QResizeEvent *event)
{
    KWButton::resizeEvent(event);
    layoutDeleteButton();
}

void QVEvernoteView::layoutDeleteButton()
{
    const QSize size = m_deleteButton->size();
    m_deleteButton->move(width() - 4 - size.width(), (height() - size.height()) / 2);
}
