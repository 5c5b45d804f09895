#pragma once

#include "QVTaskCardParts.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class KWImageButton;
class QVAvatarImageView;
class QVCommentInputView;
class QVLinkTextView;
class QVStyledLabel;

// The comments of one task (or one dated instance of a repeating task) under its details, and the
// box to post a new one. Laid out by hand, y down; its height follows what it shows and each
// change goes to the delegate. From the top: the title with the count; a dashed box holding one
// block per comment (avatar, name, time at the right edge, the text under them) and, unless the
// task is in the trash, the user's avatar, the input box and a bar with the "(Ctrl+S)" hint and
// Post. Ctrl+S posts while the keyboard is anywhere in this view, and nowhere else.
//
// The input box is made once, so half-typed text survives while the same task is shown again; a
// reset with another task empties it. Comment texts are plain text (QVLinkTextView), their links
// opened only through the shared QVLinkOpener.
class QVTaskCommentView final : public QVTaskCommentPart
{
    Q_OBJECT
public:
    static constexpr int maxLength = 1024;
    using Clock = std::function<QVDate()>;

    // One shown comment.
    struct Block
    {
        QVAvatarImageView *avatar = nullptr;
        QVStyledLabel *name = nullptr;
        QVStyledLabel *time = nullptr;
        QVLinkTextView *text = nullptr;
    };

    explicit QVTaskCommentView(const QRect &frame, QWidget *parent = nullptr);
    ~QVTaskCommentView() override;

    void setViewDelegate(QVTaskCommentPartDelegate *delegate) override { m_delegate = delegate; }
    void resetComments(const QList<TaskCommentPtr> &comments, const TaskPtr &task) override;
    void refresh() override;
    bool isEditing() const override;
    void makeToFirstResponder() override;

    // Posts the input's text (Post and Ctrl+S). Blank text does nothing. A failed save keeps the
    // text, shows nothing new and alerts.
    void postComment();

    // The time "now" for the time texts and new comments (the real clock unless set).
    void setClock(Clock clock);
    const QList<TaskCommentPtr> &comments() const { return m_comments; }
    QList<Block> blocks() const { return m_blocks; }
    QVStyledLabel *commentsTitle() const { return m_title; }
    QVCommentInputView *commentTextView() const { return m_input; }
    QWidget *buttonBar() const { return m_bar; }
    KWImageButton *postButton() const { return m_post; }
    QVStyledLabel *hintLabel() const { return m_hint; }
    QVAvatarImageView *ownAvatar() const { return m_ownAvatar; }
    int topOfCommentsBackground() const { return m_topOfBackground; }

    // The relative time of a comment written at `date`, read at `now`: "just now" under a minute
    // (a date in the future too), minutes under an hour, hours under a day, else date and time.
    static QString formatCommentTime(const QVDate &date, const QVDate &now);
    // `text` cut to at most `limit` UTF-16 units, never between the halves of a surrogate pair.
    static QString cutToLimit(const QString &text, int limit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clearBlocks();
    QVAvatarImageView *makeAvatar(const QString &email, int top);
    bool authorOf(const TaskComment &comment, QString &email, QString &name) const;
    // Whether another user wrote the comment (its links are asked about before they open).
    static bool isOtherUsersComment(const TaskComment &comment);
    QVLinkTextView *makeCommentText(const QString &content, bool fromOtherUser, int top);
    void resetTitle();
    void resetInput(int top, bool clear);
    void resetPostBar(int top);
    void inputChanged();
    void reportHeight(int oldHeight, int newHeight);

    QVTaskCommentPartDelegate *m_delegate = nullptr;
    QList<TaskCommentPtr> m_comments;
    TaskPtr m_task;
    QList<Block> m_blocks;
    QVStyledLabel *m_title = nullptr;
    QVCommentInputView *m_input = nullptr;
    QWidget *m_bar = nullptr;
    KWImageButton *m_post = nullptr;
    QVStyledLabel *m_hint = nullptr;
    QVAvatarImageView *m_ownAvatar = nullptr;
    int m_topOfBackground = 0;
    int m_oldInputHeight = 0;
    Clock m_clock;
};
