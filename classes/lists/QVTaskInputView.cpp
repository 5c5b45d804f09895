#include "QVTaskInputView.h"

#include "QVAlertPresenter.h"
#include "QVInputLineFrame.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVQuickAddLimit.h"
#include "QVTaskInputField.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

QVTaskInputView::QVTaskInputView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    initTaskInputField();
}

QVTaskInputView::~QVTaskInputView()
{
    // The field's focus-out while the view goes tells nobody.
    m_taskInputField->setDelegate(nullptr);
    m_taskInputField->removeEventFilter(this);
}

QRect QVTaskInputView::fieldFrame() const
{
    return QRect(1, 1, width() - 2, height() - 3);
}

void QVTaskInputView::initTaskInputField()
{
    m_taskInputField = new QVTaskInputField(this);
    m_taskInputField->setGeometry(fieldFrame());
    QVInputLineFrame::setUpField(m_taskInputField);
    m_taskInputField->setDelegate(this);
    // Tab would move the focus before the field sees the key: it is taken here first.
    m_taskInputField->installEventFilter(this);
    connect(m_taskInputField, &QLineEdit::returnPressed, this, [this] {
        m_editing = true;   // Return ends an edit of its own, an empty line too
        controlTextDidEndEditing();
    });
    connect(m_taskInputField, &QLineEdit::textEdited, this, [this] { m_editing = true; });
}

KWTextAttributes QVTaskInputView::textStringAttribute()
{
    return QVInputLineFrame::textAttributes();
}

QString QVTaskInputView::stringValue() const
{
    return m_taskInputField->text();
}

void QVTaskInputView::setStringValue(const QString &text)
{
    m_taskInputField->setText(text);
    update();
}

void QVTaskInputView::putBackLine(const QString &text)
{
    m_taskInputField->setText(text);
    m_taskInputField->end(false);
    update();
}

void QVTaskInputView::putBackNotUnderstoodLine(const QString &text)
{
    putBackLine(text);
    QVAlertPresenter::installed().tell(QVLocalizedString(lskey_smartadd_not_understood));
}

void QVTaskInputView::putBackUnsavedLine(const QString &text)
{
    putBackLine(text);
    QVAlertPresenter::installed().tell(QVLocalizedString(lskey_smartadd_save_failed));
}

void QVTaskInputView::setPlaceholderString(const QString &text)
{
    m_placeholderString = text;
    m_taskInputField->setFieldPlaceholderString(text);
}

bool QVTaskInputView::isFirstResponder() const
{
    return m_taskInputField->isFirstResponder();
}

bool QVTaskInputView::makeToFirstResponder()
{
    if (!window()->isVisible())
        return false;
    m_taskInputField->setFocus(Qt::OtherFocusReason);
    // The window's focus widget: the field takes the keyboard once the window is active.
    return window()->focusWidget() == m_taskInputField;
}

bool QVTaskInputView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_taskInputField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Tab ends an edit of its own; the focus then moves on as usual, and that focus loss
            // ends nothing more.
            m_editing = true;
            QPointer<QVTaskInputView> alive(this);
            controlTextDidEndEditing();
            if (!alive)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QVTaskInputView::controlTextDidEndEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    const QString text = m_taskInputField->text().trimmed();
    // Emptied first, so that the delegate may put the line back.
    m_taskInputField->clear();
    update();
    const QString tooLong = QVQuickAddLengthRefusal(text);
    if (!tooLong.isEmpty()) {
        // Refused whole and kept for the user to shorten.
        putBackLine(text);
        QVAlertPresenter::installed().tell(tooLong);
        return;
    }
    if (QVTaskInputViewDelegate *delegate = m_viewDelegate.get())
        delegate->taskInputViewDidInputString(this, text);
}

void QVTaskInputView::frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *)
{
    m_editing = true;
    update();
}

void QVTaskInputView::frTextFieldDidResignFirstResponder(KWFirstResponderTextField *)
{
    update();
    controlTextDidEndEditing();
}

void QVTaskInputView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_taskInputField->setGeometry(fieldFrame());
}

void QVTaskInputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QVInputLineFrame::paint(painter, QRectF(rect()), QRectF(m_taskInputField->geometry()), isFirstResponder());
}
