#pragma once

#include "KWDelegatePointer.h"
#include "QVTextDrawing.h"

#include <QStringList>
#include <QTextEdit>
#include <optional>

class KXLocalAttachmentTextView;
class QMimeData;

class KXLocalAttachmentTextViewDelegate
{
public:
    virtual ~KXLocalAttachmentTextViewDelegate() = default;
    // Files were dropped on the view. Answers whether the drop succeeded, or nothing when the
    // delegate does not take drops (the drop then counts as a success).
    virtual std::optional<bool> performDragOperation(const QMimeData *data, KXLocalAttachmentTextView *destination)
    {
        Q_UNUSED(data);
        Q_UNUSED(destination);
        return std::nullopt;
    }
};

// A text view with a placeholder shown while it is empty and not focused, which hands dropped
// files to its delegate and brings its window to the front when a drag it accepts enters.
class KXLocalAttachmentTextView : public QTextEdit
{
    Q_OBJECT
public:
    // The type of dropped file names.
    static inline const QString FileNamesType = QStringLiteral("text/uri-list");

    explicit KXLocalAttachmentTextView(QWidget *parent = nullptr);

    const QVTextPlaceholder &placeholder() const { return m_placeholder; }
    void setPlaceholder(const QVTextPlaceholder &placeholder) { m_placeholder = placeholder; viewport()->update(); }
    void setPlaceholderText(const QString &text) { m_placeholder.text = text; viewport()->update(); }
    // The placeholder style as last drawn.
    const KWTextAttributes &attributedPlaceholder() const { return m_attributedPlaceholder; }
    // Whether the placeholder shows in the present state.
    virtual bool showsPlaceholder() const;

    // The drag types the view accepts, in order of preference; file names and plain text unless set.
    QStringList registeredDragTypes() const { return m_registeredDragTypes; }
    void registerForDraggedTypes(const QStringList &types) { m_registeredDragTypes = types; }

    KXLocalAttachmentTextViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KXLocalAttachmentTextViewDelegate *delegate) { m_delegate.set(delegate); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The first registered type the data offers, or a null text.
    QString acceptableType(const QMimeData *data) const;
    void drawPlaceholder();

private:
    QVTextPlaceholder m_placeholder;
    KWTextAttributes m_attributedPlaceholder;
    QStringList m_registeredDragTypes{FileNamesType, QStringLiteral("text/plain")};
    KWDelegatePointer<KXLocalAttachmentTextViewDelegate> m_delegate;
};
