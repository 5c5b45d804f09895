/*
 * Looks up a link or mail address by its key. A stored user default wins over the built-in table
 * once trimmed, so an override of nothing but spaces counts as unset, and a key found in neither
 * place gives an empty string.
 */
#include "QVPreferenceAddresses.h"

#include "QVUserDefaults.h"

#include <QHash>

QString QVPreferenceAddresses::address(const QString &key)
{
    static const QHash<QString, QString> builtIn = {
        {KeySupportEmail, QStringLiteral("support@quorva.net")},
        {KeyFeedbackEmail, QStringLiteral("feedback@quorva.net")},
        {KeyHelpSiteInternational, QStringLiteral("https://help.quorva.net")},
        {KeyHelpSiteMainlandChina, QStringLiteral("https://help.quorva.cn")},
        {KeyFacebookPage, QStringLiteral("https://www.facebook.com/quorva")},
        {KeyTwitterPage, QStringLiteral("https://twitter.com/quorva")},
        {KeyWeiboPage, QStringLiteral("https://weibo.com/quorva")},
    };
    const QString stored = QVUserDefaults::standardUserDefaults().stringForKey(key).trimmed();
    return stored.isEmpty() ? builtIn.value(key) : stored;
}
