/*
 * Draws a one-line input with an icon button at its left and hands finished lines to a delegate.
 * Focus, typing or Return opens an edit; Return or loss of focus ends it in
 * controlTextDidEndEditing, which trims the text, refuses it when too long, or else reports it and
 * clears the field. The m_editing flag makes one edit end once, and m_lineKept lets a line that
 * could not be saved stay in the field.
 */
#include "QVSmartAddTextView.h"

#include "KWCellButton.h"
#include "KWImage.h"
#include "QVInputLineFrame.h"
#include "QVAlertPresenter.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVAlertPresenter.h"
#include "QVQuickAddLimit.h"
#include "QVSmartAddTextField.h"

#include <QPainter>
#include <QPointer>

namespace {
const QString imageOriginal = QStringLiteral("icon-collect-guide-ori");
const QString imageSelected = QStringLiteral("icon-collect-guide-sel");
const QString imageClicking = QStringLiteral("icon-collect-guide-clicking");
} // namespace

QVSmartAddTextView::QVSmartAddTextView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // The button comes first because the field's frame is measured from its right edge.
    initImageView();
    initInputTextField();
}

QVSmartAddTextView::~QVSmartAddTextView()
{
    // The field's focus-out while the view goes tells nobody.
    m_inputTextField->setDelegate(nullptr);
}

void QVSmartAddTextView::initImageView()
{
    m_imageButton = new KWCellButton(this);
    m_imageButton->setGeometry(1, 1, buttonWidth, height() - 3);
    m_imageButton->setButtonType(KWButtonCell::MomentaryChangeButton);
    m_imageButton->setFocusPolicy(Qt::NoFocus);
    m_imageButton->setButtonImage(KWImage::imageNamed(imageOriginal, devicePixelRatioF()));
    m_imageButton->setAlternateImage(KWImage::imageNamed(imageClicking, devicePixelRatioF()));
    connect(m_imageButton, &QAbstractButton::clicked, this, &QVSmartAddTextView::clickButton);
}

void QVSmartAddTextView::initInputTextField()
{
    m_inputTextField = new QVSmartAddTextField(this);
    m_inputTextField->setGeometry(inputFieldFrame());
    QVInputLineFrame::setUpField(m_inputTextField);
    m_inputTextField->setFieldPlaceholderString(QVLocalizedString("inbox_smartadd_placeholder"));
    m_inputTextField->setDelegate(this);
    connect(m_inputTextField, &QLineEdit::returnPressed, this, [this] {
        m_editing = true;   // Return ends an edit of its own, an empty line too
        controlTextDidEndEditing();
    });
    connect(m_inputTextField, &QLineEdit::textEdited, this, [this] { m_editing = true; });
}

KWTextAttributes QVSmartAddTextView::textStringAttribute()
{
    return QVInputLineFrame::textAttributes();
}

QRect QVSmartAddTextView::inputFieldFrame() const
{
    const int x = m_imageButton->x() + m_imageButton->width();
    // In a view 300 by 30 with the button ending at x 31, the field gets (31, 1, 268, 27): one
    // pixel free at the right and two below.
    return QRect(x, 1, width() - x - 1, height() - 3);
}

bool QVSmartAddTextView::isFocused() const
{
    return m_inputTextField->isFirstResponder();
}

void QVSmartAddTextView::clickButton()
{
    m_imageButton->setButtonImage(
        KWImage::imageNamed(m_imageButton->isChecked() ? imageSelected : imageOriginal, devicePixelRatioF()));
    if (QVSmartAddTextViewDelegate *delegate = m_viewDelegate.get())
        delegate->smartAddTextViewDidClickImageButton();
}

void QVSmartAddTextView::controlTextDidEndEditing()
{
    if (!m_editing)
        return;
    // Cleared before anything is told, so a focus loss caused by the alert or the delegate finds
    // no open edit and does not report the line twice.
    m_editing = false;
    const QString text = m_inputTextField->text().trimmed();
    const QString tooLong = QVQuickAddLengthRefusal(text);
    if (!tooLong.isEmpty()) {
        // Refused whole and kept in the line for the user to shorten.
        QVAlertPresenter::installed().tell(tooLong);
        return;
    }
    // The delegate may delete this view while it handles the line, so no member is touched
    // afterwards unless this guard still holds.
    QPointer<QVSmartAddTextView> alive(this);
    m_lineKept = false;
    if (QVSmartAddTextViewDelegate *delegate = m_viewDelegate.get())
        delegate->smartAddTextViewDidEndEditing(text);
    if (!alive)
        return;
    if (m_lineKept)
        m_lineKept = false;
    else
        m_inputTextField->clear();
    update();
}

void QVSmartAddTextView::putBackUnsavedLine(const QString &text)
{
    // Takes effect when called from within smartAddTextViewDidEndEditing: the mark stops
    // controlTextDidEndEditing from clearing the field afterwards. setText does not emit
    // textEdited, so putting the line back does not by itself open a new edit.
    m_lineKept = true;
    m_inputTextField->setText(text);
    m_inputTextField->end(false);
    update();
    QVAlertPresenter::installed().tell(QVLocalizedString(lskey_smartadd_save_failed));
}

void QVSmartAddTextView::frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *)
{
    m_editing = true;
    update();
}

void QVSmartAddTextView::frTextFieldDidResignFirstResponder(KWFirstResponderTextField *)
{
    // The repaint is requested first, since ending the edit can lead to this view's deletion.
    update();
    controlTextDidEndEditing();
}

void QVSmartAddTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_inputTextField->setGeometry(inputFieldFrame());
}

void QVSmartAddTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QVInputLineFrame::paint(painter, QRectF(rect()), QRectF(m_inputTextField->geometry()), isFocused());
}
