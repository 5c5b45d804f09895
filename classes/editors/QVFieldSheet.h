#pragma once

#include <QColor>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The small sheet of one text field: a bold title, the field, a line in the given colour that names
// a problem (hidden until shown), Cancel and Add. Return in the field submits when the text may be
// submitted; the buttons are never default buttons, so Return is always the field's. Subclasses
// decide what may be submitted and what submitting does; Cancel closes the sheet.
class QVFieldSheet : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *field() const { return m_field; }
    QLabel *infoLabel() const { return m_infoLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPushButton *addButton() const { return m_btnAdd; }
    QPushButton *cancelButton() const { return m_btnCancel; }

    void closeSheet();

protected:
    QVFieldSheet(QWidget *parent, const char *titleKey, const QColor &infoColor);

    // Whether Return in the field submits this text.
    virtual bool canSubmitText(const QString &text) const = 0;
    // The Add button, and Return with a text that may be submitted.
    virtual void submit() = 0;

    void showInfo(const QString &text);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_titleLabel = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_infoLabel = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
