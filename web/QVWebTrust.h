#pragma once

class QWebEngineCertificateError;
class QWebEnginePage;

// Accepts a certificate the web engine refused for its unknown authority only when its leaf is one
// of the certificates the client trusts by setting (the local service's, QVKeyServerCAFile) and
// names the page's host; every other error stays refused. Checks are never switched off.
void QVWebAcceptTrustedCertificate(const QWebEngineCertificateError &error);

// Keeps the page's links to itself: a link or script of a page can go only where the engine goes
// (http, https, and the engine's own schemes); one to any other scheme (apt:, ssh:, smb:, quorva:)
// is refused, never handed to the desktop's handler of that scheme.
void QVWebKeepSchemesInPage(QWebEnginePage *page);
