#pragma once

#include "QVTaskEditParts.h"

// The date control beside the start and deadline fields: the date (with or without its time) in
// the user's format and a small stepper at its right edge. A press on the stepper moves the date
// by a day (never below the minimum); when the mouse is released the control reports once: first
// dateChanged() when the press changed the date (the new value is already in place), then
// clicked(). Nothing is reported for a press alone, and values set by the program are never
// reported. The control takes no keyboard focus, so keys change nothing.
class QVCustomDatePicker : public QVClickDateControl
{
    Q_OBJECT
public:
    static constexpr int StepperWidth = 11;

    explicit QVCustomDatePicker(QWidget *parent = nullptr);

    void setDate(const QVDate &date) override;
    QVDate date() const override { return m_date; }
    void setShowsTime(bool showsTime) override;
    bool showsTime() const override { return m_showsTime; }
    void setMinimumDate(const QVDate &date) override;
    QVDate minimumDate() const { return m_minimum; }

    // The text shown for the date.
    QString text() const;
    // Where the stepper's halves are, in the control.
    QRect stepUpRect() const;
    QRect stepDownRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVDate m_date;
    QVDate m_minimum;
    QVDate m_dateAtPress;
    bool m_showsTime = true;
    bool m_pressed = false;
};
