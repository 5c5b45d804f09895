#pragma once

#include "QVItemEditDelegate.h"
#include "QVObject.h"

#include <memory>

class Contact;
class Context;
class Filter;
class QWidget;

// What the edit windows of tasks, projects and goals tell the window that opened them. The
// editor is the edit window itself (what QVWindowContentFactory::makeEditor made). Both optional.
class QVItemEditorWindowDelegate
{
public:
    virtual ~QVItemEditorWindowDelegate() = default;

    // An item was saved: the edited task (always EditTypeCreated), project or goal (created or
    // changed), or a project or context that a task or project window made on the fly
    // (EditTypeCreated).
    virtual void editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType)
    {
        Q_UNUSED(editor); Q_UNUSED(item); Q_UNUSED(editType);
    }
    // The edit window closes (after a save or a cancel). The host lowers its dimming itself once
    // no other edit window of its is open; an editor never asks for that.
    virtual void editorWindowDidResign(QWidget *editor) { Q_UNUSED(editor); }
};

// The context sheet saved its context: EditTypeCreated for a new one, EditTypeChanged for a new
// name. Optional.
class QVContextEditorDelegate
{
public:
    virtual ~QVContextEditorDelegate() = default;
    virtual void contextEditorDidSaveContext(const std::shared_ptr<Context> &context, EditType editType)
    {
        Q_UNUSED(context); Q_UNUSED(editType);
    }
};

// The filter sheet saved its filter: EditTypeCreated or EditTypeChanged. Optional.
class QVFilterEditorDelegate
{
public:
    virtual ~QVFilterEditorDelegate() = default;
    virtual void filterEditorDidSaveFilter(const std::shared_ptr<Filter> &filter, EditType editType)
    {
        Q_UNUSED(filter); Q_UNUSED(editType);
    }
};

// The contact sheet saved its contact. Optional.
class QVContactEditorDelegate
{
public:
    virtual ~QVContactEditorDelegate() = default;
    virtual void contactEditorDidSaveContact(const std::shared_ptr<Contact> &contact, EditType editType)
    {
        Q_UNUSED(contact); Q_UNUSED(editType);
    }
};

// Who hears an editor: the window editors (tasks, projects, goals) tell `window`, each sheet its
// own delegate. Any of them may be null (nobody is told). Not owned.
struct QVEditorDelegates
{
    QVItemEditorWindowDelegate *window = nullptr;
    QVContextEditorDelegate *context = nullptr;
    QVFilterEditorDelegate *filter = nullptr;
    QVContactEditorDelegate *contact = nullptr;
};
