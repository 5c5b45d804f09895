/*
 * Replaces the combo box's own painting with three-part images and the label once images are on,
 * and otherwise leaves the painting to QComboBox. The mouse and popup handlers maintain m_pressed,
 * and paintEvent reads it to pick the image set.
 */
#include "KWBackgroundPopUpButton.h"

#include <QMouseEvent>
#include <QStylePainter>

KWBackgroundPopUpButton::KWBackgroundPopUpButton(QWidget *parent)
    : QComboBox(parent)
{
}

void KWBackgroundPopUpButton::setThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                           const QString &rightCap)
{
    m_images.setNormal(leftCap, centerFill, rightCap);
    update();
}

void KWBackgroundPopUpButton::setHighlightedThreePartBackgroundImages(const QString &leftCap,
                                                                      const QString &centerFill,
                                                                      const QString &rightCap)
{
    m_images.setSelected(leftCap, centerFill, rightCap);
    update();
}

void KWBackgroundPopUpButton::paintEvent(QPaintEvent *event)
{
    if (!m_images.isOn()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    // Over what the parent drew, keeping its transparency (source-atop).
    m_images.draw(painter, rect(), m_pressed, QPainter::CompositionMode_SourceAtop);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.frame = false;
    // Just the label (current text and icon) is drawn, after the images so that it stays on top;
    // the style's frame and arrow are left out.
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void KWBackgroundPopUpButton::mousePressEvent(QMouseEvent *event)
{
    // Set before the base call, since that call may open the popup.
    m_pressed = true;
    update();
    QComboBox::mousePressEvent(event);
}

void KWBackgroundPopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    update();
    QComboBox::mouseReleaseEvent(event);
}

void KWBackgroundPopUpButton::hidePopup()
{
    // A mouse release over the open list goes to the popup rather than to this widget, so closing
    // the popup clears the flag as well.
    m_pressed = false;
    QComboBox::hidePopup();
}
