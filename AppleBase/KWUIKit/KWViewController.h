#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class KWNavigationController;

// The base of every page, pane and picker controller: it owns one view and hears when the view
// is shown and hidden by a navigation stack, when its window resizes and whether its window may
// close. The hooks do nothing here.
class KWViewController : public QObject
{
    Q_OBJECT
public:
    // Takes `view` (a new plain view when none is given).
    explicit KWViewController(QWidget *view = nullptr);
    ~KWViewController() override;

    QWidget *view() const { return m_view.data(); }

    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void windowDidResize() {}
    virtual bool windowShouldClose() { return true; }
    virtual void windowWillClose() {}

    // The stack that holds this controller, from its push (or from being made the root) until
    // it is popped. Not owning: the stack owns its controllers.
    // Defined with the navigation controller's type at hand, so this header stands on its own.
    KWNavigationController *navigationController() const;
    // Used by the navigation controller only.
    void attachNavigationController(KWNavigationController *navigationController);

private:
    QPointer<QWidget> m_view;
    QPointer<KWNavigationController> m_navigationController;
};

using KWViewControllerPtr = std::shared_ptr<KWViewController>;
