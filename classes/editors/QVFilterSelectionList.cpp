/*
 * Supplies the check list from which a condition row picks its values, either the built-in
 * CheckList or one made by an installed maker. The host sets items and selection, then calls
 * reload, which builds the boxes from both. A click runs through didClick, which updates
 * m_selected, renews the ticks and reports the whole selection to the delegate. Layout follows the
 * size of the view through an event filter.
 */
#include "QVFilterSelectionList.h"

#include "KWColor.h"
#include "KWFont.h"
#include "KWViewController.h"

#include <QCheckBox>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int RowHeight = 28;
constexpr int TopMargin = 2;
constexpr int BottomMargin = 3;

// The list: one check box per choice, 28 pixels apart, in a frameless scroll area that fills the
// view the host sized. A box is ticked while the selection holds its value; ticking appends the
// choice to the selection, unticking removes it wherever it stands, and the delegate hears the
// whole selection after every click. Boxes of equal values follow each other.
class CheckList final : public QVFilterSelectionList, public QObject
{
public:
    CheckList()
        : m_controller(std::make_unique<KWViewController>())
    {
        QWidget *view = m_controller->view();
        view->setObjectName(QStringLiteral("QVFilterSelectionTableViewController"));
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, KWColorWhite());
        view->setPalette(palette);
        m_scroll = new QScrollArea(view);
        m_scroll->setObjectName(QStringLiteral("tableView"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content does not resize itself with the scroll area; layOut sets its size.
        m_scroll->setWidgetResizable(false);
        m_content = new QWidget;
        m_content->setAutoFillBackground(true);
        m_content->setPalette(palette);
        // The scroll area takes ownership of the content, which in turn is the parent of the
        // boxes.
        m_scroll->setWidget(m_content);
        view->installEventFilter(this);
        layOut();
    }

    // Only stores the items. Boxes and items match by index again after reload, so call that
    // before the next click.
    void setItems(const QVFilterChoices &items) override { m_items = items; }
    void setSelectedItems(const QVFilterChoices &selected) override { m_selected = selected; }
    QVFilterChoices selectedItems() const override { return m_selected; }
    void reload() override
    {
        // Deletes the boxes at once, so a delegate must not call reload from its callback, which
        // runs inside a box's click.
        qDeleteAll(m_boxes);
        m_boxes.clear();
        for (int row = 0; row < m_items.size(); ++row) {
            auto *box = new QCheckBox(m_items.at(row).text, m_content);
            box->setObjectName(QStringLiteral("QVFilterSelectionCellView"));
            box->setFont(KWFontWithSize(13));
            // Clicking a box leaves the keyboard focus where it was.
            box->setFocusPolicy(Qt::NoFocus);
            // Uses clicked and not toggled: setChecked in showTicks emits toggled as well, and the
            // list would then answer its own updates.
            QObject::connect(box, &QCheckBox::clicked, this, [this, box](bool on) { didClick(box, on); });
            box->show();
            m_boxes.append(box);
        }
        showTicks();
        layOut();
        m_scroll->verticalScrollBar()->setValue(0);
    }
    KWViewController *viewController() override { return m_controller.get(); }
    void setDelegate(QVFilterSelectionListDelegate *delegate) override { m_delegate = delegate; }
    // Goes through click(), so the selection and the delegate are served just as for a mouse
    // click. Rows out of range are ignored.
    void toggleRow(int row) override
    {
        if (row >= 0 && row < m_boxes.size())
            m_boxes.at(row)->click();
    }

protected:
    // Returning false lets the view handle the event too.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_controller->view() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            layOut();
        return false;
    }

private:
    // Compares stored values only; an entry with another shown text still ticks the box.
    bool isSelected(const QVFilterChoice &choice) const
    {
        return std::any_of(m_selected.begin(), m_selected.end(),
                           [&](const QVFilterChoice &entry) { return entry.value == choice.value; });
    }
    void showTicks()
    {
        for (int row = 0; row < m_boxes.size(); ++row)
            m_boxes.at(row)->setChecked(isSelected(m_items.at(row)));
    }
    void layOut()
    {
        const QSize size = m_controller->view()->size();
        m_scroll->setGeometry(0, 0, size.width(), size.height());
        // Three boxes need 2 + 3 * 28 + 3 = 89 pixels. In a view 80 high that scrolls, so the
        // width shrinks by the scroll bar and the boxes do not run under it.
        const int contentHeight = TopMargin + int(m_boxes.size()) * RowHeight + BottomMargin;
        const bool scrolls = contentHeight > size.height();
        const int width = size.width() - (scrolls ? m_scroll->verticalScrollBar()->sizeHint().width() : 0);
        m_content->resize(std::max(width, 0), contentHeight);
        for (int row = 0; row < m_boxes.size(); ++row)
            m_boxes.at(row)->setGeometry(8, TopMargin + row * RowHeight, std::max(width - 16, 0), RowHeight);
    }
    void didClick(QCheckBox *box, bool on)
    {
        const int row = int(m_boxes.indexOf(box));
        if (row < 0 || row >= m_items.size())
            return;
        const QVFilterChoice choice = m_items.at(row);
        // From a, b, c, unticking b leaves a, c; ticking it again gives a, c, b. Unticking removes
        // every entry of that value.
        if (on && !isSelected(choice))
            m_selected.append(choice);
        else if (!on)
            m_selected.removeIf([&](const QVFilterChoice &entry) { return entry.value == choice.value; });
        // Brings other boxes with the same value into line before the delegate hears of the
        // change.
        showTicks();
        if (m_delegate)
            m_delegate->filterSelectionDidChange(this, m_selected);
    }

    std::unique_ptr<KWViewController> m_controller;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QList<QCheckBox *> m_boxes;
    QVFilterChoices m_items;
    QVFilterChoices m_selected;
    // Not owned; it must outlive the list or be reset.
    QVFilterSelectionListDelegate *m_delegate = nullptr;
};

// A static inside the function exists from its first use, so install can run at any point of
// start-up. It stays empty until then.
QVFilterSelectionList::Maker &installedMaker()
{
    static QVFilterSelectionList::Maker maker;
    return maker;
}
} // namespace

// Affects lists made from now on; an empty maker brings back the built-in list.
void QVFilterSelectionList::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<QVFilterSelectionList> QVFilterSelectionList::make()
{
    if (const Maker &maker = installedMaker())
        return maker();
    return std::make_unique<CheckList>();
}
