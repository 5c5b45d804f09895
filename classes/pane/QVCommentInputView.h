#pragma once

#include "KXTextView.h"

#include <functional>

// The input box of the comments: plain text only, at most `maxLength` UTF-16 units. Qt has no
// hook that sees a change before it is made, so every road text comes in by is guarded: typed
// keys (Return included), paste, drop and input-method commits. A change that would pass the
// limit is refused whole and `refused` is called (the comments view alerts).
class QVCommentInputView : public KXTextView
{
    Q_OBJECT
public:
    static constexpr int maxLength = 1024;

    explicit QVCommentInputView(QWidget *parent = nullptr);

    // Called after each refused change.
    void setRefusedHandler(std::function<void()> refused) { m_refused = std::move(refused); }

    // Replaces the text (empty clears it) and keeps the box's paragraph look.
    void setText(const QString &text);
    QString text() const { return toPlainText(); }
    // The height that shows the whole text at the present width, never below `minimumHeight`.
    int fittingHeight(int minimumHeight) const;

    // Whether replacing the selection with `insertedLength` units stays within the limit; when it
    // would not, calls the refused handler and answers false.
    bool admits(int insertedLength);

protected:
    // A box with its own paragraph line spacing and text inset (the comments box has 10 and 10).
    QVCommentInputView(qreal lineSpacing, qreal containerInset, QWidget *parent);
    // Whether a change from `currentLength` to `newLength` units is made; by default up to
    // `maxLength`.
    virtual bool admitsLength(int currentLength, int newLength);

    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void applyParagraphStyle();

    std::function<void()> m_refused;
    qreal m_lineSpacing;
};
