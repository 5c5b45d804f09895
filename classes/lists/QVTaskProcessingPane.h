#pragma once

#include <QStringList>

// A task pane that can work through the Inbox: it is given the ids to process (a uuid, or
// "uuid_repeatNo" for a repeating instance), oldest first, and shows one task after the other.
class QVTaskProcessingPane
{
public:
    virtual ~QVTaskProcessingPane() = default;

    virtual void setOnProcessingTaskIds(const QStringList &ids) = 0;
    virtual void setOnPrcessingMode(bool processing) = 0;
    // The task just processed is done: drop it and show the next one, or leave when none is left.
    virtual void processNextTask() {}
};
