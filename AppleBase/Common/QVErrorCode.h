#pragma once

#include <QString>

// Error codes of the sync service, compared with the "code" text of its error replies. Their
// user-visible texts are the localization keys "desc_" and "solution_" followed by the code.
extern const QString QVErrorStrE080;
extern const QString QVErrorStrE888;
extern const QString QVErrorStrE903;
extern const QString QVErrorStrE906;
extern const QString QVErrorStrE1001;
extern const QString QVErrorStrE02003;
extern const QString QVErrorStrE02004;
extern const QString QVErrorStrE08027;
extern const QString QVErrorStrE08028;
extern const QString QVErrorStrE12001;
extern const QString QVErrorStrE12002;
extern const QString QVErrorStrE12003;
extern const QString QVErrorStrE12004;
extern const QString QVErrorStrE13003;
extern const QString QVErrorStrE41201;
extern const QString QVErrorStrE41202;
extern const QString QVErrorStrE41203;
extern const QString QVErrorStrE41204;

// Whether `text` is the error code `code`: plain text comparison, case and every character
// significant ("e080" is not E080).
bool isEqualToQVError(const QString &text, const QString &code);
