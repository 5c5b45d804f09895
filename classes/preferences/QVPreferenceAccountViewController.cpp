/*
 * Shows the current user's account as a form and writes edited fields back. build() creates the
 * controls, then fill() loads them from the account: refresh() overwrites them, followAccount()
 * keeps what the user changed. fill() also records the nickname and gender that later edits are
 * compared with; the birthday has a flag instead. saveSettings() uses these to write just the
 * changed fields, save the account and queue an operation. The avatar and the task mailbox bypass
 * that save and are stored at once, the mailbox after a request on a worker thread.
 */
#include "QVPreferenceAccountViewController.h"

#include "AppDelegate.h"
#include "QVDate.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVOperation.h"
#include "MainWindowController.h"
#include "QVAlertPresenter.h"
#include "QVAvatarImageView.h"
#include "QVChangeBroadcast.h"
#include "QVDatabase.h"
#include "QVDBUserAvatar.h"
#include "QVMainWindow.h"
#include "QVTitleBarControls.h"
#include "UserAvatar.h"
#include "QVPreferenceLayout.h"
#include "QVPropertyList.h"
#include "QVDisplayText.h"
#include "QVSynchronizer.h"
#include "QVUserAccount.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QBuffer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace QVPreferenceLayout;

namespace {
// The year at index 0 of the year list. Indexes and years are converted with this offset, so 1980
// is index 80.
constexpr int firstYear = 1900;
constexpr int nicknameLimit = 30;
} // namespace

QVPreferenceAccountViewController::QVPreferenceAccountViewController()
{
    // Queued, so the logout runs from the event loop after the click handler has returned and not
    // inside the button's own signal.
    m_signOut = [] {
        if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
            QMetaObject::invokeMethod(delegate, [delegate] { delegate->logoutUser(false); }, Qt::QueuedConnection);
    };
    m_openCard = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    m_regenerate = [] { return QVSynchronizer::sharedInstance().resetQuorvaEmailAddress(); };
    m_alert = [](const QString &message) { QVAlertPresenter::installed().tell(message); };
    // The controls must exist before refresh() fills them.
    build();
    refresh();
}

namespace {
// A vCard text value: backslash, comma, semicolon and line breaks escaped.
QString cardValue(const QString &text)
{
    QString value;
    for (const QChar c : text) {
        // Comma and semicolon separate values in a card, so "Tasks; home, work" becomes "Tasks\;
        // home\, work" and stays one value.
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';'))
            value += QLatin1Char('\\');
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            value += QStringLiteral("\\n");
            continue;
        }
        value += c;
    }
    return value;
}
} // namespace

QString QVPreferenceAccountViewController::taskMailboxCard(const QString &uid, const QString &name, const QString &address)
{
    QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    card += QStringLiteral("UID:") + cardValue(uid) + QStringLiteral("\r\n");
    card += QStringLiteral("FN:") + cardValue(name) + QStringLiteral("\r\n");
    // N has five parts divided by semicolons. The name goes into the second, and cardValue() keeps
    // a semicolon inside the name from shifting the parts.
    card += QStringLiteral("N:;") + cardValue(name) + QStringLiteral(";;;\r\n");
    card += QStringLiteral("EMAIL;TYPE=INTERNET:") + cardValue(address) + QStringLiteral("\r\n");
    card += QStringLiteral("END:VCARD\r\n");
    return card;
}

bool QVPreferenceAccountViewController::addToContacts()
{
    const QString address = QVUserAccount::currentAccount().emailToTaskAddres();
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (address.isEmpty() || !settings)
        return false;
    // The identifier is created once and stored, so a card made later, even for a regenerated
    // address, carries the same UID and can be matched with the earlier contact.
    QString uid = settings->stringForKey(QVKeyTaskEmailUniqueId);
    if (uid.isEmpty()) {
        uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings->setString(uid, QVKeyTaskEmailUniqueId);
        settings->synchronize();
    }
    QSaveFile file(QDir::current().filePath(QStringLiteral("TaskMailbox.vcf")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(taskMailboxCard(uid, QVLocalizedString("quorva_task_mailbox"), address).toUtf8());
    // commit() also fails when the write before it failed, so the result of write() needs no test
    // of its own. The card is opened after the commit, when the complete file has its final name.
    if (!file.commit())
        return false;
    return m_openCard && m_openCard(file.fileName());
}

void QVPreferenceAccountViewController::regenerateMailbox()
{
    // Blocks a second request and other input while the worker runs; the callback enables the pane
    // again on success and on failure.
    view()->setEnabled(false);
    // The pane may be destroyed while the request runs. The worker therefore gets a guarded
    // pointer, which it merely passes on, and its own copy of the function, so it does not touch
    // the pane.
    QPointer<QVPreferenceAccountViewController> pane(this);
    auto regenerate = m_regenerate;
    QThread *worker = QThread::create([pane, regenerate] {
        std::optional<QString> address = regenerate ? regenerate() : std::nullopt;
        // Posting to the application object moves the result to the main thread, where widgets and
        // the account may be used. The pane is tested there first; if it is gone, the new address
        // is dropped and no signal is sent.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pane, address] {
                if (!pane)
                    return;
                pane->view()->setEnabled(true);
                // No value and a blank address both count as failure, and the account keeps its
                // old mailbox.
                const bool stored = address && !address->trimmed().isEmpty();
                if (stored) {
                    QVUserAccount &account = QVUserAccount::currentAccount();
                    account.setEmailToTaskAddres(address->trimmed());
                    account.save();
                    pane->showMailbox(account.emailToTaskAddres());
                } else if (pane->m_alert) {
                    pane->m_alert(QVLocalizedString("sync_failed_connection_error"));
                }
                Q_EMIT pane->mailboxRegenerated(stored);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Stores the picture as the current user's avatar and redraws it. A null image, no open database
// or no user id ends it before anything is written.
bool QVPreferenceAccountViewController::storeAvatar(const QImage &image)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const QString userId = QVUserAccount::currentAccount().userId();
    if (image.isNull() || !database || userId.isEmpty())
        return false;
    // The picture is stretched to 96 by 96 whatever its proportions: 200 by 100 loses its 2:1
    // shape.
    const QImage scaled = image.convertToFormat(QImage::Format_ARGB32).scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        return false;
    UserAvatarPtr avatar = database->dbUserAvatar().findByUserId(userId);
    // The operation type depends on whether a row existed before the save, so it is settled here:
    // update for a found avatar, create for a new one.
    qint32 opType = OpTypeUpdate;
    if (!avatar) {
        avatar = std::make_shared<UserAvatar>();
        avatar->setUserId(userId);
        avatar->setCreated(QVDate::now());
        opType = OpTypeCreate;
    }
    avatar->setUpdated(QVDate::now());
    avatar->setImageData(png);
    const bool stored = database->dbUserAvatar().save(avatar);
    // Queued after a successful save, so no operation describes an avatar that the database
    // refused.
    if (stored)
        QVOperation::appendOpOfAvatar(*avatar, opType);
    // Reads the avatar back from the database, so after a failed save the pane shows what is
    // really stored.
    showAvatar();
    if (auto *main = qobject_cast<MainWindowController *>(QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow)))
        if (QVTitleBarControls *controls = main->titleBarControls())
            controls->updateAvatarImageView();
    return stored;
}

void QVPreferenceAccountViewController::chooseAvatar()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    // Cancelling gives an empty path. A file that cannot be decoded gives a null image, which
    // storeAvatar() refuses.
    const QString path = QFileDialog::getOpenFileName(view()->window(), QVLocalizedString("change_avatar"), QDir::homePath(),
                                                      QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (!path.isEmpty())
        storeAvatar(QImage(path));
}

void QVPreferenceAccountViewController::showAvatar()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    const UserAvatarPtr avatar = database ? database->dbUserAvatar().findByUserId(QVUserAccount::currentAccount().userId()) : nullptr;
    QImage image;
    if (avatar)
        image = QVAvatarImageView::decodeAvatar(avatar->imageData());
    // A circle: the picture clipped round, or a dashed ring without one.
    QPixmap picture(96, 96);
    // A new pixmap has undefined contents; the corners outside the circle would show them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 96, 96));
    if (!image.isNull()) {
        painter.setClipPath(circle);
        painter.drawImage(QRect(0, 0, 96, 96), image);
        // Clipping ends before the outline is drawn, otherwise the circle's edge would cut into
        // the line.
        painter.setClipping(false);
    }
    // Black at 20 percent (51 of 255) for the empty ring, and at about 10 percent around a
    // picture.
    QPen pen(QColor(0, 0, 0, image.isNull() ? 51 : 26));
    if (image.isNull())
        pen.setDashPattern({3, 2});
    painter.setPen(pen);
    // The half-pixel inset keeps the one-pixel line wholly inside the 96-pixel picture.
    painter.drawEllipse(QRectF(0.5, 0.5, 95, 95));
    painter.end();
    m_avatarButton->setIcon(QIcon(picture));
    m_avatarCaption->setText(QVLocalizedString(image.isNull() ? "upload_avatar" : "change_avatar"));
    // The two captions differ in width, so the button is sized and centred under the picture again
    // after each change.
    m_avatarCaption->adjustSize();
    m_avatarCaption->move(m_avatarButton->x() + (m_avatarButton->width() - m_avatarCaption->width()) / 2,
                          m_avatarButton->geometry().bottom() + 4);
}

void QVPreferenceAccountViewController::showMailbox(const QString &address)
{
    const bool shown = !address.isEmpty();
    m_addToContact->setVisible(shown);
    m_regenerateButton->setVisible(shown);
    // The address and its two buttons share the row up to 20 from the pane's edge: an address
    // too long for it is shortened in the middle (whole in its tool tip), so the buttons stay in.
    const QFontMetrics metrics(m_mailbox->font());
    // What is left for the text: up to 20 from the right edge, less a gap of 10 and both buttons
    // when they are shown. The buttons must have their final widths by now.
    const int room = view()->width() - 20 - m_mailbox->x() - (shown ? 10 + m_addToContact->width() + m_regenerateButton->width() : 0);
    const QString text = metrics.horizontalAdvance(address) > room ? metrics.elidedText(address, Qt::ElideMiddle, room) : address;
    m_mailbox->setText(text);
    m_mailbox->setToolTip(text == address ? QString() : plainTextToolTip(address));
    // With an address the label shrinks to its text, so that it does not lie under the buttons
    // that follow; without one it takes the whole room.
    m_mailbox->resize(shown ? metrics.horizontalAdvance(text) + 1 : room, m_mailbox->height());
    if (!shown)
        return;
    // Measured from the shown text, which may be the shortened one, and not from the full address.
    const int left = m_mailbox->x() + metrics.horizontalAdvance(text) + 10;
    m_addToContact->move(left, m_mailbox->y() + (m_mailbox->height() - m_addToContact->height()) / 2);
    m_regenerateButton->move(m_addToContact->geometry().right() + 1, m_addToContact->y());
}

QString QVPreferenceAccountViewController::limitedNickname(const QString &text)
{
    // White space is trimmed before the cut, so it does not use up the 30 units at the front.
    // Comparisons pass both sides through here, so added outer spaces do not count as a change.
    return text.trimmed().left(nicknameLimit);
}

int QVPreferenceAccountViewController::daysInMonth(int year, int month)
{
    // The year matters for February: 2024 gives 29 days, 1900 gives 28.
    return QDate(year, month, 1).daysInMonth();
}

void QVPreferenceAccountViewController::build()
{
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("AccountPane"));
    pane->resize(paneWidth, 100);
    int y = topMargin;

    caption(pane, QVLocalizedString("nickname_with_colon"), y, QStringLiteral("nickname"));
    m_nickname = new QLineEdit(pane);
    m_nickname->setObjectName(QStringLiteral("nicknameValue"));
    m_nickname->setFont(paneFont());
    m_nickname->setGeometry(controlLeft, y, 200, rowControlHeight);
    // textEdited is emitted for the user's edits and not for setText(), so the correction does not
    // call this handler again. Testing the trimmed length lets a space at the end stand while the
    // user goes on to the next word.
    connect(m_nickname, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.trimmed().size() > nicknameLimit)
            m_nickname->setText(limitedNickname(text));
    });
    connect(m_nickname, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus, so the text is compared
        // with the filled one before it counts as an edit.
        if (!m_filling && limitedNickname(m_nickname->text()) != limitedNickname(m_filledNickname))
            m_editing = true;
    });
    y += rowHeight;

    caption(pane, QVLocalizedString("gender_with_colon"), y, QStringLiteral("gender"));
    m_gender = new QButtonGroup(pane);
    int x = controlLeft;
    for (int column = 0; column < 2; ++column) {
        auto *radio = new QRadioButton(QVLocalizedString(column == 0 ? "male" : "female"), pane);
        radio->setFont(paneFont());
        radio->adjustSize();
        radio->move(x, y + (rowControlHeight - radio->height()) / 2);
        // The column is the button's id: 0 for male, 1 for female. fill() and saveSettings() rely
        // on these numbers, and checkedId() gives -1 when neither is chosen.
        m_gender->addButton(radio, column);
        x += radio->width() + 16;
    }
    y += rowHeight;

    caption(pane, QVLocalizedString("birthday_with_colon"), y, QStringLiteral("birthday"));
    m_year = new QComboBox(pane);
    m_month = new QComboBox(pane);
    m_day = new QComboBox(pane);
    m_year->setObjectName(QStringLiteral("year"));
    m_month->setObjectName(QStringLiteral("month"));
    m_day->setObjectName(QStringLiteral("day"));
    // The years and months are added before the pop-ups are sized below, so that their widths fit
    // the items.
    initYearItems();
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString::asprintf("%02d", month));
    x = controlLeft;
    for (QComboBox *popup : {m_year, m_month, m_day}) {
        popup->setFont(paneFont());
        popup->setMaxVisibleItems(12);
        popup->adjustSize();
        popup->move(x, y);
        x += popup->width() + 8;
    }
    // The day list is still empty here and was sized without items; its entries have two digits
    // like the months, so it takes their size.
    m_day->resize(m_month->size());
    // activated comes from the user's choice and not from setCurrentIndex(), so filling the pane
    // does not mark the birthday as touched. A new year also rebuilds the days, because of 29
    // February.
    connect(m_year, &QComboBox::activated, this, [this] {
        m_editing = m_birthdayTouched = true;
        resetDayItemsInMonth();
    });
    connect(m_month, &QComboBox::activated, this, [this] {
        m_editing = m_birthdayTouched = true;
        resetDayItemsInMonth();
    });
    connect(m_day, &QComboBox::activated, this, [this] { m_editing = m_birthdayTouched = true; });
    y += rowHeight;

    const std::pair<const char *, QLabel **> rows[] = {{"username_with_colon", &m_username},
                                                       {"account_email_with_colon", &m_email},
                                                       {"task_mailbox_with_colon", &m_mailbox}};
    const char *names[] = {"usernameValue", "accountEmailValue", "taskMailboxValue"};
    int row = 0;
    for (const auto &[key, value] : rows) {
        caption(pane, QVLocalizedString(key), y);
        *value = label(pane, QString(), Qt::AlignLeft, QString::fromLatin1(names[row++]));
        (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*value)->setGeometry(controlLeft, y, paneWidth - controlLeft - 20, rowControlHeight);
        y += rowHeight;
    }
    // These two get a size but no position here; showMailbox() places them after the address and
    // hides them when there is none.
    for (auto [button, key, name] : {std::tuple{&m_addToContact, "add_to_contact", "addToContactButton"},
                                     std::tuple{&m_regenerateButton, "regenerate", "regenerateButton"}}) {
        *button = new QPushButton(QVLocalizedString(key), pane);
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setFont(paneFont());
        (*button)->setFlat(true);
        (*button)->setStyleSheet(QStringLiteral("QPushButton { color: #2a6fc9; border: none; padding: 0 4px; }"));
        (*button)->adjustSize();
    }
    m_avatarButton = new QPushButton(pane);
    m_avatarButton->setObjectName(QStringLiteral("avatarButton"));
    m_avatarButton->setFlat(true);
    m_avatarButton->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    m_avatarButton->setIconSize(QSize(72, 72));
    m_avatarButton->setGeometry(paneWidth - 20 - 72, topMargin, 72, 72);
    m_avatarCaption = new QPushButton(pane);
    m_avatarCaption->setObjectName(QStringLiteral("uploadAvatar"));
    m_avatarCaption->setFlat(true);
    m_avatarCaption->setFont(paneFont());
    m_avatarCaption->setStyleSheet(QStringLiteral("QPushButton { color: #808080; border: none; } QPushButton:pressed { color: #404040; }"));
    connect(m_avatarButton, &QPushButton::clicked, this, [this] { chooseAvatar(); });
    connect(m_avatarCaption, &QPushButton::clicked, this, [this] { chooseAvatar(); });
    connect(m_addToContact, &QPushButton::clicked, this, [this] { addToContacts(); });
    connect(m_regenerateButton, &QPushButton::clicked, this, [this] { regenerateMailbox(); });
    // y is already one row further down, so the argument goes back to the lower edge of the last
    // row.
    y += dividerAbove(pane, y - rowHeight + rowControlHeight);

    m_logout = new QPushButton(QVLocalizedString("logout"), pane);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setFont(paneFont());
    m_logout->adjustSize();
    m_logout->resize(m_logout->width() + 16, m_logout->height());
    m_logout->move((paneWidth - m_logout->width()) / 2, y);
    connect(m_logout, &QPushButton::clicked, this, [this] {
        if (m_signOut)
            m_signOut();
    });
    pane->resize(paneWidth, m_logout->geometry().bottom() + 1 + bottomMargin);
}

void QVPreferenceAccountViewController::initYearItems()
{
    m_year->clear();
    const int current = QVDate::now().toDateTime().date().year();
    for (int year = firstYear; year <= current; ++year)
        m_year->addItem(QString::number(year));
}

void QVPreferenceAccountViewController::resetDayItemsInMonth()
{
    // With nothing selected the index is -1; qMax turns that into the first year or month.
    const int year = firstYear + qMax(0, m_year->currentIndex());
    const int month = 1 + qMax(0, m_month->currentIndex());
    // Read before clear(), which drops the selection.
    const int previous = m_day->currentIndex();
    const int days = daysInMonth(year, month);
    m_day->clear();
    for (int day = 1; day <= days; ++day)
        m_day->addItem(QString::asprintf("%02d", day));
    // A day the new month lacks falls back to the first: going from 31 January to February resets
    // index 30 to day 01, while the 15th stays.
    m_day->setCurrentIndex(previous >= 0 && previous < days ? previous : 0);
}

void QVPreferenceAccountViewController::selectBirthday(const QDate &birthday)
{
    const int year = birthday.year();
    // Years outside the list are clamped: 1850 selects 1900, and a year after the last item
    // selects that last one.
    m_year->setCurrentIndex(year > firstYear ? qMin(year - firstYear, m_year->count() - 1) : 0);
    m_month->setCurrentIndex(birthday.month() - 1);
    // The day list depends on the year and month just selected, so it is rebuilt before the day is
    // chosen.
    resetDayItemsInMonth();
    // Clamped to the length of the list: 29 February 1896 is shown under 1900, whose February has
    // 28 days, so index 27 is selected.
    m_day->setCurrentIndex(qMin(birthday.day(), m_day->count()) - 1);
}

QDate QVPreferenceAccountViewController::selectedBirthday() const
{
    return QDate(firstYear + m_year->currentIndex(), m_month->currentIndex() + 1, m_day->currentIndex() + 1);
}

void QVPreferenceAccountViewController::refresh()
{
    // Discards unsaved input, unlike followAccount(), and resets both edit flags.
    fill(false);
}

void QVPreferenceAccountViewController::followAccount()
{
    fill(true);
}

void QVPreferenceAccountViewController::fill(bool keepUserChanges)
{
    // Keeps the editingFinished handler from taking changes made during the filling for the
    // user's.
    m_filling = true;
    const QVUserAccount &account = QVUserAccount::currentAccount();
    // What the user typed or picked since the pane was filled stays on screen; what it is later
    // compared with is the account as stored now, so the save writes it only where it differs.
    const bool nicknameTyped = keepUserChanges && (m_nickname->isModified() || m_nickname->text() != m_filledNickname);
    // setText() clears the field's modified flag, also when the length limit corrects typed text.
    // The comparison with the filled nickname therefore recognises such an edit as well.
    if (!nicknameTyped)
        m_nickname->setText(account.nickname());
    // Say "A" was filled in, the user typed "B" and a sync stored "C": the field keeps "B" and the
    // baseline becomes "C", so the save writes "B". Had the sync stored "B", there would be
    // nothing to write.
    m_filledNickname = nicknameTyped ? account.nickname() : m_nickname->text();
    m_username->setText(account.accountName());
    m_email->setText(account.email());
    showMailbox(account.emailToTaskAddres());
    showAvatar();
    const int storedGender = account.gender() == QVStrGenderFemale ? 1 : account.gender() == QVStrGenderMale ? 0 : -1;
    const bool genderPicked = keepUserChanges && m_gender->checkedId() != m_filledGender;
    // An account with neither gender leaves the buttons as they are. The baseline below is then
    // the button that is checked, so this state does not look like a change by the user.
    if (!genderPicked && storedGender >= 0)
        m_gender->button(storedGender)->setChecked(true);
    m_filledGender = genderPicked ? storedGender : m_gender->checkedId();
    if (!keepUserChanges || !m_birthdayTouched) {
        const QVDate birthday = account.birthday();
        // Without a valid birthday the lists show 1 January 1980. That date is for display: it is
        // not saved unless the user touches one of the lists.
        selectBirthday(birthday.isValid() ? birthday.toDateTime().date() : QDate(1980, 1, 1));
        m_birthdayTouched = false;
    }
    if (!keepUserChanges)
        m_editing = false;
    m_filling = false;
}

void QVPreferenceAccountViewController::saveSettings()
{
    // What the user changed since the pane was filled goes over the account as it is now: a field
    // another computer changed meanwhile (a sync) keeps that change unless the user changed it too.
    QVUserAccount &account = QVUserAccount::currentAccount();
    const int column = m_gender->checkedId();
    const QString gender = column == 0 ? QVStrGenderMale : column == 1 ? QVStrGenderFemale : QString();
    // No chosen button means no change, so a stored gender is not overwritten with an empty one.
    const bool genderChanged = !gender.isEmpty() && column != m_filledGender;
    const QString nickname = limitedNickname(m_nickname->text());
    const bool nicknameChanged = nickname != limitedNickname(m_filledNickname);
    // Done before the early return too, so that a finished edit does not make a later
    // followAccount() treat the field as still being typed in.
    m_nickname->setModified(false);
    // Without a change the account is not saved and no operation is queued.
    if (!genderChanged && !nicknameChanged && !m_birthdayTouched) {
        m_editing = false;
        return;
    }
    if (nicknameChanged)
        account.setNickname(nickname);
    // The birthday is stored as midnight, local time, of the chosen day.
    if (m_birthdayTouched)
        account.setBirthday(QVDate::fromDateTime(QDateTime(selectedBirthday(), QTime(0, 0))));
    if (genderChanged)
        account.setGender(gender);
    account.save();
    QVOperation::appendOpOfUpdateAccount();
    // The saved values become the new baselines, so a second call without further edits ends at
    // the early return.
    m_filledNickname = m_nickname->text();
    m_filledGender = column;
    m_editing = false;
    m_birthdayTouched = false;
}
