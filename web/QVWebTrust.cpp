#include "QVWebTrust.h"

#include "QVHttpSettings.h"
#include "QVLog.h"
#include "QVUserDefaults.h"

#include <QSslCertificate>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineSettings>

void QVWebAcceptTrustedCertificate(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError answer = error;
    const QString caFile = QVUserDefaults::standardUserDefaults().stringForKey(QVKeyServerCAFile);
    const QList<QSslCertificate> chain = error.certificateChain();
    // Only an authority the system does not know is overlooked, for the trusted certificate on a
    // host it names; a wrong name, a date or any other fault stays refused.
    const QString host = error.url().host();
    const bool names = !chain.isEmpty()
        && (chain.first().subjectAlternativeNames().values().contains(host)
            || chain.first().subjectInfo(QSslCertificate::CommonName).contains(host));
    if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && names && !caFile.isEmpty()
        && QSslCertificate::fromPath(caFile).contains(chain.first())) {
        answer.acceptCertificate();
        return;
    }
    QVLogWarning(QStringLiteral("The web page's certificate was refused: %1 (%2)")
                     .arg(error.description(), error.url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString()));
    answer.rejectCertificate();
}

void QVWebKeepSchemesInPage(QWebEnginePage *page)
{
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}
