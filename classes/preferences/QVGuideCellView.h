#pragma once

#include "GuideTip.h"
#include "KWDelegatePointer.h"
#include "KWFirstResponderTextField.h"

#include <QWidget>

class QLabel;
class QVGuideCellView;

// Hears the edits of a trigger row. All optional.
class QVGuideCellViewDelegate
{
public:
    virtual ~QVGuideCellViewDelegate() = default;
    virtual void guideCellViewDidBeginEditingGuide(QVGuideCellView *cell, const GuideTipPtr &guide)
    {
        Q_UNUSED(cell);
        Q_UNUSED(guide);
    }
    virtual void guideCellViewDidChangeGuideContent(QVGuideCellView *cell, const QString &text)
    {
        Q_UNUSED(cell);
        Q_UNUSED(text);
    }
    virtual void guideCellViewDidEndEditingGuide(QVGuideCellView *cell, const GuideTipPtr &guide, const QString &text)
    {
        Q_UNUSED(cell);
        Q_UNUSED(guide);
        Q_UNUSED(text);
    }
};

// The content of one trigger row: its number and its text field, editable only when the row
// holds a trigger (a placeholder row shows neither). Typing is cut to 50 characters, never inside
// a surrogate pair; the end of the edit hands the typed text to the delegate, which decides what
// is stored.
class QVGuideCellView : public QWidget, public KWFirstResponderTextFieldDelegate
{
    Q_OBJECT
public:
    QVGuideCellView(int row, QWidget *parent = nullptr);

    int row() const { return m_row; }
    GuideTipPtr guide() const { return m_guide; }
    // Stores the trigger and refills the field and the number (none: a placeholder).
    void setGuide(const GuideTipPtr &guide);
    QString index() const { return m_index; }
    void setIndex(const QString &index) { m_index = index; }

    // Puts the caret at the end of the text, ready to type.
    void makeForEditing();
    void onSelected();
    void onDeselected();
    // Ends an edit under way (its end is told to the delegate).
    void endEditing();
    bool isEditing() const { return m_editing; }

    KWFirstResponderTextField *textField() const { return m_guideContentText; }
    QLabel *indexLabel() const { return m_indexText; }

    QVGuideCellViewDelegate *viewDelegate() const { return m_viewDelegate.get(); }
    void setViewDelegate(QVGuideCellViewDelegate *delegate) { m_viewDelegate.set(delegate); }

    void frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *field) override;
    void frTextFieldDidResignFirstResponder(KWFirstResponderTextField *field) override;

private:
    void textDidChange();
    void setFieldInteractive(bool interactive);
    void setColors(const QColor &text, const QColor &number);

    int m_row;
    GuideTipPtr m_guide;
    bool m_editing = false;
    QString m_index;
    QLabel *m_indexText = nullptr;
    KWFirstResponderTextField *m_guideContentText = nullptr;
    KWDelegatePointer<QVGuideCellViewDelegate> m_viewDelegate;
};
