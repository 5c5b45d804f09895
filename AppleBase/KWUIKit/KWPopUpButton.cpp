/*
 * Keeps a menu of checkable actions in step with one selected index and the button's title.
 * Choosing an action and setting an index both end in selectItemAtIndex, which updates the index,
 * the check marks and the title together; a click opens the menu with that item over the button.
 */
#include "KWPopUpButton.h"

#include <QMenu>

KWPopUpButton::KWPopUpButton(QWidget *parent)
    : KWCellButton(parent, std::make_unique<KWPopUpButtonCell>())
    , m_menu(new QMenu(this))
{
    connect(this, &QAbstractButton::clicked, this, &KWPopUpButton::buttonClicked);
}

KWPopUpButton::KWPopUpButton(const QRect &frame, QWidget *parent)
    : KWPopUpButton(parent)
{
    setGeometry(frame);
}

KWPopUpButton::~KWPopUpButton() = default;

void KWPopUpButton::addItemWithTitle(const QString &title)
{
    QAction *item = m_menu->addAction(title);
    item->setCheckable(true);
    // Captures the action, not its position, so selectItem looks the index up in the menu as it is
    // when the choice is made.
    connect(item, &QAction::triggered, this, [this, item] { selectItem(item); });
}

void KWPopUpButton::selectItem(QAction *item)
{
    const qsizetype index = m_menu->actions().indexOf(item);
    if (index >= 0)
        selectItemAtIndex(index);
}

void KWPopUpButton::selectItemAtIndex(qint64 index)
{
    const QList<QAction *> items = m_menu->actions();
    if (index < 0 || index >= items.size())
        return;
    m_selectedItemIndex = index;
    // The actions share no exclusive group, so the old mark is cleared by hand. Setting the mark
    // afterwards also restores it when the selected item is chosen again, since Qt toggles a
    // checkable action on trigger.
    for (QAction *item : items)
        item->setChecked(false);
    items.at(index)->setChecked(true);
    setAttributedTitle(items.at(index)->text(), cell()->titleAttributes());
}

void KWPopUpButton::removeAllItems()
{
    m_menu->clear();
    m_selectedItemIndex = 0;
}

QSizeF KWPopUpButton::sizeForTitleWidth(qreal titleWidth)
{
    // A title 57.5 wide gives 99.5 here, which sizeToFit rounds to 100.
    return QSizeF(float(titleWidth + 11 + 10 + 20 + 1), 22);
}

void KWPopUpButton::sizeToFit()
{
    const QSizeF size = sizeForTitleWidth(cell()->titleAttributes().size(cell()->title(), font()).width());
    resize(qRound(size.width()), qRound(size.height()));
}

void KWPopUpButton::buttonClicked()
{
    m_menuShown = false;
    const QList<QAction *> items = m_menu->actions();
    if (items.isEmpty())
        return;
    m_menuShown = true;
    Q_EMIT aboutToPopUp(m_menu);
    m_menu->popup(mapToGlobal(QPoint(0, 0)), items.value(m_selectedItemIndex));
}
