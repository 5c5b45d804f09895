/*
 * Narrows a selection spanning several time sections to one section before QTimeEdit sees a typed
 * character.
 */
#include "KWTimeField.h"

#include <QKeyEvent>
#include <QLineEdit>

KWTimeField::KWTimeField(QWidget *parent)
    : QTimeEdit(parent)
{
}

void KWTimeField::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Control characters such as Backspace and shortcuts such as Ctrl+A leave the selection as it
    // is.
    const bool typed = !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed)
        selectFirstSelectedSection();
    QTimeEdit::keyPressEvent(event);
}

void KWTimeField::selectFirstSelectedSection()
{
    QLineEdit *edit = lineEdit();
    if (!edit || !edit->hasSelectedText())
        return;
    const int start = edit->selectionStart();
    const int end = start + int(edit->selectedText().size());
    const QString shown = edit->text();
    // The sections' places in the text, found in their order.
    int from = 0;
    int first = -1;
    // For "03:00" fully selected (0 to 5), the hour ends at 2, after the start, and becomes the
    // first section touched. For ":00" (2 to 5) the hour ends at the start and is passed over, so
    // the minutes are taken.
    for (int index = 0; index < sectionCount(); ++index) {
        const QString part = sectionText(sectionAt(index));
        // Searching from the end of the previous section keeps equal texts apart: in "03:03" the
        // minutes are found at 3, not 0.
        const int at = int(shown.indexOf(part, from));
        if (part.isEmpty() || at < 0)
            return;
        const int stop = at + int(part.size());
        from = stop;
        if (at <= start && end <= stop)
            return;
        if (first < 0 && stop > start)
            first = index;
    }
    if (first >= 0)
        setSelectedSection(sectionAt(first));
}
