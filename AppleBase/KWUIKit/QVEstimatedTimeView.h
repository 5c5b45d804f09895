#pragma once

#include "KWDelegatePointer.h"
#include "QVNumberInputView.h"

#include <QWidget>

class QVEstimatedTimeView;

// Hears an hours-and-minutes input. Every operation is optional.
class QVEstimatedTimeViewDelegate
{
public:
    virtual ~QVEstimatedTimeViewDelegate() = default;

    // One of the digit fields took the focus while the view had none.
    virtual void estimatedTimeViewBecomeFirstResponder(QVEstimatedTimeView *view) { Q_UNUSED(view); }
    // The user committed with Return, or left the view with Tab. The owner saves the value here.
    virtual void estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view) { Q_UNUSED(view); }
    virtual void estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64 hour, qint64 minute)
    {
        Q_UNUSED(view);
        Q_UNUSED(hour);
        Q_UNUSED(minute);
    }
};

// A duration typed as hours and minutes: "[hours] h [minutes] min", two digit fields of 20 x 18
// each followed by its unit. Left and Right move between the fields, Return commits (the focus
// leaves), Tab leaves through the window's focus chain.
class QVEstimatedTimeView : public QWidget, private QVNumberInputViewDelegate
{
    Q_OBJECT
public:
    explicit QVEstimatedTimeView(const QRect &frame = QRect(), QWidget *parent = nullptr);

    QVNumberInputView *hourInputView() const { return m_hourInputView; }
    QVNumberInputView *minuteInputView() const { return m_minuteInputView; }

    const KWTextAttributes &textAttributes() const { return m_textAttributes; }
    // Unset stands for the default attributes; handed to both digit fields. Does not lay out again.
    void setTextAttributes(const std::optional<KWTextAttributes> &attributes);

    qint64 hour() const { return m_hour; }
    qint64 minute() const { return m_minute; }
    // Kept here as given; the digit field ignores a value above its maximum.
    void setHour(qint64 hour);
    void setMinute(qint64 minute);
    qint64 maxHour() const { return m_maxHour; }
    qint64 maxMinute() const { return m_maxMinute; }
    void setMaxHour(qint64 maxHour);
    void setMaxMinute(qint64 maxMinute);

    bool drawBackgroundColor() const { return m_drawBackgroundColor; }
    void setDrawBackgroundColor(bool flag);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool flag) { m_bordered = flag; }
    bool isEnable() const { return m_enable; }
    // Turning it off takes the focus away from the digit fields; clicks and keys still work.
    void setEnable(bool flag);

    // Whether either digit field holds the focus.
    bool isFirstResponder() const;
    // Focuses the hour field; answers whether it took the focus.
    bool makeForFirstResponder();
    void arrangeSubviews();

    QVEstimatedTimeViewDelegate *viewDelegate() const { return m_delegate.get(); }
    void setViewDelegate(QVEstimatedTimeViewDelegate *delegate) { m_delegate.set(delegate); }

    // Where the unit texts are drawn (top left corners), for hit tests.
    QRectF hourTextRect() const;
    QRectF minuteTextRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void numberInputViewBecomeFirstResponder(QVNumberInputView *view) override;
    void numberInputViewResignFirstResponder(QVNumberInputView *view) override;
    void numberInputViewChangeToValue(QVNumberInputView *view, qint64 value) override;
    void resignAndTell();

    QVNumberInputView *m_hourInputView = nullptr;
    QVNumberInputView *m_minuteInputView = nullptr;
    QString m_hourText = QStringLiteral("h");
    QString m_minuteText = QStringLiteral("min");
    bool m_drawBackgroundColor = true;
    bool m_bordered = true;
    bool m_enable = true;
    bool m_isfirstResponder = false;
    KWDelegatePointer<QVEstimatedTimeViewDelegate> m_delegate;
    qint64 m_hour = 0;
    qint64 m_minute = 0;
    qint64 m_maxHour = 0;
    qint64 m_maxMinute = 0;
    KWTextAttributes m_textAttributes;
};
