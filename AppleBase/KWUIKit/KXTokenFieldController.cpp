/*
 * Stands between token fields and its own delegate, and runs one list of completions that drops
 * below the field in use. A mouse-down or an emptied field asks the delegate for completions and
 * shows them; choosing a row adds it to the field, and typing hides the list in favour of the
 * field's own matches menu. The table's model and m_completions must agree, because a selected row
 * is looked up in m_completions by number. Two flags tell tableViewSelectionDidChange which
 * selection changes are not choices: m_reloading during a reload and m_isTableSelectByMoveUpDown
 * for the arrow keys.
 */
#include "KXTokenFieldController.h"

#include "KWFont.h"
#include "QVSelectionRowView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <cmath>

KXTokenFieldController::KXTokenFieldController(QWidget *attachWindow, QTableView *completionTable)
    : m_attacthWindow(attachWindow)
    , m_completionTable(completionTable)
    , m_model(new QStringListModel(this))
{
    if (m_completionTable) {
        // setModel gives the view a new selection model, so it must come before the connection
        // below.
        m_completionTable->setModel(m_model);
        m_rows = new QVSelectionRowView(m_completionTable);
        m_completionTable->setItemDelegate(m_rows);
        connect(m_completionTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &KXTokenFieldController::tableViewSelectionDidChange);
    }
    // The list goes when its field's window loses the keyboard to another window (the panel
    // itself never takes it).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        KXTokenField *field = m_currentMouseClickedTokenField;
        // When no window of this application has the focus, or a popup such as a menu has it, the
        // list stays.
        if (isListVisible() && field && focused && focused != field->window()->windowHandle()
            && focused->type() != Qt::Popup)
            hideList();
    });
}

KXTokenFieldController::~KXTokenFieldController()
{
    // The table may outlive this controller, so it lets go of the delegate and the model, but only
    // if they are still its own.
    if (m_completionTable && m_completionTable->itemDelegate() == m_rows)
        m_completionTable->setItemDelegate(nullptr);
    if (m_completionTable && m_completionTable->model() == m_model)
        m_completionTable->setModel(nullptr);
}

QWidget *KXTokenFieldController::newCompletionPanel(QWidget *window, QTableView **table)
{
    // If the panel became the focus window, the focusWindowChanged handler would hide it at once
    // and typing would leave the field.
    auto *panel = new QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *list = new QTableView(panel);
    list->setFocusPolicy(Qt::NoFocus);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(RowHeight);
    list->setShowGrid(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setObjectName(ColumnIdentifier);
    if (table)
        *table = list;
    return panel;
}

bool KXTokenFieldController::isListVisible() const
{
    return m_attacthWindow && m_attacthWindow->isVisible();
}

int KXTokenFieldController::selectedRow() const
{
    if (!m_completionTable || !m_completionTable->selectionModel())
        return -1;
    const QModelIndexList rows = m_completionTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QSize KXTokenFieldController::listSize(const QStringList &completions, double maxCompletionWidth)
{
    QString longest;
    for (const QString &completion : completions) {
        if (completion.size() > longest.size())
            longest = completion;
    }
    const double measured = QFontMetricsF(KWFont13()).horizontalAdvance(longest) + 5;
    double width = MinimumListWidth;
    // Above the minimum, the field's own limit applies if positive, else the default: 340.2
    // measured with a limit of 300 gives 300, with a limit of 400 it gives 341 after rounding up.
    if (measured > MinimumListWidth)
        width = qMin(measured, maxCompletionWidth > 0 ? maxCompletionWidth : double(DefaultMaxCompletionWidth));
    const int rows = int(qMin<qsizetype>(completions.size(), VisibleRows));
    return QSize(int(std::ceil(width)), rows * RowHeight + 2);
}

void KXTokenFieldController::presentCompletionsAt(KXTokenField *field)
{
    if (!field)
        return;
    m_completions.clear();
    if (m_delegate.get())
        m_completions = m_delegate.get()->KXTokenFieldCompletionsOnClick(field);
    if (m_completions.isEmpty()) {
        // Rows still on screen would name completions that are gone: take them away.
        m_model->setStringList({});
        hideList();
        return;
    }
    // The completions are kept even without a panel, since tokenFieldShouldAddObjects checks
    // against them.
    if (!m_attacthWindow || !m_completionTable)
        return;
    const QSize size = listSize(m_completions, field->maxCompletionWidth());
    m_completionTable->setGeometry(0, 0, size.width(), size.height());
    m_attacthWindow->resize(size);
    m_reloading = true;   // a reload is no choice
    m_model->setStringList(m_completions);
    m_completionTable->clearSelection();
    m_reloading = false;
    m_completionTable->setColumnWidth(0, size.width() - 20);
    if (m_rows)
        m_rows->restoreBgColorForDeselection();
    // setParent hides the panel and would drop its window flags if they were not passed again, so
    // it comes before move and show.
    if (m_attacthWindow->parentWidget() != field->window())
        m_attacthWindow->setParent(field->window(), m_attacthWindow->windowFlags());
    m_attacthWindow->move(listTableOriginFromTextView(field));
    m_attacthWindow->show();
    m_attacthWindow->raise();
}

void KXTokenFieldController::removeCompletionsFrom(KXTokenField *)
{
    if (m_attacthWindow)
        m_attacthWindow->hide();
}

void KXTokenFieldController::hideList()
{
    removeCompletionsFrom(m_currentMouseClickedTokenField);
}

QPoint KXTokenFieldController::listTableOriginFromTextView(KXTokenField *field) const
{
    QLineEdit *editor = field->editor();
    const QString typed = editor->text().left(editor->cursorPosition());
    qreal caret = editor->x() + editor->fontMetrics().horizontalAdvance(typed);
    // A caret past the field's edge falls back to a third of its width: 320 in a field of 300
    // gives 100.
    if (caret > field->width())
        caret = field->width() / 3.0;
    return field->mapToGlobal(QPoint(int(caret), field->height()));
}

void KXTokenFieldController::resignFirstResponderOfKXTokenField(KXTokenField *field)
{
    // Clearing the focus makes the field tokenise its text and end its editing, which comes back
    // to controlTextDidEndEditing.
    if (field && field->isEditing())
        field->editor()->clearFocus();
}

void KXTokenFieldController::mouseDownInTokenField(KXTokenField *field)
{
    m_currentMouseClickedTokenField = field;
    if (field->countOfTokens() < field->maxTokensCount())
        presentCompletionsAt(field);
}

void KXTokenFieldController::tokenFieldDidBecomeFirstResponder(KXTokenField *field)
{
    m_currentMouseClickedTokenField = field;
    if (m_delegate.get())
        m_delegate.get()->tokenFieldDidBecomeFirstResponder(field);
}

void KXTokenFieldController::tokenFieldDidChangeHeight(KXTokenField *field, float delta)
{
    if (m_delegate.get())
        m_delegate.get()->tokenFieldDidChangeHeight(field, delta);
}

void KXTokenFieldController::controlTextDidBeginEditing(KXTokenField *)
{
    if (isListVisible())
        hideList();
}

void KXTokenFieldController::controlTextDidChange(KXTokenField *field)
{
    if (field->countOfTokens() == 0)
        presentCompletionsAt(field);
    else if (isListVisible())
        hideList();
    if (m_delegate.get())
        m_delegate.get()->KXTokenFieldDidChange(field);
}

void KXTokenFieldController::controlTextDidEndEditing(KXTokenField *field)
{
    hideList();
    // The typed text is already a token or dropped by now; with a limit of 2 and three committed,
    // the first two stay. The delegate hears after the cut.
    if (field->countOfTokens() > field->maxTokensCount())
        field->setTokens(field->committedTokens().mid(0, qsizetype(field->maxTokensCount())));
    if (m_delegate.get())
        m_delegate.get()->KXTokenFieldDidEndEditing(field);
}

void KXTokenFieldController::selectRowByKey(int row)
{
    // Set before select(), which sends selectionChanged at once; tableViewSelectionDidChange
    // clears the flag and returns, so moving the highlight is no choice.
    m_isTableSelectByMoveUpDown = true;
    m_completionTable->scrollTo(m_model->index(row, 0));
    m_completionTable->selectionModel()->select(m_model->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (m_rows)
        m_rows->highlightBgColorForKeySelection(row);
}

bool KXTokenFieldController::controlTextViewDoCommandBySelector(KXTokenField *field, Command command)
{
    if (isListVisible() && m_completionTable) {
        const int count = int(m_completions.size());
        switch (command) {
        case Command::Cancel:
            hideList();
            return true;
        case Command::MoveUp: {
            if (count == 0)
                return false;
            int row = selectedRow();
            // With no row, the first row or a stale one selected, the step wraps to the end: in
            // three rows, none or 0 gives 2, and 2 gives 1.
            if (row <= 0 || row >= count)
                row = count;
            selectRowByKey(row - 1);
            return false;
        }
        case Command::MoveDown: {
            if (count == 0)
                return false;
            const int row = selectedRow();
            selectRowByKey(row < 0 || row + 1 >= count ? 0 : row + 1);
            return false;
        }
        case Command::InsertNewline: {
            const int row = selectedRow();
            if (row >= 0) {
                // The row may already be highlighted by the arrow keys, and selecting it again
                // would change nothing. Clearing first makes select() a real change, which
                // tableViewSelectionDidChange then takes as the choice.
                m_completionTable->clearSelection();
                m_completionTable->selectionModel()->select(m_model->index(row, 0),
                                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            // Taken even with no row selected, so Return does not tokenise while the list shows.
            return true;
        }
        default:
            break;
        }
    }
    if (command == Command::InsertTab)
        return m_delegate.get() && m_delegate.get()->tokenFieldDidResignFirstResponder(field);
    if (command == Command::InsertBacktab)
        return m_delegate.get() && m_delegate.get()->tokenFieldDidPassToLastResponder(field);
    return false;
}

void KXTokenFieldController::tableViewSelectionDidChange()
{
    if (m_reloading)
        return;
    if (m_isTableSelectByMoveUpDown) {
        m_isTableSelectByMoveUpDown = false;
        return;
    }
    const int row = selectedRow();
    KXTokenField *field = m_currentMouseClickedTokenField;
    // A row past the completions now held names nothing (the list changed under it).
    if (row < 0 || row >= m_completions.size() || !field)
        return;
    const qint64 max = field->maxTokensCount();
    const QStringList old = field->tokens();
    // A field limited to one token takes a choice only while it is empty.
    if (!(max > 1 || old.isEmpty()))
        return;
    QStringList tokens = old;
    const QString chosen = m_completions.at(row);
    if (tokens.size() < max && !tokens.contains(chosen))
        tokens.append(chosen);
    field->setTokens(tokens);
    if (m_delegate.get())
        m_delegate.get()->KXTokenFieldDidChange(field);
    resignFirstResponderOfKXTokenField(field);
    // Tests whether room is left after this choice: with a limit of 3 and one token before, 1 < 2
    // reopens the list for a third; with two before, the list closes.
    if (max >= 2 && old.size() < max - 1) {
        field->editor()->setFocus(Qt::OtherFocusReason);
        presentCompletionsAt(field);
    } else {
        hideList();
    }
}

QStringList KXTokenFieldController::tokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring,
                                                                      qint64 tokenIndex, qint64 *selectedIndex)
{
    if (selectedIndex)
        *selectedIndex = -1;
    if (field->countOfTokens() > field->maxTokensCount())
        return {};
    const QString trimmed = substring.trimmed();
    if (trimmed.isEmpty()) {
        // An emptied text brings the click list back; the empty answer keeps the field's own menu
        // closed.
        if (field->countOfTokens() < field->maxTokensCount())
            presentCompletionsAt(field);
        return {};
    }
    if (!m_delegate.get())
        return {};
    return m_delegate.get()->KXTokenFieldCompletionsForSubstring(field, trimmed, tokenIndex, selectedIndex);
}

QStringList KXTokenFieldController::tokenFieldShouldAddObjects(KXTokenField *field, const QStringList &tokens, qint64)
{
    // The field asks while the typed text is still in its editor: a limit of 2 with two committed
    // counts 3, so nothing is added. The focus is dropped 100 ms later, since doing it here would
    // tokenise the same text again from within this call; the QPointer covers a field destroyed
    // meanwhile.
    if (field->countOfTokens() > field->maxTokensCount()) {
        QPointer<KXTokenField> later = field;
        QTimer::singleShot(100, this, [this, later] { resignFirstResponderOfKXTokenField(later); });
        return {};
    }
    QStringList kept;
    // Compared with the committed tokens, because tokens() still holds the typed text, which would
    // match itself as a duplicate.
    const QStringList present = field->committedTokens();
    for (const QString &token : tokens) {
        // With tag 1, only texts among the completions last fetched for the list are accepted.
        if (field->tag() == 1 && !m_completions.contains(token))
            continue;
        if (present.contains(token) || kept.contains(token))
            continue;
        kept.append(token);
    }
    return kept;
}
