#pragma once

#include <memory>

class Task;

// What the tray item's Today list asks of the rest of the program: the two links of its empty
// state and the news of a task it completed. The program's answers are the defaults; tests
// derive and record. Main thread only.
class QVStatusListActions
{
public:
    virtual ~QVStatusListActions() = default;

    // Brings the main window forward (shown, raised and activated; the login window instead when
    // nobody is signed in) and selects the Next box in its sidebar.
    virtual void openNextBox();
    // Opens the quick-add window.
    virtual void showSmartAdd();
    // A task completed in the list: the windows that show it (main, plan, review) refresh, as
    // for any change made outside them.
    virtual void taskCompleted(const std::shared_ptr<Task> &task);

    // The program's answers.
    static QVStatusListActions &program();
};
