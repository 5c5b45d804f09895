/*
 * Shows one project as a header card with title, notes, linked notes and a progress track.
 * resetProject stores the project, counts its tasks and calls refresh, which stacks the parts from
 * the top down, fits the height and tells the delegate. Painting then uses the progress left by
 * that count. Box clicks go to QVBizProject with this view as the actor, and edit messages
 * arriving here are posted on to the delegate if it takes them.
 */
#include "QVProjectDetailView.h"

#include "KWFont.h"
#include "KWPasteboard.h"
#include "Media.h"
#include "QVEvernotesView.h"
#include "QVBizProject.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"

using QVHeaderViewParts::TitleTop;

QVProjectDetailView::QVProjectDetailView(QWidget *parent)
    : QVProjectHeaderView(parent)
{
    const QVHeaderViewParts::HandleAndCheckBox parts = QVHeaderViewParts::makeHandleAndCheckBox(this, this);
    m_dragBar = parts.handle;
    m_checkBox = parts.checkBox;
    connect(m_checkBox, &QAbstractButton::clicked, this, [this] { completeOrUncompleteProject(); });
    // Made empty now, so that the page can become its delegate before the first refresh.
    m_evernotesView = new QVEvernotesView(this);
    m_evernotesView->setObjectName(QStringLiteral("evernotesView"));
    m_evernotesView->hide();
}

QWidget *QVProjectDetailView::evernotesView() const
{
    return m_evernotesView;
}

void QVProjectDetailView::setViewDelegate(QVProjectHeaderViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

void QVProjectDetailView::setNotesDelegate(QVLinkedNotesViewDelegate *delegate)
{
    m_evernotesView->setDelegate(delegate);
}

void QVProjectDetailView::setDisableDragging(bool disable)
{
    // Only stored here; the handle and the box change at the next refresh.
    m_disableDragging = disable;
}

void QVProjectDetailView::resetProject(const ProjectPtr &project)
{
    m_project = project;
    // Cleared first, so that without a project or an open database the track is empty instead of
    // showing the previous project's share.
    m_progress = 0;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (project && database) {
        const QVDBTask &tasks = database->dbTask();
        m_progress = QVHeaderViewParts::progress(tasks.countOfCompletedTaskInProject(project->uuid()),
                                                 tasks.countOfUncompletedTasksInProject(project->uuid()),
                                                 tasks.countOfArchiveTasksInProject(project->uuid()));
    }
    // refresh does not count again: after tasks change, only another resetProject brings the track
    // up to date.
    refresh();
}

void QVProjectDetailView::refresh()
{
    const int from = height();
    const bool trashed = m_project && m_project->trashed().isValid();
    const bool archived = m_project && m_project->archived().isValid();
    const bool completed = m_project && m_project->completed().isValid();

    m_dragBar->setVisible(!trashed && !m_disableDragging);
    // Set on each refresh because dragging may have been switched. Without the handle the box
    // stands at 20 and the text at 20 + 18 + 12 = 50; with it they are at 28 and 58.
    m_checkBox->move(m_disableDragging ? 20 : m_dragBar->geometry().right() + 1 + 12, TitleTop);
    QVHeaderViewParts::showCheckState(m_checkBox, archived, trashed, completed);

    const int left = trashed ? 16 : m_checkBox->geometry().right() + 1 + 12;
    const int textWidth = qMax(0, width() - left - 20);
    int bottom = m_checkBox->geometry().bottom() + 1;

    // Made even for an empty title or no project, so a title view exists after every refresh and
    // the drag strip has a frame to cut.
    QVHeaderTextView *title = QVHeaderViewParts::remakeText(
        m_titleTextView, this, KWFont::boldSystemFontOfSize(16), QColor(0x22, 0x22, 0x22), 10,
        {QVHeaderTextRun{m_project ? m_project->title() : QString(), QString()}}, QRect(left, TitleTop, textWidth, 0),
        m_linkHandler);
    title->setObjectName(QStringLiteral("titleTextView"));
    bottom = title->geometry().bottom() + 1;
    const int titleBottom = bottom;

    const QString notes = m_project ? m_project->notes() : QString();
    if (notes.isEmpty()) {
        QVHeaderViewParts::removeText(m_noteTextView);
    } else {
        // Unlike a goal's notes, these also turn the bracketed titles of attachments into links.
        QVHeaderTextView *note = QVHeaderViewParts::remakeText(
            m_noteTextView, this, KWFont::systemFontOfSize(14), QColor(0x44, 0x44, 0x44), 8,
            QVHeaderViewParts::noteRuns(notes, m_project->localAttachments()), QRect(left, titleBottom + 40, textWidth, 0),
            m_linkHandler);
        note->setObjectName(QStringLiteral("noteTextView"));
        bottom = note->geometry().bottom() + 1;
    }

    // Hidden first and shown again only with linked notes; otherwise it keeps its old buttons out
    // of sight and adds no height.
    m_evernotesView->hide();
    const QList<MediaPtr> linked = m_project ? m_project->mediasWithType(1) : QList<MediaPtr>();
    if (!linked.isEmpty()) {
        m_evernotesView->setNotes(linked);
        // The gap depends on what stands above: notes ending at 120 put the row at 150, while a
        // title ending at 50 with no notes puts it at 90.
        const int top = m_noteTextView ? bottom + 30 : titleBottom + 40;
        // A text width of 600 fits (600 + 10) / 280 = 2 columns, so three notes need 550 × 70.
        const QSize size = m_evernotesView->sizeThatFit(textWidth);
        m_evernotesView->setGeometry(left, top, size.width(), size.height());
        m_evernotesView->show();
        bottom = top + size.height();
    }

    resize(width(), bottom + 30);
    // Told after every refresh, even when both heights are equal.
    if (QVProjectHeaderViewDelegate *delegate = m_delegate.get())
        delegate->projectDetailViewDidChangeHeight(this, from, height());
    // Resizing to the same size repaints nothing, yet the progress may have changed.
    update();
}

void QVProjectDetailView::paintEvent(QPaintEvent *)
{
    QVHeaderViewParts::paintCard(this, m_progress);
}

void QVProjectDetailView::completeOrUncompleteProject()
{
    // The box can be clicked before a project is set, as it is enabled for an empty header.
    if (!m_project)
        return;
    QVBizProject &rules = QVBizProject::sharedInstance();
    if (m_project->completed().isValid())
        rules.uncompleteWithCheck(m_project, this);
    else
        rules.completeWithCheck(m_project, this);
}

std::optional<QPixmap> QVProjectDetailView::dragViewForDragButton(QVDragButton *)
{
    return QVHeaderViewParts::titleStrip(this, m_titleTextView);
}

std::optional<QVariantMap> QVProjectDetailView::dragDataForDragButton(QVDragButton *)
{
    if (!m_project)
        return std::nullopt;
    return m_project->pasteboardPropertyListForType(KWPasteboardTypes::TypeText);
}

QVItemEditDelegate *QVProjectDetailView::editTarget() const
{
    // A cast across to another interface: null without a delegate or when it does not observe
    // edits.
    return dynamic_cast<QVItemEditDelegate *>(m_delegate.get());
}

void QVProjectDetailView::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    QVEditMessagePost::postProject(project, editType, editTarget(), this);
}

void QVProjectDetailView::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    QVEditMessagePost::postTask(task, editType, editTarget(), this);
}
