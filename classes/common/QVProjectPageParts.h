#pragma once

#include "Goal.h"
#include "Media.h"
#include "Project.h"
#include "QVLinkOpener.h"

#include <QUrl>
#include <QWidget>

// The parts of the project and goal pages that are made elsewhere: the header of a project (drag
// handle, check box, title, notes and its row of linked notes) and of a goal, and the window that
// shows a web page. The pages ask the installed QVProjectPageParts for them; the default makes
// headers of height 0 that show nothing and opens web pages with the desktop's browser.

class QVProjectHeaderView;
class QVGoalHeaderView;

// Hears a project header's height after each of its refreshes, changed or not.
class QVProjectHeaderViewDelegate
{
public:
    virtual ~QVProjectHeaderViewDelegate() = default;
    virtual void projectDetailViewDidChangeHeight(QVProjectHeaderView *header, int from, int to) = 0;
};

// Hears the clicks on a header's row of linked notes.
class QVLinkedNotesViewDelegate
{
public:
    virtual ~QVLinkedNotesViewDelegate() = default;
    virtual void evernotesViewDidSelectNote(const MediaPtr &note) = 0;
    virtual void evernotesViewDidSelectDeleteNote(const MediaPtr &note) = 0;
};

// Hears a goal header's height after each of its refreshes.
class QVGoalHeaderViewDelegate
{
public:
    virtual ~QVGoalHeaderViewDelegate() = default;
    virtual void goalDetailViewDidChangeHeight(QVGoalHeaderView *header, int from, int to) = 0;
};

// The header of a project page. Its width is set by the page, its height by itself.
class QVProjectHeaderView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Not owned (held as QPointer by implementations that are QObjects).
    virtual void setViewDelegate(QVProjectHeaderViewDelegate *delegate) = 0;
    virtual void setNotesDelegate(QVLinkedNotesViewDelegate *delegate) = 0;
    // Hides the drag handle.
    virtual void setDisableDragging(bool disable) = 0;
    // Shows the project, lays itself out and reports its height.
    virtual void resetProject(const ProjectPtr &project) = 0;
    // Lays itself out again for the project it shows and reports its height.
    virtual void refresh() = 0;
};

class QVGoalHeaderView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setViewDelegate(QVGoalHeaderViewDelegate *delegate) = 0;
    virtual void resetGoal(const GoalPtr &goal) = 0;
    virtual void refresh() = 0;
};

// Makes the parts. Main thread only.
class QVProjectPageParts
{
public:
    virtual ~QVProjectPageParts() = default;

    // The defaults: a view of height 0 that reports 0 after each refresh.
    virtual QVProjectHeaderView *makeProjectHeader(QWidget *parent);
    virtual QVGoalHeaderView *makeGoalHeader(QWidget *parent);
    // The web-page window; the default hands the address to the desktop. Called only with http
    // and https addresses (by the link opener, after any question). Whether it was shown.
    virtual bool showURLWindow(const QUrl &url);

    // Not owned; nullptr puts the default back.
    static void install(QVProjectPageParts *parts);
    static QVProjectPageParts &current();

    // Shows a linked note's address in the web-page window through the program's link opener
    // (QVLinkOpener) with the origin of the text it belongs to: a note of a task someone sent is
    // asked about first. An address that is not http or https (synced notes are outside input) is
    // refused with a log line. Whether it was shown.
    static bool showLinkedNote(const MediaPtr &note, const QVLinkOpener::Origin &origin);
};
