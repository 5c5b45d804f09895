/*
 * Draws a one-line entry box with an image button at its left and hands each finished line to a
 * delegate. Return and loss of focus both lead to controlTextDidEndEditing, and m_editing makes
 * sure that one edit is reported once. The field itself is transparent and frameless: paintEvent
 * draws its background and border, so each focus change asks for a repaint.
 */
#include "QVSmartAddTextView.h"

#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWTextFieldCell.h"
#include "QVLocalizedString.h"
#include "QVSmartAddTextField.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr qreal cornerRadius = 3;
const QString imageOriginal = QStringLiteral("icon-collect-guide-ori");
const QString imageSelected = QStringLiteral("icon-collect-guide-sel");
const QString imageClicking = QStringLiteral("icon-collect-guide-clicking");

void strokeRoundedRect(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
}
} // namespace

QVSmartAddTextView::QVSmartAddTextView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    // The order matters: the button takes its height from the frame, and the field is placed from
    // the button's right edge.
    setGeometry(frame);
    initImageView();
    initInputTextField();
}

// The field is a child widget, deleted by the QWidget destructor when this class's part is already
// gone, so it must not call back by then.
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
    // Without focus of its own, a click on the button leaves the focus in the field and does not
    // end the edit.
    m_imageButton->setFocusPolicy(Qt::NoFocus);
    m_imageButton->setButtonImage(KWImage::imageNamed(imageOriginal, devicePixelRatioF()));
    m_imageButton->setAlternateImage(KWImage::imageNamed(imageClicking, devicePixelRatioF()));
    connect(m_imageButton, &QAbstractButton::clicked, this, &QVSmartAddTextView::clickButton);
}

void QVSmartAddTextView::initInputTextField()
{
    m_inputTextField = new QVSmartAddTextField(this);
    m_inputTextField->setGeometry(inputFieldFrame());
    m_inputTextField->setFrame(false);
    m_inputTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_inputTextField->setFont(KWFont::systemFontOfSize(14));
    QPalette palette = m_inputTextField->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    // Only the colour is taken from the attributes; the font is the 14 point one set above, not
    // their 12.
    palette.setColor(QPalette::Text, textStringAttribute().foregroundColor.value_or(KWColorFromRGB(0x222222)));
    m_inputTextField->setPalette(palette);
    m_inputTextField->setAutoFillBackground(false);
    // The text starts 10 points in, as the kit's field cell places it.
    KWTextFieldCell cell;
    cell.setTextOffset(10);
    const QRectF text = cell.adjustedFrameToVerticallyCenterText(QRectF(QPoint(), m_inputTextField->size()),
                                                                 m_inputTextField->font());
    m_inputTextField->setTextMargins(qRound(text.left()), 0, 0, 0);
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
    KWTextAttributes attributes;
    attributes.font = KWFont::systemFontOfSize(12);
    attributes.foregroundColor = KWColorFromRGB(0x222222);
    KWParagraphStyle paragraph;
    paragraph.lineBreakMode = KWLineBreakMode::ByClipping;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

QRect QVSmartAddTextView::inputFieldFrame() const
{
    const int x = m_imageButton->x() + m_imageButton->width();
    // In a view 300 wide whose button ends at x 31, the field is 268 wide and leaves one pixel
    // free at the right.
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
    // Cleared before the delegate is called: if the delegate takes the focus away, say by opening
    // a window, the nested call returns at the check above and the line is not reported twice.
    m_editing = false;
    const QString text = m_inputTextField->text().trimmed();
    // The delegate may delete this view, so no member is touched afterwards until the pointer has
    // been checked.
    QPointer<QVSmartAddTextView> alive(this);
    if (QVSmartAddTextViewDelegate *delegate = m_viewDelegate.get())
        delegate->smartAddTextViewDidEndEditing(text);
    if (!alive)
        return;
    m_inputTextField->clear();
    update();
}

void QVSmartAddTextView::frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *)
{
    // Taking the focus starts an edit, so leaving the field untouched still reports an empty line.
    m_editing = true;
    update();
}

void QVSmartAddTextView::frTextFieldDidResignFirstResponder(KWFirstResponderTextField *)
{
    // Asked for first, since ending the edit may delete the view, and returns early when Return
    // has already reported the line.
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
    const bool focused = isFocused();
    const QRectF bounds(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(m_inputTextField->geometry()), focused ? KWColorWhite() : KWColorWhiteWithAlpha(0.5f));
    // The light line goes first; the border drawn next ends one pixel higher, so this one stays
    // visible along the bottom edge.
    strokeRoundedRect(painter, QRectF(bounds.x(), 1, bounds.width(), bounds.height() - 1),
                      KWColorWhiteWithAlpha(focused ? 0.4f : 0.6f));
    // The half-pixel inset centres the 1 wide pen on whole pixels: at height 30 the border runs
    // from 0.5 to 28.5 and fills rows 0 and 28.
    strokeRoundedRect(painter, QRectF(0.5, 0.5, bounds.width() - 1, bounds.height() - 2),
                      focused ? KWColorFromRGB(0x5CA8DF) : KWColorBlackWithAlpha(0.15f));
}
