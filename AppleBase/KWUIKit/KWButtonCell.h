#pragma once

#include "KWTextAttributes.h"

#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The drawing part of a button, apart from the widget: its titles with their text attributes,
// its images, and the state the button hands it before each drawing (pressed, enabled, on or
// off). The standard drawing puts the image at the left, vertically centred, and the title
// centred in the rest. Subclasses change the background or where the title goes.
class KWButtonCell
{
public:
    // Button types, by their numbers.
    static constexpr quint64 MomentaryLightButton = 0;
    static constexpr quint64 SwitchButton = 3;
    static constexpr quint64 MomentaryChangeButton = 5;

    virtual ~KWButtonCell() = default;

    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    void setTitleAttributes(const KWTextAttributes &attributes) { m_titleAttributes = attributes; }
    KWTextAttributes titleAttributes() const { return m_titleAttributes; }
    void setAlternateTitle(const QString &title) { m_alternateTitle = title; }
    QString alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitleAttributes(const KWTextAttributes &attributes) { m_alternateTitleAttributes = attributes; }
    void setImage(const QPixmap &image) { m_image = image; }
    QPixmap image() const { return m_image; }
    void setAlternateImage(const QPixmap &image) { m_alternateImage = image; }
    QPixmap alternateImage() const { return m_alternateImage; }

    virtual void setButtonType(quint64 type) { m_buttonType = type; }
    quint64 buttonType() const { return m_buttonType; }
    void setHighlighted(bool on) { m_highlighted = on; }
    bool isHighlighted() const { return m_highlighted; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void setState(int state) { m_state = state; }
    int state() const { return m_state; }

    // Whether the cell shows its pressed look: while highlighted, and for a momentary-change
    // button its alternate image and title.
    virtual void drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView);
    // The image and the title.
    void drawInteriorWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView);
    virtual void drawImage(QPainter &painter, const QPixmap &image, const QRectF &frame, QWidget *controlView);
    // Draws the title in `frame` and answers the rectangle the text took.
    virtual QRectF drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes,
                             const QRectF &frame, QWidget *controlView);

    // The image and title shown in the present state.
    QPixmap shownImage() const;
    QString shownTitle() const;
    KWTextAttributes shownTitleAttributes() const;
    QRectF imageRectForBounds(const QRectF &frame) const;
    QRectF titleRectForBounds(const QRectF &frame) const;

private:
    QString m_title;
    QString m_alternateTitle;
    KWTextAttributes m_titleAttributes;
    KWTextAttributes m_alternateTitleAttributes;
    QPixmap m_image;
    QPixmap m_alternateImage;
    quint64 m_buttonType = MomentaryLightButton;
    bool m_highlighted = false;
    bool m_enabled = true;
    int m_state = 0;
};
