/*
 * Picks the image and title for the present state and lays them out. drawWithFrame passes to
 * drawInteriorWithFrame, which calls the virtual drawImage and drawTitle, the points where a
 * subclass can step in. showsAlternate is the single decision behind the shown image, title and
 * attributes, and the layout works from the shown image, so the title's place follows the state
 * too.
 */
#include "KWButtonCell.h"

#include <QPainter>
#include <QWidget>

namespace {
constexpr qreal kImageInset = 2;
constexpr qreal kTitleGap = 2;

// A momentary-change button shows its alternate image and title while pressed, a switch while
// on; a momentary-light button never.
bool showsAlternate(const KWButtonCell &cell)
{
    if (cell.buttonType() == KWButtonCell::SwitchButton)
        return cell.state() == 1;
    return cell.isHighlighted() && cell.buttonType() == KWButtonCell::MomentaryChangeButton;
}

} // namespace

QPixmap KWButtonCell::shownImage() const
{
    // Image and title fall back separately: a switch that is on and has just an alternate title
    // keeps its normal image.
    return showsAlternate(*this) && !m_alternateImage.isNull() ? m_alternateImage : m_image;
}

QString KWButtonCell::shownTitle() const
{
    return showsAlternate(*this) && !m_alternateTitle.isEmpty() ? m_alternateTitle : m_title;
}

KWTextAttributes KWButtonCell::shownTitleAttributes() const
{
    // Tests the alternate title and not its attributes, so the attributes answered belong to the
    // title that shownTitle answers.
    return showsAlternate(*this) && !m_alternateTitle.isEmpty() ? m_alternateTitleAttributes : m_titleAttributes;
}

QRectF KWButtonCell::imageRectForBounds(const QRectF &frame) const
{
    // Logical size, not pixels: a 32 by 32 pixmap with a device pixel ratio of 2 takes 16 by 16,
    // and in a frame 22 high it starts 3 below the top.
    const QSizeF size = shownImage().deviceIndependentSize();
    return QRectF(frame.left() + kImageInset, frame.top() + (frame.height() - size.height()) / 2, size.width(),
                  size.height());
}

QRectF KWButtonCell::titleRectForBounds(const QRectF &frame) const
{
    if (shownImage().isNull())
        return frame;
    const QRectF image = imageRectForBounds(frame);
    // In a frame from 0 to 100, an image 16 wide spans 2 to 18, so the title starts at 20 and is
    // 80 wide.
    return QRectF(image.right() + kTitleGap, frame.top(), frame.right() - image.right() - kTitleGap, frame.height());
}

void KWButtonCell::drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView)
{
    drawInteriorWithFrame(painter, frame, controlView);
}

void KWButtonCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView)
{
    const QPixmap image = shownImage();
    if (!image.isNull())
        drawImage(painter, image, imageRectForBounds(frame), controlView);
    const QString title = shownTitle();
    if (!title.isEmpty())
        drawTitle(painter, title, shownTitleAttributes(), titleRectForBounds(frame), controlView);
}

void KWButtonCell::drawImage(QPainter &painter, const QPixmap &image, const QRectF &frame, QWidget *controlView)
{
    Q_UNUSED(controlView);
    // The source rectangle is in the pixmap's own pixels and the target in logical units, so a
    // high-density pixmap is scaled to fit.
    painter.drawPixmap(frame, image, image.rect());
}

QRectF KWButtonCell::drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes,
                               const QRectF &frame, QWidget *controlView)
{
    // Works on a copy and fills gaps only: a paragraph style or font given in the attributes wins
    // over the centred style and the control's font.
    KWTextAttributes shown = attributes;
    if (!shown.paragraphStyle) {
        KWParagraphStyle centred;
        centred.alignment = Qt::AlignHCenter;
        centred.lineBreakMode = KWLineBreakMode::ByClipping;
        shown.paragraphStyle = centred;
    }
    if (controlView && !shown.font)
        shown.font = controlView->font();
    shown.draw(painter, frame, title);
    return frame;
}
