#pragma once

#include "KWDelegatePointer.h"
#include "QVTextDrawing.h"

#include <QString>
#include <QWidget>

class QVNumberInputView;

// Hears a digit field's focus and value changes. Every operation is optional.
class QVNumberInputViewDelegate
{
public:
    virtual ~QVNumberInputViewDelegate() = default;

    virtual void numberInputViewBecomeFirstResponder(QVNumberInputView *view) { Q_UNUSED(view); }
    virtual void numberInputViewResignFirstResponder(QVNumberInputView *view) { Q_UNUSED(view); }
    // Sent after every Up, Down or digit key, also when the value stayed the same.
    virtual void numberInputViewChangeToValue(QVNumberInputView *view, qint64 value)
    {
        Q_UNUSED(view);
        Q_UNUSED(value);
    }
};

// A focusable field showing one whole number from 0 to maxNumber, changed from the keyboard only:
// Up and Down step it with wrap-around, digits type it (a digit that would overflow the maximum
// starts a new number). Other keys go on to the parent widget. Mouse presses go on to the parent
// too, which decides what to focus.
class QVNumberInputView : public QWidget
{
    Q_OBJECT
public:
    explicit QVNumberInputView(const QRect &frame = QRect(), QWidget *parent = nullptr);

    bool isFirstResponder() const { return m_isFirstResponder; }
    void setIsFirstResponder(bool flag) { m_isFirstResponder = flag; }
    bool drawBackgroundColor() const { return m_drawBackgroundColor; }
    void setDrawBackgroundColor(bool flag) { m_drawBackgroundColor = flag; }

    quint64 maxNumber() const { return m_maxNumber; }
    // A current value above the new maximum becomes 0, silently (no redraw, no message).
    void setMaxNumber(quint64 value);
    quint64 currentNumber() const { return m_currentNumber; }
    // Ignored above the maximum; otherwise stores the value, silently.
    void setCurrentNumber(quint64 value);
    QString currentNumberString() const { return m_currentNumberString; }

    // Unset stands for the default: bold 14, 0x505050, a white shadow one point below.
    const KWTextAttributes &valueDictionary() const { return m_valueDictionary; }
    void setValueDictionary(const std::optional<KWTextAttributes> &attributes);

    QVNumberInputViewDelegate *viewDelegate() const { return m_delegate.get(); }
    void setViewDelegate(QVNumberInputViewDelegate *delegate) { m_delegate.set(delegate); }

    // The text attributes both time inputs use when none are given.
    static KWTextAttributes defaultTextAttributes();
    // The digit a key types (0-9, main row or keypad), or -1.
    static int digitForKey(int key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setNumberAndTell(quint64 value);

    bool m_isFirstResponder = false;
    bool m_drawBackgroundColor = true;
    quint64 m_maxNumber = 9;
    quint64 m_currentNumber = 0;
    QString m_currentNumberString = QStringLiteral("0");
    KWTextAttributes m_valueDictionary;
    KWDelegatePointer<QVNumberInputViewDelegate> m_delegate;
};
