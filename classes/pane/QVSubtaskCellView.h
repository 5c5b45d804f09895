#pragma once

#include "SubTask.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVSubtaskCellView;

// A check box drawn from two images of our own, the second while checked; dimmed to 40 %.
class QVImageCheckBox : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QVImageCheckBox(QWidget *parent = nullptr);
    void setImages(const QString &normal, const QString &checked);
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_normal;
    QString m_checked;
    bool m_dimmed = false;
};

// Hears a subtask row: the start and the end of a title edit and each change of the row's height.
class QVSubtaskCellViewDelegate
{
public:
    virtual ~QVSubtaskCellViewDelegate() = default;
    virtual void subtaskCellViewDidChangeHeight(QVSubtaskCellView *cell, int oldHeight, int newHeight)
    {
        Q_UNUSED(cell); Q_UNUSED(oldHeight); Q_UNUSED(newHeight);
    }
    // Whether the title may be edited (default: yes).
    virtual bool subtaskCellViewShouldBeginEdit(QVSubtaskCellView *cell, const SubTaskPtr &subtask)
    {
        Q_UNUSED(cell); Q_UNUSED(subtask);
        return true;
    }
    // The edit ended; the row has already taken the trimmed title when it was not blank.
    virtual void subtaskCellViewDidEditSubtask(QVSubtaskCellView *cell, const SubTaskPtr &subtask)
    {
        Q_UNUSED(cell); Q_UNUSED(subtask);
    }
};

// The title editor of a subtask row: plain text that never grows past `maxLength` UTF-16 units.
// Typed keys, pastes, drops and input-method commits that would pass it are refused whole.
// Return is reported, never inserted.
class QVSubtaskTitleEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int maxLength = 255;
    explicit QVSubtaskTitleEditor(QWidget *parent = nullptr);

    // Whether putting `text` in place of the selection keeps the title within the limit.
    bool acceptsInsertion(const QString &text) const;

Q_SIGNALS:
    void returnPressed();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void focusOutEvent(QFocusEvent *event) override;
};

// One row of a task's subtask list (y down): the completion check box and the title, which a
// double click turns into an editor. The add row is the same view in its add form: a blank
// subtask under the placeholder "Add a subtask", where Return creates a subtask and the editor
// stays for the next one.
class QVSubtaskCellView : public QWidget
{
    Q_OBJECT
public:
    enum Type { SubtaskRow = 0, AddRow = 1 };

    QVSubtaskCellView(const QRect &frame, Type type, QWidget *parent = nullptr);
    ~QVSubtaskCellView() override;

    Type type() const { return m_type; }
    // `parentLocked`: whether the subtask's task is trashed or archived, when the caller knows;
    // else the row reads the task from the store.
    void setSubTask(const SubTaskPtr &subtask, std::optional<bool> parentLocked = std::nullopt);
    SubTaskPtr subTask() const { return m_subtask; }
    // Not owned.
    void setViewDelegate(QVSubtaskCellViewDelegate *delegate) { m_delegate = delegate; }

    // The row height for a subtask's title at a text width: the wrapped title (14-pixel system
    // font, lines 17 high, 5 apart) plus 18, at least 36.
    static int heightOfViewWithSubTask(const SubTaskPtr &subtask, int limitWidth);
    static int heightOfTitle(const QString &title, int limitWidth);

    // Starts the title edit (the label's double click).
    void beginEditing();
    bool isEditing() const { return m_editor != nullptr; }
    QVSubtaskTitleEditor *editor() const { return m_editor; }
    QVImageCheckBox *checkBox() const { return m_checkBox; }
    QRect labelFrame() const { return m_labelFrame; }
    // The row over its drag background, for the picture of a drag.
    QPixmap dragImage();

private Q_SLOTS:
    void toggleCompletion();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool parentTaskLocked() const;
    void layoutLabel();
    void editorTextChanged();
    void returnPressed();
    // Ends the edit: takes the trimmed text, tells the delegate and shows the label again (the
    // add row keeps its editor after a non-blank entry when `keepAddEditor`).
    void endEditing(bool keepAddEditor);
    void switchEditorToLabel();
    int editorHeight() const;

    Type m_type;
    SubTaskPtr m_subtask;
    QVImageCheckBox *m_checkBox = nullptr;
    QRect m_labelFrame;
    QPointer<QVSubtaskTitleEditor> m_editor;
    QVSubtaskCellViewDelegate *m_delegate = nullptr;
    bool m_ending = false;
};
