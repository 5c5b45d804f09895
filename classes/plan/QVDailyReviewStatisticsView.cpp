/*
 * Paints one day's task counts as a ring and its hours as bars, and hands the same drawing on as a
 * picture. The setters only store values; paintEvent later works out the ring pieces and time
 * figures afresh from them and draws from back to front. Positions down the page in the ring and
 * the chart are fixed numbers, while positions across follow the view's width. The share button
 * grabs the painted view and gives the image to a sharing panel. The view owns that panel while
 * the popup manager refers to it, so an open panel must be dismissed before it is replaced or
 * destroyed.
 */
#include "QVDailyReviewStatisticsView.h"

#include "DailyReview.h"
#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFlip.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWTextAttributes.h"
#include "QVDailyStatistics.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVSharingViewController.h"

#include <QPainter>
#include <QPainterPath>

using namespace QVDailyStatistics;

namespace {

// Heights are measured downwards from the top of the view. The ring spans 320 - 150 = 170 to 470,
// so its top is level with the first legend dot and it ends above the separator at 529.5.
constexpr float kRingCentreY = 320;
constexpr float kOuterRadius = 150;
constexpr float kInnerRadius = 70;
constexpr float kGridWidth = 424;
// The axis line is 2 points thick around 1019 and covers 1018 to 1020, so bars ending at 1018
// stand on its upper edge. Move the two values together.
constexpr float kBarBottom = 1018;
constexpr float kAxisBottom = 1019;
constexpr float kAxisTop = 653;
constexpr float kTimeTitleTop = 570;

// The ring, its legend and the labels beside thin segments take their colours from here, which
// keeps them matching. The return after the switch is reached only by a value outside the three
// cases and gives an invalid colour.
QColor shareColour(Share share)
{
    switch (share) {
    case Share::Completed:
        return KWColor::colorFromRGB(0x00971C);
    case Share::Uncompleted:
        return KWColor::colorFromRGB(0xFF9000);
    case Share::Deferred:
        return KWColor::colorFromRGB(0x0081E4);
    }
    return {};
}

QColor estimatedColour() { return KWColor::colorFromRGB(0x68C1FF); }
QColor spentColour() { return KWColor::colorFromRGB(0x0081E4); }

KWTextAttributes style(const QFont &font, quint64 rgb)
{
    KWTextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = KWColor::colorFromRGB(rgb);
    return attributes;
}

KWTextAttributes titleStyle()
{
    KWTextAttributes attributes = style(KWFont::boldSystemFontOfSize(16), 0x808080);
    attributes.shadow = KWShadow{KWColor::whiteColorWithAlpha(0.8f), QPointF(0, -1)};
    return attributes;
}
KWTextAttributes sectionStyle() { return style(KWFont::boldSystemFontOfSize(14), 0x505050); }
KWTextAttributes labelStyle() { return style(KWFont::systemFontOfSize(14), 0x808080); }
KWTextAttributes ringLabelStyle() { return style(KWFont::boldSystemFontOfSize(16), 0xFFFFFF); }

// Draws the text with its top left at `origin`, on one line.
void drawText(QPainter &painter, const KWTextAttributes &attributes, const QString &text, const QPointF &origin)
{
    attributes.draw(painter, QRectF(origin, attributes.size(text)), text);
}

QRectF circleRect(const QPointF &centre, float radius)
{
    return {centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius};
}

// The outline of a ring band between the two radii from `start` to `end` (clockwise on screen).
QPainterPath bandPath(const QPointF &centre, float outer, float inner, float start, float end)
{
    QPainterPath path;
    // Qt counts positive angles counter-clockwise, hence the conversion. The path runs along the
    // outer arc, then back along the inner one with the opposite sweep. arcTo adds the straight
    // edge at `end` by itself, and closeSubpath adds the one at `start`.
    path.arcMoveTo(circleRect(centre, outer), KWFlip::angle(start));
    path.arcTo(circleRect(centre, outer), KWFlip::angle(start), KWFlip::angle(end - start));
    path.arcTo(circleRect(centre, inner), KWFlip::angle(end), KWFlip::angle(start - end));
    path.closeSubpath();
    return path;
}

// The 8-point pen runs along radii 154 and 66, so it whitens 150 to 158 and 62 to 70 and leaves
// the band its full thickness. On the straight edges it takes 4 points from either side, which
// makes a gap 8 points wide between neighbours. The fill must come first, or it would cover the
// edge.
void drawSegment(QPainter &painter, const QPointF &centre, const RingPiece &piece)
{
    painter.fillPath(bandPath(centre, kOuterRadius, kInnerRadius, piece.startAngle, piece.endAngle),
                     shareColour(piece.share));
    // A white edge 4 points wider on each side leaves a gap between neighbouring segments.
    painter.strokePath(bandPath(centre, kOuterRadius + 4, kInnerRadius - 4, piece.startAngle, piece.endAngle),
                       QPen(Qt::white, 8));
}

// A full ring has no neighbours, and the white edges of drawSegment would cut a slit across it.
// The odd-even rule leaves the inner circle unpainted.
void drawFullRing(QPainter &painter, const QPointF &centre, const RingPiece &piece)
{
    QPainterPath path;
    path.addEllipse(circleRect(centre, kOuterRadius));
    path.addEllipse(circleRect(centre, kInnerRadius));
    path.setFillRule(Qt::OddEvenFill);
    painter.fillPath(path, shareColour(piece.share));
}

// The ring's texts go on after every segment and its white edges, so that no edge of a later
// segment cuts through a text. A text on the ring is white; one outside it (beside a segment too
// thin to hold it) takes its segment's colour.
void drawRingLabels(QPainter &painter, const QPointF &centre, const QList<RingPiece> &pieces)
{
    const KWTextAttributes onRing = ringLabelStyle();
    QList<QSizeF> sizes;
    for (const RingPiece &piece : pieces)
        sizes.append(onRing.size(piece.label));
    const QList<RingLabelPlace> places = ringLabelPlaces(pieces, centre, kOuterRadius, kInnerRadius, sizes);
    for (qsizetype i = 0; i < pieces.size() && i < places.size(); ++i) {
        // A fresh copy for each label, so that a segment's colour does not carry over to the next
        // one.
        KWTextAttributes attributes = onRing;
        if (!places[i].inside)
            attributes.foregroundColor = shareColour(pieces[i].share);
        attributes.draw(painter, places[i].rect, pieces[i].label);
    }
}

// A legend entry: a dot in the colour and its label beside it.
void drawTip(QPainter &painter, const QString &label, const QPointF &at, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(at, QSizeF(16, 16)));
    drawText(painter, labelStyle(), label, {at.x() + 26, at.y() - 2});
    // The brush is cleared so that the rim does not tint the whole dot. Inset by half a point and
    // 15 wide, the 1-point rim stays within the 16-point dot.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(KWColor::blackColorWithAlpha(0.1f), 1));
    painter.drawEllipse(QRectF(at.x() + 0.5, at.y() + 0.5, 15, 15));
}

// The bar grows upwards from the axis, and its label is centred 5 points above it. With a bar 100
// high and a text 20 high, the bar starts at 918 and the text runs from 893 to 913. A text wider
// than the 32-point bar sticks out equally on both sides.
void drawBar(QPainter &painter, float x, const QColor &colour, float hours, float scale)
{
    const float height = barHeight(hours, scale);
    painter.fillRect(QRectF(x, kBarBottom - height, 32, height), colour);
    KWTextAttributes attributes = style(KWFont::boldSystemFontOfSize(16), 0);
    attributes.foregroundColor = colour;
    const QString text = barLabel(hours);
    const QSizeF size = attributes.size(text);
    drawText(painter, attributes, text, {x + (32 - size.width()) / 2, kBarBottom - height - (size.height() + 5)});
}

QPen dashedPen(const QColor &colour)
{
    QPen pen(colour, 1);
    // Dash lengths count in pen widths, so at width 1 this gives 2 points drawn and 2 left out.
    pen.setDashPattern({2, 2});
    return pen;
}

} // namespace

QVDailyReviewStatisticsView::QVDailyReviewStatisticsView(const QRect &frame, QWidget *parent)
    : KWFlippedView(parent)
{
    setGeometry(frame);
    m_shareButton = new KWCellButton(this);
    m_shareButton->setButtonImage(KWImage::imageNamed(QStringLiteral("icon-review-share-ori")));
    m_shareButton->setAlternateImage(KWImage::imageNamed(QStringLiteral("icon-review-share-sel")));
    m_shareButton->setFocusPolicy(Qt::NoFocus);
    m_shareButton->resize(32, 32);
    // The frame was set before the button existed, and Qt holds back a hidden widget's resize
    // event until it is shown, so the first placing is done here.
    placeShareButton();
    // The panel opens on the press, as the button acts on mouse-down.
    connect(m_shareButton, &QAbstractButton::pressed, this, &QVDailyReviewStatisticsView::showServicePicker);
}

QVDailyReviewStatisticsView::~QVDailyReviewStatisticsView()
{
    // This runs before m_sharing is destroyed, so the manager is not left with a dead controller.
    // The comparison spares a popup that belongs to someone else.
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (m_sharing && manager.currentViewController() == m_sharing.get())
        manager.dismissPopupWindow();
}

void QVDailyReviewStatisticsView::placeShareButton()
{
    // The 32-point button keeps 24 points to the right edge. Its middle, 18 + 16 = 34, is also the
    // middle of the title band (10 to 58).
    m_shareButton->move(width() - 56, 18);
}

void QVDailyReviewStatisticsView::resizeEvent(QResizeEvent *event)
{
    KWFlippedView::resizeEvent(event);
    placeShareButton();
}

void QVDailyReviewStatisticsView::setPerformance(const std::shared_ptr<DailyReview> &performance)
{
    m_performance = performance;
    m_maxTime = hourScale(performance.get());
    // This only schedules a repaint, so counts set before control returns to the event loop are
    // still drawn with this record.
    update();
}

QImage QVDailyReviewStatisticsView::statisticsImage()
{
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the view is not on screen, and restoring from that would leave the button hidden for good.
    const bool shown = !m_shareButton->isHidden();
    m_shareButton->hide();
    const QImage image = grab().toImage();
    m_shareButton->setVisible(shown);
    return image;
}

void QVDailyReviewStatisticsView::showServicePicker()
{
    // The assignment below destroys the previous controller, so its panel has to be closed first.
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (m_sharing && manager.currentViewController() == m_sharing.get())
        manager.dismissPopupWindow();
    m_sharing = std::make_unique<QVSharingViewController>();
    m_sharing->setUrlOpener(m_urlOpener);
    m_sharing->setShareItems({statisticsImage()});
    manager.popupViewController(m_sharing.get(), m_shareButton, QVDropWindowManager::AlignRight, Qt::white, 4,
                                false);
}

void QVDailyReviewStatisticsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    drawStatisticsTitle(painter);
    drawTaskStatistics(painter);
    drawSeparatorLine(painter);
    drawTimeStatistics(painter);
}

void QVDailyReviewStatisticsView::drawBackground(QPainter &painter) const
{
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(KWColor::blackColorWithAlpha(0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    // Half-point offsets put the 1-point lines on whole pixels. The frame's lower edge lies at
    // height - 1.5 and the extra line at height - 0.5, which makes the bottom border two points
    // thick.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 2));
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void QVDailyReviewStatisticsView::drawStatisticsTitle(QPainter &painter) const
{
    painter.fillRect(QRectF(10, 10, width() - 20, 48), KWColor::colorFromRGB(0xF7F7F7));
    const QString title = QVLocalizedString(lskey_statistics);
    const QSizeF size = titleStyle().size(title);
    drawText(painter, titleStyle(), title, {(width() - size.width()) / 2, (48 - size.height()) / 2 + 10});
}

void QVDailyReviewStatisticsView::drawTaskStatistics(QPainter &painter) const
{
    const QString title = QVLocalizedString(lskey_task_statistics);
    drawText(painter, sectionStyle(), title, {(width() - sectionStyle().size(title).width()) / 2, 98});

    const qreal tipX = width() - 146;
    drawTip(painter, QVLocalizedString(lskey_completed), {tipX, 170}, shareColour(Share::Completed));
    drawTip(painter, QVLocalizedString(lskey_uncompleted), {tipX, 206}, shareColour(Share::Uncompleted));
    drawTip(painter, QVLocalizedString(lskey_deferred), {tipX, 242}, shareColour(Share::Deferred));

    const QPointF centre(width() / 2.0, kRingCentreY);
    const QList<RingPiece> pieces = ringPieces(m_completedCount, m_uncompletedCount, m_deferredCount);
    for (const RingPiece &piece : pieces) {
        if (piece.fullRing)
            drawFullRing(painter, centre, piece);
        else
            drawSegment(painter, centre, piece);
    }
    drawRingLabels(painter, centre, pieces);
}

void QVDailyReviewStatisticsView::drawSeparatorLine(QPainter &painter) const
{
    painter.setPen(dashedPen(KWColor::colorFromRGB(0xC0C0C0)));
    painter.drawLine(QPointF(10, 529.5), QPointF(width() - 10, 529.5));
}

void QVDailyReviewStatisticsView::drawTimeStatistics(QPainter &painter) const
{
    // The grid is centred and then moved 6 points left. In a view 600 wide, x0 is 88 - 6 = 82.
    const float x0 = (float(width()) - kGridWidth) / 2 - 6;
    // The section's title, placed below the separator as the task section's is below the title
    // band.
    const QString title = QVLocalizedString(lskey_time_statistics);
    drawText(painter, sectionStyle(), title, {(width() - sectionStyle().size(title).width()) / 2, kTimeTitleTop});
    const QColor grid = KWColor::colorFromRGB(0xE5E5E5);
    painter.setPen(QPen(grid, 1));
    // Six solid lines from 658.5 to 958.5; the seventh step, 1018.5, is the axis itself. The
    // dashed lines fall halfway between, 30 points lower.
    for (int i = 0; i < 6; ++i)
        painter.drawLine(QPointF(x0, 658.5 + 60 * i), QPointF(x0 + kGridWidth, 658.5 + 60 * i));
    painter.setPen(dashedPen(grid));
    for (int i = 0; i < 6; ++i)
        painter.drawLine(QPointF(x0, 688.5 + 60 * i), QPointF(x0 + kGridWidth, 688.5 + 60 * i));
    QPen axis(KWColor::colorFromRGB(0x999999), 2);
    // Qt's default bevel join would cut off the corner where the two axes meet.
    axis.setJoinStyle(Qt::MiterJoin);
    painter.setPen(axis);
    painter.drawPolyline(QPolygonF{QPointF(x0, kAxisTop), QPointF(x0, kAxisBottom), QPointF(x0 + kGridWidth, kAxisBottom)});
    // Seven labels for six steps, from the bottom up: step 0 sits at the axis and step 6 at 659,
    // beside the top grid line.
    for (int i = 0; i <= 6; ++i) {
        const QString text = scaleLabel(m_maxTime, i);
        const QSizeF size = labelStyle().size(text);
        drawText(painter, labelStyle(), text,
                 {x0 - (size.width() + 8), kAxisBottom - 60.0 * i - size.height() / 2 - 1});
    }

    const qreal tipX = width() - 146;
    drawTip(painter, QVLocalizedString(lskey_estimated), {tipX, 658}, estimatedColour());
    drawTip(painter, QVLocalizedString(lskey_spent), {tipX, 694}, spentColour());

    const TimeFigures figures = timeFigures(m_performance.get());
    // Offsets from x0. Each pair is 64 wide, so 58, 180 and 302 leave equal gaps of 58 before,
    // between and after the pairs across the 424 points.
    const struct
    {
        float offset;
        float estimated;
        float spent;
        const char *key;
    } pairs[] = {
        {58, figures.totalEstimated, figures.totalSpent, lskey_total},
        {180, figures.maxEstimated, figures.maxSpent, lskey_max},
        {302, figures.averageEstimated, figures.averageSpent, lskey_average},
    };
    // Both bars use m_maxTime, the scale of the axis labels, so they can be read against the grid.
    // The caption is centred where the two bars meet: with x0 at 82, the first pair starts at 140
    // and 172, and its caption is centred on 172.
    for (const auto &pair : pairs) {
        drawBar(painter, x0 + pair.offset, estimatedColour(), pair.estimated, m_maxTime);
        drawBar(painter, x0 + pair.offset + 32, spentColour(), pair.spent, m_maxTime);
        const QString label = QVLocalizedString(pair.key);
        const QSizeF size = labelStyle().size(label);
        drawText(painter, labelStyle(), label, {x0 + pair.offset + 32 - size.width() / 2, 1026});
    }
}
