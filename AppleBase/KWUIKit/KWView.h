#pragma once

#include "KWDelegatePointer.h"

#include <QByteArray>
#include <QColor>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <optional>

class KWView;

// Writes the data of a drag that a KWView started, and takes what is dropped on a registered
// KWView. All optional.
class KWViewDelegate
{
public:
    virtual ~KWViewDelegate() = default;
    // The data of the drag for `type` (the plain-text type or the private type); none writes
    // nothing for that type.
    virtual std::optional<QByteArray> kwViewProvideDataForPasteboard(KWView *view, const QString &type)
    {
        Q_UNUSED(view);
        Q_UNUSED(type);
        return std::nullopt;
    }
    // An application drag dropped on the view (see KWView::acceptsDrop); answers whether it was
    // taken.
    virtual bool kwViewPerformDrop(KWView *view, const QMimeData *data)
    {
        Q_UNUSED(view);
        Q_UNUSED(data);
        return false;
    }
};

// The data of a drag started by a view of the kit: it offers the plain-text type and the private
// type, in that order, and asks its provider for the content of a type only when a receiver
// reads it.
class KWDragMimeData : public QMimeData
{
    Q_OBJECT
public:
    using Provider = std::function<std::optional<QByteArray>(const QString &type)>;
    explicit KWDragMimeData(Provider provider);

    QStringList formats() const override;
    bool hasFormat(const QString &type) const override;

protected:
    QVariant retrieveData(const QString &type, QMetaType preferredType) const override;

private:
    Provider m_provider;
};

// The application's general background view: a solid, rounded or gradient background and an
// open border (the edge at the maximum y is never drawn), and, in drag mode, a source of the
// application's own drags. Geometry of the drawing is in the design's terms: an unflipped view
// has its origin at the lower left, so its open edge and its grey band lie at the top on screen;
// a flipped view has them at the bottom.
class KWView : public QWidget
{
    Q_OBJECT
public:
    // A plain view: unflipped, registered for no drag.
    explicit KWView(QWidget *parent = nullptr);
    // A view of `frame` that is flipped or not, registered for the plain-text and the private
    // drag types: it takes application drags for its delegate.
    KWView(const QRect &frame, bool flipped, QWidget *parent = nullptr);

    // Whether a drop of `data` coming from `source` (null: from outside the application) is
    // taken: only the application's own drags, marked by the private type.
    static bool acceptsDrop(const QMimeData *data, const QObject *source);

    void clearSubviews();
    bool isFlipped() const { return m_flipped; }

    void setStartColor(const QColor &color);
    void setEndColor(const QColor &color);
    void setBorderColor(const QColor &color);
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void setAngle(int degrees) { m_angle = degrees; }
    void setRoundCorner(bool on) { m_roundCorner = on; }
    void setGradient(bool on) { m_gradient = on; }
    void setEditable(bool on) { m_editable = on; }
    void setDisableHeight(qreal height) { m_disableHeight = height; }
    void setDraggingView(bool on) { m_draggingView = on; }
    void setKwViewDelegate(KWViewDelegate *delegate) { m_delegate.set(delegate); }

    QColor startColor() const { return m_startColor; }
    QColor endColor() const { return m_endColor; }
    QColor borderColor() const { return m_borderColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    int angle() const { return m_angle; }
    bool showBorder() const { return m_showBorder; }
    virtual bool isGradient() const { return m_gradient; }
    bool isRoundCorner() const { return m_roundCorner; }
    bool isEditable() const { return m_editable; }
    bool isDraggingView() const { return m_draggingView; }
    qreal disableHeight() const { return m_disableHeight; }
    KWViewDelegate *kwViewDelegate() const { return m_delegate.get(); }

    // The view drawn with its subviews.
    QPixmap imageWithSubviews();
    // The data a drag from this view carries (what mouse dragging puts on a QDrag).
    KWDragMimeData *createDragData();

Q_SIGNALS:
    // A drag from this view ended, with what the receiver did (IgnoreAction when refused).
    void dragEnded(Qt::DropAction action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // A rectangle in the design's terms (origin at the lower left when unflipped) in Qt's.
    QRectF toWidget(const QRectF &designRect) const;

private:
    bool m_flipped = false;
    bool m_showBorder = false;
    bool m_roundCorner = false;
    bool m_gradient = false;
    bool m_editable = false;
    bool m_draggingView = false;
    int m_angle = 0;
    qreal m_disableHeight = 0;
    QColor m_backgroundColor;
    QColor m_startColor;
    QColor m_endColor;
    QColor m_borderColor;
    KWDelegatePointer<KWViewDelegate> m_delegate;
    QPoint m_pressPosition;
};
