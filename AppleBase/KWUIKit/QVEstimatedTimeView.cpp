/*
 * Lets the user type a duration in two digit fields and reports it to a delegate. The fields call
 * back through the private delegate base, and a changed value is stored here and passed on with
 * both halves. The unit texts are painted, not widgets: arrangeSubviews() leaves gaps for them,
 * and their rects follow the fields' current geometry. After a change of size or text attributes
 * the owner has to call arrangeSubviews() again.
 */
#include "QVEstimatedTimeView.h"

#include "KWColor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

QVEstimatedTimeView::QVEstimatedTimeView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    m_hourInputView = new QVNumberInputView(QRect(0, 0, 20, 18), this);
    m_minuteInputView = new QVNumberInputView(QRect(0, 0, 20, 18), this);
    m_hourInputView->setViewDelegate(this);
    m_minuteInputView->setViewDelegate(this);
    // Must come after both fields exist, since it hands the attributes on to them, and before
    // arrangeSubviews(), which measures the unit texts with them.
    setTextAttributes(std::nullopt);
    arrangeSubviews();
}

void QVEstimatedTimeView::setTextAttributes(const std::optional<KWTextAttributes> &attributes)
{
    m_hourInputView->setValueDictionary(attributes);
    m_minuteInputView->setValueDictionary(attributes);
    m_textAttributes = attributes.value_or(QVNumberInputView::defaultTextAttributes());
    update();
}

// A negative hour is stored but not shown: the field keeps its former number, because the cast
// would turn -1 into 18446744073709551615.
void QVEstimatedTimeView::setHour(qint64 hour)
{
    m_hour = hour;
    if (hour >= 0)
        m_hourInputView->setCurrentNumber(quint64(hour));
    update();
}

void QVEstimatedTimeView::setMinute(qint64 minute)
{
    m_minute = minute;
    if (minute >= 0)
        m_minuteInputView->setCurrentNumber(quint64(minute));
    update();
}

void QVEstimatedTimeView::setMaxHour(qint64 maxHour)
{
    m_maxHour = maxHour;
    m_hourInputView->setMaxNumber(quint64(qMax<qint64>(maxHour, 0)));
}

void QVEstimatedTimeView::setMaxMinute(qint64 maxMinute)
{
    m_maxMinute = maxMinute;
    m_minuteInputView->setMaxNumber(quint64(qMax<qint64>(maxMinute, 0)));
}

void QVEstimatedTimeView::setDrawBackgroundColor(bool flag)
{
    if (flag == m_drawBackgroundColor)
        return;
    m_drawBackgroundColor = flag;
    m_hourInputView->setDrawBackgroundColor(flag);
    m_minuteInputView->setDrawBackgroundColor(flag);
    update();
}

void QVEstimatedTimeView::setEnable(bool flag)
{
    if (flag == m_enable)
        return;
    m_enable = flag;
    if (!flag && isFirstResponder())
        QApplication::focusWidget()->clearFocus();
}

bool QVEstimatedTimeView::isFirstResponder() const
{
    return m_hourInputView->hasFocus() || m_minuteInputView->hasFocus();
}

// Qt gives the focus at once only in an active window, so the answer is read back after asking.
bool QVEstimatedTimeView::makeForFirstResponder()
{
    m_hourInputView->setFocus(Qt::OtherFocusReason);
    return m_hourInputView->hasFocus();
}

// Centres the row of fields, units and gaps, then shifts it 5 to the left. With fields 20 wide,
// units 8 and 24 wide and a view of 140, total is 86 and x is 27 - 5 = 22; the minute field starts
// at 22 + 20 + 2 + 8 + 10 = 62.
void QVEstimatedTimeView::arrangeSubviews()
{
    const qreal hourTextWidth = m_textAttributes.size(m_hourText).width();
    const qreal minuteTextWidth = m_textAttributes.size(m_minuteText).width();
    const qreal total = m_hourInputView->width() + 2 + hourTextWidth + 10 + m_minuteInputView->width() + 2
        + minuteTextWidth;
    const float y = float(((height() - 1) - m_hourInputView->height()) / 2.0);
    const float x = float((width() - total) / 2 - 5);
    m_hourInputView->move(qRound(x), qRound(y));
    m_minuteInputView->move(qRound(x + m_hourInputView->width() + 2 + hourTextWidth + 10), qRound(y));
    update();
}

// QRect::right() is the last pixel inside, hence the + 1 before the gap of 2: a field at 22, 20
// wide, has right() 41, and its text starts at 44.
QRectF QVEstimatedTimeView::hourTextRect() const
{
    const QSizeF size = m_textAttributes.size(m_hourText);
    return QRectF(QPointF(m_hourInputView->geometry().right() + 1 + 2, float(((height() - 1) - size.height()) / 2)),
                  size);
}

QRectF QVEstimatedTimeView::minuteTextRect() const
{
    const QSizeF size = m_textAttributes.size(m_minuteText);
    return QRectF(QPointF(m_minuteInputView->geometry().right() + 1 + 2, float(((height() - 1) - size.height()) / 2)),
                  size);
}

// The minute area spans its field and unit; a press anywhere else, even to the right of it, goes
// to the hours.
void QVEstimatedTimeView::mousePressEvent(QMouseEvent *event)
{
    const QRect minute = m_minuteInputView->geometry();
    const QRectF minuteArea(minute.topLeft(),
                            QSizeF(minute.width() + 2 + m_textAttributes.size(m_minuteText).width(), minute.height()));
    if (minuteArea.contains(event->position()))
        m_minuteInputView->setFocus(Qt::MouseFocusReason);
    else
        m_hourInputView->setFocus(Qt::MouseFocusReason);
}

// Left and Right end here even when no focus moves, so the parent does not get them.
void QVEstimatedTimeView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        if (m_hourInputView->hasFocus())
            m_minuteInputView->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_Left:
        if (m_minuteInputView->hasFocus())
            m_hourInputView->setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_Return:
        resignAndTell();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The focus goes first, so the delegate is called when the fields have given it up.
void QVEstimatedTimeView::resignAndTell()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (m_delegate.get())
        m_delegate.get()->estimatedTimeViewResignFirstResponder(this);
}

// Tab and Shift-Tab in a digit field reach here through the focus chain. Leaving both fields
// reports the end of input; moving between them does not.
bool QVEstimatedTimeView::focusNextPrevChild(bool next)
{
    const bool moved = QWidget::focusNextPrevChild(next);
    if (!isFirstResponder() && m_delegate.get())
        m_delegate.get()->estimatedTimeViewResignFirstResponder(this);
    return moved;
}

void QVEstimatedTimeView::numberInputViewBecomeFirstResponder(QVNumberInputView *)
{
    update();
    if (!m_isfirstResponder) {
        if (m_delegate.get())
            m_delegate.get()->estimatedTimeViewBecomeFirstResponder(this);
        m_isfirstResponder = true;
    }
}

// Tells the owner nothing: the end of input is reported from resignAndTell() and
// focusNextPrevChild() alone.
void QVEstimatedTimeView::numberInputViewResignFirstResponder(QVNumberInputView *)
{
    update();
    m_isfirstResponder = false;
}

void QVEstimatedTimeView::numberInputViewChangeToValue(QVNumberInputView *view, qint64 value)
{
    if (view == m_hourInputView)
        m_hour = value;
    else
        m_minute = value;
    if (m_delegate.get())
        m_delegate.get()->estimatedTimeViewChangeToHour(this, m_hour, m_minute);
}

void QVEstimatedTimeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = isFirstResponder();
    QColor fill = KWColorClear();
    if (m_drawBackgroundColor)
        fill = focused ? KWColorWhite() : KWColorWhiteWithAlpha(0.5f);
    painter.fillRect(rect(), fill);

    QColor frame = KWColorClear();
    if (m_bordered)
        frame = focused ? KWColorFromRGB(0x5CA8DF) : KWColorBlackWithAlpha(0.15f);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    // With half-pixel edges a pen of 1 fills whole pixels. For a height of 25 the frame ends at
    // 23.5, in row 23, leaving row 24 to the line at 24.5; the height() - 1 in the centring leaves
    // out that same row.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 2));
    painter.setPen(QPen(m_bordered ? KWColorWhiteWithAlpha(0.4f) : KWColorClear(), 1));
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));

    QVDrawTextAt(painter, m_textAttributes, hourTextRect().topLeft(), m_hourText);
    QVDrawTextAt(painter, m_textAttributes, minuteTextRect().topLeft(), m_minuteText);
}
