#include "QVSelectionViewController.h"

#include "KWColor.h"
#include "KWFlippedView.h"
#include "KWFont.h"
#include "QVTextDrawing.h"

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
        KWTextAttributes attributes;
        attributes.font = KWFont::systemFontOfSize(13);
        KWParagraphStyle centred;
        centred.alignment = Qt::AlignHCenter;
        attributes.paragraphStyle = centred;
        if (isDown()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter.fillPath(path, KWColorFromRGB(0x4E9BD5));
            painter.setPen(KWColorFromRGB(0x3989C3));
            painter.drawPath(path);
            attributes.foregroundColor = KWColorFromRGB(0xFFFFFF);
            attributes.shadow = KWShadow{KWColorBlackWithAlpha(0.2f), QPointF(0, -1)};
        } else {
            attributes.foregroundColor = KWColorFromRGB(0x111111);
        }
        const qreal blank = 8;   // horizontal blank each side
        attributes.draw(painter, QRectF(blank, 0, width() - 2 * blank, height()), text());
    }
};

} // namespace

QVSelectionViewController::QVSelectionViewController()
    : KWViewController(new KWFlippedView)
{
    view()->setGeometry(0, 0, 126, 64);
}

void QVSelectionViewController::setSelectionItems(const QStringList &titles)
{
    m_itemTitles = titles;
    view()->resize(view()->width(), ButtonHeight * int(titles.size()) + 12);
    resetSelectionButtons();
}

QAbstractButton *QVSelectionViewController::newImageButton()
{
    auto *button = new SelectionButton(view());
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
    if (m_viewDelegate.get())
        m_viewDelegate.get()->selectionViewControllerDidSelectionAtIndex(this, tag);
}
