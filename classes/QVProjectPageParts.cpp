/*
 * Supplies the header views for projects and goals and opens URLs through one replaceable object.
 * Callers reach it by current(), which gives the installed parts or else a default whose headers
 * are 0 high and report that height to their delegate.
 */
#include "QVProjectPageParts.h"

#include <QDesktopServices>
#include <QPointer>

namespace {

// Stands until the real headers exist: shows nothing, always 0 high.
class NullProjectHeader final : public QVProjectHeaderView
{
public:
    using QVProjectHeaderView::QVProjectHeaderView;
    void setViewDelegate(QVProjectHeaderViewDelegate *delegate) override { m_delegate = delegate; }
    void setNotesDelegate(QVLinkedNotesViewDelegate *) override {}
    void setDisableDragging(bool) override {}
    void resetProject(const ProjectPtr &) override { refresh(); }
    void refresh() override
    {
        // resetProject ends here too, so a delegate set beforehand hears of the height 0 after
        // each reset, though it never changes.
        resize(width(), 0);
        if (m_delegate)
            m_delegate->projectDetailViewDidChangeHeight(this, 0, 0);
    }

private:
    QVProjectHeaderViewDelegate *m_delegate = nullptr;
};

class NullGoalHeader final : public QVGoalHeaderView
{
public:
    using QVGoalHeaderView::QVGoalHeaderView;
    void setViewDelegate(QVGoalHeaderViewDelegate *delegate) override { m_delegate = delegate; }
    void resetGoal(const GoalPtr &) override { refresh(); }
    void refresh() override
    {
        resize(width(), 0);
        if (m_delegate)
            m_delegate->goalDetailViewDidChangeHeight(this, 0, 0);
    }

private:
    QVGoalHeaderViewDelegate *m_delegate = nullptr;
};

QVProjectPageParts defaultParts;
QVProjectPageParts *installed = nullptr;

} // namespace

QVProjectHeaderView *QVProjectPageParts::makeProjectHeader(QWidget *parent)
{
    return new NullProjectHeader(parent);
}

QVGoalHeaderView *QVProjectPageParts::makeGoalHeader(QWidget *parent)
{
    return new NullGoalHeader(parent);
}

void QVProjectPageParts::showURLWindow(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void QVProjectPageParts::install(QVProjectPageParts *parts)
{
    // Only the pointer is kept: the parts must live until others are installed, and null brings
    // the defaults back.
    installed = parts;
}

QVProjectPageParts &QVProjectPageParts::current()
{
    return installed ? *installed : defaultParts;
}
