/*
 * Shows the tasks of one context below a one-line input and keeps the page in step with the stored
 * context. The constructor builds the input, loads the list, then lays both out; the input's
 * visibility decides where the list starts. A typed line is turned into a task, given the context
 * if that is still open, and saved. A refresh looks the context up again by uuid and either swaps
 * in the stored object or closes the page for good.
 */
#include "QVContextContentViewController.h"

#include "KWView.h"
#include "QVBizTask.h"
#include "QVDBContext.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"
#include "Task.h"

namespace {
constexpr int inputHeight = 37;
} // namespace

QVContextContentViewController::QVContextContentViewController(const QRect &frame, const ContextPtr &context,
                                                               const QVListItemSource *source)
    : QVContentViewController(frame, source)
    , m_context(context)
{
    view()->setWindowTitle(m_context ? m_context->title() : QString());
    loadTaskInputField();
    // The input has to exist by now, because a null context ends in contextVanished(), which hides
    // it.
    if (m_context)
        tableViewCtrl()->loadDataForObject(m_context);
    else
        contextVanished();
    adjustContentSize();
}

QVContextContentViewController::~QVContextContentViewController()
{
    // The input's focus-out while the page goes tells nobody.
    if (m_taskInputField)
        m_taskInputField->setViewDelegate(nullptr);
}

void QVContextContentViewController::loadTaskInputField()
{
    m_taskInputField = new QVTaskInputView(QRect(10, 10, documentView()->width() - 20, inputHeight), documentView());
    m_taskInputField->setViewDelegate(this);
    m_taskInputField->setPlaceholderString(QVLocalizedString("context_smartadd_placeholder"));
    m_taskInputField->show();
}

QPoint QVContextContentViewController::originOfWhiteboardView() const
{
    // isHidden() reports an explicit hide, so the answer is right even before the page is on
    // screen, when isVisible() would still be false.
    if (!m_taskInputField || m_taskInputField->isHidden())
        return QPoint(0, 10);
    // QRect::bottom() is top + height - 1, hence the + 1: an input at y 10 and 37 high has bottom
    // 46, so the list starts at 47.
    return QPoint(0, m_taskInputField->geometry().bottom() + 1);
}

void QVContextContentViewController::adjustContentSize()
{
    if (!view() || !m_taskInputField)
        return;
    m_taskInputField->resize(documentView()->width() - 20, inputHeight);
    layoutListFrom(originOfWhiteboardView().y());
}

void QVContextContentViewController::viewDidAppear(bool animated)
{
    QVContentViewController::viewDidAppear(animated);
    if (m_focusInputView && m_taskInputField && !m_taskInputField->isHidden())
        m_taskInputField->makeToFirstResponder();
}

void QVContextContentViewController::refresh()
{
    // Once vanished, the page stays so: a later refresh must not queue a second pop or load the
    // list again.
    if (m_vanished)
        return;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const ContextPtr current = db && m_context ? db->dbContext().findById(m_context->uuid()) : nullptr;
    // No current database counts as a missing row. A completed or trashed context still keeps its
    // page; only a deletion date closes it.
    if (!current || current->deleted().isValid()) {
        contextVanished();
        return;
    }
    m_context = current;
    view()->setWindowTitle(m_context->title());
    tableViewCtrl()->loadDataForObject(m_context);
    adjustContentSize();
}

void QVContextContentViewController::contextVanished()
{
    m_vanished = true;
    if (popThisPageLater())
        return;
    if (m_taskInputField)
        m_taskInputField->hide();
    showEmptyList();
}

void QVContextContentViewController::didUpdateItem(const QVObjectPtr &item)
{
    // Compared by uuid, since refresh() replaces m_context and the reported item may be another
    // object for the same context.
    if (item && item->isContext() && m_context && item->uuid() == m_context->uuid()) {
        refresh();
        return;
    }
    QVContentViewController::didUpdateItem(item);
}

bool QVContextContentViewController::isOpenContext() const
{
    return m_context && m_context->completed().isNull() && m_context->trashed().isNull()
           && m_context->deleted().isNull();
}

void QVContextContentViewController::taskInputViewDidInputString(QVTaskInputView *view, const QString &text)
{
    if (text.isEmpty())
        return;
    // A context marker leaves the title but names no context: the page gives its own.
    const TaskPtr task = taskFromInputLine(view, text, true);
    if (!task)
        return;
    if (isOpenContext()) {
        task->setContextId(m_context->uuid());
        task->setContextTitle(m_context->title());
        // Only an Inbox task moves to Next; one whose line gave it another attribute keeps it.
        if (task->attribute() == QVTaskAttributeInbox)
            task->setAttribute(QVTaskAttributeNext);
    }
    // When the save is refused, the typed text returns to the input so the user does not lose it.
    if (!QVBizTask::sharedInstance().saveWithCheck(task, this))
        view->putBackUnsavedLine(text);
}

// ---- Bars ----

QStringList QVContextContentViewController::listPageToolbarItems(const QString &toolbarIdentifier)
{
    if (toolbarIdentifier == QVToolbarIdentifierBottom)
        return {QVToolbarItemIdentifierNew, QVToolbarItemIdentifierTagFilter};
    return {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar};
}

QStringList QVContextContentViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    return listPageToolbarItems(toolbarIdentifier);
}

void QVContextContentViewController::toolbarDidClickNewButton(QWidget *)
{
    auto task = std::make_shared<Task>();
    if (m_context) {
        task->setContextId(m_context->uuid());
        task->setContextTitle(m_context->title());
    }
    askEditItem(task);
}
