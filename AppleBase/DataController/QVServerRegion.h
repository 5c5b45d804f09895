#pragma once

#include <QString>

// The selected region of the sync service and its API host. Each region has its own API host,
// a setting (QVKeyAPIHostInternational, QVKeyAPIHostMainlandChina) that may carry a port. The
// choice is kept per user in the sync-information store under QVKeyServerSelected. Selecting a
// region discards the shared HTTP client, so the next request is built for the new host. Main
// thread only.
class QVServerRegion
{
public:
    // The selected region: the field, else the signed-in user's stored choice, else
    // "international_server".
    static QString serverName();
    // Keeps only "international_server" or "mainlandchina_server"; resets the HTTP client always.
    static void setServerName(const QString &name);
    // The API host (host[:port]) of the selected region.
    static QString serverAddress();
    // The API host setting of a region name (the international one for any other name).
    static QString hostOfRegion(const QString &name);
    static void saveSeverOption();
    static void switchServer();
    static bool isCurrentServerMainlandChina();
    // Forgets the field, as at the start of a process.
    static void forget();
};
