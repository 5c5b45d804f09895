#pragma once

#include "KWFirstResponderTextField.h"

// The text field of the one-line task input (QVTaskInputView): a field that reports gaining and
// losing the focus and draws its own placeholder, with nothing of its own.
class QVTaskInputField : public KWFirstResponderTextField
{
    Q_OBJECT
public:
    using KWFirstResponderTextField::KWFirstResponderTextField;
};
