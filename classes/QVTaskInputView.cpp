/*
 * Wraps a frameless line edit in a widget that paints the rounded border itself, and forwards
 * text, placeholder and focus calls to that field. When the field finishes editing, the trimmed
 * text goes to the delegate and the field is emptied. The background view shares only the border
 * geometry.
 */
#include "QVTaskInputView.h"

#include "KWFont.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

QVTaskInputView::QVTaskInputView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    // A widget not yet shown gets its resize event later, so resizeEvent does not run while
    // m_field is still null.
    setGeometry(frame);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setTextMargins(10, 0, 0, 0);
    m_field->setFont(KWFont14());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    // Lets the white rounded box from paintEvent show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
    m_field->setPalette(palette);
    m_field->setGeometry(1, 1, width() - 2, height() - 3);
    connect(m_field, &QLineEdit::editingFinished, this, &QVTaskInputView::endEditing);
}

QString QVTaskInputView::stringValue() const
{
    return m_field->text();
}

void QVTaskInputView::setStringValue(const QString &text)
{
    m_field->setText(text);
}

QString QVTaskInputView::placeholderString() const
{
    return m_field->placeholderText();
}

void QVTaskInputView::setPlaceholderString(const QString &text)
{
    m_field->setPlaceholderText(text);
}

bool QVTaskInputView::isFirstResponder() const
{
    return m_field->hasFocus();
}

bool QVTaskInputView::makeToFirstResponder()
{
    m_field->setFocus(Qt::OtherFocusReason);
    return true;
}

void QVTaskInputView::endEditing()
{
    const QString text = m_field->text().trimmed();
    // The delegate may delete this view during the call; the guard keeps the member accesses below
    // from touching a destroyed object.
    QPointer<QVTaskInputView> self(this);
    if (m_delegate)
        m_delegate->taskInputViewDidInputString(this, text);
    if (!self)
        return;
    // Cleared only after the delegate call, so stringValue() still answers the typed text there;
    // clear() does not emit editingFinished again.
    m_field->clear();
    update();
}

void QVTaskInputView::resizeEvent(QResizeEvent *)
{
    m_field->setGeometry(1, 1, width() - 2, height() - 3);
}

void QVTaskInputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel insets centre the one-pixel pen on whole pixels: a 100 x 30 view gives edges 0.5
    // to 99.5 and 0.5 to 28.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(QColor(isFirstResponder() ? 0x8D : 0xD8, isFirstResponder() ? 0xB4 : 0xD8, isFirstResponder() ? 0xE2 : 0xD8));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(bounds, 3.0, 3.0);
}

void QVTaskListBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(QColor(255, 255, 255, 160));
    // One pixel lower, this light outline still fits because the bottom inset is 1.5; no brush is
    // set yet, so it stays unfilled.
    painter.drawRoundedRect(bounds.translated(0, 1), 3.0, 3.0);
    QPen dashed(QColor(0, 0, 0, 40));
    dashed.setStyle(Qt::DashLine);
    painter.setPen(dashed);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.drawRoundedRect(bounds, 3.0, 3.0);
}
