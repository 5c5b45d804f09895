/*
 * Defines save, which here leaves all its arguments untouched and returns false.
 */
#include "QVTaskEditSave.h"

bool QVTaskEditSave::save(Task &copy, const QVTaskEditFields &fields, QWidget *editor,
                          QVItemEditorWindowDelegate *delegate)
{
    Q_UNUSED(copy); Q_UNUSED(fields); Q_UNUSED(editor); Q_UNUSED(delegate);
    return false;
}
