#pragma once

#include "KWTextAttributes.h"
#include "QVLinkOpener.h"

#include <QTextBrowser>

// A read-only view of a plain text (a title, notes, a comment) with its links clickable: the
// text goes through QVTextLinkifier (never read as markup), a click on a link goes to
// QVLinkOpener, told where the text came from (linkOrigin). No frame, margin, background or scroll bars: the host sizes it, usually to
// heightForText() for its width (QVTextMeasurer measures the same layout).
class QVLinkTextView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit QVLinkTextView(QWidget *parent = nullptr);

    // Shows the text in the attributes (font, colour, paragraph style) with links in the link look.
    void setPlainLinkedText(const QString &text, const KWTextAttributes &attributes);
    // The text last given.
    const QString &plainLinkedText() const { return m_text; }

    // Where the text came from: who wrote it and the attachments of its task, which decides how
    // the opener treats a click on one of its links. By default the user's own text.
    void setLinkOrigin(const QVLinkOpener::Origin &origin) { m_origin = origin; }
    const QVLinkOpener::Origin &linkOrigin() const { return m_origin; }

    // The height of the text in this view at `width` (its document laid out that wide).
    int heightForText(int width) const;
    // Keeps the width and takes the height of the text.
    void sizeToFit();

Q_SIGNALS:
    // After a click on a link was handed to the opener.
    void linkClicked(const QUrl &url);

private:
    QString m_text;
    QVLinkOpener::Origin m_origin;
};
