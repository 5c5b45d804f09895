#pragma once

#include "QVEstimatedTimeView.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QtGlobal>

// What a window's bars do with a page's answers for an item: a button's state and alpha, and a
// time input's minutes. Shared by the main window and the plan and review window.
namespace QVToolbarItemStates {

inline const char *const stateProperty = "qvToolbarState";

// The state a page gives a button: a switch shows it as on or off, every button keeps it.
inline void setButtonState(QAbstractButton *button, int state)
{
    button->setProperty(stateProperty, state);
    if (button->isCheckable())
        button->setChecked(state == 1);
}

inline void setAlpha(QWidget *view, double alpha)
{
    if (alpha >= 1.0) {
        view->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(qMax(0.0, alpha));
}

// Minutes shown as hours and minutes in a time input whose hours go up to `maxHours`. The input
// leaves a digit field unchanged for a value outside its range, which would keep the previous
// page's value on screen: a longer time shows the greatest the input holds, a negative one 0.
inline void showMinutes(QVEstimatedTimeView *input, qint64 minutes, int maxHours)
{
    const qint64 shown = qBound<qint64>(0, minutes, qint64(maxHours) * 60 + 59);
    input->setMaxHour(maxHours);
    input->setMaxMinute(59);
    input->setHour(shown / 60);
    input->setMinute(shown % 60);
}

} // namespace QVToolbarItemStates
