#pragma once

#include "KWThreePartBackground.h"

#include <QComboBox>
#include <QString>

// A standard pop-up button (a combo box) over a three-part image background: the normal images,
// or the highlighted ones while pressed. Without image names it draws no background of its own.
class KWBackgroundPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit KWBackgroundPopUpButton(QWidget *parent = nullptr);

    void setThreePartBackgroundImages(const QString &leftCap, const QString &centerFill, const QString &rightCap);
    void setHighlightedThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                 const QString &rightCap);
    bool drawsBackgroundImages() const { return m_images.isOn(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hidePopup() override;

private:
    KWThreePartBackground m_images;
    bool m_pressed = false;
};
