/*
 * Hands the shell a factory in every case, the installed one or a static one whose methods make
 * nothing, so callers test the made object and not the factory.
 */
#include "QVWindowContentFactory.h"

#include "KWNavigationController.h"
#include "Task.h"

namespace {
// Returns the pointer by reference so that install() can assign through it; being a local static,
// it is ready even for a call made during another file's static initialisation.
QVWindowContentFactory *&installedFactory()
{
    static QVWindowContentFactory *factory = nullptr;
    return factory;
}
} // namespace

KWViewControllerPtr QVWindowContentFactory::makeListPage(const QVObjectPtr &, const QRect &, bool, QVItemEditDelegate *)
{
    return nullptr;
}

KWViewControllerPtr QVWindowContentFactory::makeTaskPane(const std::shared_ptr<Task> &, const QRect &,
                                                         KWViewController *, const QVObjectPtr &)
{
    return nullptr;
}

QWidget *QVWindowContentFactory::makeEditor(const QVObjectPtr &, QWidget *, const QVEditorDelegates &)
{
    return nullptr;
}

QWidget *QVWindowContentFactory::makePlanWindow(PlanWindow, QWidget *)
{
    return nullptr;
}

KWViewControllerPtr QVWindowContentFactory::makeStatusTaskList()
{
    return nullptr;
}

KWViewControllerPtr QVWindowContentFactory::makeNoticesList()
{
    return nullptr;
}

void QVWindowContentFactory::install(QVWindowContentFactory *factory)
{
    installedFactory() = factory;
}

QVWindowContentFactory &QVWindowContentFactory::current()
{
    static QVWindowContentFactory nothing;
    // The installed factory is used without ownership, so install(nullptr) has to come before its
    // destruction.
    QVWindowContentFactory *factory = installedFactory();
    return factory ? *factory : nothing;
}
