#pragma once

#include "KWDelegatePointer.h"
#include "KWFirstResponderTextField.h"

#include <QWidget>

class KWCellButton;
class QVSearchBar;

// Hears the text of a search bar change. Optional.
class QVSearchBarDelegate
{
public:
    virtual ~QVSearchBarDelegate() = default;
    virtual void searchBarDidChangeText(QVSearchBar *bar, const QString &text)
    {
        Q_UNUSED(bar);
        Q_UNUSED(text);
    }
};

// A small rounded search field: a magnifier at the left, the input, and a clear button at the
// right that shows while the input holds text. The layout is fixed at construction for its size.
class QVSearchBar : public QWidget, private KWFirstResponderTextFieldDelegate
{
    Q_OBJECT
public:
    explicit QVSearchBar(const QRect &frame, QWidget *parent = nullptr);

    // Not owned.
    void setViewDelegate(QVSearchBarDelegate *delegate) { m_delegate.set(delegate); }

    // Empties the input. The clear button stays as it is and the delegate is not told.
    void setSearchText(const QString &text);
    QString text() const;
    // The clear button's action: empties the input, hides the button, tells the delegate.
    void clearSearchText();

    KWFirstResponderTextField *inputTextField() const { return m_input; }
    KWCellButton *clearButton() const { return m_clearButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void frTextFieldDidBecomeFirstResponder(KWFirstResponderTextField *field) override;
    void frTextFieldDidResignFirstResponder(KWFirstResponderTextField *field) override;
    void textDidChange();

    QWidget *m_searchImageView = nullptr;
    KWCellButton *m_clearButton = nullptr;
    KWFirstResponderTextField *m_input = nullptr;
    KWDelegatePointer<QVSearchBarDelegate> m_delegate;
};
