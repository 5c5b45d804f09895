#pragma once

#include "Contact.h"

// The rule service of contacts: saves a contact with its operation in one transaction, and keeps
// the short list of recently used contacts' e-mail addresses in the settings store. One
// process-wide instance; main thread only.
class QVBizContact
{
public:
    static QVBizContact &sharedInstance();

    // A contact with a blank uuid is new (1; a new contact without name is named by its e-mail
    // address), any other changed (100). False without an e-mail address. A name longer than
    // MaxNameLength UTF-16 units is cut (never inside a surrogate pair). The cached contacts are
    // reloaded after the row is stored.
    bool saveContact(const ContactPtr &contact) const;
    // Puts the contact's e-mail address first in QVKeyFrequentContacts (at most MaxFrequent, the
    // most recent first) and writes the settings store. False without an e-mail address or when
    // the store cannot be written.
    bool saveToFrequentContact(const ContactPtr &contact) const;

    static constexpr qsizetype MaxNameLength = 30;
    static constexpr qsizetype MaxFrequent = 3;

private:
    QVBizContact() = default;
};
