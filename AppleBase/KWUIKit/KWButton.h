#pragma once

#include "KWTextAttributes.h"

#include <QAbstractButton>
#include <QColor>

// A flat button drawn from colours: a rounded background, a border, a bottom line under it and a
// centred title (the alternate title while pressed, when it has one). It never draws an image.
class KWButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit KWButton(QWidget *parent = nullptr);
    explicit KWButton(const QRect &frame, QWidget *parent = nullptr);

    // The defaults: radius 2, white at 0.8, black at 0.08 when pressed, a border and a bottom line
    // of black at 0.2, a pressed bottom line of white at 0.6.
    void initDefaultStyle();

    void setAttributedTitle(const QString &title, const KWTextAttributes &attributes);
    void setAttributedAlternateTitle(const QString &title, const KWTextAttributes &attributes);
    // The title shown now: the alternate one while pressed, unless it is empty.
    QString shownTitle() const;

    void setBorderCornerRadius(float radius) { m_borderCornerRadius = radius; }
    float borderCornerRadius() const { return m_borderCornerRadius; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setSelectionBackgroundColor(const QColor &color) { m_selectionBackgroundColor = color; }
    QColor selectionBackgroundColor() const { return m_selectionBackgroundColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    QColor borderColor() const { return m_borderColor; }
    void setBottomShadowColor(const QColor &color) { m_bottomShadowColor = color; }
    QColor bottomShadowColor() const { return m_bottomShadowColor; }
    void setSelectionBottomShadowColor(const QColor &color) { m_selectionBottomShadowColor = color; }
    QColor selectionBottomShadowColor() const { return m_selectionBottomShadowColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawBackground(QPainter &painter);
    void drawBorder(QPainter &painter);
    void drawBorderShadow(QPainter &painter);
    void drawTitle(QPainter &painter);

private:
    QString m_title;
    KWTextAttributes m_titleAttributes;
    QString m_alternateTitle;
    KWTextAttributes m_alternateTitleAttributes;
    float m_borderCornerRadius = 2;
    QColor m_backgroundColor;
    QColor m_selectionBackgroundColor;
    QColor m_borderColor;
    QColor m_bottomShadowColor;
    QColor m_selectionBottomShadowColor;
};
