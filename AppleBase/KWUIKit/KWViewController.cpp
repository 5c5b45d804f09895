/*
 * Owns one view through a QPointer, which turns null when a parent widget deletes the view first,
 * so the destructor's delete then does nothing.
 */
#include "KWViewController.h"

#include "KWNavigationController.h"

KWViewController::KWViewController(QWidget *view)
    : m_view(view ? view : new QWidget)
{
}

KWViewController::~KWViewController()
{
    delete m_view.data();
}

KWNavigationController *KWViewController::navigationController() const
{
    return m_navigationController.data();
}

void KWViewController::attachNavigationController(KWNavigationController *navigationController)
{
    m_navigationController = navigationController;
}
