/*
 * Shows the stored notices as rows that can be ticked, deleted, answered and clicked, or a small
 * panel when there are none. reloadData reads the notices, and layoutRows then builds a row view
 * and a cell for each, with a height worked out beforehand that has to agree with the cell's own
 * layout. Ticks live in the controller as a set of notice uuids, which the check boxes mirror.
 * Answers and deletions go through QVBizNotice; when it fails, the notice in memory gets its old
 * values back. A click on a task's text travels from cell to controller to delegate.
 */
#include "QVNoticeViewController.h"

#include "KWImage.h"
#include "KWScrollView.h"
#include "QVAlertPresenter.h"
#include "QVBizNotice.h"
#include "QVDBNotice.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVLinkTextView.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVStringFormat.h"
#include "QVDisplayText.h"
#include "QVStyledLabel.h"
#include "QVTaskCommentView.h"
#include "Task.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace {

// How far the kit's scroller lies over the rows' right edge while they overflow
// (KWScrollView::scrollerCoverWidth), and the gap kept from it.
constexpr int scrollerCover = 14;
constexpr int scrollerGap = 2;

// The notice types whose text names a task: a click on it opens the task.
bool isTaskNotice(const Notice &notice)
{
    // A new comment counts as a task notice too, so code that treats comments apart has to test
    // for them before calling this, as setNotice and heightOfNoticeRow do.
    return notice.isType(QVStrNoticeTypeForward) || notice.isType(QVStrNoticeTypeSenderCompleted)
           || notice.isType(QVStrNoticeTypeSenderDeleted) || notice.isType(QVStrNoticeTypeAllReceiverCompleted)
           || notice.isType(QVStrNoticeTypeReceiverCompleted) || notice.isType(QVStrNoticeTypeNewComment);
}

// Covers the invitation and both answers to it. The three share the contact icon and the fixed row
// height, but only an Invite gets buttons.
bool isInvitationNotice(const Notice &notice)
{
    return notice.isType(QVStrNoticeTypeInvite) || notice.isType(QVStrNoticeTypeAccept)
           || notice.isType(QVStrNoticeTypeReject);
}

// The task title shown for a task notice: the task's, or the note that the task is gone.
QString taskTitleOrGone(const QString &title)
{
    return title.isEmpty() ? QVLocalizedString(lskey_notice_deleted_or_archived) : title;
}

// The text of a row's content view: the comment, the service's message, or the task's title.
QString contentTextOf(const Notice &notice)
{
    // The body title is the default, used by the task notices other than comments and by a service
    // message without a section.
    QString text = notice.bodyTitle();
    if (notice.isType(QVStrNoticeTypeNewComment))
        text = notice.bodySection();
    else if (notice.isType(QVStrNoticeTypeSystem) && !notice.bodySection().isEmpty())
        text = notice.bodySection();
    // Both have to be empty: a comment "Thanks" on a task that is gone keeps its text here, and
    // the note about the task goes to the title view instead.
    if (isTaskNotice(notice) && notice.bodyTitle().isEmpty() && text.isEmpty())
        text = QVLocalizedString(lskey_notice_deleted_or_archived);
    return text;
}

// An empty name stands for no icon; setIcon then creates nothing. Types not tested here,
// advertisements among them, end that way.
QString iconNameOf(const Notice &notice)
{
    if (isInvitationNotice(notice))
        return QStringLiteral("icon-infocenter-contact");
    if (notice.isType(QVStrNoticeTypeForward))
        return QStringLiteral("icon-taskbar-from");
    if (notice.isType(QVStrNoticeTypeSenderCompleted) || notice.isType(QVStrNoticeTypeAllReceiverCompleted)
        || notice.isType(QVStrNoticeTypeReceiverCompleted))
        return QStringLiteral("icon-infocenter-completed");
    if (notice.isType(QVStrNoticeTypeSenderDeleted))
        return QStringLiteral("icon-infocenter-deleted");
    if (notice.isType(QVStrNoticeTypeNewComment))
        return QStringLiteral("icon-infocenter-comment");
    if (notice.isType(QVStrNoticeTypeSystem))
        return QStringLiteral("icon-infocenter-system");
    return {};
}

// A push button of the list or a row: its title in the notice button style, `extra` wider than it.
QPushButton *makeButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    const KWTextAttributes style = QVMacAttributesHelper::noticeBtnAttribute();
    // Font and colour are optional in the style; one that is not set leaves the button's own.
    if (style.font)
        button->setFont(*style.font);
    if (style.foregroundColor) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, *style.foregroundColor);
        button->setPalette(palette);
    }
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Rounded up, so that a title 40.2 wide gets 41 and is not cut. The callers add their own padding,
// and the style is the one makeButton sets.
int titleWidth(const QString &title)
{
    return qCeil(QVMacAttributesHelper::noticeBtnAttribute().size(title).width());
}

// A read-only text view of a plain text at (x, y, width), sized to its text.
QVLinkTextView *makeTextView(QWidget *parent, const QString &text, const KWTextAttributes &style, const QRect &frame)
{
    auto *view = new QVLinkTextView(parent);
    // Notices come from the service and other people: their links are asked about first.
    QVLinkOpener::Origin origin;
    origin.source = QVLinkOpener::Source::Notice;
    view->setLinkOrigin(origin);
    // Links can be clicked, but the text cannot be selected, so a press and release on it is free
    // to mean a click on the notice.
    view->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    view->setGeometry(frame);
    view->setPlainLinkedText(stringForDisplay(text), style);
    // A frame height of 0 asks for a fit to the text; any other height is kept, as with the fixed
    // title boxes.
    if (frame.height() == 0)
        view->sizeToFit();
    // A child added to a widget that is already visible stays hidden until it is shown, which
    // matters when a cell is filled again.
    view->show();
    return view;
}

} // namespace

// ---- QVNoticeCellView ----

QVNoticeCellView::QVNoticeCellView(QVNoticeViewController *owner, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("NoticeCellView"));
}

QString QVNoticeCellView::formatNoticeTime(const QVDate &date, const QVDate &now)
{
    // The comments' time texts follow the same steps.
    return QVTaskCommentView::formatCommentTime(date, now);
}

// Removes what depends on the type of the notice. The check box and the time label are left out,
// because setNotice makes them once and uses them again. The hover styles go too: they are keyed
// by viewports deleted here, and a later widget could take the same address.
void QVNoticeCellView::resetSubViews()
{
    m_usedHeight = 0;
    m_hoverStyles.clear();
    for (QWidget *view : std::initializer_list<QWidget *>{m_contactLabel, m_applyLabel, m_agreeBtn, m_refuseBtn,
                                                          m_resultBtn, m_iconView, m_titleView, m_contentView,
                                                          m_reminderTitleView})
        delete view;
}

// Fills the cell, also a second time with another notice. The set functions share m_usedHeight,
// the height taken by a title so far: setTitleView adds to it, setContent and setIcon place
// themselves by it, so the order of the calls in each branch decides the layout.
void QVNoticeCellView::setNotice(const NoticePtr &notice, const QVDate &now)
{
    m_notice = notice;
    resetSubViews();
    if (!m_checkBox) {
        m_checkBox = new QCheckBox(this);
        m_checkBox->setObjectName(QStringLiteral("noticeCheckBox"));
        m_checkBox->setGeometry(6, 8, 15, 18);
        m_checkBox->setFocusPolicy(Qt::NoFocus);
        // The clicked signal comes only from the user's action, not from setChecked, so ticks set
        // by the controller do not come back as clicks.
        connect(m_checkBox, &QAbstractButton::clicked, this, [this] {
            if (m_owner)
                m_owner->checkBoxClicked(this);
        });
    }
    // The tick is not the cell's to remember: layoutRows sets it again from the controller's set
    // after this call.
    m_checkBox->setChecked(false);
    if (!notice)
        return;
    setContact();
    if (!m_timeLabel) {
        m_timeLabel = new QVStyledLabel(this);
        m_timeLabel->setGeometry(250, 8, 88, 16);
        m_timeLabel->show();
    }
    m_timeLabel->setText(formatNoticeTime(notice->created(), now), QVMacAttributesHelper::noticeTimeAttribute());
    // A date and time is wider than "n hours ago": the label grows to the left, its right edge kept.
    const int timeWidth = qMax(88, qCeil(m_timeLabel->textSize().width()));
    // The right edge stays at 338: a text up to 88 wide keeps the label at 250, one of 120 moves
    // it to 218.
    m_timeLabel->setGeometry(338 - timeWidth, 8, timeWidth, 16);

    // Tested ahead of isTaskNotice, which also holds for comments, because a comment needs the
    // task's title above its text. A type that matches no branch shows only contact and time.
    if (notice->isType(QVStrNoticeTypeNewComment)) {
        setTitleView();
        setContent();
        setIcon();
    } else if (isInvitationNotice(*notice)) {
        setApplyLabel();
        setApplyButtons();
        setIcon();
    } else if (isTaskNotice(*notice)) {
        setContent();
        setIcon();
    } else if (notice->isType(QVStrNoticeTypeSystem)) {
        // The icon goes first while m_usedHeight is still 0, which puts it at 30, beside the
        // title. Called after setTitleView it would land at 56, beside the content.
        setIcon();
        if (!notice->bodySection().isEmpty())
            setTitleView();
        setContent();
    } else if (notice->isType(QVStrNoticeTypeAd)) {
        setReminderTitleView();
    }
}

// Starts from the sender's nickname and replaces it with a fixed caption where no single sender is
// meant: everyone completed, a service message, an advertisement.
void QVNoticeCellView::setContact()
{
    const Notice &notice = *m_notice;
    QString text = notice.senderNickname();
    if (notice.isType(QVStrNoticeTypeInvite) || notice.isType(QVStrNoticeTypeAccept)) {
        // Without an address the nickname stands alone, not followed by empty brackets.
        if (!notice.senderMail().isEmpty())
            text = QVStringWithFormat(QStringLiteral("%@ (%@)"), {notice.senderNickname(), notice.senderMail()});
    } else if (notice.isType(QVStrNoticeTypeAllReceiverCompleted)) {
        text = QVLocalizedString(lskey_notice_all_contact);
    } else if (notice.isType(QVStrNoticeTypeSystem)) {
        text = QVLocalizedString(lskey_notice_system_info);
    } else if (notice.isType(QVStrNoticeTypeAd)) {
        text = QVLocalizedString(lskey_notice_system_ads);
    }
    // Clear of the check box for every type.
    m_contactLabel = new QVStyledLabel(this);
    m_contactLabel->setObjectName(QStringLiteral("noticeContact"));
    m_contactLabel->setGeometry(26, 9, 200, 16);
    m_contactLabel->setText(stringForDisplay(text), QVMacAttributesHelper::noticeContactAttribute());
    m_contactLabel->show();
}

void QVNoticeCellView::setApplyLabel()
{
    // The last choice stands for a rejection; that holds because setNotice calls this for
    // invitation notices only.
    const char *key = m_notice->isType(QVStrNoticeTypeInvite)   ? lskey_notice_contact_invite_you
                      : m_notice->isType(QVStrNoticeTypeAccept) ? lskey_notice_contact_accept_your_invite
                                                                : lskey_notice_contact_reject_your_invite;
    m_applyLabel = new QVStyledLabel(this);
    m_applyLabel->setObjectName(QStringLiteral("noticeApply"));
    // Up to the buttons of an invitation; an answer has the width of the row.
    m_applyLabel->setGeometry(47, 32, m_notice->isType(QVStrNoticeTypeInvite) ? 168 : 290, 16);
    m_applyLabel->setText(QVLocalizedString(key), QVMacAttributesHelper::noticeApplyAttribute());
    m_applyLabel->show();
}

void QVNoticeCellView::setApplyButtons()
{
    // The answers to an invitation show their label alone, with no buttons.
    if (!m_notice->isType(QVStrNoticeTypeInvite))
        return;
    m_agreeBtn = makeButton(QVLocalizedString(lskey_agree), this);
    m_agreeBtn->setObjectName(QStringLiteral("noticeAgree"));
    m_agreeBtn->setGeometry(218, 30, 55, 22);
    connect(m_agreeBtn, &QAbstractButton::clicked, this, &QVNoticeCellView::agree);
    m_refuseBtn = makeButton(QVLocalizedString(lskey_reject), this);
    m_refuseBtn->setObjectName(QStringLiteral("noticeReject"));
    m_refuseBtn->setGeometry(280, 30, 55, 22);
    connect(m_refuseBtn, &QAbstractButton::clicked, this, &QVNoticeCellView::reject);
    m_resultBtn = makeButton(QString(), this);
    m_resultBtn->setObjectName(QStringLiteral("noticeResult"));
    m_resultBtn->setGeometry(248, 30, 85, 22);
    // Never clickable: this button only displays the answer, in the place where the two others
    // were.
    m_resultBtn->setEnabled(false);
    // The stored result decides what is seen, so an invitation answered earlier comes up with its
    // answer; any other result counts as still open and offers both buttons.
    if (m_notice->result() == QVStrNoticeResultPass) {
        hideButtonsShowAnswer(QVLocalizedString(lskey_agreed));
    } else if (m_notice->result() == QVStrNoticeResultReject) {
        hideButtonsShowAnswer(QVLocalizedString(lskey_rejected));
    } else {
        m_resultBtn->hide();
        m_agreeBtn->show();
        m_refuseBtn->show();
    }
}

// Swaps the two buttons for the answer, sized to its text with the right edge kept. QRect::right()
// is x + width - 1, hence the + 1: from 248 and 85 wide the edge is 333, and a title 45 wide gives
// a width of 60 starting at 273.
void QVNoticeCellView::hideButtonsShowAnswer(const QString &text)
{
    m_resultBtn->setText(text);
    const int right = m_resultBtn->geometry().right();
    const int width = titleWidth(text) + 15;
    m_resultBtn->setGeometry(right + 1 - width, m_resultBtn->y(), width, m_resultBtn->height());
    m_agreeBtn->hide();
    m_refuseBtn->hide();
    m_resultBtn->show();
}

void QVNoticeCellView::agree()
{
    answer(true);
}

void QVNoticeCellView::reject()
{
    answer(false);
}

// Both buttons end here. The rule service stores the answer, and the cell changes its look only
// when that worked.
void QVNoticeCellView::answer(bool accept)
{
    if (!m_notice || !m_resultBtn)
        return;
    // Kept for the failure below: the notice object is shared with the controller's list, so
    // values left on it by a failed call would show as an answer at the next layout.
    const QString before = m_notice->result();
    const QVDate updatedBefore = m_notice->updated();
    const QVBizNotice &rules = QVBizNotice::sharedInstance();
    if (accept ? rules.passInvite(m_notice) : rules.rejectInvite(m_notice)) {
        hideButtonsShowAnswer(QVLocalizedString(accept ? lskey_agreed : lskey_rejected));
        return;
    }
    // Not stored: the notice stays unanswered, here and on the next showing.
    m_notice->setResult(before);
    m_notice->setUpdated(updatedBefore);
    QVAlertPresenter::installed().tell(QVLocalizedString(lskey_notice_answer_failed));
}

void QVNoticeCellView::setTitleView()
{
    const QString title = m_notice->bodyTitle();
    if (m_notice->isType(QVStrNoticeTypeSystem)) {
        // One fixed line of 16 for a service message; it is not clickable, as it names no task.
        m_titleView = makeTextView(this, title, QVMacAttributesHelper::noticeSystemTitleAttribute(), QRect(50, 33, 300, 16));
        m_usedHeight += 16;
    } else {
        const KWTextAttributes normal = QVMacAttributesHelper::noticeTitleAttribute();
        m_titleView = makeTextView(this, taskTitleOrGone(title), normal, QRect(29, 35, 305, 30));
        // With an empty title the task is gone, and hover equals normal: makeClickable then sets
        // no hand cursor and the text does not change under the mouse.
        makeClickable(m_titleView, normal, title.isEmpty() ? normal : QVMacAttributesHelper::noticeTitleHoverAttribute());
        m_usedHeight += 30;
    }
    m_titleView->setObjectName(QStringLiteral("noticeTitle"));
}

void QVNoticeCellView::setContent()
{
    const Notice &notice = *m_notice;
    const bool deleted = notice.isType(QVStrNoticeTypeSenderDeleted);
    const KWTextAttributes normal = deleted ? QVMacAttributesHelper::noticeDeleteContentAttribute()
                                            : QVMacAttributesHelper::noticeContentAttribute();
    KWTextAttributes hover = deleted ? QVMacAttributesHelper::noticeDeleteContentHoverAttribute()
                                     : QVMacAttributesHelper::noticeContentHoverAttribute();
    const QString text = contentTextOf(notice);
    // A task that is gone offers no link.
    if (isTaskNotice(notice) && notice.bodyTitle().isEmpty())
        hover = normal;
    // Without a title the content starts at 33. Below a service title (16 used) it starts at 59,
    // below a comment's task title (30 used) at 73.
    const int top = m_usedHeight == 0 ? 33 : int(m_usedHeight) + 43;
    m_contentView = makeTextView(this, text, normal, QRect(50, top, 290, 0));
    m_contentView->setObjectName(QStringLiteral("noticeContent"));
    // Only task notices react to clicks on the text; a service message keeps just the links inside
    // it.
    if (isTaskNotice(notice))
        makeClickable(m_contentView, normal, hover);
}

void QVNoticeCellView::setIcon()
{
    const QString name = iconNameOf(*m_notice);
    if (name.isEmpty())
        return;
    m_iconView = new QLabel(this);
    m_iconView->setObjectName(QStringLiteral("noticeIcon"));
    // Asked for at the screen's pixel ratio, so that the icon is sharp on dense displays.
    m_iconView->setPixmap(KWImage::imageNamed(name, devicePixelRatioF()));
    // Three above the content's top for the same used height: 30 against 33, or 70 against 73
    // below a comment's title.
    m_iconView->setGeometry(26, m_usedHeight == 0 ? 30 : int(m_usedHeight) + 40, 20, 20);
    m_iconView->show();
}

void QVNoticeCellView::setReminderTitleView()
{
    // An advertisement has no icon, so its text starts further left. The width of 314 has to stay
    // the one heightOfNoticeReminderTitle measures with, or the row height no longer fits.
    m_reminderTitleView = makeTextView(this, m_notice->bodyTitle(), QVMacAttributesHelper::noticeReminderTitleAttribute(),
                                       QRect(26, 36, 314, 0));
    m_reminderTitleView->setObjectName(QStringLiteral("noticeAdTitle"));
}

// Registers both styles under the viewport, since that is the widget which receives a text view's
// mouse events, and watches it through eventFilter. Equal styles mean there is nothing to open, so
// the cursor stays as it is.
void QVNoticeCellView::makeClickable(QVLinkTextView *view, const KWTextAttributes &normal, const KWTextAttributes &hover)
{
    m_hoverStyles.insert(view->viewport(), {normal, hover});
    view->viewport()->installEventFilter(this);
    if (!(hover == normal))
        view->viewport()->setCursor(Qt::PointingHandCursor);
}

bool QVNoticeCellView::eventFilter(QObject *watched, QEvent *event)
{
    const auto styles = m_hoverStyles.constFind(watched);
    // Only viewports registered by makeClickable are handled; everything else passes through.
    if (styles == m_hoverStyles.constEnd())
        return QWidget::eventFilter(watched, event);
    auto *view = qobject_cast<QVLinkTextView *>(watched->parent());
    if (!view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // The view's text is set again unchanged, only in the other style; Leave puts the normal
        // one back.
        view->setPlainLinkedText(view->plainLinkedText(), styles->second);
        break;
    case QEvent::Leave:
        view->setPlainLinkedText(view->plainLinkedText(), styles->first);
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A link opens itself; the rest of the text stands for the task.
        if (mouse->button() == Qt::LeftButton && view->anchorAt(mouse->position().toPoint()).isEmpty() && m_owner) {
            // The list may remake this cell while answering: finish with the event first.
            QPointer<QVNoticeCellView> self(this);
            // The controller is the receiver, so Qt drops the queued call if it is destroyed
            // first; the guarded pointer covers the cell, which a layout in between may have
            // deleted.
            QMetaObject::invokeMethod(
                m_owner, [self, owner = m_owner] { if (self && owner) owner->didClickNoticeText(self); },
                Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
    // The event is passed on in every case, also after a click was queued, so the view still
    // follows its links itself.
    return QWidget::eventFilter(watched, event);
}

// ---- QVNoticeRowView ----

QVNoticeRowView::QVNoticeRowView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NoticeRowView"));
}

void QVNoticeRowView::setRowIndex(qint64 row)
{
    m_rowIndex = row;
    update();
}

void QVNoticeRowView::setSepRow(bool sepRow)
{
    m_sepRow = sepRow;
    update();
}

// The cell takes the row's size as it is at this moment, so the row's geometry has to be set
// before. Changing the parent hides a widget, hence the show() at the end.
void QVNoticeRowView::setCell(QVNoticeCellView *cell)
{
    m_cell = cell;
    cell->setParent(this);
    cell->setGeometry(rect());
    cell->show();
}

void QVNoticeRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Stripes by index: even rows white, odd rows slightly tinted.
    painter.fillRect(rect(), m_rowIndex % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF5, 0xF8, 0xFA));
    if (!m_sepRow)
        return;
    // Along the lower edge, half of its width inside the row.
    QPen pen(QColor(0xAB, 0xAD, 0xAF), 4);
    pen.setDashPattern({0.5, 0.5});   // 2 on, 2 off at width 4
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, height()), QPointF(width(), height()));
}

// ---- QVNoticeViewController ----

QVNoticeViewController::QVNoticeViewController()
    : m_clock([] { return QVDate::now(); })
{
    QWidget *root = view();
    root->setObjectName(QStringLiteral("QVNoticeViewController"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    root->resize(listWidth, listHeight);

    m_selectBtn = makeButton(QVLocalizedString(lskey_select_all), root);
    m_selectBtn->setObjectName(QStringLiteral("noticeSelectAll"));
    m_selectBtn->setGeometry(6, 5, titleWidth(m_selectBtn->text()) + 28, 25);
    connect(m_selectBtn, &QAbstractButton::clicked, this, &QVNoticeViewController::selectAll);
    m_inverseBtn = makeButton(QVLocalizedString(lskey_inverse), root);
    m_inverseBtn->setObjectName(QStringLiteral("noticeInverse"));
    // Five to the right of the first button, whatever its translated title needs: a first button
    // at 6 and 80 wide ends at 86, so this one starts at 91.
    m_inverseBtn->setGeometry(m_selectBtn->geometry().right() + 1 + 5, 5, titleWidth(m_inverseBtn->text()) + 28, 25);
    connect(m_inverseBtn, &QAbstractButton::clicked, this, &QVNoticeViewController::inverse);
    m_deleteBtn = makeButton(QVLocalizedString(lskey_delete), root);
    m_deleteBtn->setObjectName(QStringLiteral("noticeDelete"));
    const int deleteWidth = titleWidth(m_deleteBtn->text()) + 28;
    // Held by its right edge at 340, so a longer title grows to the left.
    m_deleteBtn->setGeometry(340 - deleteWidth, 5, deleteWidth, 25);
    connect(m_deleteBtn, &QAbstractButton::clicked, this, &QVNoticeViewController::deleteNotice);
    // Buttons and rows stay hidden until reloadData knows whether there is anything to list.
    for (QPushButton *button : {m_selectBtn, m_inverseBtn, m_deleteBtn})
        button->hide();

    m_scrollView = new KWScrollView(QRect(0, rowsTop, listWidth, listHeight - rowsTop), false, root);
    m_scrollView->setObjectName(QStringLiteral("noticeScrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_document = new QWidget;
    m_document->setObjectName(QStringLiteral("noticeRows"));
    m_scrollView->setWidget(m_document);
    m_scrollView->hide();
}

QVNoticeViewController::~QVNoticeViewController() = default;

void QVNoticeViewController::setClock(Clock clock)
{
    // An empty function brings the real clock back, so layoutRows can call m_clock without testing
    // it.
    m_clock = clock ? std::move(clock) : Clock([] { return QVDate::now(); });
}

// Reads the list afresh and rebuilds every row. Without an open database the list is empty and the
// empty panel is shown. The rows are laid out in that case too, which clears those of the previous
// list.
void QVNoticeViewController::reloadData()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    m_items = db ? db->dbNotice().findWithMaxCount(maxCount) : QList<NoticePtr>();
    // Ticks follow their notices; those no longer listed are forgotten.
    QSet<QString> listed;
    for (const NoticePtr &notice : m_items)
        listed.insert(notice->uuid());
    m_selected.intersect(listed);
    layoutRows();
    if (m_items.isEmpty())
        presentEmptyView();
    else
        presentNoticeView();
}

// Rebuilds all rows from m_items, stacked from 0 downwards, and makes the document as tall as
// their sum.
void QVNoticeViewController::layoutRows()
{
    // Deletes the old rows at once, and their cells as their children; this is why a cell reports
    // a click on its text through a queued call.
    qDeleteAll(m_document->findChildren<QVNoticeRowView *>(Qt::FindDirectChildrenOnly));
    // Taken once for all rows, so that relative times agree within one layout.
    const QVDate now = m_clock();
    const int width = listWidth;
    int top = 0;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        const NoticePtr &notice = m_items.at(row);
        auto *rowView = new QVNoticeRowView(m_document);
        rowView->setRowIndex(row);
        // The separator lies under the last unread row: with 3 unread it is the row with index 2.
        // With 0 no row matches.
        rowView->setSepRow(m_unreadCount == row + 1);
        const int height = heightOfNoticeRow(notice.get());
        rowView->setGeometry(0, top, width, height);
        auto *cell = new QVNoticeCellView(this);
        rowView->setCell(cell);
        // Comes before the tick below, because setNotice clears the check box.
        cell->setNotice(notice, now);
        cell->checkBox()->setChecked(m_selected.contains(notice->uuid()));
        rowView->show();
        top += height;
    }
    m_document->resize(width, top);
    // Rows that overflow bring the scroller over their right edge: the time texts end left of it.
    if (top > listHeight - rowsTop) {
        for (QVNoticeRowView *row : rowViews()) {
            QVStyledLabel *time = row->cell()->timeLabel();
            // The limit lies 16 (14 + 2) inside the row's right edge. A label reaching past it is
            // shifted left with its width unchanged; one that already ends before it stays.
            if (time && time->geometry().right() + 1 > width - scrollerCover - scrollerGap)
                time->move(width - scrollerCover - scrollerGap - time->width(), time->y());
        }
    }
}

void QVNoticeViewController::presentNoticeView()
{
    // The empty panel has a size of its own, so each of the two states sets the view's size again.
    view()->resize(listWidth, listHeight);
    for (QPushButton *button : {m_selectBtn, m_inverseBtn, m_deleteBtn})
        button->show();
    m_scrollView->show();
    if (m_emptyLabel)
        m_emptyLabel->hide();
}

void QVNoticeViewController::presentEmptyView()
{
    view()->resize(emptyWidth, emptyHeight);
    for (QPushButton *button : {m_selectBtn, m_inverseBtn, m_deleteBtn})
        button->hide();
    m_scrollView->hide();
    // Made at the first empty showing and kept afterwards, centred in the panel with 8 to spare
    // around the measured text.
    if (!m_emptyLabel) {
        m_emptyLabel = new QVStyledLabel(view());
        m_emptyLabel->setObjectName(QStringLiteral("noticeEmptyLabel"));
        const QString text = QVLocalizedString(lskey_notice_no_message);
        const KWTextAttributes style = QVMacAttributesHelper::noticeEmptyLabelAttribute();
        m_emptyLabel->setText(text, style);
        const int width = qCeil(style.size(text).width()) + 8;
        m_emptyLabel->setGeometry((emptyWidth - width) / 2, 16, width, 20);
    }
    m_emptyLabel->show();
}

// Sorted by position, not by the order in which Qt lists the children, so that an index here means
// the same row as in m_items.
QList<QVNoticeRowView *> QVNoticeViewController::rowViews() const
{
    QList<QVNoticeRowView *> rows = m_document->findChildren<QVNoticeRowView *>(Qt::FindDirectChildrenOnly);
    std::sort(rows.begin(), rows.end(), [](const QVNoticeRowView *a, const QVNoticeRowView *b) { return a->y() < b->y(); });
    return rows;
}

QVNoticeCellView *QVNoticeViewController::cellAt(qsizetype row) const
{
    const QList<QVNoticeRowView *> rows = rowViews();
    return row >= 0 && row < rows.size() ? rows.at(row)->cell() : nullptr;
}

// Goes through the list instead of the set, so the rows come out in ascending order.
QList<qsizetype> QVNoticeViewController::selectedRows() const
{
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_selected.contains(m_items.at(row)->uuid()))
            rows << row;
    }
    return rows;
}

void QVNoticeViewController::syncCheckBoxes()
{
    for (QVNoticeRowView *row : rowViews()) {
        if (QVNoticeCellView *cell = row->cell(); cell && cell->notice())
            cell->checkBox()->setChecked(m_selected.contains(cell->notice()->uuid()));
    }
}

// Toggles the uuid in the set and then sets the box from it. The box's own state is not asked, so
// the two agree afterwards even if they differed before.
void QVNoticeViewController::checkBoxClicked(QVNoticeCellView *cell)
{
    if (!cell || !cell->notice())
        return;
    const QString uuid = cell->notice()->uuid();
    if (m_selected.contains(uuid))
        m_selected.remove(uuid);
    else
        m_selected.insert(uuid);
    cell->checkBox()->setChecked(m_selected.contains(uuid));
}

void QVNoticeViewController::selectAll()
{
    for (const NoticePtr &notice : m_items)
        m_selected.insert(notice->uuid());
    syncCheckBoxes();
}

// Built from the listed notices only: with three listed and the second ticked, the first and third
// are ticked afterwards.
void QVNoticeViewController::inverse()
{
    QSet<QString> inverted;
    for (const NoticePtr &notice : m_items) {
        if (!m_selected.contains(notice->uuid()))
            inverted.insert(notice->uuid());
    }
    m_selected = inverted;
    syncCheckBoxes();
}

// Deletes the ticked notices one by one; a failure does not stop the rest. Rows are removed in
// place instead of being laid out again, and a failed notice keeps both its row and its tick, so
// the user can simply try again.
void QVNoticeViewController::deleteNotice()
{
    bool failed = false;
    bool removed = false;
    // The index moves on only when a notice stays: after removeAt the next one has slid into the
    // same place.
    for (qsizetype row = 0; row < m_items.size();) {
        const NoticePtr notice = m_items.at(row);
        if (!m_selected.contains(notice->uuid())) {
            ++row;
            continue;
        }
        // Remembered so that a deletion which was not stored can be undone on the shared notice
        // object.
        const QVDate deletedBefore = notice->deleted();
        const QVDate updatedBefore = notice->updated();
        if (!QVBizNotice::sharedInstance().deleteNotice(notice)) {
            // Not stored: the row stays, still ticked.
            notice->setDeleted(deletedBefore);
            notice->setUpdated(updatedBefore);
            failed = true;
            ++row;
            continue;
        }
        m_selected.remove(notice->uuid());
        m_items.removeAt(row);
        removed = true;
    }
    if (removed) {
        // The rows left keep their stripes and separator until the next reload.
        const QList<QVNoticeRowView *> rows = rowViews();
        int top = 0;
        for (QVNoticeRowView *row : rows) {
            // The comparison is by pointer: a row stays exactly as long as its notice object is
            // still in the list.
            if (!m_items.contains(row->cell()->notice())) {
                // Can be deleted directly, since the click that led here came from the delete
                // button, which lies outside the rows.
                delete row;
                continue;
            }
            row->move(0, top);
            top += row->height();
        }
        m_document->resize(m_document->width(), top);
    }
    // One message, however many deletions failed.
    if (failed)
        QVAlertPresenter::installed().tell(QVLocalizedString(lskey_notice_delete_failed));
    // Told last, and only when this call removed the final notice; one that failed is still in
    // m_items and holds the message back. The switch to the empty panel is not made here but by
    // the next reloadData.
    if (removed && m_items.isEmpty() && m_delegate)
        m_delegate->noticesListDidDeleteAllNotice();
}

void QVNoticeViewController::didClickNoticeText(QVNoticeCellView *cell)
{
    // Checked again on arrival, because the call was queued and the click was reported without
    // regard to the cell's type.
    if (!cell || !cell->notice() || !isTaskNotice(*cell->notice()) || !m_delegate)
        return;
    const Notice &notice = *cell->notice();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    QVObjectPtr task;
    // Without a database the task stays null and the delegate is called all the same, so a
    // delegate has to cope with null.
    if (db)
        task = db->dbTask().findById(notice.targetId(), notice.taskRepeatno());
    m_delegate->noticesListRequestViewItem(task);
}

// Measures with a throwaway view at 290, the width setContent gives the real one. The two have to
// change together, or rows cut their text or leave a gap.
int QVNoticeViewController::heightOfNoticeContent(const QString &text)
{
    QVLinkTextView view;
    view.setGeometry(50, 35, 290, 0);
    view.setPlainLinkedText(stringForDisplay(text), QVMacAttributesHelper::noticeContentAttribute());
    return view.heightForText(290);
}

int QVNoticeViewController::heightOfNoticeReminderTitle(const QString &text)
{
    QVLinkTextView view;
    view.setGeometry(0, 0, 314, 0);
    view.setPlainLinkedText(stringForDisplay(text), QVMacAttributesHelper::noticeReminderTitleAttribute());
    return view.heightForText(314);
}

// The added numbers are the content's top in the cell plus the space below it, so moving a view in
// QVNoticeCellView means changing them here too. No notice gives 0; a type that setNotice does not
// know gets the same 60 as an invitation.
int QVNoticeViewController::heightOfNoticeRow(const Notice *notice)
{
    if (!notice)
        return 0;
    // Fixed, as these rows hold one line: the buttons end at 52 (30 + 22).
    if (isInvitationNotice(*notice))
        return 60;
    if (notice->isType(QVStrNoticeTypeNewComment))
        return heightOfNoticeContent(contentTextOf(*notice)) + heightOfNoticeTitle() + 47 + 10;
    // The content starts at 59 under the title, which leaves 14 below it: a text 32 high gives 105
    // and ends at 91.
    if (notice->isType(QVStrNoticeTypeSystem) && !notice->bodySection().isEmpty())
        return heightOfNoticeContent(contentTextOf(*notice)) + 73;
    // Without a title the content starts at 33, again with 14 below: a text 16 high gives 63. A
    // service message without a section belongs here, since no title is shown for it.
    if (isTaskNotice(*notice) || notice->isType(QVStrNoticeTypeSystem))
        return heightOfNoticeContent(contentTextOf(*notice)) + 47;
    // The text starts at 36, so 8 remain below it: 20 high gives 64 and ends at 56.
    if (notice->isType(QVStrNoticeTypeAd))
        return heightOfNoticeReminderTitle(notice->bodyTitle()) + 34 + 10;
    return 60;
}
