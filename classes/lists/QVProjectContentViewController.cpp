/*
 * Shows one project as a page by filling the base class's hooks with the project's header, label
 * line and list, and follows edits made to that project. Reports of edits and updates lead to
 * refresh(), which looks the project up again by uuid, leaves when it is gone or no longer belongs
 * to the parent object, and otherwise rebuilds from top to bottom. The parent object and
 * m_processing decide the list's status and the bar items. Choices from the header's menu end in
 * performObjectAction(), which hands changes of the project to QVBizProject.
 */
#include "QVProjectContentViewController.h"

#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "KWImage.h"
#include "KWView.h"
#include "QVBizProject.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVListItemSource.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QVTaskProcessingPane.h"
#include "QVUtils.h"
#include "QuorvaTableViewController.h"
#include "Task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>

QVProjectContentViewController::QVProjectContentViewController(const QRect &frame, const ProjectPtr &project,
                                                               const QVListItemSource *source)
    : QVOwnerContentViewController(frame, source)
    , m_project(project)
{
    view()->setWindowTitle(project ? project->title() : QString());
}

bool QVProjectContentViewController::inPlan() const
{
    return parentObj() && parentObj()->isDailyPlanBox();
}

bool QVProjectContentViewController::inReview() const
{
    return parentObj() && parentObj()->isDailyReviewBox();
}

// A missing project counts as closed, which hides the input and keeps giveOwner() and newTask()
// from using a null project.
bool QVProjectContentViewController::isClosed() const
{
    return !m_project || m_project->completed().isValid() || m_project->trashed().isValid();
}

QString QVProjectContentViewController::inputPlaceholder() const
{
    return QVLocalizedString(lskey_project_smartadd_placeholder);
}

QWidget *QVProjectContentViewController::makeHeader()
{
    // The header comes from the current QVProjectPageParts, and the page makes itself its
    // delegate; height changes then arrive in projectDetailViewDidChangeHeight().
    m_headerView = QVProjectPageParts::current().makeProjectHeader(documentView());
    m_headerView->setViewDelegate(this);
    m_headerView->setDisableDragging(inPlanOrReview());
    m_headerView->setNotesDelegate(this);
    // A right click on the header (outside its texts, which keep their own menu) acts on the
    // page's own project.
    m_headerView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_headerView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_headerView)
            return;
        if (QMenu *menu = headerMenu()) {
            // popup() returns at once, so the menu has to delete itself after it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_headerView->mapToGlobal(pos));
        }
    });
    return m_headerView;
}

void QVProjectContentViewController::resetHeader()
{
    if (m_headerView)
        m_headerView->resetProject(m_project);
}

void QVProjectContentViewController::refreshHeader()
{
    if (m_headerView)
        m_headerView->refresh();
}

void QVProjectContentViewController::loadList()
{
    // The first match wins: a page in the daily plan gets 4 even while m_processing is set.
    const qint32 status = inPlan() ? 4 : inReview() ? 8 : m_processing ? 2 : 0;
    tableViewCtrl()->setTableViewStatus(status);
    if (m_project)
        tableViewCtrl()->loadDataForObject(m_project);
}

// ---- The label line ----

void QVProjectContentViewController::buildLabelLine()
{
    // m_usedWidth is the x at which the next part starts. Each part that is shown moves it to its
    // own right edge plus 18, so the order of these calls is the order from left to right. A time
    // label 80 wide at 12 puts the next part at 110; a part without text takes no room.
    m_usedWidth = 12.0;
    setTimeLabel();
    setContext();
    setGoalView();
}

void QVProjectContentViewController::setTimeLabel()
{
    // The old label goes before the text is known, so a rebuild neither stacks two labels nor
    // keeps one whose text has become empty.
    delete m_timeLabel;
    // Stays 1 when there is no parent object or it is none of the kinds tested below. A box passes
    // on its own type.
    qint32 kind = 1;
    const QVObjectPtr owner = parentObj();
    if (owner && owner->isContext())
        kind = QVBoxTypeContextList;
    else if (owner && owner->isGoal())
        kind = QVBoxTypeGoalList;
    else if (const auto box = std::dynamic_pointer_cast<Box>(owner))
        kind = qint32(box->type());
    else if (owner && owner->isFilter())
        kind = 18;
    const QVAttributedString text = QVUtils::formatTimeInfoOfProject(*m_project, kind);
    if (text.isEmpty())
        return;
    m_timeLabel = addLabel(text, qRound(m_usedWidth));
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_usedWidth = m_timeLabel->x() + m_timeLabel->width() + 18;
}

void QVProjectContentViewController::setContext()
{
    delete m_contextLabel;
    if (m_project->contextTitle().isEmpty())
        return;
    const KWTextAttributes style = QVMacAttributesHelper::projectContextAttribute();
    const QVAttributedString text(QStringLiteral("@") + m_project->contextTitle(), style.charFormat());
    // The room left may be none at all: the label is then 0 wide, never less.
    const int room = qMax(0, documentView()->width() - qRound(m_usedWidth) - 10);
    m_contextLabel = addLabel(text, qRound(m_usedWidth), room);
    m_contextLabel->setObjectName(QStringLiteral("contextLabel"));
    m_usedWidth = m_contextLabel->x() + m_contextLabel->width() + 18;
}

void QVProjectContentViewController::setGoalView()
{
    delete m_goalView;
    if (m_project->goalTitle().isEmpty())
        return;
    const int avail = qMax(0, documentView()->width() - qRound(m_usedWidth) - 10);
    auto *container = new KWView(QRect(qRound(m_usedWidth), 0, 0, 20), true, documentView());
    container->setObjectName(QStringLiteral("goalView"));
    const QPixmap image = KWImage::imageNamed(QStringLiteral("icon-taskbar-goal"));
    auto *icon = new QLabel(container);
    icon->setPixmap(image);
    icon->setGeometry(0, 3, image.width(), image.height());
    const KWTextAttributes style = QVMacAttributesHelper::projectContextAttribute();
    auto *title = new QLabel(container);
    // Without this a QLabel guesses the format, and a title that looks like markup would be
    // rendered as such.
    title->setTextFormat(Qt::PlainText);
    styleLabel(title, style);
    title->setText(m_project->goalTitle());
    // Measured after styleLabel(), so that the width fits the styled text. The cap leaves out the
    // icon, which the container's own cap below makes up for: with 100 available, an icon 16 wide
    // and a title of 120, the title gets 100 and the container min(117, 100) = 100, cutting the
    // title's last 17.
    const int titleWidth = qMin(title->fontMetrics().horizontalAdvance(m_project->goalTitle()) + 5, avail);
    title->setGeometry(icon->x() + icon->width() + 1, 0, titleWidth, 20);
    // Centred in the band: (48 - 20) / 2 = 14.
    container->setGeometry(qRound(m_usedWidth), (labelBand - 20) / 2,
                           qMin(image.width() + 1 + titleWidth, avail), 20);
    container->show();
    m_goalView = container;
}

// ---- Refresh and layout ----

void QVProjectContentViewController::refresh()
{
    if (!isViewLoaded() || isOwnerGone())
        return;
    // Looked up again because the stored project may by now be another object than the one held
    // here. No result means it is no longer stored.
    const ProjectPtr current = m_project ? source().projectById(m_project->uuid()) : nullptr;
    if (!current) {
        ownerGone();
        return;
    }
    m_project = current;
    // The project has moved out of the list this page was opened from. Pages of the daily plan and
    // review skip this test and stay. The pop is queued, so the page still exists when this
    // returns.
    if (parentObj() && !inPlanOrReview() && !m_project->isBelongTo(parentObj().get())) {
        popPage();
        return;
    }
    QVTaskInputView *input = taskInputField();
    // The unfinished line and the focus are noted before the rebuild and given back at the end, so
    // an update arriving while the user types does not lose them.
    const QString typed = input->stringValue();
    const bool focused = input->isFirstResponder();
    input->setStringValue(QString());
    input->setVisible(!isClosed());
    // The order matters down to adjustContentSize(): the header's place depends on the label line,
    // the input and panel on the header's bottom edge, the panel's height on the loaded list, and
    // the document's size on the panel.
    buildLabelLine();
    m_headerView->resetProject(m_project);
    placeHeader();
    updatedView(m_headerView);
    loadList();
    refreshTaskListBackground();
    adjustContentSize();
    if (focused)
        input->makeToFirstResponder();
    if (!typed.isEmpty())
        input->setStringValue(typed);
}

// The board starts right below the panel; until there is a panel, the header's bottom edge stands
// in.
QPoint QVProjectContentViewController::originOfWhiteboardView() const
{
    const QWidget *panel = tasklistBackgroundView();
    return QPoint(0, panel ? panel->y() + panel->height() : headerBottom());
}

double QVProjectContentViewController::topOfWhiteboardViewFirstRow() const
{
    // The further down the board begins, the smaller the offset of its first row: a top of 300
    // gives 200, 301 gives 100 and 601 gives 50.
    const int b = originOfWhiteboardView().y();
    return b > 600 ? 50 : b > 300 ? 100 : 200;
}

void QVProjectContentViewController::viewDidAppear(bool)
{
    if (m_processing || focusInputView() || inPlanOrReview())
        makeInputFieldToFirstResponder();
}

void QVProjectContentViewController::quorvaTableDidBecomeEmpty(QuorvaTableViewController *table)
{
    // On special() pages this report, the filled report and the double click all end here, so the
    // base class's reactions to them do not take place.
    if (!special())
        QVOwnerContentViewController::quorvaTableDidBecomeEmpty(table);
}

void QVProjectContentViewController::quorvaTableFilled(QuorvaTableViewController *table)
{
    if (!special())
        QVOwnerContentViewController::quorvaTableFilled(table);
}

void QVProjectContentViewController::quorvaTableDidDoubleClickItem(QuorvaTableViewController *table,
                                                                   const QVObjectPtr &item, const QVIndexPath &path)
{
    if (!special())
        QVOwnerContentViewController::quorvaTableDidDoubleClickItem(table, item, path);
}

void QVProjectContentViewController::projectDetailViewDidChangeHeight(QVProjectHeaderView *, int from, int to)
{
    headerDidChangeHeight(from, to);
}

// ---- Quick entry and edits ----

void QVProjectContentViewController::giveOwner(const TaskPtr &task)
{
    // The caller goes on to save the task, which then simply has no project from this page.
    if (isClosed())
        return;
    task->setProject(m_project);
    // A task that has a project moves from Inbox to Next; another attribute, such as one set by
    // the typed line, is kept.
    if (task->attribute() == QVTaskAttributeInbox)
        task->setAttribute(QVTaskAttributeNext);
}

void QVProjectContentViewController::actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType)
{
    QVOwnerContentViewController::actorDidEditTask(actor, task, editType);
    // The whole page is read again whichever task was edited, and this may end in leaving the
    // page.
    refresh();
}

void QVProjectContentViewController::actorDidEditProject(void *, const std::shared_ptr<Project> &project,
                                                         EditType editType)
{
    if (project && m_project && project->uuid() == m_project->uuid()) {
        // A special() page leaves as soon as its project is trashed. Elsewhere the page stays and
        // refresh() shows the project as closed.
        if (editType == EditTypeTrashed && special()) {
            popPage();
        } else {
            m_project = project;
            refresh();
        }
    }
    // Passed on for other projects as well. After popPage() the page can still be handed over
    // here, because the pop waits for the event loop.
    QVEditMessagePost::postProject(project, editType, editParent(), this);
}

void QVProjectContentViewController::didUpdateItem(const QVObjectPtr &item)
{
    if (!item || !m_project)
        return;
    if (item->isProject() && item->uuid() == m_project->uuid()) {
        refresh();
        return;
    }
    // The project's own context renamed or deleted: the label line and the list are read again.
    // Any other context may be named by the project's tasks: the list follows it.
    if (item->isContext() && item->uuid() == m_project->contextId()) {
        const auto &context = static_cast<const Context &>(*item);
        if (context.deleted().isValid()) {
            refresh();
            return;
        }
        // An update that leaves the title as shown needs no rebuild and goes on to the base class
        // like that of another context.
        if (context.title() != m_project->contextTitle()) {
            m_project->setContextTitle(context.title());
            refresh();
            return;
        }
    }
    QVOwnerContentViewController::didUpdateItem(item);
}

// ---- Linked notes ----

void QVProjectContentViewController::evernotesViewDidSelectNote(const MediaPtr &note)
{
    // Projects are the user's own; nobody sends one.
    QVProjectPageParts::showLinkedNote(note, QVLinkOpener::Origin());
}

void QVProjectContentViewController::evernotesViewDidSelectDeleteNote(const MediaPtr &note)
{
    // Both are needed below: the note is taken off the project in memory, and that project is then
    // saved and its header drawn again.
    if (!note || !m_project)
        return;
    m_project->removeMedia(note);
    QVBizProject::sharedInstance().saveWithCheck(m_project, this);
    refreshHeader();
}

// ---- Bars ----

QStringList QVProjectContentViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    // The bottom bar has New in each mode; plan and review pages stop there, while others add
    // process-next or the tag filter depending on m_processing.
    if (toolbarIdentifier == QVToolbarIdentifierBottom) {
        QStringList items{QVToolbarItemIdentifierNew};
        if (!inPlanOrReview())
            items << (m_processing ? QVToolbarItemidentifierProcessNext : QVToolbarItemIdentifierTagFilter);
        return items;
    }
    // For other bars a review page allows nothing, a plan page the title and Back, a processing
    // page the title alone, and an ordinary page the title and the path bar.
    if (inReview())
        return {};
    QStringList items{QVToolbarItemIdentifierTitleLabel};
    if (inPlan())
        items << QVToolbarItemIdentifierBack;
    else if (!m_processing)
        items << QVToolbarItemIdentifierPathbar;
    return items;
}

std::optional<bool> QVProjectContentViewController::toolbarNeedRefreshField(const QString &itemIdentifier)
{
    // Always a definite answer: only the title label of a special() page is exempt from
    // refreshing.
    return !(itemIdentifier == QVToolbarItemIdentifierTitleLabel && special());
}

std::optional<QVAttributedString> QVProjectContentViewController::projectCountTitle() const
{
    const qsizetype count = tableViewCtrl()->tableData().countOfUncompletedFilterItems();
    // No title at all rather than a count of zero. One item takes the singular word, so 1 and 2
    // differ in more than the number.
    if (count == 0)
        return std::nullopt;
    const QString text = QString::number(count) + QStringLiteral(" ")
                         + QVLocalizedString(count == 1 ? lskey_topbar_item : lskey_topbar_items)
                         + QStringLiteral(" ") + QVLocalizedString(lskey_topbar_uncompleted);
    return QVMacAttributesHelper::windowTopTaskCountAttribute().attributedString(text);
}

std::optional<QVAttributedString> QVProjectContentViewController::toolbarAttributedStringOfField(const QString &)
{
    // The identifier is not looked at: whichever field asks gets the count.
    return projectCountTitle();
}

bool QVProjectContentViewController::toolbarAnswers(QVToolbarAction action) const
{
    return action == QVToolbarAction::ClickProcessNext || action == QVToolbarAction::ClickBack
           || QVOwnerContentViewController::toolbarAnswers(action);
}

void QVProjectContentViewController::toolbarDidClickNewButton(QWidget *)
{
    // The new task is not saved here; it goes unsaved to askEditItem().
    askEditItem(newTask());
}

TaskPtr QVProjectContentViewController::newTask() const
{
    auto task = std::make_shared<Task>();
    // Only an open project gives the new task its project (a trashed one no more than a completed).
    if (!isClosed()) {
        task->setStoredAttribute(QVTaskAttributeNext);
        task->setProject(m_project);
    }
    return task;
}

void QVProjectContentViewController::toolbarDidClickProcessNextButton(QWidget *)
{
    // Outside processing mode the click is logged, yet the page still leaves.
    if (!m_processing)
        QVLogError(QStringLiteral("[Assert] processNext button clicked, but project content view controller does "
                                  "not on processing mode."));
    leave(true);
}

void QVProjectContentViewController::toolbarDidClickBackButton(QWidget *)
{
    leave(false);
}

void QVProjectContentViewController::leave(bool askNext)
{
    // The callback runs after the stack has let go of the page, so it captures the pane and not
    // `this`. The pane may itself be gone by then, which the QPointer shows as null; it is also
    // null when the edit parent is not a QObject.
    QPointer<QObject> pane = dynamic_cast<QObject *>(editParent());
    popPage([pane, askNext] {
        // The next task is asked for only once this page is off the stack, and only if the pane is
        // a QVTaskProcessingPane.
        if (askNext && pane) {
            if (auto *processing = dynamic_cast<QVTaskProcessingPane *>(pane.data()))
                processing->processNextTask();
        }
    });
}

// ---- Actions on the project ----

bool QVProjectContentViewController::takesObjectAction(QVObjectAction action)
{
    // Has to agree with the switch in performObjectAction(): an action accepted here without a
    // case there would appear in the menu and do nothing.
    switch (action) {
    case QVObjectAction::Edit:
    case QVObjectAction::Delete:
    case QVObjectAction::Untrash:
    case QVObjectAction::Activate:
    case QVObjectAction::Deactivate:
    case QVObjectAction::PickContext:
    case QVObjectAction::PickGoal:
    case QVObjectAction::CopyTitle:
    case QVObjectAction::Dump:
        return true;
    default:
        return false;
    }
}

// Returns nullptr when there is no project or no entry applies, and the header then shows no menu.
// Otherwise the caller has to see to the menu's deletion.
QMenu *QVProjectContentViewController::headerMenu()
{
    if (!m_project)
        return nullptr;
    const QList<QVObjectActionEntry> entries = QVObjectActionMenu::describe(
        {m_project}, QVObjectActionMenu::Mode::Normal, QVObjectActionMenuSource::current(), &takesObjectAction);
    if (entries.isEmpty())
        return nullptr;
    // The menu is not a child of the page and may outlast it; a choice made after the page is gone
    // is dropped.
    const QPointer<QVProjectContentViewController> self(this);
    return QVObjectActionMenu::build(entries, [self](const QVObjectActionChoice &choice) {
        if (self)
            self->performObjectAction(choice);
    });
}

void QVProjectContentViewController::performObjectAction(const QVObjectActionChoice &choice)
{
    if (!m_project)
        return;
    QVBizProject &rules = QVBizProject::sharedInstance();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    switch (choice.action) {
    case QVObjectAction::Edit:
        askEditItem(m_project);
        break;
    case QVObjectAction::Delete:
        rules.trashWithCheck(m_project, this);
        break;
    case QVObjectAction::Untrash:
        rules.untrashWithCheck(m_project, this);
        break;
    case QVObjectAction::Activate:
        rules.activeWithCheck(m_project, this);
        break;
    case QVObjectAction::Deactivate:
        rules.deactiveWithCheck(m_project, this);
        break;
    case QVObjectAction::PickContext:
        // Picking the context the project already has takes it away. With "Home" set, choosing
        // "Home" clears title and id, while choosing "Work" sets the title and looks up its id.
        // Both fields change together before the one save.
        if (choice.title == m_project->contextTitle()) {
            m_project->setContextTitle(QString());
            m_project->setContextId(QString());
        } else {
            m_project->setContextTitle(choice.title);
            // Without a current database the id is left empty and only the title is set.
            m_project->setContextId(db ? db->dbContext().findIdByName(choice.title) : QString());
        }
        rules.saveWithCheck(m_project, this);
        break;
    case QVObjectAction::PickGoal:
        // Works like the context above: picking the present goal again removes it, another one
        // replaces title and id.
        if (choice.title == m_project->goalTitle()) {
            m_project->setGoalTitle(QString());
            m_project->setGoalId(QString());
        } else {
            m_project->setGoalTitle(choice.title);
            m_project->setGoalId(db ? db->dbGoal().findIdByName(choice.title) : QString());
        }
        rules.saveWithCheck(m_project, this);
        break;
    case QVObjectAction::CopyTitle:
        QGuiApplication::clipboard()->setText(m_project->title());
        break;
    case QVObjectAction::Dump:
        dumpItem();
        break;
    default:
        break;
    }
}

void QVProjectContentViewController::dumpItem()
{
    // Replaces the clipboard with the project's description(); without a project the clipboard
    // keeps what it holds.
    if (m_project)
        QGuiApplication::clipboard()->setText(m_project->description());
}
