#pragma once

#include "KWDelegatePointer.h"

#include <QCursor>
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QVDragButton;
class KWDragMimeData;

// Gives the drag handle of a header view its picture and the dragged entity's property list.
class QVDragButtonDelegate
{
public:
    virtual ~QVDragButtonDelegate() = default;
    virtual std::optional<QPixmap> dragViewForDragButton(QVDragButton *button)
    {
        Q_UNUSED(button);
        return std::nullopt;
    }
    virtual std::optional<QVariantMap> dragDataForDragButton(QVDragButton *button)
    {
        Q_UNUSED(button);
        return std::nullopt;
    }
};

// The drag handle of the task, project and goal header views ("icon-viewpage-move"). Dragging
// it starts an application drag (plain text and the private type) whose plain text is the
// entity's property list, given by the delegate when a receiver reads it. Only a drop inside the
// application is taken.
class QVDragButton : public QWidget
{
    Q_OBJECT
public:
    explicit QVDragButton(const QRect &frame = QRect(), QWidget *parent = nullptr);

    bool isFlipped() const { return true; }
    void setViewDelegate(QVDragButtonDelegate *delegate) { m_delegate.set(delegate); }
    QVDragButtonDelegate *viewDelegate() const { return m_delegate.get(); }
    void setButtonCursor(const std::optional<QCursor> &cursor);
    std::optional<QCursor> buttonCursor() const { return m_cursor; }

    // What a drag from the handle carries, and its picture (empty without one).
    KWDragMimeData *createDragData();
    QPixmap dragImage();

Q_SIGNALS:
    void dragEnded(Qt::DropAction action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    KWDelegatePointer<QVDragButtonDelegate> m_delegate;
    std::optional<QCursor> m_cursor;
    QPoint m_pressPosition;
};
