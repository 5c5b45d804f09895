#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class SmartAddWindowController;

// The menu bar's quick-add and sync commands. Quick add makes its window on first use and keeps
// it for the life of the process; each call brings it to the user's desktop unless it is already
// visible and active. Both commands first check that a user is signed in with an open store;
// otherwise they ask for the login window (loginWindowRequested) and do nothing else.
//
// Sync is a user-started sync: userSyncRequested goes to whoever schedules syncs; with nobody
// connected the pass is started directly through QVSyncPass. Main thread only.
class QVMenuActions : public QObject
{
    Q_OBJECT
public:
    explicit QVMenuActions(QObject *parent = nullptr);
    ~QVMenuActions() override;

    QAction *quickAddAction() const { return m_quickAddAction; }
    QAction *syncAction() const { return m_syncAction; }

    void showSmartAdd();
    void sync();

    // The quick-add controller, once made.
    SmartAddWindowController *smartAddController() const { return m_smartAdd.get(); }

    // Whether a user is signed in with an open store (the default asks the account and the
    // database); also handed to the quick-add window.
    void setSessionCheck(std::function<bool()> check);

Q_SIGNALS:
    void loginWindowRequested();
    void userSyncRequested();
    // Made once, when quick add is first shown: for the owner to hear its added tasks.
    void smartAddControllerCreated(SmartAddWindowController *controller);

private:
    bool sessionIsOpen() const;

    QAction *m_quickAddAction = nullptr;
    QAction *m_syncAction = nullptr;
    std::unique_ptr<SmartAddWindowController> m_smartAdd;
    std::function<bool()> m_sessionCheck;
};
