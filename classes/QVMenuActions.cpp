#include "QVMenuActions.h"

#include "KWWindow.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVSyncPass.h"
#include "QVUserAccount.h"
#include "SmartAddWindowController.h"

#include <QAction>
#include <QMetaMethod>
#include <QWidget>

QVMenuActions::QVMenuActions(QObject *parent)
    : QObject(parent)
    , m_quickAddAction(new QAction(QVLocalizedString("sa_window_title"), this))
    , m_syncAction(new QAction(QVLocalizedString("sync"), this))
{
    m_syncAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(m_quickAddAction, &QAction::triggered, this, &QVMenuActions::showSmartAdd);
    connect(m_syncAction, &QAction::triggered, this, &QVMenuActions::sync);
    m_sessionCheck = [] { return QVUserAccount::hasLoggedIn() && QVDatabase::current() != nullptr; };
}

QVMenuActions::~QVMenuActions() = default;

void QVMenuActions::setSessionCheck(std::function<bool()> check)
{
    m_sessionCheck = std::move(check);
    if (m_smartAdd)
        m_smartAdd->setSessionCheck(m_sessionCheck);
}

bool QVMenuActions::sessionIsOpen() const
{
    return m_sessionCheck && m_sessionCheck();
}

void QVMenuActions::showSmartAdd()
{
    if (!sessionIsOpen()) {
        Q_EMIT loginWindowRequested();
        return;
    }
    if (!m_smartAdd) {
        m_smartAdd = std::make_unique<SmartAddWindowController>(true);
        m_smartAdd->setSessionCheck(m_sessionCheck);
        connect(m_smartAdd.get(), &SmartAddWindowController::loginRequired, this,
                &QVMenuActions::loginWindowRequested);
        Q_EMIT smartAddControllerCreated(m_smartAdd.get());
    }
    QWidget *window = m_smartAdd->window();
    if (window->isVisible() && window->isActiveWindow())
        return;
    KWWindow::presentWindowToActiveSpace(window);
}

void QVMenuActions::sync()
{
    if (!sessionIsOpen()) {
        Q_EMIT loginWindowRequested();
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&QVMenuActions::userSyncRequested)))
        Q_EMIT userSyncRequested();
    else
        QVSyncPass::current().startPass();
}
