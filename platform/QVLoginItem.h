#pragma once

#include <memory>

// Starting Quorva when the user logs in. The desktop backend writes an autostart entry that runs
// the starter beside the program and, on every switch, makes the program the handler of the
// "quorva" URL scheme; failures are only logged. Where no desktop is reachable the null login
// item answers false and changes nothing.
class QVLoginItem
{
public:
    virtual ~QVLoginItem() = default;

    // Whether the program is set to start at login.
    virtual bool isEnabled() const = 0;
    // Switches starting at login on or off; whether the change was made.
    virtual bool setEnabled(bool enabled) = 0;

    // The process-wide login item; the null one until start-up installs another.
    static QVLoginItem &instance();
    // Replaces the process-wide login item (tests install a recording one). A null pointer returns
    // to the null login item. References obtained earlier must not be used afterwards.
    static void setInstance(std::unique_ptr<QVLoginItem> item);
};

// The login item where starting at login cannot be arranged.
class QVLoginItemNull : public QVLoginItem
{
public:
    bool isEnabled() const override { return false; }
    bool setEnabled(bool) override { return false; }
};
