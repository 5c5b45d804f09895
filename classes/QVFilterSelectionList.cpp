/*
 * Hands out selection lists for filters: make() calls the installed maker, or builds a list of
 * check boxes when there is none. That list keeps its choices and its selection apart from the
 * widget, and reload() rebuilds the rows from both. A changed check box goes through itemChanged
 * to didToggle(), which updates the selection and passes it to the delegate.
 */
#include "QVFilterSelectionList.h"

#include "KWFont.h"
#include "KWViewController.h"

#include <QListWidget>

#include <algorithm>
#include <QVBoxLayout>

namespace {
// The stand-in: a plain list of check boxes.
class CheckList final : public QVFilterSelectionList
{
public:
    CheckList()
        : m_controller(std::make_unique<KWViewController>())
    {
        QWidget *view = m_controller->view();
        view->setObjectName(QStringLiteral("QVFilterSelectionList"));
        auto *layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 2, 0, 3);
        m_list = new QListWidget(view);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setFont(KWFontWithSize(13));
        m_list->setUniformItemSizes(true);
        layout->addWidget(m_list);
        QObject::connect(m_list, &QListWidget::itemChanged, m_controller.get(), [this](QListWidgetItem *item) {
            if (!m_reloading)
                didToggle(m_list->row(item), item->checkState() == Qt::Checked);
        });
    }

    void setItems(const QVFilterChoices &items) override { m_items = items; }
    void setSelectedItems(const QVFilterChoices &selected) override { m_selected = selected; }
    QVFilterChoices selectedItems() const override { return m_selected; }
    void reload() override
    {
        // Setting up the items below emits itemChanged. Without the flag, filling the list would
        // count as toggles and call the delegate.
        m_reloading = true;
        m_list->clear();
        for (const QVFilterChoice &choice : m_items) {
            auto *item = new QListWidgetItem(choice.text, m_list);
            item->setSizeHint(QSize(0, 28));
            // Leaving out ItemIsSelectable means a row can be checked but not highlighted.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(isSelected(choice) ? Qt::Checked : Qt::Unchecked);
        }
        m_reloading = false;
    }
    KWViewController *viewController() override { return m_controller.get(); }
    void setDelegate(QVFilterSelectionListDelegate *delegate) override { m_delegate = delegate; }
    void toggleRow(int row) override
    {
        // Changing the check state emits itemChanged, so this takes the same path as a click. A
        // row out of range has no item and is ignored.
        if (QListWidgetItem *item = m_list->item(row))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

private:
    bool isSelected(const QVFilterChoice &choice) const
    {
        // Choices match by value alone; a selected entry with a different text still checks its
        // row.
        return std::any_of(m_selected.begin(), m_selected.end(),
                           [&](const QVFilterChoice &entry) { return entry.value == choice.value; });
    }
    void didToggle(int row, bool on)
    {
        // Rows map to m_items by position, so reload() has to follow setItems() before rows are
        // toggled. A row beyond the new items is dropped here.
        if (row < 0 || row >= m_items.size())
            return;
        const QVFilterChoice choice = m_items.at(row);
        // Keeps a value from being added twice and appends in the order of checking: C, then A,
        // gives C, A. Unchecking removes all entries with that value.
        if (on && !isSelected(choice))
            m_selected.append(choice);
        else if (!on)
            m_selected.removeIf([&](const QVFilterChoice &entry) { return entry.value == choice.value; });
        if (m_delegate)
            m_delegate->filterSelectionDidChange(this, m_selected);
    }

    std::unique_ptr<KWViewController> m_controller;
    QListWidget *m_list = nullptr;
    QVFilterChoices m_items;
    QVFilterChoices m_selected;
    QVFilterSelectionListDelegate *m_delegate = nullptr;
    bool m_reloading = false;
};

QVFilterSelectionList::Maker &installedMaker()
{
    static QVFilterSelectionList::Maker maker;
    return maker;
}
} // namespace

void QVFilterSelectionList::install(Maker maker)
{
    installedMaker() = std::move(maker);
}

std::unique_ptr<QVFilterSelectionList> QVFilterSelectionList::make()
{
    // An empty maker tests false, so installing one brings the check boxes back.
    if (const Maker &maker = installedMaker())
        return maker();
    return std::make_unique<CheckList>();
}
