/*
 * Shows contacts as rows of checkable avatars, filters them by the search text and reports picks,
 * height changes and the auto-complete flag to a delegate. refresh() throws the avatars away and
 * builds them again from m_contacts, while the search bar, tip and check box are made once and
 * reused. The picked contact is held apart from its avatar, so the pick survives a rebuild.
 * arrangeAvatars() decides the panel's height and whether the no-contact tip shows, and it relies
 * on the search bar and the tip being in place already.
 */
#include "QVSendToView.h"

#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "QVAvatarImageView.h"
#include "QVContactAvatar.h"
#include "QVDBUserAvatar.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVNoteLinkOpener.h"
#include "QVServiceWebAddress.h"
#include "QVStyledLabel.h"
#include "UserAvatar.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSearchBarWidth = 180;
constexpr int kSearchBarHeight = 22;
constexpr int kSearchBarTop = 28;
// Used both when there are no contacts and when the search matches none.
constexpr int kEmptyHeight = 140;
constexpr int kAvatarGap = 11;

// The initial drawn in an avatar without a picture.
KWTextAttributes initialAttributes()
{
    KWTextAttributes attributes;
    attributes.font = KWFont::systemFontOfSize(42);
    attributes.foregroundColor = KWColor::colorFromRGBA(0x1262A1, 0.5f);
    attributes.shadow = KWShadow{KWColor::whiteColorWithAlpha(0.2f), QPointF(0, -1)};
    return attributes;
}

QString initialOf(const Contact &contact)
{
    // Both name and email are handed over, so the choice between them is made in
    // QVAvatarImageView.
    return QVAvatarImageView::initialOf(contact.name(), contact.email());
}

} // namespace

QVSendToView::QVSendToView(const QRect &frame, QWidget *parent)
    : KWView(frame, true, parent), m_desktop(std::make_shared<QVNoteLinkDesktop>())
{
    setGeometry(frame);
}

QVSendToView::~QVSendToView() = default;

void QVSendToView::setDesktop(std::shared_ptr<QVNoteLinkDesktop> desktop)
{
    // A null desktop is ignored, because the tip's link handler uses m_desktop without checking
    // it.
    if (desktop)
        m_desktop = std::move(desktop);
}

void QVSendToView::setShowArrow(bool show, const QPointF &point)
{
    m_showArrow = show;
    m_arrowPosition = point;
    update();
}

void QVSendToView::resetContact(const QList<ContactPtr> &contacts, bool autoComplete)
{
    if (m_selectedAvatar)
        m_selectedAvatar->setChecked(false);
    m_selectedAvatar = nullptr;
    m_selectedContact.reset();
    m_contacts = contacts;
    // setSearchText tells no delegate, so the key has to be cleared here too; otherwise the old
    // filter would still apply under an empty search bar.
    m_searchKey.clear();
    if (m_searchBar)
        m_searchBar->setSearchText(QString());
    m_autoComplete = autoComplete;
    refresh();
}

void QVSendToView::refresh()
{
    // Taken before anything is resized, so that reportHeight can compare the height before and
    // after the whole rebuild.
    const int oldHeight = height();
    for (QVContactAvatar *avatar : std::as_const(m_avatars)) {
        avatar->hide();
        // Deleted later rather than at once, since a refresh may be started by the delegate while
        // one of these avatars is still delivering its click.
        avatar->deleteLater();
    }
    m_avatars.clear();
    m_selectedAvatar = nullptr;
    if (m_searchBar)
        m_searchBar->hide();
    if (m_checkBox) {
        m_checkBox->hide();
        m_autoCompleteLabel->hide();
    }
    // Makes the label on the first run, before arrangeAvatars needs it. With contacts present it
    // is only provisional: arrangeAvatars hides it, or sets it again once the search bar has its
    // place.
    resetNoContactTip();
    if (!m_contacts.isEmpty()) {
        // The order matters: resetSearchBar shortens the label made by resetAutoComplete, and
        // arrangeAvatars starts its rows below the search bar and needs the avatars from
        // resetAvatars.
        resetAutoComplete();
        resetSearchBar();
        resetAvatars();
        arrangeAvatars();
    } else {
        resize(width(), kEmptyHeight);
    }
    reportHeight(oldHeight);
    update();
}

void QVSendToView::reportHeight(int oldHeight)
{
    if (height() == oldHeight)
        return;
    if (auto *delegate = m_delegate.get())
        delegate->sendToViewChangeHeight(this, oldHeight, height());
}

int QVSendToView::searchBarBottom() const
{
    // With the constants above this is 28 + 22 = 50 once the search bar exists, and 0 before that.
    // A hidden bar still counts.
    return m_searchBar ? m_searchBar->y() + m_searchBar->height() : 0;
}

void QVSendToView::resetNoContactTip()
{
    if (!m_noContactTipLabel) {
        m_noContactTipLabel = new QVStyledLabel(this);
        m_noContactTipLabel->setObjectName(QStringLiteral("noContactTip"));
        connect(m_noContactTipLabel, &QVStyledLabel::linkActivated, this,
                [this](const QUrl &url) { m_desktop->openUrl(url); });
    }
    const KWTextAttributes plain = QVMacAttributesHelper::sendToNicknameOriAttribute();
    // Contacts that exist but are filtered out get a different text from an empty contact list,
    // and only the latter can carry a link.
    if (!m_contacts.isEmpty()) {
        m_noContactTipLabel->setText(QVLocalizedString("empty_contact_for_search"), plain);
    } else {
        const QString text = QVLocalizedString("empty_contact");
        m_noContactTipLabel->setText(text, plain);
        const QString domain = QVServiceWebAddress::domain();
        // The link covers the domain wherever the translated text mentions it. A translation
        // without the domain gives -1 and leaves the tip as plain text.
        const int at = text.indexOf(domain);
        if (at >= 0)
            m_noContactTipLabel->setLink(at, int(domain.size()), QVServiceWebAddress::currentAddress(),
                                         QVMacAttributesHelper::sendToLinkAttribute());
    }
    m_noContactTipLabel->sizeToFit(5);
    m_noContactTipLabel->move((width() - m_noContactTipLabel->width()) / 2, searchBarBottom() + 20);
    m_noContactTipLabel->show();
}

void QVSendToView::resetAutoComplete()
{
    // The widgets are made once. Later calls, such as one after each search, only bring the image
    // and the visibility up to date.
    if (!m_checkBox) {
        m_checkBox = new KWCellButton(this);
        m_checkBox->setObjectName(QStringLiteral("autoCompleteCheckBox"));
        m_checkBox->setButtonType(KWButtonCell::MomentaryChangeButton);
        m_checkBox->setGeometry(26, 31, 16, 16);
        m_checkBox->setFocusPolicy(Qt::NoFocus);
        connect(m_checkBox, &QAbstractButton::clicked, this, &QVSendToView::autoCompleteClicked);
        m_autoCompleteLabel = new QVStyledLabel(this);
        m_autoCompleteLabel->setText(QVLocalizedString("send_auto_complete"),
                                     QVMacAttributesHelper::sendViewAutoCompleteAttribute());
        m_autoCompleteLabel->sizeToFit();
        m_autoCompleteLabel->move(m_checkBox->x() + m_checkBox->width() + 6, 30);
    }
    resetCheckboxState();
    updateAutoCompleteVisibility();
}

void QVSendToView::resetCheckboxState()
{
    if (!m_checkBox)
        return;
    // The button is momentary and keeps no checked state, so m_autoComplete is the only record of
    // the choice and the images are picked from it.
    const QString base = m_autoComplete ? QStringLiteral("icon-sendto-checkbox-checked")
                                        : QStringLiteral("icon-sendto-checkbox-unchecked");
    m_checkBox->setButtonImage(KWImage::imageNamed(base));
    m_checkBox->setAlternateImage(KWImage::imageNamed(base + QStringLiteral("-clicking")));
}

void QVSendToView::updateAutoCompleteVisibility()
{
    if (!m_checkBox)
        return;
    // isHidden() tells whether the avatar itself was hidden, for instance by the filter.
    // isVisible() would also be false while the panel's window is not shown.
    const bool show = m_selectedAvatar && !m_selectedAvatar->isHidden() && !m_contacts.isEmpty();
    m_checkBox->setVisible(show);
    m_autoCompleteLabel->setVisible(show);
}

void QVSendToView::resetSearchBar()
{
    // A panel 600 wide puts the search bar at x = 600 - 180 - 12 = 408.
    const QRect frame(width() - kSearchBarWidth - 2 - 10, kSearchBarTop, kSearchBarWidth, kSearchBarHeight);
    if (!m_searchBar) {
        m_searchBar = new QVSearchBar(frame, this);
        m_searchBar->setViewDelegate(this);
    }
    m_searchBar->setGeometry(frame);
    m_searchBar->show();
    // A long label stops short of the search bar instead of running under it.
    if (m_autoCompleteLabel) {
        // Back to full size first, so a label cut short in a narrow panel grows again in a wider
        // one. With the search bar at 408 and the label at 48, it may be at most 408 - 8 - 48 =
        // 352 wide; qMax keeps the result from going negative.
        m_autoCompleteLabel->sizeToFit();
        m_autoCompleteLabel->resize(qMax(0, qMin(m_autoCompleteLabel->width(), frame.x() - 8 - m_autoCompleteLabel->x())),
                                    m_autoCompleteLabel->height());
    }
}

void QVSendToView::resetAvatars()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    for (const ContactPtr &contact : std::as_const(m_contacts)) {
        if (!contact)
            continue;
        auto *avatar = new QVContactAvatar(QRect(), this);
        QImage picture;
        // The picture is optional: without a database, a user id, a stored avatar or decodable
        // image data, the avatar falls back to the initial.
        if (db && !contact->userId().isEmpty()) {
            if (const UserAvatarPtr stored = db->dbUserAvatar().findByUserId(contact->userId()))
                if (!stored->imageData().isEmpty())
                    picture = QVAvatarImageView::decodeAvatar(stored->imageData());
        }
        if (!picture.isNull())
            avatar->setImage(picture);
        else
            avatar->setAvatarTitle(initialOf(*contact), initialAttributes());
        avatar->setAttributedTitle(contact->name(), QVMacAttributesHelper::sendToNicknameOriAttribute());
        avatar->setAttributedAlternateTitle(contact->name(), QVMacAttributesHelper::sendToNicknameSelAttribute());
        avatar->sizeToFit();
        avatar->setUserData(contact);
        connect(avatar, &QAbstractButton::clicked, this, [this, avatar] { selectAvatar(avatar); });
        // A refresh (a resize) keeps the pick on the same contact.
        if (m_selectedContact && contact == m_selectedContact) {
            // setChecked does not emit clicked, so restoring the pick does not reach selectAvatar
            // or the delegate.
            avatar->setChecked(true);
            m_selectedAvatar = avatar;
        }
        m_avatars.append(avatar);
    }
}

void QVSendToView::arrangeAvatars()
{
    qreal room = width() - 2 * kAvatarGap;
    int y = searchBarBottom() + 30;
    int x = kAvatarGap;
    int lastBottom = -1;
    for (QVContactAvatar *avatar : std::as_const(m_avatars)) {
        const ContactPtr contact = avatar->userData();
        // Contacts without a name pass the filter whatever the search text is. Avatars that fail
        // it stay in m_avatars, hidden, and come back when the text changes.
        if (!m_searchKey.isEmpty() && contact && !contact->name().isEmpty()
            && !contact->name().contains(m_searchKey, Qt::CaseInsensitive)) {
            avatar->hide();
            continue;
        }
        avatar->move(x, y);
        avatar->show();
        room -= avatar->width() + kAvatarGap;
        // The width of the avatar just placed stands in for the next one when deciding on a new
        // row. In a panel 300 wide, avatars of 80 start with room 278, which drops to 187, 96 and
        // then 5, so the third one ends the row.
        if (avatar->width() > room) {
            y += avatar->height() + 30;
            room = width() - 2 * kAvatarGap;
            x = kAvatarGap;
        } else {
            x = avatar->x() + avatar->width() + kAvatarGap;
        }
        // Taken from the avatar's own position, not from y, which may already point at a next row
        // that stays empty.
        lastBottom = avatar->y() + avatar->height();
    }
    // lastBottom keeps its initial -1 only when no avatar was shown.
    if (lastBottom >= 0) {
        resize(width(), lastBottom + 30);
        m_noContactTipLabel->hide();
    } else {
        resize(width(), kEmptyHeight);
        resetNoContactTip();
    }
}

bool QVSendToView::hasContactInView() const
{
    // False before the first refresh, when there is no label yet. Afterwards the hidden tip is the
    // sign that arrangeAvatars placed at least one avatar.
    return m_noContactTipLabel && m_noContactTipLabel->isHidden();
}

ContactPtr QVSendToView::selectedContact() const
{
    return m_selectedContact;
}

QString QVSendToView::noContactTipText() const
{
    return m_noContactTipLabel ? m_noContactTipLabel->text() : QString();
}

QUrl QVSendToView::noContactTipLink() const
{
    return m_noContactTipLabel ? m_noContactTipLabel->link() : QUrl();
}

QRect QVSendToView::noContactTipLinkRect() const
{
    if (!m_noContactTipLabel || m_noContactTipLabel->link().isEmpty())
        return QRect();
    // The label gives the rectangle in its own coordinates; the shift turns it into panel
    // coordinates.
    return m_noContactTipLabel->linkRect().translated(m_noContactTipLabel->pos());
}

void QVSendToView::selectAvatar(QVContactAvatar *avatar)
{
    ContactPtr contact;
    // A second click on the picked avatar takes the pick back; contact then stays null and is
    // reported as such.
    if (avatar == m_selectedAvatar) {
        avatar->setChecked(false);
        m_selectedAvatar = nullptr;
    } else {
        if (m_selectedAvatar)
            m_selectedAvatar->setChecked(false);
        avatar->setChecked(true);
        m_selectedAvatar = avatar;
        contact = avatar->userData();
    }
    // Stored before the delegate is called, so that selectedContact() already gives the new pick.
    // The call comes last because the delegate may reset the panel.
    m_selectedContact = contact;
    updateAutoCompleteVisibility();
    if (auto *delegate = m_delegate.get())
        delegate->sendToViewDidSelectContact(this, contact);
}

void QVSendToView::searchBarDidChangeText(QVSearchBar *, const QString &text)
{
    const int oldHeight = height();
    m_searchKey = text;
    arrangeAvatars();
    // Run after the arranging, because the check box has to hide when the new filter hides the
    // picked avatar. The pick itself is kept.
    resetAutoComplete();
    // The rows changed the height: the host lays out what lies around the panel again.
    reportHeight(oldHeight);
    if (auto *delegate = m_delegate.get())
        delegate->sendToViewSearchResultChanged(this);
    update();
}

void QVSendToView::autoCompleteClicked()
{
    m_autoComplete = !m_autoComplete;
    resetCheckboxState();
    if (auto *delegate = m_delegate.get())
        delegate->sendToViewDidSetAutoComplete(this, m_autoComplete);
}

QPainterPath QVSendToView::bgPathFromRect(const QRectF &rect) const
{
    // Only the x of the arrow position shapes the path, and it is not shifted by rect.x().
    const qreal ax = m_arrowPosition.x();
    const qreal top = rect.y() + 16;
    const qreal bottom = rect.y() + rect.height();
    const qreal left = rect.x();
    const qreal right = rect.x() + rect.width();
    constexpr qreal r = 3;
    QPainterPath path;
    path.moveTo(left + r, top);
    // The path runs clockwise from the top left corner. The arrow is 16 wide and rises 8 above the
    // body, so for a rect at y 0 its tip lies at 8 and the body starts at 16.
    if (m_showArrow) {
        path.lineTo(ax - 8, top);
        path.lineTo(ax, rect.y() + 8);
        path.lineTo(ax + 8, top);
    }
    path.lineTo(right - r, top);
    path.quadTo(right, top, right, top + r);
    path.lineTo(right, bottom - r);
    path.quadTo(right, bottom, right - r, bottom);
    path.lineTo(left + r, bottom);
    path.quadTo(left, bottom, left, bottom - r);
    path.lineTo(left, top + r);
    path.quadTo(left, top, left + r, top);
    path.closeSubpath();
    return path;
}

void QVSendToView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    painter.fillPath(bgPathFromRect(QRectF(0, 0, w, h)), KWColor::blackColorWithAlpha(0.02f));
    QPen dash(KWColor::colorFromRGB(0xBEC1C5), 1);
    // Counted in pen widths: three drawn, two left out.
    dash.setDashPattern({3, 2});
    painter.setPen(dash);
    painter.setBrush(Qt::NoBrush);
    // The height is cut by 2 rather than 1 to leave the last pixel row to the light line: in a
    // panel 140 high the dashes run at 138.5 and the light line at 139.5.
    painter.drawPath(bgPathFromRect(QRectF(0.5, 0.5, w - 1, h - 2)));
    // A light line one point under the outline, its ends turning up.
    QPainterPath line;
    const qreal y = h - 0.5;
    line.moveTo(w - 0.5, y - 3);
    line.quadTo(w - 0.5, y, w - 3.5, y);
    line.lineTo(3.5, y);
    line.quadTo(0.5, y, 0.5, y - 3);
    painter.setPen(QPen(KWColor::whiteColorWithAlpha(0.5f), 1));
    painter.drawPath(line);
}
