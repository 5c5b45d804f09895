#include "QVQuickAddLimit.h"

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
    return QVStringWithFormat(QVLocalizedString(QStringLiteral("smartadd_too_long_formatter")),
                              {QVariant(qlonglong(QVQuickAddMaximumLength))});
}
