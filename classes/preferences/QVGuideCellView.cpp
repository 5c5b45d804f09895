/*
 * Shows one trigger as a number and a line of text, and carries the text through an edit.
 * makeForEditing gives the field the focus, the focus callback sets m_editing and tells the
 * delegate, textDidChange limits what is typed, and the loss of focus hands over the trimmed
 * result. m_editing guards the end, so that it is told once per edit. Call setIndex before
 * setGuide, since only setGuide copies the index into the label.
 */
#include "QVGuideCellView.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVGuideThemesFile.h"
#include "QVStringHelpers.h"

#include <QLabel>
#include <QSignalBlocker>

QVGuideCellView::QVGuideCellView(int row, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
{
    setObjectName(QStringLiteral("guideCell%1").arg(row));
    m_indexText = new QLabel(this);
    m_indexText->setObjectName(QStringLiteral("indexText"));
    m_indexText->setTextFormat(Qt::PlainText);
    m_indexText->setFont(KWFont::systemFontOfSize(13));
    m_indexText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_guideContentText = new KWFirstResponderTextField(this);
    m_guideContentText->setObjectName(QStringLiteral("guideContentText"));
    m_guideContentText->setGeometry(40, 4, 460, 17);
    m_guideContentText->setFrame(false);
    m_guideContentText->setFont(KWFont::systemFontOfSize(13));
    m_guideContentText->setTextMargins(0, 0, 0, 0);
    m_guideContentText->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_guideContentText->setDelegate(this);
    // textEdited comes only from the user's typing, so filling the field in setGuide is not
    // reported to the delegate as a change.
    connect(m_guideContentText, &QLineEdit::textEdited, this, &QVGuideCellView::textDidChange);
    setColors(KWColorBlack(), KWColorFromRGB(0x808080));
    setGuide(nullptr);
}

void QVGuideCellView::setGuide(const GuideTipPtr &guide)
{
    m_guide = guide;
    m_guideContentText->setText(guide ? guide->content() : QString());
    m_guideContentText->setCursorPosition(0);
    m_guideContentText->setReadOnly(!guide);
    setFieldInteractive(false);
    m_indexText->setText(guide ? m_index : QString());
    m_indexText->adjustSize();
    // Centres the number in an area 30 wide and 26 high, after adjustSize has fitted the label:
    // one of 8 by 16 goes to (11, 5).
    m_indexText->move((30 - m_indexText->width()) / 2, (26 - m_indexText->height()) / 2);
}

void QVGuideCellView::setFieldInteractive(bool interactive)
{
    // Outside an edit a click goes to the row (selection, double-click), not to the field.
    m_guideContentText->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    m_guideContentText->setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
}

void QVGuideCellView::makeForEditing()
{
    // A call during an edit stops here, so the caret stays where the user put it.
    if (!m_guide || m_guideContentText->hasFocus())
        return;
    m_guideContentText->setReadOnly(false);
    setFieldInteractive(true);
    m_guideContentText->setFocus(Qt::OtherFocusReason);
    m_guideContentText->deselect();
    m_guideContentText->setCursorPosition(m_guideContentText->text().size());
}

void QVGuideCellView::endEditing()
{
    if (!m_editing)
        return;
    m_guideContentText->clearFocus();
    // While another window is active the field keeps its focus unseen: no focus-out comes.
    if (m_editing)
        frTextFieldDidResignFirstResponder(m_guideContentText);
}

void QVGuideCellView::setColors(const QColor &text, const QColor &number)
{
    QPalette palette = m_guideContentText->palette();
    palette.setColor(QPalette::Text, text);
    m_guideContentText->setPalette(palette);
    QPalette numberPalette = m_indexText->palette();
    numberPalette.setColor(QPalette::WindowText, number);
    m_indexText->setPalette(numberPalette);
}

void QVGuideCellView::onSelected()
{
    setColors(KWColorWhite(), KWColorWhite());
}

void QVGuideCellView::onDeselected()
{
    setColors(KWColorBlack(), KWColorFromRGB(0x808080));
}

void QVGuideCellView::frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *field)
{
    if (field->hasSelectedText()) {
        field->deselect();
        field->setCursorPosition(field->text().size());
    }
    // Set before the delegate is called, so isEditing is already true for it.
    m_editing = true;
    if (m_viewDelegate.get())
        m_viewDelegate.get()->guideCellViewDidBeginEditingGuide(this, m_guide);
    // The row drops its selection colour while in editing, and white text would be lost on the
    // plain background.
    onDeselected();
}

void QVGuideCellView::textDidChange()
{
    // The limit counts the trimmed text: 50 letters and a trailing space stay as typed, while a
    // 51st letter replaces the field's text with the cut one, without its outer spaces.
    const QString trimmed = stringByTrimWhiteSpaceAndNewLine(m_guideContentText->text());
    if (trimmed.size() > QVGuideThemesFile::maximumLineLength) {
        const QSignalBlocker blocker(m_guideContentText);
        m_guideContentText->setText(QVGuideThemesFile::cut(trimmed));
    }
    if (m_viewDelegate.get())
        m_viewDelegate.get()->guideCellViewDidChangeGuideContent(this, m_guideContentText->text());
}

void QVGuideCellView::frTextFieldDidResignFirstResponder(KWFirstResponderTextField *field)
{
    if (!m_editing)
        return;
    // Cleared before the delegate is called, so an endEditing from there returns at once instead
    // of reporting the end twice.
    m_editing = false;
    const QString typed = stringByTrimWhiteSpaceAndNewLine(field->text());
    setFieldInteractive(false);
    field->setCursorPosition(0);
    if (m_viewDelegate.get())
        m_viewDelegate.get()->guideCellViewDidEndEditingGuide(this, m_guide, typed);
}
