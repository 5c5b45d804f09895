/*
 * Signs a user in with one blocking request and turns the outcome into a result code. The typed
 * credentials are put on the shared HTTP client for that request; on success the client's
 * authorization is renewed from the keychain, and a failure after the request clears it. Malformed
 * reply text raises no exception and ends as a reply without an account.
 */
#include "QVAuthentication.h"

#include "QVErrorCode.h"
#include "QVHttpClient.h"
#include "QVKeychain.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"
#include "QVUserAccount.h"

#include <nlohmann/json.hpp>

namespace {
nlohmann::json parsed(const QString &text)
{
    // With exceptions off, malformed text gives a discarded value whose is_object() is false, so
    // callers need only that test.
    return nlohmann::json::parse(text.toStdString(), nullptr, false);
}

// The reply's account, when it names one.
bool holdsAccount(const nlohmann::json &data)
{
    return data.is_object() && !isEmptyString(stringForKey(data, "uuid")) && !isEmptyString(stringForKey(data, "email"));
}
} // namespace

int QVAuthentication::authenticateUser(const QString &userName, const QString &password)
{
    if (isEmptyString(userName) || isEmptyString(password))
        return Refused;

    const std::shared_ptr<QVHttpClient> client = QVHttpClient::sharedInstance();
    client->clearAuthorization();
    client->setAuthorization(userName, password);
    const QVHttpRequestOperationPtr reply = client->startRequest(HttpGET, QStringLiteral("/api/4/users/login"), nlohmann::json());
    // A missing reply counts as status 0, which is NoReply.
    const int status = reply ? reply->statusCode() : 0;

    int result = status;
    if (status == 200) {
        const nlohmann::json body = parsed(reply->responseString());
        const nlohmann::json data = body.is_object() && body.contains("data") ? body["data"] : nlohmann::json();
        if (holdsAccount(data)) {
            QVUserAccount &account = QVUserAccount::currentAccount();
            // Must come before the keychain save, which files the password under the e-mail of the
            // reply, not the typed user name.
            account.updateWithDictionary(data);
            // The password must come back from the keychain: signed in without it, the
            // account's every request would go unauthorised.
            if (QVUserAccount::keychainSaveAccount(account.email(), password) && client->udpateAuthorizationInfo())
                return SignedIn;
            result = QVKeychain::instance().lastError() == QVKeychain::Error::Unavailable ? NoKeychain : KeychainRefused;
            client->clearAuthorization();
            QVLogError(QStringLiteral("username:%1, the keychain could not keep the password").arg(userName));
            return result;
        }
        QVLogError(QStringLiteral("sign-in reply without an account"));
        // The status is 200 here, which equals SignedIn, so it has to be replaced before it is
        // returned.
        result = NoReply;
    } else if (status == 401) {
        const nlohmann::json body = parsed(reply->responseString());
        result = body.is_object() && isEqualToQVError(stringForKey(body, "code"), QVErrorStrE1001) ? RefusedE1001 : Refused;
    }
    client->clearAuthorization();
    QVLogError(QStringLiteral("username:%1, code:%2").arg(userName, QString::number(result)));
    return result;
}
