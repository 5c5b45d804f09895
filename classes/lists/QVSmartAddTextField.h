#pragma once

#include "KWFirstResponderTextField.h"

// The input line of the inline quick-add field (QVSmartAddTextView): a field that reports
// gaining and losing the focus and draws its own placeholder, with nothing of its own.
class QVSmartAddTextField : public KWFirstResponderTextField
{
    Q_OBJECT
public:
    using KWFirstResponderTextField::KWFirstResponderTextField;
};
