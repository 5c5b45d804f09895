#pragma once

#include "QVNoticesList.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class MainWindowController;
class QVAvatarImageView;
class QVNoticesPopover;
class QVariantAnimation;

// A button drawn by its images: one normally, the other while pressed; paler while disabled.
class QVTitleBarImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QVTitleBarImageButton(QWidget *parent = nullptr);
    void setImages(const QPixmap &normal, const QPixmap &pressed);
    QPixmap image() const { return m_normal; }
    QPixmap pressedImage() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};

// The unread count over the notices button: a narrow image up to 9, a wide one from 10, the count
// as text, three middle dots from 100. It takes no clicks: they reach the button under it.
class QVNoticeBadge : public QWidget
{
    Q_OBJECT
public:
    explicit QVNoticeBadge(qint64 count, QWidget *parent = nullptr);
    qint64 count() const { return m_count; }
    QString text() const { return textOfCount(m_count); }
    QString imageName() const { return imageNameOfCount(m_count); }

    // "1" … "99", then "···" (three U+00B7).
    static QString textOfCount(qint64 count);
    static QString imageNameOfCount(qint64 count);
    // Where the count is written in the 23 × 24 badge (y down).
    static QRectF textFrame();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_count;
};

// The three controls at the right end of the main window's title bar, which no page hides: the
// search button with its search field, the notices button with its unread badge and popover, and
// the account button with the user's avatar. Only the search text reaches the top page
// (QVToolbarDelegate::toolbarSearchFieldDidChange, trimmed). It keeps the notices in step with
// the store: new unread notices are announced once per batch (newNoticesAnnounced), the highest
// sequence number announced kept in the sync information (QVKeyLocalMaxNoticeUSN, unsigned
// 64-bit), and the unread ones counted on the badge. Every control keeps its distance to the
// title bar's right edge. Made by the main window's build; main thread only.
class QVTitleBarControls : public QObject, public QVNoticesListDelegate
{
    Q_OBJECT
public:
    static constexpr int searchAnimationMilliseconds = 200;
    static constexpr int searchFieldOpenWidth = 220;
    static constexpr int avatarSide = 28;
    // The ring of the avatar: fainter around a picture than around a letter.
    static constexpr qreal pictureRingAlpha = 0.1;
    static constexpr qreal letterRingAlpha = 0.2;

    // Builds the controls into the controller's title bar, in the build's order: the notices
    // popover, the search button and field, the notices button, the account button.
    explicit QVTitleBarControls(MainWindowController *controller);
    ~QVTitleBarControls() override;

    // Frames in the title bar (y down) for a title bar `width` wide. The design gives them with y
    // counted up from the bar's bottom edge; they are turned over here.
    static QRectF searchButtonFrame(qreal width);
    static QRectF closedSearchFieldFrame(qreal width);
    static QRectF openSearchFieldFrame(qreal width);
    static QRectF noticeButtonFrame(qreal width);
    static QRectF noticeBadgeFrame(qreal width);
    static QRectF avatarButtonFrame(qreal width);

    // ---- Search ----
    QAbstractButton *searchBtn() const { return m_searchBtn; }
    QLineEdit *searchField() const { return m_searchField; }
    // Opens the field (0.2 s); the field takes the keyboard when it is open.
    void showSearchField();
    // Closes the field (0.2 s), emptying it; a page that was told a text hears the empty one.
    void hideSearchField();
    // Tells the top page the field's text, trimmed at both ends (when the page answers it).
    void searchFieldTextDidChanged();
    // Keeps the trimmed text in lastSearchString and empties the field without telling the page.
    void cleanSearchHistory();
    QString lastSearchString() const { return m_lastSearchString; }
    // Open: shown, as wide as it opens, the button hidden (once its opening has ended).
    bool isSearchFieldOpen() const;

    // ---- Notices ----
    QAbstractButton *noticeBtn() const { return m_noticeBtn; }
    // The badge while one shows, else null.
    QVNoticeBadge *noticeBadge() const { return m_noticeBadge; }
    QVNoticesPopover *popover() const { return m_popover; }
    // Makes the popover once; reloads its list and sets its offset.
    void initNoticePopover();
    // Announces new unread notices, then brings the badge and the list up to date.
    void refreshNotice();
    void showNewNotice(qint64 count);
    void showNoticeBadge(qint64 count);
    // Marks every unread notice read, through the notice rules.
    void readAllNotice();
    // The notices button's action: closes the open popover, or opens it with every notice read.
    void toggleNoticePopover();
    // The announcement's text: the count and the word for one or more.
    static QString newNoticeMessage(qint64 count);

    // QVNoticesListDelegate.
    void noticesListDidDeleteAllNotice() override;
    void noticesListRequestViewItem(const QVObjectPtr &item) override;

    // ---- Account ----
    QAbstractButton *avatarBtn() const { return m_avatarBtn; }
    QVAvatarImageView *avatarImageView() const { return m_avatarImageView; }
    // The account button's picture, as drawn last (PNG-encoded and read back).
    QImage avatarImage() const { return m_avatarImage; }
    // Draws the account button's picture: the stored picture of the signed-in user, else the
    // first letter of the nickname or e-mail, in a ring.
    void updateAvatarImageView();
    void showAccountPreference();
    // The letter shown without a picture: the first character (as the reader sees it) of the
    // nickname, else of the e-mail, upper-cased; empty when both are empty.
    static QString avatarLetter(const QString &nickname, const QString &email);

Q_SIGNALS:
    // New notices to show as a notice of the desktop.
    void newNoticesAnnounced(const QString &title, const QString &message);
    // The account button was clicked: the Account pane of the preferences should open.
    void accountPreferencesRequested();
    // The field's opening or closing animation ended.
    void searchFieldOpened();
    void searchFieldClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void presentSearchField();
    void presentNoticeBtn();
    void presentAvatarImageView();
    void animateSearchField(const QRectF &to, bool opening);
    void searchFieldEditingFinished();
    qreal barWidth() const;
    qint64 listItemCount() const;

    MainWindowController *m_controller;
    QWidget *m_titleBar;
    QVTitleBarImageButton *m_searchBtn = nullptr;
    QLineEdit *m_searchField = nullptr;
    QVTitleBarImageButton *m_noticeBtn = nullptr;
    QPointer<QVNoticeBadge> m_noticeBadge;
    QVNoticesPopover *m_popover = nullptr;
    QVTitleBarImageButton *m_avatarBtn = nullptr;
    QVAvatarImageView *m_avatarImageView = nullptr;   // never on screen; renders the avatar
    QImage m_avatarImage;
    QPointer<QVariantAnimation> m_searchAnimation;
    QString m_lastSearchString;
    bool m_closingSearchField = false;
};
