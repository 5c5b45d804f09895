/*
 * Shows one subtask as a check box and a painted title, and swaps the title for a text editor
 * while it is edited. heightOfTitle() is the common measure for label, editor and reported
 * heights, so they wrap alike. The editor only emits signals; the row decides in endEditing() what
 * they mean, stores the title in the shared subtask and tells its delegate. An add row keeps its
 * typed text in the subtask from the start and can stay open for the next entry. Completion goes
 * through QVBizSubTask and is rolled back if that fails.
 */
#include "QVSubtaskCellView.h"

#include "KWFont.h"
#include "KWImage.h"
#include "QVAlertUtils.h"
#include "QVBizSubTask.h"
#include "QVDatabase.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "Task.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kLineHeight = 17;
constexpr int kLineSpacing = 5;

QColor titleColor(bool completed)
{
    return completed ? QColor(0xAA, 0xAA, 0xAA) : QColor(0x22, 0x22, 0x22);
}

// The title's lines at a width, in the row's font.
QList<QTextLine> wrapTitle(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(KWFont::systemFontOfSize(14));
    QList<QTextLine> lines;
    layout.beginLayout();
    int y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Rows narrower than their margins give a width of 0 or less, which is raised to 1 here.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        y += kLineHeight + kLineSpacing;
        // A QTextLine refers to its layout, so the caller has to keep the layout alive as long as
        // it uses the list.
        lines << line;
    }
    layout.endLayout();
    return lines;
}

} // namespace

// ---- Check box ----

QVImageCheckBox::QVImageCheckBox(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
}

void QVImageCheckBox::setImages(const QString &normal, const QString &checked)
{
    m_normal = normal;
    m_checked = checked;
    update();
}

void QVImageCheckBox::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    update();
}

void QVImageCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_dimmed)
        painter.setOpacity(0.4);
    painter.drawPixmap(rect(), KWImage::imageNamed(isChecked() ? m_checked : m_normal, devicePixelRatioF()));
}

// ---- Title editor ----

QVSubtaskTitleEditor::QVSubtaskTitleEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(KWFont::systemFontOfSize(14));
    // Tab leaves the editor instead of entering a character, and the loss of focus then ends the
    // edit.
    setTabChangesFocus(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    // Without the margin the text wraps at the full width of the editor, the width heightOfTitle
    // measures with.
    document()->setDocumentMargin(0);
}

bool QVSubtaskTitleEditor::acceptsInsertion(const QString &text) const
{
    const QTextCursor cursor = textCursor();
    // Selected text will be replaced, so it does not count: 10 characters with 4 selected and 6
    // inserted make 12.
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    return toPlainText().size() - selected + text.size() <= maxLength;
}

void QVSubtaskTitleEditor::keyPressEvent(QKeyEvent *event)
{
    // Return never reaches the text, so typing cannot add a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    const QString text = event->text();
    // Only printable input is held to the limit. Backspace, arrows and shortcuts with control
    // characters still work in a full editor.
    if (!text.isEmpty() && text.at(0).isPrint() && !acceptsInsertion(text)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QVSubtaskTitleEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not checked; the limit applies when it is committed.
    if (!event->commitString().isEmpty() && !acceptsInsertion(event->commitString())) {
        // The composition ends, its text is dropped.
        QInputMethodEvent refused(QString(), {});
        QPlainTextEdit::inputMethodEvent(&refused);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool QVSubtaskTitleEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void QVSubtaskTitleEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    // Line breaks become spaces to keep the title a single paragraph; a CR LF pair leaves two.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // A paste that is too long is dropped whole, not cut to fit.
    if (!acceptsInsertion(text))
        return;
    textCursor().insertText(text);
}

void QVSubtaskTitleEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A popup or a window switch leaves the edit running.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        Q_EMIT focusLost();
}

// ---- Row ----

QVSubtaskCellView::QVSubtaskCellView(const QRect &frame, Type type, QWidget *parent)
    : QWidget(parent), m_type(type)
{
    setGeometry(frame);
    auto *box = new QVImageCheckBox(this);
    box->setGeometry(0, 9, 18, 18);
    m_checkBox = box;
    if (m_type == AddRow) {
        box->setImages(QStringLiteral("btn-subtask-add"), QStringLiteral("btn-subtask-add"));
        // In an add row the box is just a plus image, with no completion behind it.
        box->setEnabled(false);
    } else {
        box->setImages(QStringLiteral("icon-taskbar-checkbox-ori"), QStringLiteral("icon-taskbar-checkbox-completed"));
        connect(box, &QAbstractButton::clicked, this, &QVSubtaskCellView::toggleCompletion);
    }
}

// The base class deletes the child editor after this class's own members are gone, so its signals
// must be cut here, before a late focusLost can reach endEditing.
QVSubtaskCellView::~QVSubtaskCellView()
{
    // An editor going with the row ends no edit.
    if (m_editor)
        m_editor->disconnect(this);
}

int QVSubtaskCellView::heightOfTitle(const QString &title, int limitWidth)
{
    // An empty title is measured as a space so that it still takes one line.
    QTextLayout layout(title.isEmpty() ? QStringLiteral(" ") : title);
    const qsizetype lines = qMax<qsizetype>(1, wrapTitle(layout, limitWidth).size());
    const int textHeight = int(lines) * kLineHeight + int(lines - 1) * kLineSpacing;
    // One line gives 17 + 18 = 35, raised to 36. Two lines give 17 * 2 + 5 + 18 = 57, three give
    // 79.
    return qMax(36, textHeight + 18);
}

int QVSubtaskCellView::heightOfViewWithSubTask(const SubTaskPtr &subtask, int limitWidth)
{
    return heightOfTitle(subtask ? subtask->title() : QString(), limitWidth);
}

bool QVSubtaskCellView::parentTaskLocked() const
{
    // Without a task id, a database or a stored task the row counts as unlocked.
    if (!m_subtask || m_subtask->taskId().isEmpty())
        return false;
    const auto db = QVDatabase::current();
    if (!db)
        return false;
    const TaskPtr task = db->dbTask().findById(m_subtask->taskId(), m_subtask->repeatNo());
    return task && (task->trashed().isValid() || task->archived().isValid());
}

void QVSubtaskCellView::setSubTask(const SubTaskPtr &subtask, std::optional<bool> parentLocked)
{
    m_subtask = subtask;
    // Turns a null title into an empty, non-null one, in the subtask shared with the caller.
    if (m_subtask && m_subtask->title().isNull())
        m_subtask->setTitle(QString(""));
    if (m_type == SubtaskRow && m_subtask) {
        QVImageCheckBox *box = m_checkBox;
        box->setChecked(m_subtask->completed().isValid());
        // A caller that already knows the lock state passes it and spares the row a database
        // lookup.
        const bool locked = parentLocked ? *parentLocked : parentTaskLocked();
        box->setEnabled(!locked);
        box->setDimmed(locked);
    }
    layoutLabel();
    update();
}

void QVSubtaskCellView::layoutLabel()
{
    const int labelWidth = width() - 34;
    // Measured 6 wider than the label because the editor reaches 3 past it on both sides. A row
    // 300 wide has a label of 266 and wraps at 272.
    const int h = heightOfViewWithSubTask(m_subtask, labelWidth + 6);
    m_labelFrame = QRect(31, 8, labelWidth, h - 18);
    if (m_editor)
        m_editor->setGeometry(m_labelFrame.adjusted(-3, 0, 3, 0));
}

void QVSubtaskCellView::resizeEvent(QResizeEvent *)
{
    layoutLabel();
}

void QVSubtaskCellView::paintEvent(QPaintEvent *)
{
    // The editor shows the text while it is open; painting the title too would put it behind the
    // transparent editor.
    if (m_editor)
        return;
    QPainter painter(this);
    const QString title = m_subtask ? m_subtask->title() : QString();
    const bool placeholder = title.isEmpty();
    const QString shown = placeholder ? (m_type == AddRow ? QVLocalizedString("add_a_subtask") : QString()) : title;
    if (shown.isEmpty())
        return;
    QTextLayout layout(shown);
    const QList<QTextLine> lines = wrapTitle(layout, m_labelFrame.width() + 6);
    const QColor colour = placeholder ? QColor(0xAB, 0xAA, 0xA9)
                                      : titleColor(m_subtask && m_subtask->completed().isValid());
    // White shadow one pixel below, then the text.
    painter.setPen(Qt::white);
    layout.draw(&painter, QPointF(m_labelFrame.left(), m_labelFrame.top() + 1));
    painter.setPen(colour);
    for (const QTextLine &line : lines)
        line.draw(&painter, QPointF(m_labelFrame.left(), m_labelFrame.top()));
}

void QVSubtaskCellView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The label frame is 18 lower than the measured height, so the area is extended by that much
    // to take in the space below the text.
    if (!m_editor && m_labelFrame.adjusted(0, 0, 0, 18).contains(event->position().toPoint())) {
        beginEditing();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void QVSubtaskCellView::beginEditing()
{
    if (m_editor || !m_subtask)
        return;
    auto *editor = new QVSubtaskTitleEditor(this);
    m_editor = editor;
    // Filled before textChanged is connected, so loading the title is not taken for typing.
    editor->setPlainText(m_subtask->title());
    editor->moveCursor(QTextCursor::End);
    editor->setGeometry(m_labelFrame.adjusted(-3, 0, 3, 0));
    // A refusal still opens the editor, but read-only.
    const bool allowed = !m_delegate || m_delegate->subtaskCellViewShouldBeginEdit(this, m_subtask);
    editor->setReadOnly(!allowed);
    connect(editor, &QPlainTextEdit::textChanged, this, &QVSubtaskCellView::editorTextChanged);
    connect(editor, &QVSubtaskTitleEditor::returnPressed, this, &QVSubtaskCellView::returnPressed);
    connect(editor, &QVSubtaskTitleEditor::focusLost, this, [this] { endEditing(false); });
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    update();
}

int QVSubtaskCellView::editorHeight() const
{
    return heightOfTitle(m_editor ? m_editor->toPlainText() : QString(), m_labelFrame.width() + 6);
}

void QVSubtaskCellView::editorTextChanged()
{
    if (!m_editor)
        return;
    // layoutLabel measures the subtask's title, so an add row stores the text as it is typed. An
    // existing subtask keeps its old title until the edit ends.
    if (m_type == AddRow && m_subtask)
        m_subtask->setTitle(m_editor->toPlainText());
    const int newHeight = editorHeight();
    // The row's height plus 2 is compared with the measured height. At 34 one line gives 36 and
    // nothing is reported; a second line gives 57 and the delegate hears 36 to 57.
    if (newHeight != height() + 2 && m_delegate)
        m_delegate->subtaskCellViewDidChangeHeight(this, height() + 2, newHeight);
}

void QVSubtaskCellView::returnPressed()
{
    if (!m_editor)
        return;
    // Only an add row with real text stays open for another entry; otherwise Return closes the
    // editor.
    const bool keep = m_type == AddRow && !m_editor->toPlainText().trimmed().isEmpty();
    // The edit ends here, in this row's own window, whichever window that is.
    endEditing(keep);
}

void QVSubtaskCellView::endEditing(bool keepAddEditor)
{
    // m_ending stops a second run, which would come if the delegate moved the focus and the editor
    // sent focusLost in the middle of this one.
    if (!m_editor || m_ending || !m_subtask)
        return;
    m_ending = true;
    const QString trimmed = m_editor->toPlainText().trimmed();
    // Blank text leaves an existing subtask with its old title. The delegate is called in that
    // case as well.
    if (!trimmed.isEmpty())
        m_subtask->setTitle(trimmed);
    // The delegate may delete this row or close the editor, so both are checked again before any
    // member is used.
    const QPointer<QVSubtaskCellView> alive(this);
    if (m_delegate)
        m_delegate->subtaskCellViewDidEditSubtask(this, m_subtask);
    if (!alive)
        return;
    m_ending = false;
    if (!m_editor)
        return;
    if (trimmed.isEmpty()) {
        if (m_type == AddRow) {
            QSignalBlocker block(m_editor.data());
            m_editor->clear();
            // Set by hand, because the blocked signals keep editorTextChanged from storing the
            // cleared text.
            m_subtask->setTitle(QString(""));
        }
        switchEditorToLabel();
        return;
    }
    if (m_type == AddRow && keepAddEditor) {
        // Not blocked on purpose of the flow: editorTextChanged empties the title of the row's
        // current subtask and reports the height if it shrinks.
        m_editor->clear();
        return;
    }
    if (m_type == AddRow) {
        // Blocked so that clearing the editor does not wipe the title just handed to the delegate.
        QSignalBlocker block(m_editor.data());
        m_editor->clear();
    }
    switchEditorToLabel();
}

void QVSubtaskCellView::switchEditorToLabel()
{
    if (!m_editor)
        return;
    QVSubtaskTitleEditor *editor = m_editor;
    // Cleared and disconnected before hiding, because hiding takes the focus away and focusLost
    // would come back into endEditing. The deletion waits, since this often runs inside one of the
    // editor's own signals.
    m_editor = nullptr;
    editor->disconnect(this);
    editor->hide();
    editor->deleteLater();
    layoutLabel();
    update();
}

void QVSubtaskCellView::toggleCompletion()
{
    if (!m_subtask)
        return;
    // A running edit in this window ends first.
    if (QWidget *focus = window()->focusWidget(); focus && qobject_cast<QVSubtaskTitleEditor *>(focus))
        focus->clearFocus();
    // The click has already toggled the box, so this is the wanted state, not the old one.
    const bool complete = m_checkBox->isChecked();
    const QVDate completedBefore = m_subtask->completed();
    const QVDate updatedBefore = m_subtask->updated();
    const bool done = complete ? QVBizSubTask::sharedInstance().completeSubTask(m_subtask)
                               : QVBizSubTask::sharedInstance().uncompleteSubTask(m_subtask);
    if (!done) {
        QSignalBlocker block(m_checkBox);
        m_checkBox->setChecked(!complete);
        // Both dates go back to their saved values, so the shared subtask matches the box again
        // whatever the failed call had changed.
        m_subtask->setCompleted(completedBefore);
        m_subtask->setUpdated(updatedBefore);
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_subtask_change_failed));
    }
    update();
}

QPixmap QVSubtaskCellView::dragImage()
{
    // Sized in device pixels, then given the ratio so that drawing uses widget coordinates: a 300
    // × 36 row at ratio 2 makes a 600 × 72 pixmap.
    QPixmap image(size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(QColor(0xFA, 0xFA, 0xF9));
    // DrawChildren without the window background keeps the fill above visible behind the title and
    // the check box.
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
