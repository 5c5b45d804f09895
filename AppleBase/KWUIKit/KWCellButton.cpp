/*
 * Joins Qt's button behaviour to a drawing cell that the button owns. Setters write the content
 * into the cell and ask for a repaint, while the pressed, enabled and checked state flows one way,
 * from widget to cell, through syncCell just before drawing. The cell is never null: the
 * constructor makes a plain one when given none and setCell ignores null, so the other methods use
 * it unchecked.
 */
#include "KWCellButton.h"

#include <QPainter>

KWCellButton::KWCellButton(QWidget *parent, std::unique_ptr<KWButtonCell> cell)
    : QAbstractButton(parent)
    , m_cell(cell ? std::move(cell) : std::make_unique<KWButtonCell>())
{
}

KWCellButton::~KWCellButton() = default;

void KWCellButton::setCell(std::unique_ptr<KWButtonCell> cell)
{
    if (!cell)
        return;
    // Destroys the old cell, so pointers got earlier from cell() become invalid. Its titles,
    // images and button type are not carried over to the new one.
    m_cell = std::move(cell);
    update();
}

void KWCellButton::setButtonType(quint64 type)
{
    m_cell->setButtonType(type);
    // Without this a click could not check the button, and syncCell would keep handing a switch
    // cell state 0.
    setCheckable(type == KWButtonCell::SwitchButton);
    update();
}

void KWCellButton::setAttributedTitle(const QString &title, const KWTextAttributes &attributes)
{
    m_cell->setTitle(title);
    m_cell->setTitleAttributes(attributes);
    setText(title);
    update();
}

void KWCellButton::setAttributedAlternateTitle(const QString &title, const KWTextAttributes &attributes)
{
    m_cell->setAlternateTitle(title);
    m_cell->setAlternateTitleAttributes(attributes);
    update();
}

void KWCellButton::setButtonImage(const QPixmap &image)
{
    m_cell->setImage(image);
    update();
}

void KWCellButton::setAlternateImage(const QPixmap &image)
{
    m_cell->setAlternateImage(image);
    update();
}

void KWCellButton::syncCell() const
{
    m_cell->setHighlighted(isDown());
    m_cell->setEnabled(isEnabled());
    m_cell->setState(isChecked() ? 1 : 0);
}

QSize KWCellButton::sizeHint() const
{
    const QSizeF title = m_cell->titleAttributes().size(m_cell->title(), font());
    const QSizeF image = m_cell->image().deviceIndependentSize();
    // A title of 40.5 by 15 beside an image of 16 by 16 gives 77 wide (76.5 rounded up) and the
    // minimum height of 22.
    return QSize(qCeil(title.width() + image.width() + 20), qMax(22, qCeil(qMax(title.height(), image.height()))));
}

void KWCellButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    syncCell();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    m_cell->drawWithFrame(painter, rect(), this);
}
