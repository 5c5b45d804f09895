#pragma once

#include "Contact.h"
#include "KWDelegatePointer.h"
#include "QVFieldSheet.h"
#include "QVItemEditorWindowDelegate.h"

// The sheet in which the user adds a contact by e-mail address: a title, the address field, a red
// line that names a problem, Cancel and Add. Add is enabled while the field holds any text. While
// typing, a valid address that is already a live contact or is the user's own shows "already in
// your contacts"; on Add (or Return in a non-empty field) the address, trimmed and without line
// breaks, is refused as invalid or already listed, or stored as a new contact waiting for the other
// side (name and e-mail the address) through the contact rules, the delegate hears of it
// (EditTypeCreated) and the sheet closes. A failed store keeps the sheet open. Addresses are
// compared without case; deleted contacts do not count. The opener shows it window-modal.
class QVContactEditWindowController : public QVFieldSheet
{
    Q_OBJECT
public:
    explicit QVContactEditWindowController(QWidget *parent = nullptr);

    // The contact to fill in: a new, empty one from the opener (one is made when none is set).
    void setContact(const ContactPtr &contact) { m_contact = contact; }
    ContactPtr contact() const { return m_contact; }
    // Not owned; forgotten when it is a QObject that goes away.
    void setEditorDelegate(QVContactEditorDelegate *delegate) { m_editorDelegate.set(delegate); }

    // The address a typed text stands for: white space trimmed at both ends, every "\n" removed.
    static QString normalizedAddress(const QString &text);
    // Whether the address is a live contact's or the signed-in user's own, ignoring case.
    static bool isAlreadyListed(const QString &address);

    // The Add button, and Return in a non-empty field.
    void addContact();

    QLineEdit *contactField() const { return field(); }

protected:
    bool canSubmitText(const QString &text) const override { return !text.isEmpty(); }
    void submit() override { addContact(); }

private:
    void controlTextDidChange(const QString &text);

    ContactPtr m_contact;
    KWDelegatePointer<QVContactEditorDelegate> m_editorDelegate;
};
