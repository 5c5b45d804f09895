#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVTaskInputView;

// Receives the lines typed into a QVTaskInputView.
class QVTaskInputViewDelegate
{
public:
    virtual ~QVTaskInputViewDelegate() = default;
    // Editing ended (Return, Tab, focus leaving); the text is trimmed and may be empty.
    virtual void taskInputViewDidInputString(QVTaskInputView *view, const QString &text) = 0;
};

// The one-line task input of the list pages: hands the trimmed line to its delegate when editing
// ends, then empties itself.
class QVTaskInputView : public QWidget
{
    Q_OBJECT
public:
    explicit QVTaskInputView(const QRect &frame, QWidget *parent = nullptr);

    QVTaskInputViewDelegate *viewDelegate() const { return m_delegate; }
    void setViewDelegate(QVTaskInputViewDelegate *delegate) { m_delegate = delegate; }
    QString stringValue() const;
    void setStringValue(const QString &text);
    QString placeholderString() const;
    void setPlaceholderString(const QString &text);
    bool isFirstResponder() const;
    bool makeToFirstResponder();
    QLineEdit *taskInputField() const { return m_field; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void endEditing();

    QVTaskInputViewDelegate *m_delegate = nullptr;
    QLineEdit *m_field = nullptr;
};

// The backdrop of a task list on the project and goal pages: a faint dashed rounded frame.
class QVTaskListBackgroundView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
