#pragma once

#include <QString>

// The addresses the Sync and About panes link to. Each is a user default (the key below) with a
// built-in fallback, so that another deployment of the service can point them elsewhere.
namespace QVPreferenceAddresses {

inline const QString KeySupportEmail = QStringLiteral("QVKeySupportEmail");
inline const QString KeyFeedbackEmail = QStringLiteral("QVKeyFeedbackEmail");
inline const QString KeyHelpSiteInternational = QStringLiteral("QVKeyHelpSiteInternational");
inline const QString KeyHelpSiteMainlandChina = QStringLiteral("QVKeyHelpSiteMainlandChina");
inline const QString KeyFacebookPage = QStringLiteral("QVKeyFacebookPage");
inline const QString KeyTwitterPage = QStringLiteral("QVKeyTwitterPage");
inline const QString KeyWeiboPage = QStringLiteral("QVKeyWeiboPage");

// The user default under `key`, or the built-in address.
QString address(const QString &key);

} // namespace QVPreferenceAddresses
