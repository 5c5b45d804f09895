#pragma once

#include <QList>
#include <QStringList>

#include <memory>

class Contact;

// The in-memory lists that entities and list groupings read: the engine's QVGlobalData, which
// installs itself when it is made. Until then, the answers are those of lists never loaded: no
// contacts, no context names and the Tomorrow box shown. Main thread only.
class QVCachedLists
{
public:
    // Leaves the installed place empty when the installed lists go.
    virtual ~QVCachedLists();

    // The installed lists; nullptr while none are.
    static const QVCachedLists *installed();
    static void install(const QVCachedLists *lists);

    // The accepted contacts, sorted by name; the names of the contexts, by position; whether the
    // Tomorrow box is hidden.
    virtual const QList<std::shared_ptr<Contact>> &contacts() const = 0;
    virtual const QStringList &contextsName() const = 0;
    virtual bool isTomorrowHidden() const = 0;

    // The installed lists' answers, or those of lists never loaded.
    static QList<std::shared_ptr<Contact>> installedContacts();
    static QStringList installedContextsName();
    static bool installedTomorrowHidden();
};
