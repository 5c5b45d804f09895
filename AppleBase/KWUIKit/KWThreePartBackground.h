#pragma once

#include <QPainter>
#include <QString>
#include <QStringList>

// The names of a three-part image background (left cap, centre fill, right cap), for the normal
// and for the selected state. Setting either set turns the image background on; the images are
// looked up by name when drawn.
class KWThreePartBackground
{
public:
    void setNormal(const QString &leftCap, const QString &centerFill, const QString &rightCap)
    {
        m_normal = {leftCap, centerFill, rightCap};
        m_on = true;
    }
    void setSelected(const QString &leftCap, const QString &centerFill, const QString &rightCap)
    {
        m_selected = {leftCap, centerFill, rightCap};
        m_on = true;
    }
    bool isOn() const { return m_on; }
    QStringList normalNames() const { return m_normal; }
    QStringList selectedNames() const { return m_selected; }

    void draw(QPainter &painter, const QRectF &frame, bool selected,
              QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver) const;

private:
    QStringList m_normal{QString(), QString(), QString()};
    QStringList m_selected{QString(), QString(), QString()};
    bool m_on = false;
};
