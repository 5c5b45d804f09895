#pragma once

#include "KWButtonCell.h"

// Draws a separate title while disabled (none when it has none).
class KWDisabledTextColorButtonCell : public KWButtonCell
{
public:
    void setAttributedStringForDisabled(const QString &title, const KWTextAttributes &attributes)
    {
        m_disabledTitle = title;
        m_disabledAttributes = attributes;
    }
    QRectF drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes, const QRectF &frame,
                     QWidget *controlView) override;

private:
    QString m_disabledTitle;
    KWTextAttributes m_disabledAttributes;
};
