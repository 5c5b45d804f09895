#pragma once

#include "KWViewController.h"
#include "QVPreferencePane.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QImage;
class QPushButton;

// The Account pane: nickname, gender and birthday (edited, written to the account and queued for
// upload when the preferences close), the user name, e-mail and task mailbox (shown), and the
// sign-out button.
//
// Only what the user changed since the pane was filled is written, over the account as it is then
// (a nickname or gender synced from another computer meanwhile stays, and the open pane shows it): the birthday lists are
// read back only when one of them was changed, so an account without a birthday (shown as
// 1980-01-01) or with one before 1901 (shown as 1900) keeps what it has.
class QVPreferenceAccountViewController : public KWViewController, public QVPreferencePane
{
    Q_OBJECT
public:
    QVPreferenceAccountViewController();

    // Shows the account again.
    void refresh() override;
    // The account changed under the pane (a sync brought another computer's settings): the fields
    // the user has not changed since they were filled show the stored values; a nickname being
    // typed, a gender picked or a birthday chosen and not yet saved stays.
    void followAccount();
    // Writes the edits (nothing without any) and queues one account update.
    void saveSettings() override;

    // The nickname as stored: trimmed, at most 30 characters.
    static QString limitedNickname(const QString &text);
    // The days of a month of a year, 1-based month.
    static int daysInMonth(int year, int month);

    // The task mailbox as a vCard whose UID is kept in the settings store under
    // QVKeyTaskEmailUniqueId (made on the first add), so a second add rewrites the same card.
    static QString taskMailboxCard(const QString &uid, const QString &name, const QString &address);
    // Add to contacts: writes the card into the user's folder and hands it to the desktop's
    // contacts handler (the opener, which answers whether one took it). False when nothing was
    // written or opened.
    bool addToContacts();
    void setCardOpener(std::function<bool(const QString &path)> opener) { m_openCard = std::move(opener); }
    // Regenerate: the service is asked for a new mailbox off the main thread while the pane is
    // inert; a new address is shown and stored in the account file, a failure alerted.
    void regenerateMailbox();
    void setMailboxRegenerator(std::function<std::optional<QString>()> regenerator) { m_regenerate = std::move(regenerator); }
    void setAlerter(std::function<void(const QString &)> alerter) { m_alert = std::move(alerter); }
    QPushButton *addToContactButton() const { return m_addToContact; }
    QPushButton *regenerateButton() const { return m_regenerateButton; }

    // The avatar: a picked image scaled smoothly to 96 × 96, stored as PNG in the user's avatar
    // row (created or updated) and queued for upload; the title bar's picture is redrawn. False
    // when the image is empty or the row could not be stored (nothing is queued then).
    bool storeAvatar(const QImage &image);
    // The avatar button: a file dialog of images, then storeAvatar.
    void chooseAvatar();
    QPushButton *avatarButton() const { return m_avatarButton; }
    QPushButton *avatarCaption() const { return m_avatarCaption; }

    // What the sign-out button runs (the application's sign-out, queued, unless set).
    void setSignOutHandler(std::function<void()> handler) { m_signOut = std::move(handler); }

    QLineEdit *nicknameValue() const { return m_nickname; }
    QButtonGroup *genderGroup() const { return m_gender; }
    QComboBox *yearPopup() const { return m_year; }
    QComboBox *monthPopup() const { return m_month; }
    QComboBox *dayPopup() const { return m_day; }
    QLabel *usernameValue() const { return m_username; }
    QLabel *accountEmailValue() const { return m_email; }
    QLabel *taskMailboxValue() const { return m_mailbox; }
    QPushButton *logoutButton() const { return m_logout; }
    bool isEditing() const { return m_editing; }

Q_SIGNALS:
    // A regeneration came back; `stored` tells whether a new address was stored.
    void mailboxRegenerated(bool stored);

private:
    void showMailbox(const QString &address);
    void showAvatar();
    void build();
    // The account into the pane; with `keepUserChanges` the fields the user changed keep that.
    void fill(bool keepUserChanges);
    void initYearItems();
    void resetDayItemsInMonth();
    void selectBirthday(const QDate &birthday);
    QDate selectedBirthday() const;

    QLineEdit *m_nickname = nullptr;
    QButtonGroup *m_gender = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_day = nullptr;
    QLabel *m_username = nullptr;
    QLabel *m_email = nullptr;
    QLabel *m_mailbox = nullptr;
    QPushButton *m_logout = nullptr;
    QPushButton *m_addToContact = nullptr;
    QPushButton *m_avatarButton = nullptr;
    QPushButton *m_avatarCaption = nullptr;
    QPushButton *m_regenerateButton = nullptr;
    std::function<bool(const QString &)> m_openCard;
    std::function<std::optional<QString>()> m_regenerate;
    std::function<void(const QString &)> m_alert;
    bool m_editing = false;
    bool m_birthdayTouched = false;
    // The nickname and gender column (-1: none) the pane was filled with or last saved.
    QString m_filledNickname;
    int m_filledGender = -1;
    bool m_filling = false;
    std::function<void()> m_signOut;
};
