#pragma once

#include "Context.h"
#include "QVContentViewController.h"
#include "QVTaskInputView.h"

// The list page of one context: the one-line task input above the context's items. A line typed
// into the input becomes a task of the context (of no context once the context is completed or
// trashed). New opens a new task of the context in its editor.
//
// `refresh` reads the context again; when it is gone the page goes back to the page below it (a
// page with nothing below shows an empty list and no input). Main thread only.
class QVContextContentViewController : public QVContentViewController, public QVTaskInputViewDelegate
{
    Q_OBJECT
public:
    // Loads the context's list at once; the title is the context's.
    QVContextContentViewController(const QRect &frame, const ContextPtr &context,
                                   const QVListItemSource *source = nullptr);
    ~QVContextContentViewController() override;

    ContextPtr context() const { return m_context; }
    QVObjectPtr viewData() const override { return m_context; }
    QVTaskInputView *taskInputField() const { return m_taskInputField.data(); }
    // Whether the input takes the keyboard each time the page comes into view.
    bool focusInputView() const { return m_focusInputView; }
    void setFocusInputView(bool focus) { m_focusInputView = focus; }

    void adjustContentSize() override;
    QPoint originOfWhiteboardView() const override;
    double topOfWhiteboardViewFirstRow() const override { return 200.0; }
    void viewDidAppear(bool animated) override;
    // The context replaced by its stored row and its list loaded again; a context gone from the
    // store pops the page.
    void refresh() override;
    void didUpdateItem(const QVObjectPtr &item) override;

    // ---- QVTaskInputViewDelegate ----
    // Quick add into the context. A line that makes no task is put back into the input and the
    // user is told it was not understood.
    void taskInputViewDidInputString(QVTaskInputView *view, const QString &text) override;

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    // A new task of this context, opened in its editor.
    void toolbarDidClickNewButton(QWidget *sender) override;

    // The bar items of the context and filter pages.
    static QStringList listPageToolbarItems(const QString &toolbarIdentifier);

private:
    void loadTaskInputField();
    // The context gone: back to the page below, or an empty page without input.
    void contextVanished();
    bool isOpenContext() const;

    // Goes with the page's view, which a closing window may delete before the page.
    QPointer<QVTaskInputView> m_taskInputField;
    bool m_focusInputView = false;
    bool m_vanished = false;
    ContextPtr m_context;
};
