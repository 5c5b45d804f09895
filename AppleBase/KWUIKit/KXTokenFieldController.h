#pragma once

#include "KWDelegatePointer.h"
#include "KXTokenField.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class QStringListModel;
class QVSelectionRowView;

// Hears the token fields of an editor through their controller. Every operation is optional.
class KXTokenFieldControllerDelegate
{
public:
    virtual ~KXTokenFieldControllerDelegate() = default;

    // The full list of names for the field, shown on a click or while the field is empty.
    virtual QStringList KXTokenFieldCompletionsOnClick(KXTokenField *field)
    {
        Q_UNUSED(field);
        return {};
    }
    // The matches for typed text (trimmed), offered under the editor; may preselect one.
    virtual QStringList KXTokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring,
                                                            qint64 tokenIndex, qint64 *selectedIndex)
    {
        Q_UNUSED(field);
        Q_UNUSED(substring);
        Q_UNUSED(tokenIndex);
        Q_UNUSED(selectedIndex);
        return {};
    }
    virtual void KXTokenFieldDidChange(KXTokenField *field) { Q_UNUSED(field); }
    virtual void KXTokenFieldDidEndEditing(KXTokenField *field) { Q_UNUSED(field); }
    virtual void tokenFieldDidChangeHeight(KXTokenField *field, float delta)
    {
        Q_UNUSED(field);
        Q_UNUSED(delta);
    }
    virtual void tokenFieldDidBecomeFirstResponder(KXTokenField *field) { Q_UNUSED(field); }
    // Tab in the field. Answers whether the delegate took it (the default does not: the focus
    // then moves on as usual).
    virtual bool tokenFieldDidResignFirstResponder(KXTokenField *field)
    {
        Q_UNUSED(field);
        return false;
    }
    // Shift-Tab in the field; answers as above.
    virtual bool tokenFieldDidPassToLastResponder(KXTokenField *field)
    {
        Q_UNUSED(field);
        return false;
    }
};

// The delegate of the token fields of one window: shows the completion list of the field being
// edited in a panel under its caret (a window that never takes the focus), drives it from the
// keyboard (Up and Down wrap, Return chooses, Escape hides), turns a chosen row into a token and
// filters the tokens typed. Make it with std::make_shared; the fields keep it alive.
class KXTokenFieldController : public QObject, public KXTokenFieldDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;
    static constexpr int VisibleRows = 8;
    static constexpr int MinimumListWidth = 132;
    static constexpr int DefaultMaxCompletionWidth = 320;
    static inline const QString ColumnIdentifier = QStringLiteral("KXTokenFieldCompletionTableColumn");

    // The panel holds the table. It becomes a child window of the window of the field it serves
    // (the editors make it with that window as parent, which then owns it).
    KXTokenFieldController(QWidget *attachWindow, QTableView *completionTable);
    ~KXTokenFieldController() override;
    // A panel with its list, as the editors lay it out: a frameless tool window of `window` that
    // never takes the focus, and a one-column table without headers.
    static QWidget *newCompletionPanel(QWidget *window, QTableView **table);

    KXTokenFieldControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KXTokenFieldControllerDelegate *delegate) { m_delegate.set(delegate); }

    QStringList completions() const { return m_completions; }
    QWidget *attacthWindow() const { return m_attacthWindow; }
    QTableView *completionTable() const { return m_completionTable; }
    KXTokenField *currentMouseClickedTokenField() const { return m_currentMouseClickedTokenField; }
    bool isListVisible() const;
    int selectedRow() const;

    void presentCompletionsAt(KXTokenField *field);
    void removeCompletionsFrom(KXTokenField *field);
    // The screen point of the panel's top left corner: under the field, at the caret.
    QPoint listTableOriginFromTextView(KXTokenField *field) const;
    void resignFirstResponderOfKXTokenField(KXTokenField *field);
    int numberOfRowsInTableView() const { return int(m_completions.size()); }

    // The list size for these completions and a field whose widest list may be `maxCompletionWidth`.
    static QSize listSize(const QStringList &completions, double maxCompletionWidth);

    // As the fields' delegate.
    void tokenFieldDidBecomeFirstResponder(KXTokenField *field) override;
    void tokenFieldDidChangeHeight(KXTokenField *field, float delta) override;
    void mouseDownInTokenField(KXTokenField *field) override;
    void controlTextDidBeginEditing(KXTokenField *field) override;
    void controlTextDidChange(KXTokenField *field) override;
    void controlTextDidEndEditing(KXTokenField *field) override;
    bool controlTextViewDoCommandBySelector(KXTokenField *field, Command command) override;
    QStringList tokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring, qint64 tokenIndex,
                                                  qint64 *selectedIndex) override;
    QStringList tokenFieldShouldAddObjects(KXTokenField *field, const QStringList &tokens, qint64 index) override;

private:
    void tableViewSelectionDidChange();
    void selectRowByKey(int row);
    void hideList();

    QStringList m_completions;
    bool m_isTableSelectByMoveUpDown = false;
    bool m_reloading = false;
    QPointer<KXTokenField> m_currentMouseClickedTokenField;
    QPointer<QWidget> m_attacthWindow;
    QPointer<QTableView> m_completionTable;
    KWDelegatePointer<KXTokenFieldControllerDelegate> m_delegate;
    QStringListModel *m_model = nullptr;
    QVSelectionRowView *m_rows = nullptr;
};
