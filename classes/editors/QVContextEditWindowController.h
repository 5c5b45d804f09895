#pragma once

#include "Context.h"
#include "KWDelegatePointer.h"
#include "QVFieldSheet.h"
#include "QVItemEditorWindowDelegate.h"

// The sheet in which the user adds a context or renames one: a name field, a line that names a
// problem, Cancel and Add (Save for a stored context). The sheet never changes the context it
// was given: a rename is stored on a fresh copy read from the database, and a new context is a
// new object, both through the context rules. A saved context goes to the editor delegate with
// EditTypeCreated or EditTypeChanged, then the sheet closes; Cancel (or Escape) closes it
// without storing anything. Its opener shows it (window-modal) and places it.
class QVContextEditWindowController : public QVFieldSheet
{
    Q_OBJECT
public:
    static constexpr qsizetype maxNameLength = 30;

    explicit QVContextEditWindowController(QWidget *parent = nullptr);

    // The context to edit; one without uuid is a new context. Set before the sheet is shown.
    void setContext(const ContextPtr &context);
    ContextPtr context() const { return m_context; }
    // Not owned; forgotten when it is a QObject that goes away.
    void setEditorDelegate(QVContextEditorDelegate *delegate) { m_editorDelegate.set(delegate); }

    // The name a text is stored under: every "\n" a blank, white space trimmed at both ends.
    static QString normalizedName(const QString &text);
    // 1 to 30 UTF-16 units.
    static bool isValidLength(const QString &text);

    // Stores the name (the Add/Save button, Return with a name of valid length).
    void addContext();

    QLineEdit *contextField() const { return field(); }

protected:
    bool canSubmitText(const QString &text) const override { return isValidLength(text); }
    void submit() override { addContext(); }

private:
    void controlTextDidChange(const QString &text);
    void showInfo(const char *key);
    // Whether another live context has this name, letter case aside (the edited one does not count).
    bool isNameTakenByAnother(const QString &name) const;

    ContextPtr m_context;
    KWDelegatePointer<QVContextEditorDelegate> m_editorDelegate;
};
