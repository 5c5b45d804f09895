/*
 * Reads the domain and the region addresses from the user defaults on each call, so a changed
 * setting counts from the next call on.
 */
#include "QVServiceWebAddress.h"

#include "QVLog.h"
#include "QVServerRegion.h"
#include "QVUserDefaults.h"

namespace QVServiceWebAddress {

QString domain()
{
    const QString value = QVUserDefaults::standardUserDefaults().stringForKey(KeyDomain).trimmed();
    return value.isEmpty() ? DefaultDomain : value;
}

QUrl addressOfRegion(bool mainlandChina)
{
    QString text = QVUserDefaults::standardUserDefaults()
                       .stringForKey(mainlandChina ? KeyAddressMainlandChina : KeyAddressInternational)
                       .trimmed();
    // A setting of nothing but spaces is empty after trimming and gets the default, not a refusal.
    if (text.isEmpty())
        text = mainlandChina ? DefaultAddressMainlandChina : DefaultAddressInternational;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A bare "localhost" parses as a valid relative URL without a host, so isValid() alone would
    // let it through.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QVLogWarning(QStringLiteral("The service's web address setting is not an http or https address; no link"));
        return QUrl();
    }
    return url;
}

QUrl currentAddress()
{
    return addressOfRegion(QVServerRegion::isCurrentServerMainlandChina());
}

} // namespace QVServiceWebAddress
