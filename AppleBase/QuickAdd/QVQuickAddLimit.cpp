/*
 * Compares a length in UTF-16 units with the quick-add limit: 9999 passes with a null text, 10000
 * yields a localized message that names the limit.
 */
#include "QVQuickAddLimit.h"

#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVStringFormat.h"

QString QVQuickAddLengthRefusal(QStringView text)
{
    return QVQuickAddLengthRefusal(text.size());
}

QString QVQuickAddLengthRefusal(qsizetype length)
{
    if (length <= QVQuickAddMaximumLength)
        return QString();
    return QVStringWithFormat(QVLocalizedString(lskey_smartadd_too_long_formatter),
                              {QVariant(qlonglong(QVQuickAddMaximumLength))});
}
