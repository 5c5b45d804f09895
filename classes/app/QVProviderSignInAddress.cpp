/*
 * Builds the address that opens a provider sign-in in the web pages and recognises the addresses
 * that end it. startAddress() puts the language word and zone offset into the query;
 * successCredentials() and isFailureAddress() both rely on onWebHost() before they accept an
 * answer. The functions keep no state.
 */
#include "QVProviderSignInAddress.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

namespace QVProviderSignInAddress {

QString languageWord(const QStringList &preferredLanguages)
{
    // An empty list gives an empty string here and so "en". "zh" is tested first, so "zh-TW" gives
    // "zh".
    const QString first = preferredLanguages.value(0);
    if (first.contains(QLatin1String("zh"), Qt::CaseInsensitive))
        return QStringLiteral("zh");
    if (first.contains(QLatin1String("tw"), Qt::CaseInsensitive))
        return QStringLiteral("tw");
    return QStringLiteral("en");
}

QString offsetText(const QTimeZone &zone, const QDateTime &at)
{
    // An invalid zone counts as GMT, "0.00". An offset of 20700 seconds gives "5.75".
    const int seconds = zone.isValid() ? zone.standardTimeOffset(at) : 0;
    return QString::number(seconds / 3600.0, 'f', 2);
}

QUrl startAddress(const QString &webHost, const QString &provider, const QStringList &preferredLanguages,
                  const QTimeZone &zone, const QDateTime &at)
{
    QUrl url(QStringLiteral("https://") + webHost);
    url.setPath(QStringLiteral("/auth/") + provider);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("client"));
    query.addQueryItem(QStringLiteral("lang"), languageWord(preferredLanguages));
    query.addQueryItem(QStringLiteral("offset"), offsetText(zone, at));
    url.setQuery(query);
    return url;
}

namespace {

bool onWebHost(const QUrl &url, const QString &webHost, const QString &path)
{
    // The web host is parsed as an address too, so its port is compared separately from its name.
    // A missing port counts as 443 on both sides: "example.com" and "example.com:443" are equal.
    const QUrl host(QStringLiteral("https://") + webHost);
    return url.isValid() && url.scheme() == QLatin1String("https") && host.isValid() && !host.host().isEmpty()
        && url.host().compare(host.host(), Qt::CaseInsensitive) == 0 && url.port(443) == host.port(443)
        && url.userInfo().isEmpty() && url.path(QUrl::FullyDecoded) == path;
}

} // namespace

std::optional<Credentials> successCredentials(const QUrl &url, const QString &webHost)
{
    if (!onWebHost(url, webHost, SuccessPath))
        return std::nullopt;
    const QUrlQuery query(url);
    Credentials credentials{query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded),
                            query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded)};
    // A user name of spaces alone counts as missing.
    if (credentials.user.trimmed().isEmpty() || credentials.token.isEmpty())
        return std::nullopt;
    return credentials;
}

bool isFailureAddress(const QUrl &url, const QString &webHost)
{
    return onWebHost(url, webHost, FailurePath);
}

QString loggable(const QUrl &url)
{
    // User info is removed as well, since it could hold a password.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace QVProviderSignInAddress
