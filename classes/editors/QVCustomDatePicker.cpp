/*
 * Draws a date with a two-part stepper and turns mouse clicks into date changes. The press does
 * the work and remembers the former date; the release compares the two and emits the signals.
 * Setters called by the program store their value and emit nothing.
 */
#include "QVCustomDatePicker.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVSettings.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QVCustomDatePicker::QVCustomDatePicker(QWidget *parent)
    : QVClickDateControl(parent)
{
    setFont(KWFont::systemFontOfSize(12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(150, 20);
}

void QVCustomDatePicker::setDate(const QVDate &date)
{
    m_date = date;
    update();
}

void QVCustomDatePicker::setShowsTime(bool showsTime)
{
    m_showsTime = showsTime;
    update();
}

// Takes effect at the next step; a date already below the new minimum stays as it is.
void QVCustomDatePicker::setMinimumDate(const QVDate &date)
{
    m_minimum = date;
}

QString QVCustomDatePicker::text() const
{
    // Without a date the text is empty and paintEvent draws nothing, not even the stepper.
    if (m_date.isNull())
        return {};
    const QString pattern = m_showsTime ? QVSettings::getDateFormatYearMonthDayHourMinute()
                                        : QVSettings::getDateFormatYearMonthDay();
    return m_date.stringWithFormat(pattern);
}

QRect QVCustomDatePicker::stepUpRect() const
{
    return QRect(width() - StepperWidth, 0, StepperWidth, height() / 2);
}

QRect QVCustomDatePicker::stepDownRect() const
{
    // The lower half takes the odd pixel: at height 21 the halves are 10 and 11 high, with no gap
    // between them.
    return QRect(width() - StepperWidth, height() / 2, StepperWidth, height() - height() / 2);
}

void QVCustomDatePicker::paintEvent(QPaintEvent *)
{
    if (m_date.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(KWColorFromRGB(0x333333));
    // The text ends two pixels before the stepper: 150 wide leaves 150 - 11 - 2 = 137.
    painter.drawText(rect().adjusted(0, 0, -StepperWidth - 2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The stepper: a triangle up over a triangle down.
    painter.setPen(Qt::NoPen);
    painter.setBrush(KWColorFromRGB(m_pressed ? 0x3F8AC0 : 0x8A8F95));
    const QRectF up = stepUpRect();
    const QRectF down = stepDownRect();
    QPainterPath path;
    path.moveTo(up.center().x(), up.bottom() - 6);
    path.lineTo(up.center().x() + 3.5, up.bottom() - 2);
    path.lineTo(up.center().x() - 3.5, up.bottom() - 2);
    path.closeSubpath();
    path.moveTo(down.center().x(), down.top() + 6);
    path.lineTo(down.center().x() + 3.5, down.top() + 2);
    path.lineTo(down.center().x() - 3.5, down.top() + 2);
    path.closeSubpath();
    painter.drawPath(path);
}

void QVCustomDatePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Kept for the release, which tells by it whether this press moved the date.
    m_dateAtPress = m_date;
    const QPoint at = event->position().toPoint();
    if (m_date.isValid() && (stepUpRect().contains(at) || stepDownRect().contains(at))) {
        // Adding days keeps the time of day and carries over months: 31 January 14:00 steps up to
        // 1 February 14:00.
        const QVDate stepped = QVDate::fromDateTime(m_date.toDateTime().addDays(stepUpRect().contains(at) ? 1 : -1));
        // A refused step leaves the date alone, so the release emits clicked() without
        // dateChanged(). With a minimum of 10 May 09:00, stepping down from 10 May 14:00 would
        // give 9 May and is refused.
        if (stepped.isValid() && !QVDate::isBefore(stepped, m_minimum))
            m_date = stepped;
    }
    update();
}

void QVCustomDatePicker::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts only after a left press on this control; others are passed on.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    update();
    // One report per click, after the press did its change.
    if (m_date != m_dateAtPress)
        Q_EMIT dateChanged();
    Q_EMIT clicked();
}
