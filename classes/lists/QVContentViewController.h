#pragma once

#include "KWDelegatePointer.h"
#include "KWViewController.h"
#include "QVItemEditDelegate.h"
#include "QVItemUpdateDelegate.h"
#include "QVListPage.h"
#include "QVObject.h"
#include "QVToolbarDelegate.h"
#include "QuorvaTableViewDelegate.h"

#include <QMenu>
#include <QPointer>
#include <QRect>

#include <memory>

class QVTaskInputView;
#include <optional>

class KWCellButton;
class KWScrollView;
class QLabel;
struct KWTextAttributes;
class KWView;
class MainWindowController;
class QVListItemSource;
class QWheelEvent;
class QuorvaTableViewController;

// The base of every list page of the main window's content area (box, Inbox, context, filter,
// search result, project and goal pages): a vertically scrolling document (y down) that holds
// one task list, an empty-list board and a hidden button offering more search results. It is the
// list's page (QuorvaTableViewDelegate), drives the window's bars (QVToolbarDelegate: the count
// title, the group-by and tag-filter menus, New, the search field), applies edits to its list
// and passes their messages on to its parent, and pushes the detail of an opened item.
//
// The page reaches the main window's controller as the delegate of the stack it is on; a page on
// no main window's stack changes no bar and opens no editor. Main thread only.
class QVContentViewController : public KWViewController,
                                public QuorvaTableViewDelegate,
                                public QVToolbarDelegate,
                                public QVItemEditDelegate,
                                public QVItemUpdateDelegate,
                                public QVListPage
{
    Q_OBJECT
public:
    // One entry of the tag-filter menu. The two fixed entries are told apart from the tags by
    // their kind, never by their title: a tag may be named like either of them.
    struct TagFilterEntry
    {
        enum Kind { Nothing, Untagged, Tag };
        Kind kind = Nothing;
        QString title;
        bool checked = false;
        bool operator==(const TagFilterEntry &other) const = default;
    };

    // The page's view is built at once, as wide as `frame`; the list reads through `source`
    // (not owned) or the store.
    explicit QVContentViewController(const QRect &frame, const QVListItemSource *source = nullptr);
    ~QVContentViewController() override;

    KWScrollView *scrollView() const;
    KWView *documentView() const { return m_documentView; }
    QuorvaTableViewController *tableViewCtrl() const { return m_tableViewCtrl.get(); }
    KWCellButton *searchButton() const { return m_searchButton; }
    KWView *whiteboardView() const { return m_whiteboardView; }
    QRect viewFrame() const { return m_viewFrame; }

    // The object the page shows (its box, context, filter, project or goal); none here.
    virtual QVObjectPtr viewData() const { return nullptr; }
    // Receives the page's edit messages: the main window for a page made from the sidebar, the
    // opening page for a pushed one. Not owned.
    // (Named apart from QObject's parent, which it is not.)
    QVItemEditDelegate *editParent() const { return m_parent.get(); }
    void setEditParent(QVItemEditDelegate *parent) { m_parent.set(parent); }
    // The object of the page that opened this one.
    QVObjectPtr parentObj() const { return m_parentObj; }
    void setParentObj(const QVObjectPtr &object) { m_parentObj = object; }

    // Reloads the list and refreshes the bars of the window's top page.
    virtual void reloadData();

    // ---- What subclasses place ----
    // Places the list, the board and further views and sets the document's height; nothing here.
    virtual void adjustContentSize() {}
    virtual QPoint originOfWhiteboardView() const { return QPoint(0, 0); }
    virtual double topOfWhiteboardViewFirstRow() const { return 240.0; }
    // The more-results button's action; nothing here.
    virtual void globalSearchClicked() {}
    // The board emptied and shown, or emptied and hidden.
    void showWhiteboard();
    void hideWhiteboard();

    // ---- Details ----
    // Pushes the detail of an item on this page's stack, without animation: the task pane for a
    // task, the list page of a project, goal or context; anything else is ignored.
    void showDetailViewForItem(const QVObjectPtr &item);
    // What the list's double click (or Space) and edit request (Return, Ctrl+E, the menu's edit)
    // come to: the item's detail, and its editor in the main window.
    void openItem(const QVObjectPtr &item);
    void askEditItem(const QVObjectPtr &item);
    // A wheel event over the list: the page's own scroll view scrolls the document.
    void scrollWheel(QWheelEvent *event);

    // ---- Menus of the bars ----
    // The group-by menu (one checkable entry per grouping the list allows) and the tag-filter
    // menu (nothing, untagged, a separator, the tags the items use), each made anew and not
    // owned; a chosen entry regroups or refilters the list.
    QMenu *makeGroupbyMenu();
    QMenu *makeTagFilterMenu();
    QList<TagFilterEntry> tagFilterEntries() const;
    // A grouping picked by its title: the current one changes nothing.
    void groupbyChanged(const QString &title);
    // A tag-filter entry picked: a fixed entry becomes the whole selection; a tag replaces the
    // fixed entries and is toggled. Selected tags no item uses any more are dropped.
    void tagFilterChanged(const TagFilterEntry &entry);
    // The menu last popped up at a bar button, while it is open.
    QMenu *openMenu() const { return m_openMenu.data(); }

    // The count title of the list: "n item(s)", none for an empty list.
    std::optional<QVAttributedString> countTitle() const;

    // ---- QuorvaTableViewDelegate ----
    void quorvaTableDidChangeHeight(QuorvaTableViewController *table, double from, double to) override;
    void quorvaTableDidBecomeEmpty(QuorvaTableViewController *table) override;
    void quorvaTableFilled(QuorvaTableViewController *table) override;
    void quorvaTableDidDoubleClickItem(QuorvaTableViewController *table, const QVObjectPtr &item,
                                       const QVIndexPath &path) override;
    void quorvaTableAskedEditItem(QuorvaTableViewController *table, const QVObjectPtr &item,
                                  const std::optional<QVIndexPath> &path) override;

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<int> toolbarStateOfButton(const QString &itemIdentifier) override;
    std::optional<bool> toolbarEnabledOfButton(const QString &itemIdentifier) override;
    std::optional<double> toolbarAlphaOfButton(const QString &itemIdentifier) override;
    std::optional<bool> toolbarNeedRefreshField(const QString &itemIdentifier) override;
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    void toolbarDidClickNewButton(QWidget *sender) override;
    void toolbarDidClickGroupButton(QWidget *sender) override;
    void toolbarDidClickTagFilterButton(QWidget *sender) override;
    // Pushes the search result page for a text that is not empty; an empty text does nothing.
    void toolbarSearchFieldDidChange(QWidget *searchField, const QString &text) override;

    // ---- Edits ----
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override;
    void didUpdateItem(const QVObjectPtr &item) override;

    // ---- QVListPage ----
    void tableViewSelectFirstItemRow() override;

protected:
    // The main window whose stack holds this page, or null.
    MainWindowController *mainWindowController() const;
    // Refreshes the bars for the top page of the window this page is shown in.
    void refreshToolbarOfTopPage();
    // Pushes a page made for this one (its parent this page, its parent object this page's).
    void pushPage(const KWViewControllerPtr &page);
    // Takes this page and every page above it off its stack, without animation, from the event
    // loop (never inside the report or signal that asked for it). False, and nothing queued, when
    // there is nothing to go back to: no stack, or this page at its bottom.
    bool popThisPageLater();
    // Puts the list `top` down in the document and the board, when shown, at its origin; the
    // document ends 10 under the lower of them.
    void layoutListFrom(int top);
    // The list emptied without loading anything (its owner is gone and there is nothing to go
    // back to).
    void showEmptyList();
    // A line typed into the page's task input, made a task by quick add with the marker the page
    // gives itself ignored (a context marker on a context page, a project marker on the project
    // and goal pages). None when the line makes no task: it then goes back into `input` (when
    // there is one) and the user is told it was not understood.
    std::shared_ptr<Task> taskFromInputLine(QVTaskInputView *input, const QString &text, bool ignoreContext);
    // The document's width follows the scroll view; the list is 10 in from either side.
    void layoutWidth();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Pops `menu` up under `button`, kept as the open menu until it closes.
    void popUpMenu(QMenu *menu, QWidget *button);
    // A plain styled text field of the board, its text centred (wrapped when `wrap`).
    QLabel *addBoardText(const QString &text, const QRect &frame, bool wrap);
    // A label takes the font and colour of a style.
    static void styleLabel(QLabel *label, const KWTextAttributes &style);

private:
    QRect m_viewFrame;
    KWView *m_documentView = nullptr;
    KWView *m_whiteboardView = nullptr;
    KWCellButton *m_searchButton = nullptr;
    std::unique_ptr<QuorvaTableViewController> m_tableViewCtrl;
    KWDelegatePointer<QVItemEditDelegate> m_parent;
    QVObjectPtr m_parentObj;
    QPointer<QMenu> m_openMenu;
};
