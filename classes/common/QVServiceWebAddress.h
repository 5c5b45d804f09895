#pragma once

#include <QString>
#include <QUrl>

// The service's web site as the interface links to it: the domain name that marks a link in a
// text, and the web address of each server region. All three are user-defaults settings with
// built-in defaults, so tests and the local service can point them elsewhere.
namespace QVServiceWebAddress {

inline const QString KeyDomain = QStringLiteral("QVKeyServiceDomain");
inline const QString KeyAddressInternational = QStringLiteral("QVKeyServiceWebAddressInternational");
inline const QString KeyAddressMainlandChina = QStringLiteral("QVKeyServiceWebAddressMainlandChina");

inline const QString DefaultDomain = QStringLiteral("quorva.net");
inline const QString DefaultAddressInternational = QStringLiteral("https://www.quorva.net");
inline const QString DefaultAddressMainlandChina = QStringLiteral("https://www.quorva.cn");

// The domain name (the default when the setting is empty).
QString domain();
// The web address of a region: mainland China or international. An address that is not http or
// https is logged and answered as an invalid URL, so nothing opens it.
QUrl addressOfRegion(bool mainlandChina);
// The address of the selected server region.
QUrl currentAddress();

} // namespace QVServiceWebAddress
