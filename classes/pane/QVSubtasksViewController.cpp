/*
 * Builds the rows of a task's subtasks and opens or closes the popup that shows them. setSubtasks
 * lays the rows out from top to bottom in a scrolled document and sizes the view around it. Each
 * check box carries the index of its row, by which checkBoxClicked finds the subtask and its title
 * again. The popover owns the controller and remembers which task it was opened for, so a second
 * toggle for that task closes the popup.
 */
#include "QVSubtasksViewController.h"

#include "KWColor.h"
#include "KWImage.h"
#include "KWScrollView.h"
#include "KWView.h"
#include "QVAlertPresenter.h"
#include "QVBizSubTask.h"
#include "QVDatabase.h"
#include "QVDropWindowManager.h"
#include "QVLinkTextView.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVTextMeasurer.h"
#include "KXMoveableWindow.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int Margin = 20;
constexpr int CheckBoxSize = 18;
constexpr int TitleLeft = 23;
constexpr int TitleWidthLimit = 437;
constexpr int RowGap = 20;
constexpr int VisibleHeightLimit = 188;

KWTextAttributes titleStyle(bool completed)
{
    return completed ? QVMacAttributesHelper::popoverSubtaskTitleCompletedAttribute()
                     : QVMacAttributesHelper::popoverSubtaskTitleAttribute();
}

} // namespace

QVSubtaskCheckBox::QVSubtaskCheckBox(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(CheckBoxSize, CheckBoxSize);
}

// The button is not checkable, so a click alone changes nothing here: paintEvent draws m_ticked,
// not isChecked().
void QVSubtaskCheckBox::setTicked(bool ticked)
{
    m_ticked = ticked;
    update();
}

void QVSubtaskCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const QString name = m_ticked ? QStringLiteral("icon-taskbar-checkbox-completed") : QStringLiteral("icon-taskbar-checkbox-ori");
    painter.drawPixmap(rect(), KWImage::imageNamed(name, devicePixelRatioF()));
}

QVSubtasksViewController::QVSubtasksViewController()
    : KWViewController(new KWView())
{
    view()->resize(0, 0);
}

void QVSubtasksViewController::setSubtasks(const QList<SubTaskPtr> &subtasks)
{
    m_subtasks = subtasks;
    if (!m_subtasks.isEmpty() && !m_scrollView)
        loadSubtasksView();
}

void QVSubtasksViewController::loadSubtasksView()
{
    auto *document = new KWView();
    m_scrollView = new KWScrollView(view());
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setStyleSheet(QStringLiteral("background: transparent;"));
    m_titleViews.clear();
    m_checkBoxes.clear();
    int top = 0;
    int rowBottom = 0;
    int widest = 0;
    for (int i = 0; i < m_subtasks.size(); ++i) {
        const SubTaskPtr &subtask = m_subtasks.at(i);
        QVSubtaskCheckBox *box = checkBoxForSubtask(subtask, top, document);
        QVLinkTextView *title = viewForSubtaskTitle(subtask, top, document);
        widest = std::max(widest, title->geometry().right() + 1);
        // A row ends at the lower of its two parts and the next starts 20 below: a first row
        // ending at 18 puts the second at 38. After the loop rowBottom is the document's height,
        // with no gap after the last row.
        rowBottom = std::max(box->geometry().bottom() + 1, title->geometry().bottom() + 1);
        top = rowBottom + RowGap;
        box->setProperty("index", i);
        m_checkBoxes.append(box);
        m_titleViews.append(title);
    }
    document->resize(widest, rowBottom);
    m_scrollView->setWidget(document);
    // The extra 20 of width is the right margin, kept inside the scroll view. With titles reaching
    // 123 and rows ending at 300, the scroll view is 143 by 188 and the whole view 163 by 228.
    m_scrollView->setGeometry(Margin, Margin, widest + Margin, std::min(rowBottom, VisibleHeightLimit));
    view()->resize(m_scrollView->geometry().right() + 1, m_scrollView->geometry().bottom() + 1 + Margin);
}

QVSubtaskCheckBox *QVSubtasksViewController::checkBoxForSubtask(const SubTaskPtr &subtask, int top, QWidget *parent)
{
    auto *box = new QVSubtaskCheckBox(parent);
    box->move(0, top);
    box->setTicked(subtask->completed().isValid());
    bool enabled = !m_disableUserAction;
    // Without a database, or when the task is not found in it, m_disableUserAction alone decides.
    if (const auto database = QVDatabase::current()) {
        if (const TaskPtr task = database->dbTask().findById(subtask->taskId(), subtask->repeatNo()))
            enabled = enabled && task->trashed().isNull() && task->archived().isNull();
    }
    box->setEnabled(enabled);
    connect(box, &QAbstractButton::clicked, this, [this, box] { checkBoxClicked(box); });
    return box;
}

QVLinkTextView *QVSubtasksViewController::viewForSubtaskTitle(const SubTaskPtr &subtask, int top, QWidget *parent)
{
    const KWTextAttributes style = titleStyle(subtask->completed().isValid());
    const float textWidth = float(QVFontTextMeasurer::shared().width(subtask->title(), style)) + 10;
    // A measured width of 120.3 becomes 130.3 with the 10 added and is rounded up to 131.
    const int width = int(std::ceil(std::min(textWidth, float(TitleWidthLimit))));
    auto *title = new QVLinkTextView(parent);
    title->setLinkOrigin(m_linkOrigin);
    title->setGeometry(TitleLeft, top + 1, width, 0);
    title->setPlainLinkedText(subtask->title(), style);
    title->sizeToFit();
    // The line spacing follows every line, the last one too: below the last line it is no part
    // of the title, which would then stand off centre on its check box.
    const qreal spacing = style.paragraphStyle ? style.paragraphStyle->lineSpacing : 0;
    // The spacing is rounded up, so 4.5 takes 5 off; the test keeps the height from going below 0.
    if (spacing > 0 && title->height() > spacing)
        title->resize(title->width(), title->height() - int(std::ceil(spacing)));
    // A title lower than its box is centred on it, replacing the offset of 1: one 14 high moves to
    // top + 2.
    if (title->height() < CheckBoxSize)
        title->move(TitleLeft, top + (CheckBoxSize - title->height()) / 2);
    return title;
}

// The index is a position in both m_subtasks and m_titleViews, which loadSubtasksView fills in the
// same order.
void QVSubtasksViewController::checkBoxClicked(QVSubtaskCheckBox *checkBox)
{
    const int index = checkBox->property("index").toInt();
    if (index < 0 || index >= m_subtasks.size() || !checkBox->isEnabled())
        return;
    const SubTaskPtr &subtask = m_subtasks.at(index);
    const bool wasCompleted = subtask->completed().isValid();
    QVBizSubTask &rules = QVBizSubTask::sharedInstance();
    const QVDate before = subtask->completed();
    const bool stored = wasCompleted ? rules.uncompleteSubTask(subtask) : rules.completeSubTask(subtask);
    if (!stored) {
        // The rules stamp the object before they store it: put back what is stored.
        subtask->setCompleted(before);
        QVAlertPresenter::installed().tell(QVLocalizedString(lskey_subtask_tick_failed_msg));
        return;
    }
    const bool completed = subtask->completed().isValid();
    checkBox->setTicked(completed);
    QVLinkTextView *title = m_titleViews.at(index);
    title->setPlainLinkedText(subtask->title(), titleStyle(completed));
}

// Closes an open list first, whichever task it shows. For the same task that is all; for another
// one the new list opens in the same call, and without a task or view nothing opens.
void QVDesktopSubtaskPopover::toggle(const TaskPtr &task, QWidget *view, const QRect &anchor, bool disableUserAction)
{
    QVDropWindowManager &popups = QVDropWindowManager::sharedInstance();
    // m_controller outlives a dismissal, so holding one does not mean the list is open: the
    // manager must still have it in a visible window.
    const bool open = m_controller && popups.currentViewController() == m_controller.get() && popups.popupWindow()
                      && popups.popupWindow()->isVisible();
    const QString key = task ? task->uuid() + QLatin1Char('/') + task->repeatNo() : QString();
    if (open) {
        popups.dismissPopupWindow();
        if (key == m_taskKey)
            return;
    }
    if (!task || !view)
        return;
    const auto database = QVDatabase::current();
    if (!database)
        return;
    auto controller = std::make_unique<QVSubtasksViewController>();
    // These two settings come before setSubtasks, which builds the rows at once and reads both.
    controller->setDisableUserAction(disableUserAction);
    controller->setLinkOrigin(QVLinkOpener::originOfTask(*task));
    controller->setSubtasks(database->dbSubTask().findByTaskId(task->uuid(), task->repeatNo()));
    delete m_anchor.data();
    // The popup hangs under a stand-in of the button's rectangle inside the row's view.
    auto *anchorWidget = new QWidget(view);
    anchorWidget->setGeometry(anchor);
    anchorWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchorWidget->show();
    m_anchor = anchorWidget;
    popups.popupViewController(controller.get(), anchorWidget, QVDropWindowManager::AlignCenter,
                               KWColor::whiteColorWithAlpha(0.96f), 4, false);
    // The manager was given a plain pointer, so the controller is kept here. The previous one is
    // destroyed only now, after the new popup was requested.
    m_controller = std::move(controller);
    m_taskKey = key;
}

QVSubtasksViewController *QVDesktopSubtaskPopover::openList() const
{
    QVDropWindowManager &popups = QVDropWindowManager::sharedInstance();
    if (m_controller && popups.currentViewController() == m_controller.get() && popups.popupWindow()
        && popups.popupWindow()->isVisible())
        return m_controller.get();
    return nullptr;
}
