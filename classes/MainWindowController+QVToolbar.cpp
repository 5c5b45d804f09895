/*
 * Answers a request to refresh the bars without using the page.
 */
#include "MainWindowController.h"

#include "QVMainWindow.h"

void MainWindowController::refreshToobarButtonsForViewController(KWViewController *page)
{
    Q_UNUSED(page);
}
