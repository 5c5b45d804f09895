#pragma once

#include "KWNavigationController.h"
#include "KWViewController.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>

// Takes `page` off its stack (with everything above it) from the event loop, never inside the
// report or signal that asked for it, then runs `after`. Nothing happens when the page is gone
// by then or is not above the stack's root.
inline void QVPopPageLater(KWViewController *page, std::function<void()> after = {})
{
    QPointer<KWViewController> self(page);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, after] {
        KWNavigationController *stack = self ? self->navigationController() : nullptr;
        if (!stack)
            return;
        const QList<KWViewControllerPtr> pages = stack->viewControllers();
        for (qsizetype i = 1; i < pages.size(); ++i) {
            if (pages.at(i).get() == self.data()) {
                // The stack lets go of the page here: nothing of it is used after.
                const std::function<void()> then = after;
                stack->popToViewController(pages.at(i - 1).get(), false);
                if (then)
                    then();
                return;
            }
        }
    }, Qt::QueuedConnection);
}
