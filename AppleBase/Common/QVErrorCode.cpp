/*
 * Defines the sync service's error codes as shared strings, together with the test that matches a
 * reply's code against one of them.
 */
#include "QVErrorCode.h"

// These strings may be built during static initialization, so a static initializer in another
// source file must not rely on them being ready.
const QString QVErrorStrE080 = QStringLiteral("E080");
const QString QVErrorStrE888 = QStringLiteral("E888");
const QString QVErrorStrE903 = QStringLiteral("E903");
const QString QVErrorStrE906 = QStringLiteral("E906");
const QString QVErrorStrE1001 = QStringLiteral("E1001");
const QString QVErrorStrE02003 = QStringLiteral("E02003");
const QString QVErrorStrE02004 = QStringLiteral("E02004");
const QString QVErrorStrE08027 = QStringLiteral("E08027");
const QString QVErrorStrE08028 = QStringLiteral("E08028");
const QString QVErrorStrE12001 = QStringLiteral("E12001");
const QString QVErrorStrE12002 = QStringLiteral("E12002");
const QString QVErrorStrE12003 = QStringLiteral("E12003");
const QString QVErrorStrE12004 = QStringLiteral("E12004");
const QString QVErrorStrE13003 = QStringLiteral("E13003");
const QString QVErrorStrE41201 = QStringLiteral("E41201");
const QString QVErrorStrE41202 = QStringLiteral("E41202");
const QString QVErrorStrE41203 = QStringLiteral("E41203");
const QString QVErrorStrE41204 = QStringLiteral("E41204");

bool isEqualToQVError(const QString &text, const QString &code)
{
    // Qt compares a null string as equal to an empty one; this test makes null match nothing, not
    // even another null.
    if (text.isNull() || code.isNull())
        return false;
    return text.compare(code, Qt::CaseSensitive) == 0;
}
