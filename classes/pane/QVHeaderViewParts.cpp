/*
 * Supplies the building blocks from which the project and goal headers assemble themselves. Note
 * text is first cut into runs, plain or linked; remakeText then puts the runs into a fresh text
 * view, sizes it and wires its link clicks. The remaining functions make the handle and check box,
 * choose the box's pictures, paint the card and cut the title strip out of a grab of the header.
 * They keep no state of their own: the views live in slots owned by the calling header.
 */
#include "QVHeaderViewParts.h"

#include "KWImage.h"
#include "QVLinkOpener.h"
#include "QVTextLinkifier.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

// ---- Check box ----

QVHeaderCheckBox::QVHeaderCheckBox(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void QVHeaderCheckBox::setImages(const QString &image, const QString &alternateImage)
{
    m_image = image;
    m_alternateImage = alternateImage;
    update();
}

void QVHeaderCheckBox::paintEvent(QPaintEvent *)
{
    // The pressed picture shows only while the button is held down; an empty name paints nothing.
    const QString name = isDown() ? m_alternateImage : m_image;
    if (name.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), KWImage::imageNamed(name, devicePixelRatioF()));
}

// ---- Text views ----

QVHeaderTextView::QVHeaderTextView(const QFont &font, const QColor &color, int lineSpacing, QWidget *parent)
    : QTextBrowser(parent)
{
    // Otherwise QTextBrowser would load a clicked link as its own document and replace the text.
    // anchorClicked is still emitted.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; }"));
    setFont(font);
    document()->setDefaultFont(font);
    // Without a margin the text starts exactly at the view's edge, so the headers' offsets hold
    // for the letters too.
    document()->setDocumentMargin(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
    // Kept as a property for setRuns, which reads it each time it fills the document.
    setProperty("lineSpacing", lineSpacing);
    // A white line under the letters.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(Qt::white);
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    setGraphicsEffect(shadow);
}

void QVHeaderTextView::setRuns(const QList<QVHeaderTextRun> &runs)
{
    document()->clear();
    QTextCursor cursor(document());
    QTextBlockFormat block;
    // LineDistanceHeight adds this many pixels between lines instead of fixing the height of a
    // line.
    block.setLineHeight(property("lineSpacing").toInt(), QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    const QColor textColor = palette().color(QPalette::Text);
    for (const QVHeaderTextRun &run : runs) {
        QTextCharFormat format;
        format.setForeground(textColor);
        if (!run.href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.href);
            // Merged last, so the link look wins over the plain text colour set above.
            format.merge(QVTextLinkifier::defaultLinkFormat());
        }
        // Line breaks start new blocks with the same spacing.
        const QStringList lines = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(block);
            cursor.insertText(lines.at(i), format);
        }
    }
}

void QVHeaderTextView::placeAt(int x, int y, int width)
{
    // The width must be set before the size is read, as wrapping decides the height. Rounding up
    // keeps the last line whole: 37.2 becomes 38.
    document()->setTextWidth(width);
    const int height = int(std::ceil(document()->size().height()));
    setGeometry(x, y, width, height);
}

// ---- Runs ----

namespace QVHeaderViewParts {

float progress(qint64 completed, qint64 open, qint64 archived)
{
    // With 3 completed, 5 open and 2 archived tasks the total is 10 and the result 5 / 10 = 0.5.
    const qint64 total = completed + open + archived;
    if (total <= 0)
        return 0;
    return float(double(completed + archived) / double(total));
}

QList<QVHeaderTextRun> linkedRuns(const QString &text)
{
    QList<QVHeaderTextRun> runs;
    // The end of the text already turned into runs. For 20 characters with a link at 4 of length
    // 10, the runs cover 0–3, 4–13 and 14–19. This relies on the links coming in rising order
    // without overlap.
    qsizetype done = 0;
    for (const QVTextLinkifier::Link &link : QVTextLinkifier::links(text)) {
        if (link.position > done)
            runs.append({text.mid(done, link.position - done), QString()});
        runs.append({text.mid(link.position, link.length), link.url.toString()});
        done = link.position + link.length;
    }
    if (done < text.size())
        runs.append({text.mid(done), QString()});
    return runs;
}

QList<QVHeaderTextRun> noteRuns(const QString &notes, const QList<TaskLocalAttachmentPtr> &attachments)
{
    // Pieces of the text: plain ones may still take an attachment's link; linked ones are done.
    QList<QVHeaderTextRun> pieces{{notes, QString()}};
    for (const TaskLocalAttachmentPtr &attachment : attachments) {
        // An empty title would otherwise match a literal "[]" in the notes.
        if (!attachment || attachment->title().isEmpty())
            continue;
        const QString bracketed = QLatin1Char('[') + attachment->title() + QLatin1Char(']');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Linked pieces are passed over, so a second attachment with the same title takes the
            // next occurrence rather than the one already used.
            if (!pieces.at(i).href.isEmpty())
                continue;
            const QString text = pieces.at(i).text;
            const qsizetype at = text.indexOf(bracketed);
            if (at < 0)
                continue;
            // For "see [plan] now" and the title "plan", the match is at 4 and 6 long: the split
            // is "see ", the linked "plan" and " now".
            QList<QVHeaderTextRun> split;
            if (at > 0)
                split.append({text.left(at), QString()});
            split.append({attachment->title(), attachment->linkURL()});
            if (at + bracketed.size() < text.size())
                split.append({text.mid(at + bracketed.size()), QString()});
            pieces.remove(i);
            for (qsizetype k = 0; k < split.size(); ++k)
                pieces.insert(i + k, split.at(k));
            // One link per attachment; later occurrences of its title keep their brackets.
            break;
        }
    }
    // Addresses are looked for only now and only in plain pieces, so a title that looks like an
    // address keeps its attachment's link.
    QList<QVHeaderTextRun> runs;
    for (const QVHeaderTextRun &piece : pieces) {
        if (piece.href.isEmpty())
            runs += linkedRuns(piece.text);
        else
            runs.append(piece);
    }
    return runs;
}

void openLink(const QUrl &url)
{
    QVLinkOpener::open(url);
}

HandleAndCheckBox makeHandleAndCheckBox(QWidget *header, QVDragButtonDelegate *delegate)
{
    HandleAndCheckBox parts;
    parts.handle = new QVDragButton(QRect(10, 24, 6, 24), header);
    parts.handle->setButtonCursor(QCursor(Qt::OpenHandCursor));
    parts.handle->setViewDelegate(delegate);
    parts.checkBox = new QVHeaderCheckBox(header);
    parts.checkBox->setObjectName(QStringLiteral("checkBox"));
    // QRect::right() is x + width - 1, hence the + 1: 10 + 6 + 12 puts the box at 28.
    parts.checkBox->setGeometry(parts.handle->geometry().right() + 1 + 12, TitleTop, 18, 18);
    return parts;
}

void showCheckState(QVHeaderCheckBox *box, bool archived, bool trashed, bool completed)
{
    // The order decides when several states hold: an item both archived and completed shows the
    // archived picture.
    if (archived)
        box->setImages(QStringLiteral("icon-taskbar-checkbox-archived"), QStringLiteral("icon-taskbar-checkbox-archived"));
    else if (trashed)
        box->setImages(QStringLiteral("icon-taskbar-checkbox-ori"), QStringLiteral("icon-taskbar-checkbox-completed"));
    else if (completed)
        box->setImages(QStringLiteral("icon-taskbar-checkbox-completed"), QStringLiteral("icon-taskbar-checkbox-ori"));
    else
        box->setImages(QStringLiteral("icon-taskbar-checkbox-ori"), QStringLiteral("icon-taskbar-checkbox-sel"));
    // An archived item's box stays visible but takes no clicks; a trashed one's disappears as
    // well.
    box->setEnabled(!archived && !trashed);
    box->setVisible(!trashed);
}

void removeText(QPointer<QVHeaderTextView> &slot)
{
    // Deleted at once, so a plain pointer kept from an earlier remakeText dangles after this. An
    // empty slot is fine, as deleting null does nothing.
    delete slot.data();
    slot = nullptr;
}

QVHeaderTextView *remakeText(QPointer<QVHeaderTextView> &slot, QWidget *host, const QFont &font, const QColor &color,
                             int lineSpacing, const QList<QVHeaderTextRun> &runs, const QRect &frame,
                             const std::function<void(const QUrl &)> &linkHandler)
{
    removeText(slot);
    auto *view = new QVHeaderTextView(font, color, lineSpacing, host);
    view->setRuns(runs);
    view->placeAt(frame.x(), frame.y(), frame.width());
    // The handler is captured by value: one set later on the header reaches only views made after
    // that, from the next refresh on.
    QObject::connect(view, &QTextBrowser::anchorClicked, view, [linkHandler](const QUrl &url) {
        if (linkHandler)
            linkHandler(url);
        else
            openLink(url);
    });
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
    slot = view;
    return view;
}

// ---- Drawing ----

void paintCard(QWidget *header, float progress)
{
    QPainter painter(header);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = header->rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, 3, 3);
    painter.setClipPath(clip);
    // The half-pixel inset puts the 1-wide line on whole pixels, and the height less 2 leaves room
    // for the second line. In a header 100 high the card ends at 98.5 and the second line runs at
    // 99.5.
    const QRectF r(bounds.x() + 0.5, bounds.y() + 0.5, bounds.width() - 1, bounds.height() - 2);
    painter.fillRect(r, QColor(0xFC, 0xFC, 0xFB));
    const QColor line(0, 0, 0, qRound(255 * 0.12));
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r, 3, 3);
    // A second line under the card, one below its lower edge, turning up at both ends.
    const qreal y = r.bottom() + 1;
    QPainterPath under;
    under.moveTo(r.right(), y - 3);
    // A quarter circle of radius 3 from the right edge down to the line; the arc at the left
    // mirrors it upwards.
    under.arcTo(QRectF(r.right() - 6, y - 6, 6, 6), 0, -90);
    under.lineTo(r.left() + 3, y);
    under.arcTo(QRectF(r.left(), y - 6, 6, 6), 270, -90);
    painter.drawPath(under);
    // Zero still draws the empty track; only a negative value leaves it out.
    if (progress < 0)
        return;
    painter.setPen(Qt::NoPen);
    // 3 free at either side: a header 306 wide has a track of 300, filled to 150 at 0.5.
    const qreal trackWidth = bounds.width() - 6;
    painter.setBrush(QColor(0xF6, 0xF6, 0xF6));
    painter.drawRoundedRect(QRectF(3, 3, trackWidth, 4), 2, 2);
    if (progress > 0) {
        painter.setBrush(QColor(0xD0, 0xE2, 0xF2));
        painter.drawRoundedRect(QRectF(3, 3, trackWidth * progress, 4), 2, 2);
    }
}

QPixmap titleStrip(QWidget *header, const QRect &titleFrame)
{
    const QPixmap whole = header->grab();
    const int w = header->width() - 2;
    const int h = titleFrame.height() + 20;
    if (w <= 0 || h <= 0)
        return QPixmap();
    const qreal ratio = whole.devicePixelRatio();
    // The grab is measured in device pixels, so the logical frame is scaled. A title at 26 with
    // ratio 2 is cut from y (26 - 10) * 2 = 32.
    const QRect source(qRound(1 * ratio), qRound((titleFrame.top() - 10) * ratio), qRound(w * ratio), qRound(h * ratio));
    QPixmap strip(QSize(w, h) * ratio);
    // From here the painter works in logical units on the larger pixmap.
    strip.setDevicePixelRatio(ratio);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 3, 3);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, w, h), Qt::white);
    painter.drawPixmap(QRectF(0, 0, w, h), whole, QRectF(source));
    // The frame is drawn unclipped, so that the rounded clip does not thin its corners.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(255 * 0.12)), 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    painter.end();
    return strip;
}

std::optional<QPixmap> titleStrip(QWidget *header, const QVHeaderTextView *title)
{
    if (!title)
        return std::nullopt;
    return titleStrip(header, title->geometry());
}

} // namespace QVHeaderViewParts
