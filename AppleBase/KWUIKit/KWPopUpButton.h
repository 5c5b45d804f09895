#pragma once

#include "KWCellButton.h"
#include "KWPopUpButtonCell.h"

#include <QPointer>

class QMenu;
class QAction;

// A button that keeps its own menu and selected index and draws itself from the "btn-dropdown"
// images. A click (buttonClicked) pops the menu up over the button, the selected item at its
// origin; choosing an item selects it (check mark and title). The target and action given by the owner are only
// kept: the button's own click always reaches buttonClicked().
class KWPopUpButton : public KWCellButton
{
    Q_OBJECT
public:
    explicit KWPopUpButton(QWidget *parent = nullptr);
    explicit KWPopUpButton(const QRect &frame, QWidget *parent = nullptr);
    ~KWPopUpButton() override;

    QMenu *popupMenu() const { return m_menu; }
    void addItemWithTitle(const QString &title);
    // Selects the item at `index` (0 to the item count - 1): only it is checked and its title
    // becomes the button's. An index outside the menu changes nothing.
    void selectItemAtIndex(qint64 index);
    qint64 indexOfSelectedItem() const { return m_selectedItemIndex; }
    // Empties the menu; the index becomes 0 and the title stays.
    void removeAllItems();
    // Title width + 42 wide, 22 high.
    void sizeToFit();
    static QSizeF sizeForTitleWidth(qreal titleWidth);

    void setTarget(QObject *target) { m_target = target; }
    QObject *target() const { return m_target.data(); }
    void setAction(const QByteArray &action) { m_action = action; }
    QByteArray action() const { return m_action; }

    // Whether the last click showed the menu (an empty menu is not shown).
    bool menuShownOnLastClick() const { return m_menuShown; }

public Q_SLOTS:
    void buttonClicked();
    void selectItem(QAction *item);

Q_SIGNALS:
    // Before the menu is shown, so owners and tests can see it.
    void aboutToPopUp(QMenu *menu);

private:
    QMenu *m_menu = nullptr;
    QPointer<QObject> m_target;
    QByteArray m_action;
    qint64 m_selectedItemIndex = 0;
    bool m_menuShown = false;
};
