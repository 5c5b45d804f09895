#pragma once

#include "KWDelegatePointer.h"
#include "KWViewController.h"
#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

class KWImageButton;
class QVSelectionViewController;

class QVSelectionViewControllerDelegate
{
public:
    virtual ~QVSelectionViewControllerDelegate() = default;
    virtual void selectionViewControllerDidSelectionAtIndex(QVSelectionViewController *controller, qint64 index)
    {
        Q_UNUSED(controller);
        Q_UNUSED(index);
    }
};

// A small popup list of text buttons from which the user picks one entry: its view (flipped) is
// 126 wide, 26 per entry plus 6 free above and below. Its owner shows it through
// QVDropWindowManager and dismisses it once the delegate has been told.
class QVSelectionViewController : public KWViewController
{
    Q_OBJECT
public:
    static constexpr int ButtonHeight = 26;

    QVSelectionViewController();

    QStringList itemTitles() const { return m_itemTitles; }
    // Only stores the titles.
    void setItemTitles(const QStringList &titles) { m_itemTitles = titles; }
    // Stores the titles, sets the height to 26 per entry + 12 and rebuilds the buttons.
    void setSelectionItems(const QStringList &titles);
    QList<QAbstractButton *> buttons() const { return m_buttons; }
    void resetSelectionButtons();

    QVSelectionViewControllerDelegate *viewDelegate() const { return m_viewDelegate.get(); }
    void setViewDelegate(QVSelectionViewControllerDelegate *delegate) { m_viewDelegate.set(delegate); }

private:
    KWImageButton *newImageButton();
    void clickedButton(int tag);

    QStringList m_itemTitles;
    QList<QAbstractButton *> m_buttons;
    KWDelegatePointer<QVSelectionViewControllerDelegate> m_viewDelegate;
};
