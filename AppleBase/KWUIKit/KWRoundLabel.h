#pragma once

#include "QVTextDrawing.h"

#include <QWidget>

// A small rounded badge sized to its title: the title's width plus 16, 16 high.
class KWRoundLabel : public QWidget
{
    Q_OBJECT
public:
    KWRoundLabel(const QString &title, const QPoint &origin, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    const KWTextAttributes &attrDic() const { return m_attrDic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    KWTextAttributes m_attrDic;
};
