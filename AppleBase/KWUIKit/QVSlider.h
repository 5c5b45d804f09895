#pragma once

#include <QAbstractSlider>

// The audio bar's progress slider: a rounded track drawn from three images, its played part filled
// up to the knob, and a 20-pixel knob image (another while pressed). A press moves the knob under
// the pointer and a drag follows it; both report sliderMoved with the new value. Values are whole
// milliseconds.
class QVSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    static constexpr int KnobSize = 20;

    explicit QVSlider(QWidget *parent = nullptr);

    bool isPressed() const { return m_pressed; }
    // The knob's rectangle as drawn (the image stands 3 pixels left of it).
    QRect knobRect() const;
    // The value under a horizontal position.
    int valueAt(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double fraction() const;

    bool m_pressed = false;
};
