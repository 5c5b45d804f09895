#pragma once

#include "KWTextAttributes.h"
#include "KWViewController.h"
#include "Notice.h"
#include "QVDate.h"
#include "QVLinkTextView.h"
#include "QVNoticesList.h"
#include "QVStyledLabel.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QWidget>

#include <functional>

class KWScrollView;
class QCheckBox;
class QVNoticeViewController;

// One notice, laid out by hand (y from the top): the check box, the sender line, how long ago
// it came, and a body by type (the invitation's line with Accept and Decline or the answer, the
// task's title, the comment, the message of the service). Every text is plain; web addresses in
// them are links. A click on a task notice's text (not on a link) asks the list to open its task.
class QVNoticeCellView : public QWidget
{
    Q_OBJECT
public:
    explicit QVNoticeCellView(QVNoticeViewController *owner, QWidget *parent = nullptr);

    // Shows `notice` (kept, not copied), with the time texts measured from `now`.
    void setNotice(const NoticePtr &notice, const QVDate &now);
    const NoticePtr &notice() const { return m_notice; }

    QCheckBox *checkBox() const { return m_checkBox; }
    QVStyledLabel *contactLabel() const { return m_contactLabel; }
    QVStyledLabel *timeLabel() const { return m_timeLabel; }
    QVStyledLabel *applyLabel() const { return m_applyLabel; }
    QPushButton *agreeBtn() const { return m_agreeBtn; }
    QPushButton *refuseBtn() const { return m_refuseBtn; }
    QPushButton *resultBtn() const { return m_resultBtn; }
    QLabel *iconView() const { return m_iconView; }
    QVLinkTextView *titleView() const { return m_titleView; }
    QVLinkTextView *contentView() const { return m_contentView; }
    QVLinkTextView *reminderTitleView() const { return m_reminderTitleView; }

    // Accepts or declines the invitation through the notice rules; the answer shows only once
    // stored, else the buttons stay and the user is told.
    void agree();
    void reject();

    // "less than a minute", "n minutes ago", "n hours ago", else the date and time.
    static QString formatNoticeTime(const QVDate &date, const QVDate &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetSubViews();
    void setContact();
    void setApplyLabel();
    void setApplyButtons();
    void setTitleView();
    void setContent();
    void setIcon();
    void setReminderTitleView();
    void answer(bool accept);
    void hideButtonsShowAnswer(const QString &text);
    // The task notice's text or title view takes clicks (off links) and hovering.
    void makeClickable(QVLinkTextView *view, const KWTextAttributes &normal, const KWTextAttributes &hover);

    QPointer<QVNoticeViewController> m_owner;
    NoticePtr m_notice;
    double m_usedHeight = 0;
    QCheckBox *m_checkBox = nullptr;
    QVStyledLabel *m_timeLabel = nullptr;
    // Remade for every notice.
    QPointer<QVStyledLabel> m_contactLabel;
    QPointer<QVStyledLabel> m_applyLabel;
    QPointer<QPushButton> m_agreeBtn;
    QPointer<QPushButton> m_refuseBtn;
    QPointer<QPushButton> m_resultBtn;
    QPointer<QLabel> m_iconView;
    QPointer<QVLinkTextView> m_titleView;
    QPointer<QVLinkTextView> m_contentView;
    QPointer<QVLinkTextView> m_reminderTitleView;
    // The styles of the clickable views, normal and hovered.
    QHash<QObject *, std::pair<KWTextAttributes, KWTextAttributes>> m_hoverStyles;
};

// A row of the list: white or light blue by its number, with a dashed line along its lower edge
// under the last unread notice.
class QVNoticeRowView : public QWidget
{
    Q_OBJECT
public:
    explicit QVNoticeRowView(QWidget *parent = nullptr);

    qint64 rowIndex() const { return m_rowIndex; }
    void setRowIndex(qint64 row);
    bool isSepRow() const { return m_sepRow; }
    void setSepRow(bool sepRow);

    QVNoticeCellView *cell() const { return m_cell; }
    void setCell(QVNoticeCellView *cell);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_rowIndex = 0;
    bool m_sepRow = false;
    QVNoticeCellView *m_cell = nullptr;
};

// The list of the notices popover under the title bar's notices button: the 50 newest notices
// (newest first) with Select All, Invert Selection and Delete over them, or a small view saying
// there are none. Ticks are kept by notice, so a reload between ticking and deleting never
// moves them to other notices. Answers and deletions go through the notice rules at once and
// show only once stored; a failure keeps the row as it was and tells the user.
class QVNoticeViewController : public KWViewController, public QVNoticesList
{
    Q_OBJECT
public:
    using Clock = std::function<QVDate()>;

    static constexpr int maxCount = 50;
    static constexpr int listWidth = 350;
    static constexpr int listHeight = 534;
    static constexpr int emptyWidth = 250;
    static constexpr int emptyHeight = 52;
    // Where the rows begin, under the buttons.
    static constexpr int rowsTop = 35;

    QVNoticeViewController();
    ~QVNoticeViewController() override;

    // QVNoticesList.
    void setNoticesListDelegate(QVNoticesListDelegate *delegate) override { m_delegate = delegate; }
    void reloadData() override;
    qsizetype itemCount() const override { return m_items.size(); }
    void setUnreadCount(qint64 count) override { m_unreadCount = count; }
    qint64 unreadCount() const { return m_unreadCount; }

    // The time "now" for the time texts (the real clock unless set).
    void setClock(Clock clock);

    const QList<NoticePtr> &items() const { return m_items; }
    // The rows shown, one per item, top to bottom.
    QList<QVNoticeRowView *> rowViews() const;
    QVNoticeCellView *cellAt(qsizetype row) const;
    // The ticked rows, ascending.
    QList<qsizetype> selectedRows() const;

    QPushButton *selectBtn() const { return m_selectBtn; }
    QPushButton *inverseBtn() const { return m_inverseBtn; }
    QPushButton *deleteBtn() const { return m_deleteBtn; }
    QVStyledLabel *emptyLabel() const { return m_emptyLabel; }
    KWScrollView *scrollView() const { return m_scrollView; }

    void selectAll();
    void inverse();
    // Deletes the ticked notices through the notice rules; a row goes only once its deletion is
    // stored. The last row going tells the delegate.
    void deleteNotice();
    // A row's check box was clicked.
    void checkBoxClicked(QVNoticeCellView *cell);
    // A click on the text of a task notice: the delegate is asked to show the stored task (or
    // nothing, when it is not stored).
    void didClickNoticeText(QVNoticeCellView *cell);

    // The height of a row showing the notice (0 for none).
    static int heightOfNoticeRow(const Notice *notice);
    // The height of a content text in the content style at the content width.
    static int heightOfNoticeContent(const QString &text);
    static int heightOfNoticeTitle() { return 30; }
    // The height of an advertisement's title at its width.
    static int heightOfNoticeReminderTitle(const QString &text);

private:
    void layoutRows();
    void presentNoticeView();
    void presentEmptyView();
    void syncCheckBoxes();

    QList<NoticePtr> m_items;
    QSet<QString> m_selected;   // uuids of the ticked notices
    QVNoticesListDelegate *m_delegate = nullptr;
    qint64 m_unreadCount = 0;
    Clock m_clock;
    QPushButton *m_selectBtn = nullptr;
    QPushButton *m_inverseBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QVStyledLabel *m_emptyLabel = nullptr;
    KWScrollView *m_scrollView = nullptr;
    QWidget *m_document = nullptr;
};
