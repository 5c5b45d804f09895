/*
 * Edits one whole number with the keyboard and draws it right-aligned. Up, Down and digit keys
 * work out a new value and pass it to one routine that stores it, repaints and tells the delegate,
 * while the public setters change the number without telling anyone. The number and its text are
 * kept side by side, because typing extends the text and painting draws it. Focus events switch
 * the highlighted background and are reported to the delegate too.
 */
#include "QVNumberInputView.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVFocusEvents.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

QVNumberInputView::QVNumberInputView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_valueDictionary(defaultTextAttributes())
{
    setGeometry(frame);
    setFocusPolicy(Qt::StrongFocus);
}

KWTextAttributes QVNumberInputView::defaultTextAttributes()
{
    KWTextAttributes attributes;
    attributes.font = KWFont::boldSystemFontOfSize(14);
    attributes.foregroundColor = KWColorFromRGB(0x505050);
    attributes.shadow = KWShadow{KWColorWhite(), QPointF(0, -1)};
    return attributes;
}

int QVNumberInputView::digitForKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    return -1;
}

void QVNumberInputView::setMaxNumber(quint64 value)
{
    m_maxNumber = value;
    // With 45 showing, a new maximum of 23 gives 0, not 23. Number and text must change together,
    // or the next digit typed would extend the old text.
    if (m_currentNumber > m_maxNumber) {
        m_currentNumber = 0;
        m_currentNumberString = QStringLiteral("0");
    }
}

void QVNumberInputView::setCurrentNumber(quint64 value)
{
    if (value > m_maxNumber)
        return;
    m_currentNumber = value;
    m_currentNumberString = QString::number(value);
}

void QVNumberInputView::setValueDictionary(const std::optional<KWTextAttributes> &attributes)
{
    m_valueDictionary = attributes.value_or(defaultTextAttributes());
    update();
}

void QVNumberInputView::setNumberAndTell(quint64 value)
{
    // The state is stored before the delegate is called, so a delegate that reads the view back
    // sees the new value.
    m_currentNumber = value;
    m_currentNumberString = QString::number(value);
    update();
    if (m_delegate.get())
        m_delegate.get()->numberInputViewChangeToValue(this, qint64(value));
}

void QVNumberInputView::keyPressEvent(QKeyEvent *event)
{
    const quint64 v = m_currentNumber;
    const quint64 m = m_maxNumber;
    if (event->key() == Qt::Key_Up) {
        setNumberAndTell(v == m ? 0 : v + 1);
        return;
    }
    if (event->key() == Qt::Key_Down) {
        // Zero is tested before subtracting because the value is unsigned: 0 - 1 would become a
        // huge number instead of the maximum.
        setNumberAndTell(v == 0 ? m : v - 1);
        return;
    }
    const int digit = digitForKey(event->key());
    if (digit < 0) {
        event->ignore();   // on to the enclosing view
        return;
    }
    // A digit that is over the maximum by itself cannot start a new number either. With a maximum
    // of 5, typing 7 keeps the value but still reports it.
    if (quint64(digit) > m) {
        setNumberAndTell(v);
        return;
    }
    // The current text followed by the digit; a text too long to be a number is over any maximum.
    bool fits = false;
    // With a maximum of 23, typing 2 and then 3 on a 0 reads "02" as 2, then "23" as 23. A further
    // 5 makes 235, which is too large, so the value becomes 5.
    const quint64 typed = (m_currentNumberString + QString::number(digit)).toULongLong(&fits);
    setNumberAndTell(fits && typed <= m ? typed : quint64(digit));
}

void QVNumberInputView::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

// Focus moves caused by another window taking the keyboard are no focus change of this window.
void QVNumberInputView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // When the window gets the keyboard back, the flag is still set from before, so the delegate
    // is not told twice.
    if (QVIsWindowFocusChange(event) && m_isFirstResponder)
        return;
    m_isFirstResponder = true;
    update();
    if (m_delegate.get())
        m_delegate.get()->numberInputViewBecomeFirstResponder(this);
}

void QVNumberInputView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (QVIsWindowFocusChange(event))
        return;
    m_isFirstResponder = false;
    update();
    if (m_delegate.get())
        m_delegate.get()->numberInputViewResignFirstResponder(this);
}

void QVNumberInputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isFirstResponder && m_drawBackgroundColor) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 2, 2);
        painter.fillPath(path, KWColorFromRGB(0xABD5F8));
    }
    const QSizeF text = m_valueDictionary.size(m_currentNumberString);
    // Leaves one pixel free at the right edge: a width of 20 and a text 9 wide give x = 10.
    const float x = float(width() - text.width() - 1);
    const float y = float((height() - text.height()) / 2);
    QVDrawTextAt(painter, m_valueDictionary, QPointF(x, y), m_currentNumberString);
}
