#pragma once

#include <QString>

// User-defaults keys of the sync service's addresses and of the HTTP client. Every host and
// address the client talks to comes from here, so tests and the local service can point the
// client at 127.0.0.1.
inline const QString QVKeyAPIHostInternational = QStringLiteral("QVKeyAPIHostInternational");     // text: host[:port]
inline const QString QVKeyAPIHostMainlandChina = QStringLiteral("QVKeyAPIHostMainlandChina");     // text: host[:port]
// The address written into the address cache the first time a client is made, one per region
// host; empty (the default) seeds nothing.
inline const QString QVKeySeedAddressInternational = QStringLiteral("QVKeySeedAddressInternational");
inline const QString QVKeySeedAddressMainlandChina = QStringLiteral("QVKeySeedAddressMainlandChina");
// A PEM file of certificates trusted besides the system's (the local service's certificate), for
// the API host (and its cached address) only.
inline const QString QVKeyServerCAFile = QStringLiteral("QVKeyServerCAFile");
// Time-outs in milliseconds of the queued, blocking and synchronous requests.
inline const QString QVKeyHttpTimeoutQueued = QStringLiteral("QVKeyHttpTimeoutQueued");
inline const QString QVKeyHttpTimeoutBlocking = QStringLiteral("QVKeyHttpTimeoutBlocking");
inline const QString QVKeyHttpTimeoutSynchronous = QStringLiteral("QVKeyHttpTimeoutSynchronous");
// The largest reply body in bytes (a pull page, a download) the client accepts; 32 MiB when unset.
inline const QString QVKeyHttpMaxReplyBytes = QStringLiteral("QVKeyHttpMaxReplyBytes");

inline const QString QVDefaultAPIHostInternational = QStringLiteral("api.quorva.net");
inline const QString QVDefaultAPIHostMainlandChina = QStringLiteral("api.quorva.cn");

// The address cache's own keys.
inline const QString QVKeyIPCache = QStringLiteral("ip_key");
inline const QString QVKeyHasIPSetDefault = QStringLiteral("com.quorva.httpclient.key.hasIPSetDefault");
