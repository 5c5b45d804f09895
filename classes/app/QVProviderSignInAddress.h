#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QDateTime;
class QTimeZone;

// The addresses of a sign-in through a provider's account on the service's web pages: the start
// page, and the service's answer, which arrives as a redirect to its success or failure path.
namespace QVProviderSignInAddress {

inline const QString SuccessPath = QStringLiteral("/auth/client/success");
inline const QString FailurePath = QStringLiteral("/auth/client/failure");

// "zh" when the first preferred language holds "zh" in any case, else "tw" when it holds "tw",
// else "en".
QString languageWord(const QStringList &preferredLanguages);
// The zone's standard offset from GMT in hours at that moment, daylight saving left out, with two
// decimals: "8.00", "-5.00", "5.50".
QString offsetText(const QTimeZone &zone, const QDateTime &at);
// https://<web host>/auth/<provider>?type=client&lang=<word>&offset=<offset>; the web host may
// carry a port.
QUrl startAddress(const QString &webHost, const QString &provider, const QStringList &preferredLanguages,
                  const QTimeZone &zone, const QDateTime &at);

struct Credentials
{
    QString user;
    QString token;
};
// The user name and token of a success address: https on the web host (and its port) and the
// success path, the values read by name ("user", "token") and percent-decoded. Anything else,
// or a value missing or empty, gives none.
std::optional<Credentials> successCredentials(const QUrl &url, const QString &webHost);
// The failure path on the web host.
bool isFailureAddress(const QUrl &url, const QString &webHost);
// The address without its query and fragment, for log lines (the success address carries the
// token in its query).
QString loggable(const QUrl &url);

} // namespace QVProviderSignInAddress
