#pragma once

#include <QString>

// The sign-in request of the sync service. Blocks the calling thread until the service answers.
class QVAuthentication
{
public:
    // The result of a sign-in.
    static constexpr int SignedIn = 200;
    static constexpr int Refused = 401;             // empty name or password, or refused by the service
    static constexpr int RefusedE1001 = 4011001;    // refused with the code "E1001"
    static constexpr int NoReply = 0;               // no reply, or a 200 reply without an account
    // The service took the password, but the keychain could not keep it or give it back: no
    // sign-in, as every later request would go without it.
    static constexpr int KeychainRefused = -1;      // the keyring refused (locked, no default collection)
    static constexpr int NoKeychain = -2;           // no secret store on the session bus
    // The hand-over's own: the account's store file is damaged or another program's database,
    // which is left as it is and not used (the shell names it in a message).
    static constexpr int StoreUnusable = -3;

    // Checks the user name and password against the service. On 200 with an account (its "uuid"
    // and "email"), fills the current account from the reply, stores the password in the keychain
    // under the account's e-mail and authorises later requests with them (read back from the
    // keychain, as every later request reads it); a keychain that cannot keep or give back the
    // password answers KeychainRefused or NoKeychain instead. Otherwise stores nothing and
    // leaves the client without authorization. Any other status is returned as it came.
    static int authenticateUser(const QString &userName, const QString &password);
};
