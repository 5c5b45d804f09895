/*
 * Supplies the task edit window's replaceable parts: a date control, a priority picker and a
 * repeat picker. Callers reach the factory methods through current(), which gives the installed
 * set or a default one built on first use. The default date control only shows its date and
 * reports a press.
 */
#include "QVTaskEditParts.h"

#include "KWFont.h"
#include "QVRepeatModeViewController.h"
#include "QVSettings.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Shows the date as text in the user's format, and a press as a click.
class PlainDateControl final : public QVClickDateControl
{
public:
    explicit PlainDateControl(QWidget *parent) : QVClickDateControl(parent)
    {
        setFont(KWFont::systemFontOfSize(12));
        setCursor(Qt::PointingHandCursor);
        resize(150, 20);
    }
    void setDate(const QVDate &date) override
    {
        m_date = date;
        update();
    }
    QVDate date() const override { return m_date; }
    void setShowsTime(bool showsTime) override
    {
        m_showsTime = showsTime;
        update();
    }
    bool showsTime() const override { return m_showsTime; }
    void setMinimumDate(const QVDate &date) override { m_minimum = date; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A null date leaves the control blank.
        if (m_date.isNull())
            return;
        QPainter painter(this);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        // The pattern is read at each paint, so a changed format shows with the next repaint.
        const QString pattern = m_showsTime ? QVSettings::getDateFormatYearMonthDayHourMinute()
                                            : QVSettings::getDateFormatYearMonthDay();
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_date.stringWithFormat(pattern));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Sent on the press itself, without waiting for the release; other buttons do nothing.
        if (event->button() == Qt::LeftButton)
            Q_EMIT clicked();
    }

private:
    QVDate m_date;
    QVDate m_minimum;
    bool m_showsTime = true;
};

QVTaskEditParts *g_installed = nullptr;

} // namespace

QVClickDateControl *QVTaskEditParts::makeDateControl(QWidget *parent)
{
    return new PlainDateControl(parent);
}

std::unique_ptr<QVPriorityPicker> QVTaskEditParts::makePriorityPicker()
{
    // The default set has no priority picker, so callers must be ready for null.
    return nullptr;
}

std::unique_ptr<QVRepeatPicker> QVTaskEditParts::makeRepeatPicker()
{
    return std::make_unique<QVRepeatModeViewController>();
}

void QVTaskEditParts::install(QVTaskEditParts *parts)
{
    // Only the pointer is kept: the caller must keep the parts alive while installed, and nullptr
    // brings the defaults back.
    g_installed = parts;
}

QVTaskEditParts &QVTaskEditParts::current()
{
    static QVTaskEditParts defaults;
    return g_installed ? *g_installed : defaults;
}
