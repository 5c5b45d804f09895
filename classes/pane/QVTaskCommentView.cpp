/*
 * Stacks a task's comments by hand, with the user's own avatar, input box and post bar below them
 * unless the task is trashed. resetComments() does the layout: it deletes the old blocks, places
 * new ones from a running top and hands the old and new height to the delegate. Title, input and
 * bar are made on first need and afterwards only updated. Posting stores the comment, appends it
 * to the list and lays everything out again through refresh(), while typing takes a shorter path
 * that only moves the bar and the bottom edge. Until a first reset has made the input, posting
 * does nothing.
 */
#include "QVTaskCommentView.h"

#include "Contact.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImageButton.h"
#include "QVAlertUtils.h"
#include "QVAvatarImageView.h"
#include "QVBizComment.h"
#include "QVBizTask.h"
#include "QVCommentInputView.h"
#include "QVDBUserAvatar.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVLinkTextView.h"
#include "QVSettings.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QVStyledLabel.h"
#include "QVTextDrawing.h"
#include "QVUserAccount.h"
#include "Task.h"
#include "TaskComment.h"

#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include <cmath>

namespace {

// Height of an empty input and the floor given to fittingHeight(). It equals the height of the
// avatar beside it, so both end on the same row.
constexpr int inputMinimumHeight = 36;

// The colours are passed without an alpha byte. That works because QColor::fromRgb() ignores alpha
// and gives an opaque colour.
KWTextAttributes styled(const QFont &font, QRgb colour)
{
    KWTextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = QColor::fromRgb(colour);
    attributes.shadow = KWShadow{QColor(Qt::white), QPointF(0, -1)};
    return attributes;
}

KWTextAttributes titleAttributes()
{
    return styled(KWFont::boldSystemFontOfSize(14), 0xC0C0BF);
}

KWTextAttributes hintAttributes()
{
    return styled(KWFont::boldSystemFontOfSize(12), 0x999999);
}

// The avatars' initial, larger here than in the rows.
KWTextAttributes avatarInitialAttributes()
{
    KWTextAttributes attributes = QVAvatarImageView::initialAttributes();
    attributes.font = KWFont::systemFontOfSize(24);
    return attributes;
}

// The first free row below the view, unlike QRect::bottom(), which is one less: a view at y 10
// with height 36 gives 46.
int bottomOf(const QWidget *view)
{
    return view->y() + view->height();
}

} // namespace

QVTaskCommentView::QVTaskCommentView(const QRect &frame, QWidget *parent)
    : QVTaskCommentPart(parent)
    , m_clock([] { return QVDate::now(); })
{
    // Only position and width of the frame count. The height stays 0 until resetComments() has
    // something to measure.
    setGeometry(frame.x(), frame.y(), frame.width(), 0);
    auto *post = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The default context would take the keys in the whole window, and Qt::WidgetShortcut only
    // while this view itself has the focus, which during typing belongs to the input child.
    post->setContext(Qt::WidgetWithChildrenShortcut);
    connect(post, &QShortcut::activated, this, &QVTaskCommentView::postComment);
}

QVTaskCommentView::~QVTaskCommentView() = default;

void QVTaskCommentView::setClock(Clock clock)
{
    // An empty function brings the real clock back, so m_clock can be called without a check.
    m_clock = clock ? std::move(clock) : Clock([] { return QVDate::now(); });
}

QString QVTaskCommentView::formatCommentTime(const QVDate &date, const QVDate &now)
{
    // The quotients below are cut, not rounded: 119 seconds still read as 1 minute and 7199
    // seconds as 1 hour, both with the singular text.
    const double seconds = now.timeIntervalSince1970() - date.timeIntervalSince1970();
    if (seconds < 60)
        return QVLocalizedString(lskey_less_than_1_min);
    if (seconds < 3600) {
        const qint64 minutes = qint64(seconds / 60);
        return QVStringWithFormat(QVLocalizedString(minutes == 1 ? lskey_min_ago_formatter : lskey_mins_ago_formatter),
                                  {QVariant(minutes)});
    }
    if (seconds < 86400) {
        const qint64 hours = qint64(seconds / 3600);
        return QVStringWithFormat(QVLocalizedString(hours == 1 ? lskey_hour_ago_formatter : lskey_hours_ago_formatter),
                                  {QVariant(hours)});
    }
    const QString pattern = QVStringWithFormat(QStringLiteral("%@ %@"), {QVSettings::getDateFormatYearMonthDay(), QVSettings::getTimeFormatHourMinute()});
    return date.stringWithFormat(pattern);
}

QString QVTaskCommentView::cutToLimit(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    int end = limit;
    // The text is longer than the limit here, so index end can be read. With limit 4 and a pair at
    // indexes 3 and 4 the cut moves back to 3 and drops the whole pair; the test for end > 0 keeps
    // a limit of 0 from reading index -1.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

// A Block holds plain pointers, so clearing the list alone would leave the old widgets standing as
// children of this view. m_ownAvatar is set to null because a trashed task gets no new one and
// ownAvatar() would return a deleted view.
void QVTaskCommentView::clearBlocks()
{
    for (const Block &block : std::as_const(m_blocks)) {
        delete block.avatar;
        delete block.name;
        delete block.time;
        delete block.text;
    }
    m_blocks.clear();
    delete m_ownAvatar;
    m_ownAvatar = nullptr;
}

// Stored pictures are looked up by user id, so the address is first turned into one, by the
// account and then by the contacts. If no id, database, record or decodable picture is found, the
// avatar falls back to an initial made from name and address.
QVAvatarImageView *QVTaskCommentView::makeAvatar(const QString &email, int top)
{
    auto *avatar = new QVAvatarImageView(QRect(10, top, 36, 36), this);
    QString userId;
    QString name;
    QVUserAccount &account = QVUserAccount::currentAccount();
    if (!email.isEmpty()) {
        if (email == account.email()) {
            userId = account.userId();
            name = account.nickname();
        } else if (const ContactPtr contact = Contact::findContactByEmail(email, QVGlobalData::sharedInstance().contacts())) {
            userId = contact->userId();
            name = contact->name();
        }
    }
    QImage image;
    if (!userId.isEmpty()) {
        if (const std::shared_ptr<QVDatabase> database = QVDatabase::current()) {
            const UserAvatarPtr stored = database->dbUserAvatar().findByUserId(userId);
            if (stored && !stored->imageData().isEmpty())
                image = QVAvatarImageView::decodeAvatar(stored->imageData());
        }
    }
    if (!image.isNull())
        avatar->setImage(image);
    else
        avatar->setTitle(QVAvatarImageView::initialOf(name, email), avatarInitialAttributes());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    avatar->show();
    return avatar;
}

// Clears both outputs first and returns true only if address and name are both non-blank.
// resetComments() leaves the comment out otherwise.
bool QVTaskCommentView::authorOf(const TaskComment &comment, QString &email, QString &name) const
{
    email.clear();
    name.clear();
    QVUserAccount &account = QVUserAccount::currentAccount();
    if (comment.author() == account.userId()) {
        name = isBlank(account.nickname()) ? account.email() : account.nickname();
        email = account.email();
    } else if (const ContactPtr contact = QVBizTask::contactOfUserUUID(comment.author(), comment.authorEmail())) {
        name = contact->name().isEmpty() ? contact->email() : contact->name();
        email = contact->email();
    } else if (!comment.authorEmail().isEmpty() && isVaildEmail(comment.authorEmail())) {
        email = comment.authorEmail();
    }
    return !isBlank(email) && !isBlank(name);
}

bool QVTaskCommentView::isOtherUsersComment(const TaskComment &comment)
{
    const QString own = QVUserAccount::currentAccount().userId();
    // Without a known user id the answer is true. Comparing alone would let an empty author pass
    // as the user.
    return own.isEmpty() || comment.author() != own;
}

QVLinkTextView *QVTaskCommentView::makeCommentText(const QString &content, bool fromOtherUser, int top)
{
    auto *text = new QVLinkTextView(this);
    QVLinkOpener::Origin origin;
    origin.source = fromOtherUser ? QVLinkOpener::Source::Comment : QVLinkOpener::Source::User;
    text->setLinkOrigin(origin);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    KWTextAttributes attributes = styled(KWFont::systemFontOfSize(14), 0x333333);
    KWParagraphStyle paragraph;
    paragraph.lineSpacing = 5;
    attributes.paragraphStyle = paragraph;
    text->setPlainLinkedText(content, attributes);
    // Starts at 60, clear of the avatar that ends at 46, and stops 20 before the right edge. In a
    // view narrower than 80 the width becomes 0 instead of negative.
    text->setGeometry(60, top, qMax(0, width() - 80), 0);
    text->sizeToFit();
    text->show();
    return text;
}

void QVTaskCommentView::resetTitle()
{
    if (!m_title) {
        // At the top edge: a view clips its children, so the title cannot stand above it.
        m_title = new QVStyledLabel(this);
        m_title->setGeometry(6, 0, width() - 6, 14);
        m_title->show();
    }
    // Read from m_comments, so the list must be replaced before this runs. The number is the
    // length of that list, not the number of blocks shown.
    m_title->setText(QVStringWithFormat(QVLocalizedString(lskey_comments_parentheses_number),
                                        {QVariant(qint64(m_comments.size()))}),
                     titleAttributes());
    m_title->sizeToFit();
}

void QVTaskCommentView::resetInput(int top, bool clear)
{
    if (!m_input) {
        m_input = new QVCommentInputView(this);
        m_input->setGeometry(60, top, width() - 70, inputMinimumHeight);
        m_input->setFont(KWFont::systemFontOfSize(14));
        QPalette palette = m_input->palette();
        palette.setColor(QPalette::Text, QColor(0x55, 0x55, 0x55));
        m_input->setPalette(palette);
        QVTextPlaceholder placeholder;
        placeholder.text = QVLocalizedString(lskey_type_comment_here);
        placeholder.color = QColor(0xAA, 0xAA, 0xAA);
        placeholder.font = KWFont::systemFontOfSize(12);
        placeholder.shadow = KWShadow{QColor(Qt::white), QPointF(0, -1)};
        placeholder.inset = QPointF(16, 10);
        m_input->setPlaceholder(placeholder);
        m_input->setBackgroundColor(Qt::white);
        m_input->setBorderColor(QColor(0xCC, 0xCC, 0xCC));
        m_input->setCornerRadius(3);
        // The message names the same limit that postComment() cuts to.
        m_input->setRefusedHandler([] {
            QVAlertUtils::alertWithMessage(QVStringWithFormat(
                QVLocalizedString(lskey_limits_comment_max_length_formatter), {QVariant(maxLength)}));
        });
        connect(m_input, &QTextEdit::textChanged, this, &QVTaskCommentView::inputChanged);
    }
    if (clear) {
        // Unblocked, setText() would run inputChanged(), which moves the bar and reports a height
        // in the middle of a reset.
        const QSignalBlocker quiet(m_input);
        m_input->setGeometry(60, top, width() - 70, inputMinimumHeight);
        m_input->setText(QString());
    } else {
        // The text stays. The new width is set before the fitting height is asked for, since the
        // width decides where lines wrap.
        m_input->setGeometry(60, top, width() - 70, m_input->height());
        m_input->resize(m_input->width(), m_input->fittingHeight(inputMinimumHeight));
    }
    // inputChanged() works with the difference from this value, so it has to match the height just
    // laid out.
    m_oldInputHeight = m_input->height();
}

void QVTaskCommentView::resetPostBar(int top)
{
    if (!m_bar) {
        m_bar = new QWidget(this);
        m_bar->setGeometry(0, top, width(), 28);
        m_post = new KWImageButton(QRect(0, 0, 64, 28), m_bar);
        m_post->setAttributedTitle(QVLocalizedString(lskey_post), QVMacAttributesHelper::commentViewPostAttribute());
        m_post->setBackgroundImageWithNamed(QStringLiteral("btn-comment-post"));
        m_post->setExtendHorizontalBlank(20);
        m_post->widthToFit();
        // Placed from the right edge inwards, after the button has its final width. In a view 400
        // wide a button of 64 stands at 326, and a hint of 45 then at 271.
        m_post->move(width() - 10 - m_post->width(), 0);
        connect(m_post, &QAbstractButton::clicked, this, &QVTaskCommentView::postComment);
        m_hint = new QVStyledLabel(m_bar);
        m_hint->setText(QStringLiteral("(Ctrl+S)"), hintAttributes());
        m_hint->setGeometry(0, 6, 45, 16);
        m_hint->sizeToFit();
        m_hint->move(m_post->x() - 10 - m_hint->width(), 6);
    } else {
        m_bar->setGeometry(0, top, width(), 28);
        m_post->move(width() - 10 - m_post->width(), 0);
        m_hint->move(m_post->x() - 10 - m_hint->width(), 6);
    }
    m_bar->show();
    // Needs the input, so resetInput() has to run first. Blanks alone enable the button too;
    // postComment() turns them down.
    m_post->setEnabled(!m_input->text().isEmpty());
}

// Without a user id or a task it returns before touching anything, so the former content stays on
// screen.
void QVTaskCommentView::resetComments(const QList<TaskCommentPtr> &comments, const TaskPtr &task)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    if (account.userId().isEmpty()) {
        QVLogError(QStringLiteral("fatal: current without user id"));
        return;
    }
    if (!task)
        return;
    const int oldHeight = height();
    clearBlocks();
    // Has to be worked out before m_task is overwritten. The first task shown counts as a new one.
    const bool clear = !m_task || !task->isEqual(m_task.get());
    m_task = task;
    // refresh() passes m_comments itself, so this can be a self-assignment, which QList allows.
    // Clearing m_comments earlier in this method would empty the argument too.
    m_comments = comments;

    resetTitle();
    m_topOfBackground = bottomOf(m_title) + 12;
    int top = m_topOfBackground + 10;
    // Read once, so that all time texts of this pass refer to the same moment.
    const QVDate now = m_clock();
    for (const TaskCommentPtr &comment : std::as_const(m_comments)) {
        // A skipped comment does not advance top and so leaves no gap.
        if (!comment || comment->content().isEmpty()) {
            QVLogAssert(QStringLiteral("Task comment without content"));
            continue;
        }
        QString email;
        QString name;
        if (!authorOf(*comment, email, name)) {
            QVLogAssert(QStringLiteral("Task comment without author information"));
            continue;
        }
        Block block;
        block.avatar = makeAvatar(email, top);
        block.name = new QVStyledLabel(this);
        block.name->setText(name, QVMacAttributesHelper::commentViewUserinfoAttribute());
        block.name->sizeToFit(4);
        block.name->move(60, top);
        block.name->show();
        block.time = new QVStyledLabel(this);
        block.time->setText(formatCommentTime(comment->created(), now), QVMacAttributesHelper::commentViewTimeAttribute());
        block.time->sizeToFit(4);
        block.time->move(width() - 20 - block.time->width(), top);
        block.time->show();
        block.text = makeCommentText(comment->content(), isOtherUsersComment(*comment), bottomOf(block.avatar) + 6);
        m_blocks.append(block);
        // With top at 100 the avatar ends at 136 and the text starts at 142. A text 20 high ends
        // at 162, and the next block begins at 202.
        top = bottomOf(block.text) + 40;
    }

    int newHeight = 0;
    if (!task->trashed().isNull()) {
        if (m_input)
            m_input->hide();
        if (m_bar)
            m_bar->hide();
        // After the last block top already holds the gap of 40. Taking back 30 leaves a margin of
        // 10 under the text.
        newHeight = comments.isEmpty() ? top : top - 30;
    } else {
        m_ownAvatar = makeAvatar(account.email(), top);
        resetInput(top, clear);
        // A trashed task shown earlier may have hidden the input.
        m_input->show();
        resetPostBar(bottomOf(m_input) + 10);
        newHeight = bottomOf(m_bar) + 10;
    }
    resize(width(), newHeight);
    update();
    reportHeight(oldHeight, newHeight);
}

void QVTaskCommentView::refresh()
{
    // Before the first reset m_task is null and nothing happens.
    resetComments(m_comments, m_task);
}

bool QVTaskCommentView::isEditing() const
{
    return m_input && m_input->hasFocus();
}

void QVTaskCommentView::makeToFirstResponder()
{
    // isHidden() asks only for the input's own flag, so the focus can also be set while a parent
    // is not on screen yet.
    if (m_input && !m_input->isHidden()) {
        m_input->activateWindow();
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

void QVTaskCommentView::postComment()
{
    if (!m_input || !m_task || !m_task->trashed().isNull())
        return;
    const QString typed = m_input->text();
    if (typed.trimmed().isEmpty())
        return;
    auto comment = std::make_shared<TaskComment>();
    comment->setTaskId(m_task->uuid());
    comment->setRepeatNo(m_task->repeatNo());
    comment->setAuthor(QVUserAccount::currentAccount().userId());
    // Blankness was judged on the trimmed text, but what is stored keeps its outer blanks.
    comment->setContent(cutToLimit(typed, maxLength));
    comment->setCreated(m_clock());
    if (!QVBizComment::sharedInstance().saveTaskComment(comment)) {
        // Nothing was stored: the text stays for another try and no block appears.
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_comment_save_failed));
        return;
    }
    m_comments.append(comment);
    {
        // Emptied before refresh(), which keeps the text when the task is the same. The signal is
        // blocked because refresh() measures the emptied box and reports the height itself.
        const QSignalBlocker quiet(m_input);
        m_input->setText(QString());
    }
    refresh();
}

void QVTaskCommentView::inputChanged()
{
    if (!m_input || !m_bar)
        return;
    const bool enabled = !m_input->text().isEmpty();
    if (m_post->isEnabled() != enabled)
        m_post->setEnabled(enabled);
    const int fitting = m_input->fittingHeight(inputMinimumHeight);
    if (fitting != m_oldInputHeight) {
        const int oldHeight = height();
        // Input and view grow by the same amount: an input going from 36 to 53 turns a view of 300
        // into 317.
        const int newHeight = oldHeight + fitting - m_oldInputHeight;
        m_input->resize(m_input->width(), fitting);
        resize(width(), newHeight);
        // Stored before the report, so a delegate that calls back into this view finds matching
        // values.
        m_oldInputHeight = fitting;
        m_bar->move(0, bottomOf(m_input) + 10);
        reportHeight(oldHeight, newHeight);
        update();
    }
}

// A reset reports even when both heights are equal; inputChanged() reports only a real change.
void QVTaskCommentView::reportHeight(int oldHeight, int newHeight)
{
    if (m_delegate)
        m_delegate->commentViewDidChangeHeight(this, oldHeight, newHeight);
}

void QVTaskCommentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the 1 wide pen on a pixel row and keeps straight edges sharp. Before
    // the first reset height and top are both 0, which gives a box height of -1 and draws nothing.
    const QRectF box(0.5, m_topOfBackground + 0.5, width() - 1, height() - m_topOfBackground - 1);
    if (box.height() <= 0)
        return;
    QPainterPath inner;
    inner.addRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    QColor fill(Qt::white);
    fill.setAlphaF(0.25);
    painter.fillPath(inner, fill);
    QPen dashed(QColor(0xCC, 0xCC, 0xCC), 1);
    dashed.setDashPattern({3, 2});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 3, 3);
}
