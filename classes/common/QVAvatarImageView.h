#pragma once

#include "KWTextAttributes.h"

#include <QFont>
#include <QImage>
#include <QWidget>

// A round avatar: the person's picture, or, without one, a text (usually an upper-case initial)
// drawn in the middle of the circle. A thin dark ring surrounds it. The task rows paint the same
// picture through paintAvatar() without a widget.
class QVAvatarImageView : public QWidget
{
    Q_OBJECT
public:
    explicit QVAvatarImageView(QWidget *parent = nullptr);
    explicit QVAvatarImageView(const QRect &frame, QWidget *parent = nullptr);

    // Stores the title; a non-empty one takes its font and shows an image drawn from it.
    void setTitle(const QString &text, const KWTextAttributes &attributes);
    QString title() const { return m_title; }
    KWTextAttributes titleAttributes() const { return m_titleAttributes; }
    // A picture; a null image falls back to the drawn title (or to nothing without a title).
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    QFont glyphFont() const { return m_glyphFont; }
    void setGlyphFont(const QFont &font) { m_glyphFont = font; }
    bool glyphImage() const { return m_glyphImage; }
    void setGlyphImage(bool glyph) { m_glyphImage = glyph; }

    // The title drawn into an image of `size`: centred across by its width and down by the
    // font's ascent and descent (not by the glyphs' own bounds).
    static QImage renderImageFromTitle(const QSize &size, const QString &text, const KWTextAttributes &attributes);
    // The picture clipped to the circle in `rect`, with its ring (darker for a drawn title).
    static void paintAvatar(QPainter &painter, const QRectF &rect, const QImage &image, bool glyph);
    // The style of an initial on an avatar: the system font of 20 px in a half-transparent blue,
    // with a faint white shadow under it.
    static KWTextAttributes initialAttributes();
    // The picture of stored avatar bytes (from the service or the account pane): a PNG or JPEG
    // image recognised by its signature, decoded as that format alone; anything else (an SVG,
    // another format a decoder would guess) is no picture.
    static QImage decodeAvatar(const QByteArray &data);
    // The initial of a name (of `fallback` when the name is empty), upper-cased: its first
    // character as the reader sees it, a letter with its combining accents or a character outside
    // the basic plane whole. Empty when both are.
    static QString initialOf(const QString &name, const QString &fallback = QString());

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    KWTextAttributes m_titleAttributes;
    QFont m_glyphFont;
    QImage m_image;
    bool m_glyphImage = false;
};
