/*
 * Shows plain text with clickable links and leaves its size to the host. Text goes in through
 * QVTextLinkifier, and a click is passed to QVLinkOpener with the stored origin before linkClicked
 * is emitted. The origin is read at the click, so it may be set before or after the text.
 */
#include "QVLinkTextView.h"

#include "QVLinkOpener.h"
#include "QVTextLinkifier.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QTextDocument>
#include <cmath>

QVLinkTextView::QVLinkTextView(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // The opener may ask first, and a refresh meanwhile may delete this view.
        const QPointer<QVLinkTextView> self(this);
        const QVLinkOpener::Origin origin = m_origin;
        QVLinkOpener::open(url, origin);
        if (self)
            Q_EMIT linkClicked(url);
    });
}

void QVLinkTextView::setPlainLinkedText(const QString &text, const KWTextAttributes &attributes)
{
    m_text = text;
    QVTextLinkifier::fill(document(), text, attributes);
}

int QVLinkTextView::heightForText(int width) const
{
    QTextDocument *shown = document();
    // Measuring lays out the shown document itself, so its own width is put back afterwards;
    // otherwise asking for a height would rewrap the visible text.
    const qreal kept = shown->textWidth();
    shown->setTextWidth(width);
    const qreal height = shown->documentLayout()->documentSize().height();
    shown->setTextWidth(kept);
    return int(std::ceil(height));
}

void QVLinkTextView::sizeToFit()
{
    // The width must be set beforehand, since the height follows from it.
    resize(width(), heightForText(width()));
}
