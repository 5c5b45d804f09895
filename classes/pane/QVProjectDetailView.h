#pragma once

#include "KWDelegatePointer.h"
#include "QVHeaderViewParts.h"
#include "QVItemEditDelegate.h"
#include "QVProjectPageParts.h"

#include <QPointer>

class QVEvernotesView;

// The header of a project page: drag handle, completion box, title, notes with their links
// (the notes' bracketed attachment titles become links to the attachments), the row of linked
// notes and a thin bar of the share of done tasks. It sizes itself to its content (30 below the
// lowest part) and tells its delegate after every layout. Completing or reopening goes through
// the project rules; their edit messages are passed to the delegate when it observes edits.
class QVProjectDetailView : public QVProjectHeaderView, public QVDragButtonDelegate, public QVItemEditDelegate
{
    Q_OBJECT
public:
    explicit QVProjectDetailView(QWidget *parent = nullptr);

    void setViewDelegate(QVProjectHeaderViewDelegate *delegate) override;
    void setNotesDelegate(QVLinkedNotesViewDelegate *delegate) override;
    void setDisableDragging(bool disable) override;
    bool disableDragging() const { return m_disableDragging; }
    void resetProject(const ProjectPtr &project) override;
    void refresh() override;

    ProjectPtr project() const { return m_project; }
    float progress() const { return m_progress; }
    // The opener of clicked links (tests record).
    void setLinkHandler(std::function<void(const QUrl &)> handler) { m_linkHandler = std::move(handler); }

    // The check box's action.
    void completeOrUncompleteProject();

    std::optional<QPixmap> dragViewForDragButton(QVDragButton *button) override;
    std::optional<QVariantMap> dragDataForDragButton(QVDragButton *button) override;

    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;

    // Parts, for tests.
    QVDragButton *dragBar() const { return m_dragBar; }
    QVHeaderCheckBox *checkBox() const { return m_checkBox; }
    QVHeaderTextView *titleTextView() const { return m_titleTextView; }
    QVHeaderTextView *noteTextView() const { return m_noteTextView; }
    QWidget *evernotesView() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVItemEditDelegate *editTarget() const;

    ProjectPtr m_project;
    float m_progress = 0;
    bool m_disableDragging = false;
    QVDragButton *m_dragBar = nullptr;
    QVHeaderCheckBox *m_checkBox = nullptr;
    QPointer<QVHeaderTextView> m_titleTextView;
    QPointer<QVHeaderTextView> m_noteTextView;
    QVEvernotesView *m_evernotesView = nullptr;
    KWDelegatePointer<QVProjectHeaderViewDelegate> m_delegate;
    std::function<void(const QUrl &)> m_linkHandler;
};
