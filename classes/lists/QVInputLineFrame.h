#pragma once

#include "KWTextAttributes.h"

#include <QRectF>

class KWFirstResponderTextField;
class QPainter;

// What the one-line inputs of the list pages (the Inbox's quick-add line, the task input of the
// context, project and goal pages) share: their borderless field and the rounded frame they draw
// around it, white and blue-edged while the field has the focus, paler otherwise.
namespace QVInputLineFrame {

// The attributes of the line's text: the system font of 12 px, #222222, clipped.
KWTextAttributes textAttributes();
// A borderless field on a clear background: the system font of 14 px, #222222, the text 10 in.
void setUpField(KWFirstResponderTextField *field);
// The frame in `bounds` (the view's rectangle) around the field's frame.
void paint(QPainter &painter, const QRectF &bounds, const QRectF &fieldFrame, bool focused);

} // namespace QVInputLineFrame
