/*
 * Puts the search field, the notice button with its badge and popover, and the account picture at
 * the right end of the main window's title bar, and carries out what they do. Typed search text
 * goes to the top page when that page takes part in the toolbar; unread notices from the store
 * become a badge, a refreshed list and a signal; a click on the picture leaves as a signal. The
 * running animation and the closing flag are shared by the opening and closing of the search
 * field, so that one can interrupt the other. The controller's title bar must exist before these
 * controls are made.
 */
#include "QVTitleBarControls.h"

#include "KWFlip.h"
#include "KWImage.h"
#include "KWViewController.h"
#include "MainWindowController.h"
#include "QVAvatarImageView.h"
#include "QVBarLayout.h"
#include "QVBizNotice.h"
#include "QVDBNotice.h"
#include "QVDBUserAvatar.h"
#include "QVDatabase.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVMainWindow.h"
#include "QVNoticesPopover.h"
#include "QVPropertyList.h"
#include "QVStringFormat.h"
#include "QVToolbarDelegate.h"
#include "QVUserAccount.h"
#include "Task.h"

#include <QBuffer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// The avatar is drawn at twice its size, for sharp screens.
constexpr int kAvatarScale = 2;

// The widget's pixel ratio is handed on with the name; without a widget the ratio is 1. The
// buttons ask once, when their images are set.
QPixmap titleBarImage(const QString &name, const QWidget *widget)
{
    return KWImage::imageNamed(name, widget ? widget->devicePixelRatioF() : 1.0);
}

// The letter's style: the system font of 20 px in blue at 60 %, a faint white shadow under it.
KWTextAttributes avatarLetterAttributes()
{
    KWTextAttributes attributes = QVAvatarImageView::initialAttributes();
    QColor blue(0x12, 0x62, 0xA1);
    blue.setAlphaF(0.6f);
    attributes.foregroundColor = blue;
    return attributes;
}
} // namespace

// ---- QVTitleBarImageButton ----

QVTitleBarImageButton::QVTitleBarImageButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click leaves the keyboard where it is, so pressing one of these
    // buttons does not by itself end an edit in the search field.
    setFocusPolicy(Qt::NoFocus);
}

void QVTitleBarImageButton::setImages(const QPixmap &normal, const QPixmap &pressed)
{
    m_normal = normal;
    m_pressed = pressed;
    update();
}

void QVTitleBarImageButton::paintEvent(QPaintEvent *)
{
    // A button given no pressed image keeps its normal one while held down; with neither image
    // nothing is painted.
    const QPixmap &shown = isDown() && !m_pressed.isNull() ? m_pressed : m_normal;
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.4);
    // The target is measured in logical units and the source in the pixmap's own pixels. A
    // 40-pixel image with a ratio of 2 is thus centred as 20 wide while all its 40 pixels are
    // drawn.
    const QSizeF size = shown.deviceIndependentSize();
    painter.drawPixmap(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), shown,
                       QRectF(shown.rect()));
}

// ---- QVNoticeBadge ----

QVNoticeBadge::QVNoticeBadge(qint64 count, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
{
    setObjectName(QStringLiteral("noticeBadge"));
    // The badge overlaps the notice button, so clicks on it have to pass through to the button
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// 99 is still written as a number; from 100 on three middle dots stand for it, as a longer number
// would not fit the fixed badge.
QString QVNoticeBadge::textOfCount(qint64 count)
{
    if (count >= 100)
        return QStringLiteral("\u00B7\u00B7\u00B7");
    return QString::number(count);
}

// 9 takes the first image and 10 the second, so the switch comes with the second digit. Both are
// drawn into the same 23 by 24 rectangle.
QString QVNoticeBadge::imageNameOfCount(qint64 count)
{
    return count < 10 ? QStringLiteral("icon-top-numbadge1") : QStringLiteral("icon-top-numbadge2");
}

void QVNoticeBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fetched at each paint rather than kept, so the image follows the pixel ratio of the screen
    // the badge is on at that moment.
    const QPixmap image = titleBarImage(imageName(), this);
    painter.drawPixmap(QRectF(0, 0, 23, 24), image, QRectF(image.rect()));
    // The count's place is given with y up from the badge's bottom edge.
    QVMacAttributesHelper::noticeBadgeAttribute().draw(painter, textFrame(), text());
}

// ---- QVTitleBarControls ----

QRectF QVNoticeBadge::textFrame()
{
    // The 16-high text box stands 5 above the bottom of the 24-high badge, which leaves 24 - 5 -
    // 16 = 3 above it once y counts downwards.
    return KWFlip::rect(QRectF(0, 5, 23, 16), 24);
}

// ---- Places in the title bar ----

namespace {
// The frames below are written with y counted up from the bar's bottom edge: y 7 means the
// control's lower edge lies 7 above it. Qt counts down from the top, so each frame has to pass
// through here before it is used.
QRectF inTitleBar(const QRectF &upFrame)
{
    return KWFlip::rect(upFrame, QVTitleBar::barHeight);
}
} // namespace

QRectF QVTitleBarControls::searchButtonFrame(qreal width)
{
    // Offsets count from the right edge. In a bar 800 wide the button spans 657 to 677, and 677 is
    // also the right edge of the search field, open or closed.
    return inTitleBar({width - 143, 7, 20, 20});
}

QRectF QVTitleBarControls::closedSearchFieldFrame(qreal width)
{
    return inTitleBar({width - 123, 7, 0, 22});
}

QRectF QVTitleBarControls::openSearchFieldFrame(qreal width)
{
    // Shares its right edge, width - 123, with the closed frame, so the field grows leftwards over
    // the search button's place. Changing one of the two frames means changing the other.
    return inTitleBar({width - 123 - searchFieldOpenWidth, 7, searchFieldOpenWidth, 22});
}

QRectF QVTitleBarControls::noticeButtonFrame(qreal width)
{
    return inTitleBar({width - 107, 7, 20, 20});
}

QRectF QVTitleBarControls::noticeBadgeFrame(qreal width)
{
    // The left edge is width - 99, 2 left of the notice button's centre at width - 97. The right
    // edge is width - 76, which leaves 7 free before the account picture at width - 69.
    return inTitleBar({width - 107 + 20 / 2 - 2, 11, 23, 24});
}

QRectF QVTitleBarControls::avatarButtonFrame(qreal width)
{
    return inTitleBar({width - 69, 4, avatarSide, avatarSide});
}

// The popover is made first, because the notice button's click handler works on it. The controller
// is also the QObject parent and so owns this object.
QVTitleBarControls::QVTitleBarControls(MainWindowController *controller)
    : QObject(controller)
    , m_controller(controller)
    , m_titleBar(controller->titleBar())
{
    initNoticePopover();
    presentSearchField();
    presentNoticeBtn();
    presentAvatarImageView();
}

QVTitleBarControls::~QVTitleBarControls()
{
    if (m_searchAnimation)
        m_searchAnimation->stop();
    // Made without a parent and not placed in the bar, so no widget deletes it.
    delete m_avatarImageView;
}

qreal QVTitleBarControls::barWidth() const
{
    return QVBarLayout::of(m_titleBar)->holderSize().width();
}

// ---- Search ----

void QVTitleBarControls::presentSearchField()
{
    QVBarLayout *bar = QVBarLayout::of(m_titleBar);
    const qreal w = barWidth();
    m_searchBtn = new QVTitleBarImageButton;
    m_searchBtn->setObjectName(QStringLiteral("searchBtn"));
    m_searchBtn->setImages(titleBarImage(QStringLiteral("icon-top-search"), m_titleBar),
                           titleBarImage(QStringLiteral("icon-top-search-sel"), m_titleBar));
    m_searchBtn->setToolTip(QVLocalizedString(lskey_search));
    bar->place(m_searchBtn, searchButtonFrame(w), QVBarLayout::FlexibleLeftMargin);
    connect(m_searchBtn, &QAbstractButton::clicked, this, &QVTitleBarControls::showSearchField);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setPlaceholderText(QVLocalizedString(lskey_search));
    bar->place(m_searchField, closedSearchFieldFrame(w), QVBarLayout::FlexibleLeftMargin);
    m_searchField->hide();
    // The filter sees Escape, Return and the loss of focus, which decide when the field closes.
    m_searchField->installEventFilter(this);
    // Only the user's edits reach the page; the field emptied by the window tells nobody.
    connect(m_searchField, &QLineEdit::textEdited, this, &QVTitleBarControls::searchFieldTextDidChanged);
}

// False while the field is still moving, in either direction, and also while the window itself is
// not visible. The exact comparison of widths relies on the finished handler setting the target
// frame itself.
bool QVTitleBarControls::isSearchFieldOpen() const
{
    return m_searchField->isVisible() && m_searchBtn->isHidden()
           && QVBarLayout::of(m_titleBar)->frame(m_searchField).width() == searchFieldOpenWidth
           && !m_searchAnimation;
}

void QVTitleBarControls::animateSearchField(const QRectF &to, bool opening)
{
    // Stopping an animation midway does not emit finished, so an interrupted opening or closing
    // sends no opened or closed signal and leaves its final steps undone; the new animation brings
    // its own.
    if (m_searchAnimation) {
        m_searchAnimation->stop();
        delete m_searchAnimation.data();
    }
    QVBarLayout *bar = QVBarLayout::of(m_titleBar);
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(searchAnimationMilliseconds);
    // Starts from where the field is now, so a closing that interrupts an opening turns back from
    // the width reached instead of jumping.
    animation->setStartValue(bar->frame(m_searchField));
    animation->setEndValue(to);
    QPointer<QLineEdit> field = m_searchField;
    connect(animation, &QVariantAnimation::valueChanged, this, [this, field](const QVariant &value) {
        if (field)
            QVBarLayout::of(m_titleBar)->setFrame(field, value.toRectF());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, opening, to] {
        QVBarLayout::of(m_titleBar)->setFrame(m_searchField, to);
        // Deleted later because the animation is still emitting this signal. The pointer is
        // cleared before the signals below, so a listener that calls isSearchFieldOpen does not
        // find an animation still running.
        animation->deleteLater();
        m_searchAnimation.clear();
        if (opening) {
            m_searchField->setFocus(Qt::OtherFocusReason);
            Q_EMIT searchFieldOpened();
        } else {
            m_searchBtn->show();
            m_searchField->hide();
            m_closingSearchField = false;
            Q_EMIT searchFieldClosed();
        }
    });
    m_searchAnimation = animation;
    animation->start();
}

void QVTitleBarControls::showSearchField()
{
    // An interrupted closing does not reach the handler that resets this flag. Left set, it would
    // make the next hideSearchField return at once.
    m_closingSearchField = false;
    QRectF frame = QVBarLayout::of(m_titleBar)->frame(m_searchField);
    const QRectF open = openSearchFieldFrame(barWidth());
    // setX moves the left edge and keeps the right one, changing the width, so setWidth has to
    // come after it. The field's y and height stay as they are.
    frame.setX(open.x());
    frame.setWidth(open.width());
    m_searchField->show();
    m_searchField->raise();
    m_searchBtn->hide();
    animateSearchField(frame, true);
}

void QVTitleBarControls::hideSearchField()
{
    // isHidden tells whether the field itself was hidden, so the test also holds while the whole
    // window is not on show.
    if (m_closingSearchField || m_searchField->isHidden())
        return;
    // Must be set before clearFocus: the focus-out event runs through eventFilter, finds the field
    // already emptied and calls back here, where the flag stops a second closing.
    m_closingSearchField = true;
    QRectF frame = QVBarLayout::of(m_titleBar)->frame(m_searchField);
    const QRectF closed = closedSearchFieldFrame(barWidth());
    frame.setX(closed.x());
    frame.setWidth(0);
    const QString saved = m_searchField->text();
    // setText does not emit textEdited, so the page learns of the emptied field through the direct
    // call at the end. The old text is saved first to tell whether there is anything to report.
    m_searchField->setText(QString());
    m_searchField->clearFocus();
    animateSearchField(frame, false);
    // The page that was told a text hears that the search is now empty.
    if (!saved.isEmpty())
        searchFieldTextDidChanged();
}

// Hands the trimmed text to the top page, so "  report " arrives as "report". Without a navigation
// controller, or when the page is no toolbar delegate or does not answer this action, the text
// goes nowhere.
void QVTitleBarControls::searchFieldTextDidChanged()
{
    KWViewController *top = m_controller->rightViewNavigationCtrl() ? m_controller->topViewController() : nullptr;
    auto *page = dynamic_cast<QVToolbarDelegate *>(top);
    if (page && page->toolbarAnswers(QVToolbarAction::SearchFieldDidChange))
        page->toolbarSearchFieldDidChange(m_searchField, m_searchField->text().trimmed());
}

// Empties the field but leaves it open, keeping the trimmed text in m_lastSearchString. Unlike
// hideSearchField it does not tell the page that the search is now empty.
void QVTitleBarControls::cleanSearchHistory()
{
    m_lastSearchString = m_searchField->text().trimmed();
    m_searchField->setText(QString());
}

// Escape closes the field; Return, or the keyboard leaving for another control, closes a field
// that holds nothing but blanks.
void QVTitleBarControls::searchFieldEditingFinished()
{
    if (m_closingSearchField || m_searchField->isHidden())
        return;
    if (m_searchField->text().trimmed().isEmpty())
        hideSearchField();
}

bool QVTitleBarControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchField) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                hideSearchField();
                // Consumed here, even while the field is already closing, so that the main window
                // does not also take this Escape as its own key for leaving full screen. Return is
                // passed on to the field.
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                searchFieldEditingFinished();
        } else if (event->type() == QEvent::FocusOut) {
            // The window losing the keyboard, or a menu of the field, ends no editing.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                searchFieldEditingFinished();
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- Notices ----

void QVTitleBarControls::presentNoticeBtn()
{
    m_noticeBtn = new QVTitleBarImageButton;
    m_noticeBtn->setObjectName(QStringLiteral("noticeBtn"));
    m_noticeBtn->setImages(titleBarImage(QStringLiteral("icon-top-infocenter"), m_titleBar),
                           titleBarImage(QStringLiteral("icon-top-infocenter-sel"), m_titleBar));
    QVBarLayout::of(m_titleBar)->place(m_noticeBtn, noticeButtonFrame(barWidth()), QVBarLayout::FlexibleLeftMargin);
    connect(m_noticeBtn, &QAbstractButton::clicked, this, &QVTitleBarControls::toggleNoticePopover);
}

qint64 QVTitleBarControls::listItemCount() const
{
    const QVNoticesList *list = m_popover ? m_popover->list() : nullptr;
    return list ? list->itemCount() : 0;
}

// Can be called again: the popover is made once, and later calls reload the list and choose the
// offset anew. The reload comes first because the offset depends on whether the list has items.
void QVTitleBarControls::initNoticePopover()
{
    if (!m_popover) {
        m_popover = new QVNoticesPopover(this);
        if (QVNoticesList *list = m_popover->list())
            list->setNoticesListDelegate(this);
    }
    if (QVNoticesList *list = m_popover->list())
        list->reloadData();
    m_popover->setOffset(listItemCount() > 0 ? QVNoticesPopover::offsetWithItems : QVNoticesPopover::offsetWithoutItems);
}

void QVTitleBarControls::toggleNoticePopover()
{
    // The press on the button already closed the open popover.
    if (m_popover->takeClosedByAnchorPress())
        return;
    if (m_popover->isShown()) {
        m_popover->close();
        return;
    }
    // Opening counts as reading: the badge goes, the list is reloaded and the unread notices are
    // marked read. The offset is chosen after the reload, from the new number of items.
    showNoticeBadge(0);
    if (QVNoticesList *list = m_popover->list())
        list->reloadData();
    readAllNotice();
    m_popover->setOffset(listItemCount() > 0 ? QVNoticesPopover::offsetWithItems : QVNoticesPopover::offsetWithoutItems);
    // Under the whole strip: from the button's bottom it would cover the account picture.
    m_popover->showRelativeToView(m_noticeBtn, m_titleBar);
}

// Announces notices not announced before, then brings the badge and the list up to date. Does
// nothing without an open store; without the sync settings the announcement is skipped but the
// badge is still refreshed.
void QVTitleBarControls::refreshNotice()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return;
    const QVDBNotice &notices = db->dbNotice();
    if (const std::shared_ptr<QVPropertyList> syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)) {
        const quint64 announced = syncInfo->unsignedIntegerForKey(QVKeyLocalMaxNoticeUSN);
        const QList<NoticePtr> fresh = notices.findUnreadAfterUSN(announced, false);
        if (!fresh.isEmpty()) {
            // The largest serial number becomes the new mark, whatever the order of the list. With
            // a mark of 40 and fresh notices 42 and 45, two are announced and the mark moves to
            // 45, so the next refresh leaves both out.
            quint64 highest = 0;
            for (const NoticePtr &notice : fresh)
                highest = std::max(highest, notice->serialNo());
            syncInfo->setUnsignedInteger(highest, QVKeyLocalMaxNoticeUSN);
            // Written at once: a program ended before the next write would announce them again.
            syncInfo->synchronize();
            showNewNotice(fresh.size());
        }
    }
    if (m_popover->isShown() && listItemCount() == 0)
        return;
    const qint64 unread = notices.countOfUnreadNotice();
    // With the popover open the user is already looking at the notices, so they are marked read
    // instead of being counted on a badge.
    if (unread < 1)
        showNoticeBadge(0);
    else if (m_popover->isShown())
        readAllNotice();
    else
        showNoticeBadge(unread);
    if (QVNoticesList *list = m_popover->list()) {
        list->setUnreadCount(unread);
        list->reloadData();
    }
}

QString QVTitleBarControls::newNoticeMessage(qint64 count)
{
    const QString word = QVLocalizedString(count < 2 ? lskey_notice_count_single : lskey_notice_count_more);
    // The format puts nothing between number and word, so any space has to be part of the
    // localized word. Counts below 2 take the singular.
    return QVStringWithFormat(QStringLiteral("%ld%@"), {QVariant(count), QVariant(word)});
}

void QVTitleBarControls::showNewNotice(qint64 count)
{
    Q_EMIT newNoticesAnnounced(QVLocalizedString(lskey_notice_new_notice), newNoticeMessage(count));
}

// Replaces the badge rather than updating it; a count of 0 or less just removes it. m_noticeBadge
// turns null when its badge is deleted, so repeated calls are harmless.
void QVTitleBarControls::showNoticeBadge(qint64 count)
{
    delete m_noticeBadge.data();
    if (count <= 0)
        return;
    auto *badge = new QVNoticeBadge(count);
    QVBarLayout::of(m_titleBar)->place(badge, noticeBadgeFrame(barWidth()), QVBarLayout::FlexibleLeftMargin);
    badge->show();
    badge->raise();
    m_noticeBadge = badge;
}

void QVTitleBarControls::readAllNotice()
{
    // Holding the shared pointer keeps the store alive while the notices are marked one by one.
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return;
    for (const NoticePtr &notice : db->dbNotice().findWithUnread())
        QVBizNotice::sharedInstance().readNotice(notice);
}

void QVTitleBarControls::noticesListDidDeleteAllNotice()
{
    m_popover->close();
}

void QVTitleBarControls::noticesListRequestViewItem(const QVObjectPtr &item)
{
    // Only a task can be opened from the list; for another kind of item, or none, the popover
    // stays open.
    if (!std::dynamic_pointer_cast<Task>(item))
        return;
    m_controller->noticeViewControllerRequestViewItem(item);
    m_popover->close();
}

// ---- Account ----

void QVTitleBarControls::presentAvatarImageView()
{
    // Serves as a holder for the picture or letter and is not shown itself; updateAvatarImageView
    // draws its image onto the button. It must therefore exist before that call.
    m_avatarImageView = new QVAvatarImageView(QRect(0, 0, avatarSide, avatarSide));
    m_avatarImageView->setObjectName(QStringLiteral("avatarImageView"));
    m_avatarBtn = new QVTitleBarImageButton;
    m_avatarBtn->setObjectName(QStringLiteral("avatarBtn"));
    connect(m_avatarBtn, &QAbstractButton::clicked, this, &QVTitleBarControls::showAccountPreference);
    updateAvatarImageView();
    QVBarLayout::of(m_titleBar)->place(m_avatarBtn, avatarButtonFrame(barWidth()), QVBarLayout::FlexibleLeftMargin);
}

QString QVTitleBarControls::avatarLetter(const QString &nickname, const QString &email)
{
    return QVAvatarImageView::initialOf(nickname, email);
}

// Shows the stored picture of the signed-in user, or the account's letter when there is no store,
// user id, record or decodable picture. The ring's strength depends on which of the two is shown.
void QVTitleBarControls::updateAvatarImageView()
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    const QString userId = account.userId();
    const UserAvatarPtr record = db && !userId.isEmpty() ? db->dbUserAvatar().findByUserId(userId) : nullptr;
    const QImage picture = record && !record->imageData().isEmpty() ? QVAvatarImageView::decodeAvatar(record->imageData()) : QImage();
    qreal ringAlpha = letterRingAlpha;
    if (!picture.isNull()) {
        m_avatarImageView->setImage(picture);
        ringAlpha = pictureRingAlpha;
    } else {
        m_avatarImageView->setTitle(avatarLetter(account.nickname(), account.email()), avatarLetterAttributes());
    }

    QImage drawing(avatarSide * kAvatarScale, avatarSide * kAvatarScale, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved. Scaling by 2 lets the
        // drawing below use logical units on an image with twice as many pixels each way.
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(kAvatarScale, kAvatarScale);
        const QRectF bounds(0, 0, avatarSide, avatarSide);
        const QImage shown = m_avatarImageView->image();
        if (!shown.isNull()) {
            QPainterPath oval;
            oval.addEllipse(bounds);
            painter.setClipPath(oval);
            painter.drawImage(bounds, shown);
            // The ring is drawn without the clip, which would otherwise cut into its outer edge.
            painter.setClipping(false);
        }
        QColor ring(Qt::black);
        ring.setAlphaF(float(ringAlpha));
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide covers half a unit on each side of its path; the inset of 0.5 keeps the
        // whole ring inside the image.
        painter.drawEllipse(QRectF(0.5, 0.5, avatarSide - 1, avatarSide - 1));
    }
    // Kept as a PNG picture, as the button shows it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    drawing.save(&buffer, "PNG");
    m_avatarImage = QImage::fromData(png, "PNG");
    // The decoded image has twice the pixels each way; this ratio makes it count as avatarSide
    // wide, so the button's paintEvent centres it at its intended size.
    m_avatarImage.setDevicePixelRatio(kAvatarScale);
    const QPixmap shown = QPixmap::fromImage(m_avatarImage);
    // The same picture serves both states, so the account button looks no different while pressed.
    m_avatarBtn->setImages(shown, shown);
}

void QVTitleBarControls::showAccountPreference()
{
    Q_EMIT accountPreferencesRequested();
}
