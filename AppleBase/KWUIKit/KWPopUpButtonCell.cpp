/*
 * Paints the button in layers: the background fill, a three-part image for the pressed or normal
 * state, then the title, left-aligned and clipped.
 */
#include "KWPopUpButtonCell.h"

#include "KWImage.h"

#include <QPainter>
#include <QWidget>

void KWPopUpButtonCell::drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView)
{
    painter.fillRect(frame, m_backgroundColor.isValid() ? m_backgroundColor : QColor(Qt::white));
    const QString state = isHighlighted() ? QStringLiteral("sel") : QStringLiteral("ori");
    KWImage::drawThreePartImage(painter, frame, QStringLiteral("btn-dropdown-left-") + state,
                                QStringLiteral("btn-dropdown-mid-") + state,
                                QStringLiteral("btn-dropdown-right-") + state);
    if (title().isEmpty())
        return;
    KWTextAttributes attributes = titleAttributes();
    // The control's font is used only when the title brings none. It is set before measuring, so
    // the height used for centring belongs to the text that is drawn.
    if (controlView && !attributes.font)
        attributes.font = controlView->font();
    const QSizeF size = attributes.size(title());
    KWParagraphStyle left;
    left.alignment = Qt::AlignLeft;
    left.lineBreakMode = KWLineBreakMode::ByClipping;
    attributes.paragraphStyle = left;
    // Text 14 high in a frame 22 high starts 4 below the frame's top.
    const qreal y = float((frame.height() - size.height()) * 0.5);
    attributes.draw(painter, QRectF(frame.x() + 10, frame.y() + y, frame.width() - 10, size.height()), title());
}
