#include "QVTextMeasurer.h"

qreal QVFontTextMeasurer::width(const QString &text, const KWTextAttributes &attributes) const
{
    return attributes.size(text).width();
}

const QVFontTextMeasurer &QVFontTextMeasurer::shared()
{
    static const QVFontTextMeasurer measurer;
    return measurer;
}
