/*
 * Shows one goal as a header card and passes user actions on to the goal rules. resetGoal stores
 * the goal and runs refresh, which lays out box, title and notes from the top down, fits the
 * height and reports the change to the delegate. A click on the box hands the goal to QVBizGoal
 * with this view as the actor; edit messages arriving here go on through QVEditMessagePost.
 */
#include "QVGoalDetailView.h"

#include "KWFont.h"
#include "KWPasteboard.h"
#include "QVBizGoal.h"
#include "QVEditMessagePost.h"

using QVHeaderViewParts::TitleTop;

QVGoalDetailView::QVGoalDetailView(QWidget *parent)
    : QVGoalHeaderView(parent)
{
    const QVHeaderViewParts::HandleAndCheckBox parts = QVHeaderViewParts::makeHandleAndCheckBox(this, this);
    m_dragBar = parts.handle;
    m_checkBox = parts.checkBox;
    connect(m_checkBox, &QAbstractButton::clicked, this, [this] { completeOrUncompleteProject(); });
}

void QVGoalDetailView::setViewDelegate(QVGoalHeaderViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

void QVGoalDetailView::resetGoal(const GoalPtr &goal)
{
    m_goal = goal;
    refresh();
}

void QVGoalDetailView::refresh()
{
    // Read before the layout, because the delegate is given both the old and the new height.
    const int from = height();
    const bool trashed = m_goal && m_goal->trashed().isValid();
    m_dragBar->setVisible(!trashed);
    QVHeaderViewParts::showCheckState(m_checkBox, m_goal && m_goal->archived().isValid(), trashed,
                                      m_goal && m_goal->completed().isValid());

    // With the box at x 28 and 18 wide, right() is 45 and the text starts at 58. In the trash
    // handle and box are hidden, so it starts at 16.
    const int left = trashed ? 16 : m_checkBox->geometry().right() + 1 + 12;
    const int textWidth = qMax(0, width() - left - 20);
    // Without a title the header still holds the check box.
    int bottom = m_checkBox->geometry().bottom() + 1;
    // Stays 26 without a title, which puts the notes at 66.
    int titleBottom = TitleTop;

    const QString title = m_goal ? m_goal->title() : QString();
    if (title.isEmpty()) {
        QVHeaderViewParts::removeText(m_titleTextView);
    } else {
        QVHeaderTextView *view = QVHeaderViewParts::remakeText(
            m_titleTextView, this, KWFont::boldSystemFontOfSize(16), QColor(0x22, 0x22, 0x22), 10,
            {QVHeaderTextRun{title, QString()}}, QRect(left, TitleTop, textWidth, 0), m_linkHandler);
        view->setObjectName(QStringLiteral("titleTextView"));
        titleBottom = view->geometry().bottom() + 1;
        // A title lower than the box must not cut the box off, so the deeper of the two counts.
        bottom = qMax(bottom, titleBottom);
    }

    const QString notes = m_goal ? m_goal->notes() : QString();
    if (notes.isEmpty()) {
        QVHeaderViewParts::removeText(m_noteTextView);
    } else {
        QVHeaderTextView *view = QVHeaderViewParts::remakeText(
            m_noteTextView, this, KWFont::systemFontOfSize(14), QColor(0x44, 0x44, 0x44), 8,
            QVHeaderViewParts::linkedRuns(notes), QRect(left, titleBottom + 40, textWidth, 0), m_linkHandler);
        view->setObjectName(QStringLiteral("noteTextView"));
        // No qMax is needed here: the notes start at 66 or lower, beneath the box's end at 44.
        bottom = view->geometry().bottom() + 1;
    }

    resize(width(), bottom + 30);
    if (QVGoalHeaderViewDelegate *delegate = m_delegate.get())
        delegate->goalDetailViewDidChangeHeight(this, from, height());
}

void QVGoalDetailView::paintEvent(QPaintEvent *)
{
    // A negative progress leaves out the track.
    QVHeaderViewParts::paintCard(this, -1);
}

void QVGoalDetailView::completeOrUncompleteProject()
{
    if (!m_goal)
        return;
    QVBizGoal &rules = QVBizGoal::sharedInstance();
    if (m_goal->completed().isValid())
        rules.uncompleteWithCheck(m_goal, this);
    else
        rules.completeWithCheck(m_goal, this);
}

std::optional<QPixmap> QVGoalDetailView::dragViewForDragButton(QVDragButton *)
{
    // Without a title view this gives no picture.
    return QVHeaderViewParts::titleStrip(this, m_titleTextView);
}

std::optional<QVariantMap> QVGoalDetailView::dragDataForDragButton(QVDragButton *)
{
    if (!m_goal)
        return std::nullopt;
    return m_goal->pasteboardPropertyListForType(KWPasteboardTypes::TypeText);
}

QVItemEditDelegate *QVGoalDetailView::editTarget() const
{
    // Null when there is no delegate or it does not also implement QVItemEditDelegate.
    return dynamic_cast<QVItemEditDelegate *>(m_delegate.get());
}

void QVGoalDetailView::actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType editType)
{
    QVEditMessagePost::postGoal(goal, editType, editTarget(), this);
}

void QVGoalDetailView::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    QVEditMessagePost::postTask(task, editType, editTarget(), this);
}
