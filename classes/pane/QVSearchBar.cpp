/*
 * Draws a rounded search field and passes its text on to a delegate. User edits, the end of
 * editing and the clear button each lead to searchBarDidChangeText, while setSearchText stays
 * silent. Focus changes only repaint, because the colours depend on whether the input is first
 * responder.
 */
#include "QVSearchBar.h"

#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

QVSearchBar::QVSearchBar(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    const int w = frame.width();
    const int h = frame.height();

    auto *icon = new QLabel(this);
    icon->setPixmap(KWImage::imageNamed(QStringLiteral("icon-process-search")));
    icon->setScaledContents(true);
    icon->setGeometry(5, (h - 12) / 2, 12, 12);
    m_searchImageView = icon;

    m_clearButton = new KWCellButton(this);
    m_clearButton->setButtonType(KWButtonCell::MomentaryChangeButton);
    m_clearButton->setButtonImage(KWImage::imageNamed(QStringLiteral("icon-collect-tipdelete-sel")));
    m_clearButton->setAlternateImage(KWImage::imageNamed(QStringLiteral("icon-collect-tipdelete-ori")));
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setGeometry(w - 18, (h - 14) / 2, 14, 14);
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->hide();
    connect(m_clearButton, &QAbstractButton::clicked, this, &QVSearchBar::clearSearchText);

    m_input = new KWFirstResponderTextField(this);
    const int iconRight = icon->geometry().x() + icon->width();
    // In a bar 180 wide the icon ends at 17, so the input starts at 22 and is 141 wide, reaching
    // to about where the clear button begins at 162.
    m_input->setGeometry(iconRight + 5, (h - 16) / 2, w - iconRight - 22, 16);
    m_input->setFrame(false);
    m_input->setFont(KWFont::systemFontOfSize(12));
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Text, KWColor::colorFromRGB(0x222222));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_input->setPalette(palette);
    m_input->setDelegate(this);
    connect(m_input, &QLineEdit::textEdited, this, &QVSearchBar::textDidChange);
    // Fires on Return and on loss of focus, so the delegate can hear the same text a second time
    // and has to cope with that.
    connect(m_input, &QLineEdit::editingFinished, this, [this] {
        textDidChange();
        update();
    });
}

void QVSearchBar::setSearchText(const QString &text)
{
    Q_UNUSED(text);
    // QLineEdit::setText does not emit textEdited, which is why textDidChange does not run here.
    m_input->setText(QString());
}

QString QVSearchBar::text() const
{
    return m_input->text();
}

void QVSearchBar::clearSearchText()
{
    // setText raises no textEdited, so the button and the delegate are dealt with by hand below.
    m_input->setText(QString());
    m_clearButton->hide();
    if (auto *delegate = m_delegate.get())
        delegate->searchBarDidChangeText(this, QString());
}

void QVSearchBar::textDidChange()
{
    m_clearButton->setVisible(!m_input->text().isEmpty());
    if (auto *delegate = m_delegate.get())
        delegate->searchBarDidChangeText(this, m_input->text());
}

void QVSearchBar::frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *)
{
    update();
}

void QVSearchBar::frTextFieldDidResignFirstResponder(KWFirstResponderTextField *)
{
    update();
}

void QVSearchBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the widget.
    path.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
    const bool editing = m_input->isFirstResponder();
    painter.fillPath(path, editing ? QColor(Qt::white) : KWColor::whiteColorWithAlpha(0.2));
    painter.setPen(QPen(KWColor::colorFromRGB(editing ? 0xBEC1C5 : 0xCED0D3), 1));
    painter.drawPath(path);
}
