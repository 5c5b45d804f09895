/*
 * Builds a column of text buttons, one per title, and tells the delegate the index of the one
 * clicked. setSelectionItems stores the titles and fits the view's height before
 * resetSelectionButtons replaces the old buttons with new ones. A click reaches the delegate
 * through the index held by its button's connection.
 */
#include "QVSelectionViewController.h"

#include "KWColor.h"
#include "KWFlippedView.h"
#include "KWImageButton.h"
#include "KWFont.h"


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

KWImageButton *QVSelectionViewController::newImageButton()
{
    auto *button = new KWImageButton(QRect(2, 10, 122, ButtonHeight), view());
    button->setBackgroundColor(QColor());
    button->setBorderColor(QColor());
    button->setExtendHorizontalBlank(8);
    button->setSelectedBackgroundColor(KWColor::colorFromRGB(0x4E9BD5));
    button->setSelectedBorderColor(KWColor::colorFromRGB(0x3989C3));
    button->setCornerRadius(2);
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
    KWParagraphStyle centred;
    centred.alignment = Qt::AlignHCenter;
    KWTextAttributes normal;
    normal.paragraphStyle = centred;
    normal.foregroundColor = KWColorFromRGB(0x111111);
    normal.font = KWFont::systemFontOfSize(13);
    KWTextAttributes pressed = normal;
    pressed.foregroundColor = KWColorFromRGB(0xFFFFFF);
    pressed.shadow = KWShadow{KWColorBlackWithAlpha(0.2f), QPointF(0, -1)};
    // Each button starts where the one above ends: with three titles the tops are 6, 32 and 58,
    // the last one ends at 84, and the view's height of 3 * 26 + 12 = 90 leaves 6 free below.
    int top = 6;
    for (int i = 0; i < m_itemTitles.size(); ++i) {
        KWImageButton *button = newImageButton();
        button->setAttributedTitle(m_itemTitles.at(i), normal);
        button->setAttributedAlternateTitle(m_itemTitles.at(i), pressed);
        button->move(button->x(), top);
        // The index is captured by value at build time, so it belongs to the titles of this
        // rebuild; titles stored later by setItemTitles do not reach the buttons until the next
        // reset.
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
