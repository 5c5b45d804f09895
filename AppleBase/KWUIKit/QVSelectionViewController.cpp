#include "QVSelectionViewController.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVTextAttributes.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// One entry: its title centred, on a blue rounded ground while pressed.
class SelectionButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QVTextAttributes attributes;
        attributes.font = KWFont::systemFontOfSize(13);
        attributes.alignment = Qt::AlignHCenter;
        if (isDown()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter.fillPath(path, KWColorFromRGB(0x4E9BD5));
            painter.setPen(KWColorFromRGB(0x3989C3));
            painter.drawPath(path);
            attributes.color = KWColorFromRGB(0xFFFFFF);
            attributes.shadow = QVTextShadow{KWColorBlackWithAlpha(0.2f), QPointF(0, -1)};
        } else {
            attributes.color = KWColorFromRGB(0x111111);
        }
        const qreal textHeight = attributes.size(text()).height();
        const qreal blank = 8;   // horizontal blank each side
        attributes.draw(painter, QRectF(blank, (height() - textHeight) / 2, width() - 2 * blank, textHeight), text());
    }
};

} // namespace

QVSelectionViewController::QVSelectionViewController(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(0, 0, 126, 64);
}

void QVSelectionViewController::setSelectionItems(const QStringList &titles)
{
    m_itemTitles = titles;
    resize(width(), ButtonHeight * int(titles.size()) + 12);
    resetSelectionButtons();
}

QAbstractButton *QVSelectionViewController::newImageButton()
{
    auto *button = new SelectionButton(this);
    button->setGeometry(2, 10, 122, ButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void QVSelectionViewController::resetSelectionButtons()
{
    // A rebuild may come from a button's own click: the old ones go once their events are done.
    for (QAbstractButton *button : std::as_const(m_buttons)) {
        button->hide();
        button->setParent(nullptr);
        button->deleteLater();
    }
    m_buttons.clear();
    m_buttons.reserve(m_itemTitles.size());
    int top = 6;
    for (int i = 0; i < m_itemTitles.size(); ++i) {
        QAbstractButton *button = newImageButton();
        button->setText(m_itemTitles.at(i));
        button->move(button->x(), top);
        connect(button, &QAbstractButton::clicked, this, [this, i] { clickedButton(i); });
        button->show();
        m_buttons.append(button);
        top += button->height();
    }
}

void QVSelectionViewController::clickedButton(int tag)
{
    if (m_viewDelegate)
        m_viewDelegate->selectionViewControllerDidSelectionAtIndex(this, tag);
}
