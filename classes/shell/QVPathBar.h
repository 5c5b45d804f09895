#pragma once

#include "KWViewController.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

// The breadcrumb trail of the main window: one clickable item per page between the blank root
// and the top page, each attached to its page and drawn as a back button, titled as its page's
// view is (following a later retitling). Clicking an item emits componentClicked with the
// attached page (null when the page is gone).
class QVPathBar : public QWidget
{
    Q_OBJECT
public:
    explicit QVPathBar(QWidget *parent = nullptr);

    qsizetype count() const { return m_items.size(); }
    QString titleAt(qsizetype index) const;
    KWViewController *pageAt(qsizetype index) const;
    // The index of the item attached to `page`, or -1.
    qsizetype indexOfPage(const KWViewController *page) const;

    void addItem(const QString &title, KWViewController *page);
    // Removes the item at `index` and every item after it.
    void removeItemsFrom(qsizetype index);
    void clear() { removeItemsFrom(0); }
    // Clicks the item at `index` as the user would.
    void clickItem(qsizetype index);

Q_SIGNALS:
    void componentClicked(KWViewController *page);

private:
    struct Item
    {
        QToolButton *button = nullptr;
        QWidget *separator = nullptr;
        QPointer<KWViewController> page;
    };
    QList<Item> m_items;
    QHBoxLayout *m_layout = nullptr;
};
