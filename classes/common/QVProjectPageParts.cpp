/*
 * Supplies the replaceable parts of the project and goal pages and decides which linked notes may
 * be opened. Callers go through current(), which answers the installed object or else a static
 * default, so there is always something to call. showLinkedNote() checks the address first and
 * then hands it to QVLinkOpener instead of calling showURLWindow() itself.
 */
#include "QVProjectPageParts.h"

#include "QVLog.h"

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
        // Resized before the delegate is told, so a delegate that reads the header's height inside
        // the callback already finds 0.
        resize(width(), 0);
        if (m_delegate)
            m_delegate->projectDetailViewDidChangeHeight(this, 0, 0);
    }

private:
    // A plain pointer that refresh() calls through: the delegate has to outlive the header or be
    // replaced with nullptr first.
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

bool QVProjectPageParts::showURLWindow(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool QVProjectPageParts::showLinkedNote(const MediaPtr &note, const QVLinkOpener::Origin &origin)
{
    if (!note)
        return false;
    const QUrl url = note->URL();
    const QString scheme = url.scheme().toLower();
    // An empty address has an empty scheme and is refused here too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        QVLogWarning(QStringLiteral("A linked note that is not a web address was not opened (scheme \"%1\")")
                         .arg(scheme));
        return false;
    }
    return QVLinkOpener::open(url, origin, QVLinkOpener::Viewer::WebWindow) == QVLinkOpener::Outcome::Opened;
}

void QVProjectPageParts::install(QVProjectPageParts *parts)
{
    installed = parts;
}

QVProjectPageParts &QVProjectPageParts::current()
{
    // Looked up on each call, so a reference kept from before install() still points to the
    // previous object.
    return installed ? *installed : defaultParts;
}
