#pragma once

class QWebEngineCertificateError;

// Accepts a certificate the web engine refused for its unknown authority only when its leaf is one
// of the certificates the client trusts by setting (the local service's, QVKeyServerCAFile) and
// names the page's host; every other error stays refused. Checks are never switched off.
void QVWebAcceptTrustedCertificate(const QWebEngineCertificateError &error);
