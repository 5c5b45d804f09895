#pragma once

#include "Box.h"
#include "QVContentViewController.h"

// The list page of one box: the task boxes (Today, Tomorrow, Next, Scheduled, Someday, Waiting,
// Completed, Trash) and the lists of projects, goals and contexts. It titles itself after the
// box, picks the bar items of its box type (New or Add, tag filter, group-by, Next's show one or
// all), filters its list in place by the search field's text (with a button under the list that
// leads to the full search), and counts the Projects list as active and inactive projects.
class QVBoxContentViewController : public QVContentViewController
{
    Q_OBJECT
public:
    // Loads the box's list at once.
    QVBoxContentViewController(const QRect &frame, const BoxPtr &box, const QVListItemSource *source = nullptr);

    BoxPtr box() const { return m_box; }
    qint32 boxType() const { return m_box ? qint32(m_box->type()) : 0; }
    QVObjectPtr viewData() const override { return m_box; }
    // The page's title: "Contexts", "Goals", "Projects", else the box type's own text.
    static QString titleForBox(qint32 boxType);

    QString searchKey() const { return m_searchKey; }
    void setSearchKey(const QString &key) { m_searchKey = key; }
    void showSearchButton();
    void hideSearchButton();
    // Pushes the search result page for the search text and clears the in-list search.
    void globalSearchClicked() override;

    // The box replaced by its current record, its list loaded again.
    void refresh() override;
    void adjustContentSize() override;
    void didUpdateItem(const QVObjectPtr &item) override;
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;

    // The Projects list's title: active and inactive projects; none when there is neither.
    std::optional<QVAttributedString> projectsCountTitle() const;

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<int> toolbarStateOfButton(const QString &itemIdentifier) override;
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    // The in-list search: the list narrows to the text, the more-results button shows under it.
    void toolbarSearchFieldDidChange(QWidget *searchField, const QString &text) override;
    // A new task placed in this box (attribute and start), opened in its editor.
    void toolbarDidClickNewButton(QWidget *sender) override;
    // A new project, goal or context on those lists; nothing elsewhere.
    void toolbarDidClickAddButton(QWidget *sender) override;
    // Next shows one task per group, or all of them; the choice is kept for the user.
    void toolbarDidClickShowOneButton(QWidget *sender) override;
    void toolbarDidClickShowAllButton(QWidget *sender) override;

protected:
    // The y of the list's top in the document.
    virtual int listTop() const { return 10; }
    // Puts the list at listTop, the board (when shown) at its origin, and sets the height.
    void placeListAndBoard(int listTop);
    // The document's height: 10 under the list, the more-results button or the board.
    void settleDocumentHeight();

private:
    void showOneOrAll(bool one);

    BoxPtr m_box;
    QString m_searchKey;
};
