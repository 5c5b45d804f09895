#pragma once

#include "Contact.h"
#include "KWButtonCell.h"
#include "KWCellButton.h"
#include "KWTextAttributes.h"

#include <QColor>
#include <QFont>
#include <QImage>

// Draws a contact avatar: the picture clipped to a circle at the top, with a blue ring while the
// button is on or pressed, and the name under it, on a blue pill while on, cut at 84 with a fade.
class QVContactAvatarCell : public KWButtonCell
{
public:
    static constexpr int ImageSize = 60;
    static constexpr int MaxTitleWidth = 84;

    QColor innerBorderColor() const { return m_innerBorderColor; }
    void setInnerBorderColor(const QColor &color) { m_innerBorderColor = color; }

    void drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView) override;
    void drawImage(QPainter &painter, const QPixmap &image, const QRectF &frame, QWidget *controlView) override;
    QRectF drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes,
                     const QRectF &frame, QWidget *controlView) override;

private:
    QColor m_innerBorderColor;
};

// One contact of the send-to panel: a two-state button, 96 × 90 once sized, whose state flips on
// each click. Without a picture it shows the contact's initial drawn into the 60 × 60 image.
class QVContactAvatar : public KWCellButton
{
    Q_OBJECT
public:
    static constexpr int Width = 96;
    static constexpr int Height = 90;

    explicit QVContactAvatar(const QRect &frame = QRect(), QWidget *parent = nullptr);

    QVContactAvatarCell *avatarCell() const { return static_cast<QVContactAvatarCell *>(cell()); }

    // The initial drawn when there is no picture; a non-empty text takes its font, draws the image
    // and darkens the inner ring.
    void setAvatarTitle(const QString &text, const KWTextAttributes &attributes);
    QString avatarTitle() const { return m_avatarTitle; }
    // A picture; a null one falls back to the drawn initial while there is a title.
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    QFont glyphFont() const { return m_glyphFont; }
    void setGlyphFont(const QFont &font) { m_glyphFont = font; }

    void setUserData(const ContactPtr &contact) { m_userData = contact; }
    ContactPtr userData() const { return m_userData; }

    void sizeToFit();

private:
    QImage renderImageFromTitle() const;

    ContactPtr m_userData;
    QString m_avatarTitle;
    KWTextAttributes m_avatarTitleAttributes;
    QFont m_glyphFont;
    QImage m_image;
};
