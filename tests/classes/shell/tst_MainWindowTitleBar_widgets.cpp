// The right end of the main window's title bar: the search field (opening, closing and the texts
// the top page hears), the notices (one announcement per batch of new notices with the announced
// sequence number kept, unsigned; the badge; the popover that marks every notice read) and the
// account button's avatar letter.

#include "ShellTestFixture.h"

#include "KWNavigationController.h"
#include "MainWindowController.h"
#include "Notice.h"
#include "QVAvatarImageView.h"
#include "QVBarLayout.h"
#include "QVDBNotice.h"
#include "QVDBUserAvatar.h"
#include "QVKeys.h"
#include "QVMainWindow.h"
#include "QVNoticesList.h"
#include "QVNoticesPopover.h"
#include "QVPropertyList.h"
#include "QVTitleBarControls.h"
#include "QVToolbarDelegate.h"
#include "QVAttributedString.h"

#include <QLabel>
#include "QVUserAccount.h"
#include "QVWindowContentFactory.h"
#include "UserAvatar.h"

#include <QBuffer>
#include <QLineEdit>
#include <QSignalSpy>

#include "QVSearchResultViewController.h"

#include <limits>

using namespace ShellTest;

namespace {
// A page that records the search texts it hears.
class SearchPage : public KWViewController, public QVToolbarDelegate
{
    Q_OBJECT
public:
    bool answers = true;
    QStringList heard;
    QStringList toolbarAllowedItemIdentifiers(const QString &) override { return {}; }
    bool toolbarAnswers(QVToolbarAction action) const override
    {
        return answers && action == QVToolbarAction::SearchFieldDidChange;
    }
    void toolbarSearchFieldDidChange(QWidget *, const QString &text) override { heard << text; }
};

// A page whose title bar shows a count title.
class TitledPage : public SearchPage
{
    Q_OBJECT
public:
    QStringList toolbarAllowedItemIdentifiers(const QString &bar) override
    {
        return bar == QVToolbarIdentifierTop ? QStringList{QVToolbarItemIdentifierTitleLabel} : QStringList{};
    }
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &) override
    {
        return QVAttributedString(QStringLiteral("12 items in this list"));
    }
};
} // namespace

namespace {
// A notices list that counts its notices in the store.
class FakeNoticesList : public KWViewController, public QVNoticesList
{
    Q_OBJECT
public:
    FakeNoticesList() { view()->resize(300, 200); }
    qsizetype items = 0;
    qint64 unread = -1;
    int reloads = 0;
    void setNoticesListDelegate(QVNoticesListDelegate *) override {}
    void reloadData() override
    {
        ++reloads;
        items = QVDatabase::current()->dbNotice().findWithMaxCount(50).size();
    }
    qsizetype itemCount() const override { return items; }
    void setUnreadCount(qint64 count) override { unread = count; }
};

class NoticesFactory : public QVWindowContentFactory
{
public:
    KWViewControllerPtr makeNoticesList() override { return std::make_shared<FakeNoticesList>(); }
};

constexpr quint64 k2p63 = quint64(1) << 63;

NoticePtr storeNotice(quint64 usn, const QString &title = QStringLiteral("Hello"))
{
    auto notice = std::make_shared<Notice>();
    notice->setUuid(newUuid());
    notice->setType(QVStrNoticeTypeSystem);
    notice->setTitle(title);
    notice->setSerialNo(usn);
    notice->setCreated(QVDate::now());
    notice->setUpdated(QVDate::now());
    return QVDatabase::current()->dbNotice().save(notice, true) ? notice : nullptr;
}

std::shared_ptr<QVPropertyList> syncInfo()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
}

QRect frameIn(const QWidget *bar, const QWidget *item)
{
    return QVBarLayout::widgetRect(QVBarLayout::of(const_cast<QWidget *>(bar))->frame(item));
}

bool showWindow(MainWindowController &controller)
{
    controller.mainWindow()->resize(1000, 660);
    controller.mainWindow()->show();
    controller.mainWindow()->activateWindow();
    return QTest::qWaitForWindowActive(controller.mainWindow())
           && QTest::qWaitFor([&] { return controller.titleBar()->width() == 1000; });
}
} // namespace

class TestMainWindowTitleBar : public QObject
{
    Q_OBJECT

    QString m_databasePath;

    static QVTitleBarControls *controls(MainWindowController &controller) { return controller.titleBarControls(); }

    static bool openSearch(MainWindowController &controller)
    {
        QVTitleBarControls *bar = controls(controller);
        QSignalSpy opened(bar, &QVTitleBarControls::searchFieldOpened);
        QTest::mouseClick(bar->searchBtn(), Qt::LeftButton);
        return opened.wait(2000) && bar->isSearchFieldOpen();
    }

    static std::shared_ptr<SearchPage> pushSearchPage(MainWindowController &controller,
                                                      std::shared_ptr<SearchPage> page = std::make_shared<SearchPage>())
    {
        controller.rightViewNavigationCtrl()->pushViewController(page, false);
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_databasePath = openFreshDatabase();
        QVERIFY(!m_databasePath.isEmpty());
    }

    void init()
    {
        execPlain(m_databasePath, QStringLiteral("delete from znotice"));
        execPlain(m_databasePath, QStringLiteral("delete from ZOperationLogs"));
        syncInfo()->removeObjectForKey(QVKeyLocalMaxNoticeUSN);
        QVERIFY(syncInfo()->synchronize());
    }

    void cleanup() { QVWindowContentFactory::install(nullptr); }

    // ---- Search ----

    // The button opens the field to its open frame and hides; Escape without typing closes it
    // again and the page hears nothing.
    void searchOpensAndEscapeClosesSilently()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        const auto page = pushSearchPage(controller);
        QVTitleBarControls *bar = controls(controller);
        QCOMPARE(frameIn(controller.titleBar(), bar->searchField()), QRect(1000 - 123, 7, 0, 22));
        QVERIFY(bar->searchField()->isHidden());
        QVERIFY(openSearch(controller));
        QCOMPARE(frameIn(controller.titleBar(), bar->searchField()), QRect(1000 - 343, 7, 220, 22));
        QVERIFY(bar->searchBtn()->isHidden());
        QTRY_VERIFY(bar->searchField()->hasFocus());

        QSignalSpy closed(bar, &QVTitleBarControls::searchFieldClosed);
        QTest::keyClick(bar->searchField(), Qt::Key_Escape);
        QVERIFY(closed.wait(2000));
        QVERIFY(bar->searchField()->isHidden());
        QVERIFY(!bar->searchBtn()->isHidden());
        QCOMPARE(frameIn(controller.titleBar(), bar->searchField()), QRect(1000 - 123, 7, 0, 22));
        QCOMPARE(page->heard, QStringList());
    }

    // The controls sit in the 36-point strip where the design puts them counting y up from its
    // bottom edge: the 20-point buttons 9 from the top, the badge 1, the account button 4.
    void controlsInTheStrip()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controls(controller);
        QCOMPARE(frameIn(controller.titleBar(), bar->searchBtn()), QRect(1000 - 143, 9, 20, 20));
        QCOMPARE(frameIn(controller.titleBar(), bar->noticeBtn()), QRect(1000 - 107, 9, 20, 20));
        QCOMPARE(frameIn(controller.titleBar(), bar->avatarBtn()), QRect(1000 - 69, 4, 28, 28));
    }

    // The count title keeps clear of the search control: centred in a wide window, moved left
    // of the open field in the narrowest one, and centred again once the field closes.
    void countTitleClearOfTheSearch()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        pushSearchPage(controller, std::make_shared<TitledPage>());
        QLabel *title = controller.titleLabel();
        QTRY_VERIFY(title->isVisible());
        const auto textRight = [&] {
            return title->mapTo(controller.titleBar(), QPoint(0, 0)).x() + title->width() / 2
                   + title->sizeHint().width() / 2;
        };
        const auto centred = [&] {
            return qAbs(title->geometry().center().x() - controller.topBtmView()->width() / 2) <= 1;
        };
        QTRY_VERIFY(centred());
        controller.mainWindow()->resize(720, 660);
        QTRY_COMPARE(controller.titleBar()->width(), 720);
        QVERIFY(openSearch(controller));
        QVTitleBarControls *bar = controls(controller);
        QTRY_VERIFY2(textRight() <= bar->searchField()->x() - 10,
                     qPrintable(QStringLiteral("%1 > %2").arg(textRight()).arg(bar->searchField()->x() - 10)));
        QSignalSpy closed(bar, &QVTitleBarControls::searchFieldClosed);
        bar->hideSearchField();
        QVERIFY(closed.wait(2000));
        QTRY_VERIFY(textRight() <= bar->searchBtn()->x() - 10);
        controller.mainWindow()->resize(1000, 660);
        QTRY_VERIFY(centred());
    }

    // A word typed between blanks reaches the page alone; closing after it sends one empty text.
    void typedWordIsTrimmedAndClosingSendsEmpty()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        const auto page = pushSearchPage(controller);
        QVTitleBarControls *bar = controls(controller);
        QVERIFY(openSearch(controller));
        QTest::keyClicks(bar->searchField(), QStringLiteral("  milk  "));
        QCOMPARE(page->heard.last(), QStringLiteral("milk"));
        for (const QString &heard : std::as_const(page->heard))
            QCOMPARE(heard, heard.trimmed());
        const qsizetype before = page->heard.size();

        QSignalSpy closed(bar, &QVTitleBarControls::searchFieldClosed);
        QTest::keyClick(bar->searchField(), Qt::Key_Escape);
        QCOMPARE(page->heard.size(), before + 1);
        QCOMPARE(page->heard.last(), QString());
        QCOMPARE(bar->searchField()->text(), QString());
        QVERIFY(closed.wait(2000));
        QCOMPARE(page->heard.size(), before + 1);
    }

    // Ending the edit (Return, or the keyboard leaving the field) closes a field holding only
    // blanks and keeps one holding any other character.
    void endingTheEditClosesABlankField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<bool>("closes");
        QTest::newRow("blanks, Return") << QStringLiteral("   ") << true << true;
        QTest::newRow("nothing, Return") << QString() << true << true;
        QTest::newRow("word, Return") << QStringLiteral(" x ") << true << false;
        QTest::newRow("blanks, focus leaves") << QStringLiteral("  ") << false << true;
        QTest::newRow("nothing, focus leaves") << QString() << false << true;
        QTest::newRow("word, focus leaves") << QStringLiteral("tea") << false << false;
    }
    void endingTheEditClosesABlankField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byReturn);
        QFETCH(bool, closes);
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        pushSearchPage(controller);
        QVTitleBarControls *bar = controls(controller);
        QVERIFY(openSearch(controller));
        QTRY_VERIFY(bar->searchField()->hasFocus());
        QTest::keyClicks(bar->searchField(), typed);
        QSignalSpy closed(bar, &QVTitleBarControls::searchFieldClosed);
        if (byReturn) {
            QTest::keyClick(bar->searchField(), Qt::Key_Return);
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QCoreApplication::sendEvent(bar->searchField(), &out);
        }
        if (closes) {
            QVERIFY(closed.wait(2000));
            QVERIFY(bar->searchField()->isHidden());
        } else {
            QVERIFY(bar->isSearchFieldOpen());
            QCOMPARE(bar->searchField()->text(), typed);
        }
    }

    // Another page shown empties the field without telling it and keeps the trimmed text; the
    // search results keep the field's text. A page that does not answer the search hears nothing.
    void pageChangeEmptiesTheFieldSilently()
    {
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        const auto first = pushSearchPage(controller);
        QVTitleBarControls *bar = controls(controller);
        QVERIFY(openSearch(controller));
        QTest::keyClicks(bar->searchField(), QStringLiteral(" milk "));

        controller.rightViewNavigationCtrl()->pushViewController(
            std::make_shared<QVSearchResultViewController>(QRect(0, 0, 500, 400), QStringLiteral("milk")), false);
        QCOMPARE(bar->searchField()->text(), QStringLiteral(" milk "));

        const auto second = pushSearchPage(controller);
        QCOMPARE(bar->searchField()->text(), QString());
        QCOMPARE(bar->lastSearchString(), QStringLiteral("milk"));
        QCOMPARE(second->heard, QStringList());
        QVERIFY(bar->isSearchFieldOpen());

        second->answers = false;
        QTest::keyClicks(bar->searchField(), QStringLiteral("tea"));
        QCOMPARE(second->heard, QStringList());
    }

    // ---- Notices ----

    // One announcement per batch of new unread notices, with the count and the word for one or
    // more; the highest sequence number announced is kept (unsigned, above 2^63 too, also in the
    // file), so that the next refresh announces nothing.
    void newNoticesAnnouncedOncePerBatch_data()
    {
        QTest::addColumn<bool>("hasStored");
        QTest::addColumn<quint64>("stored");
        QTest::addColumn<QList<quint64>>("usns");
        QTest::addColumn<QString>("message");   // none: no announcement
        QTest::addColumn<quint64>("kept");
        const quint64 max = std::numeric_limits<quint64>::max();
        QTest::newRow("none stored, three new") << false << quint64(0) << QList<quint64>{5, 9, 7}
                                                << QStringLiteral("3 new notices") << quint64(9);
        QTest::newRow("one above the stored") << true << quint64(7) << QList<quint64>{5, 7, 8}
                                              << QStringLiteral("1 new notice") << quint64(8);
        QTest::newRow("none above the stored") << true << quint64(9) << QList<quint64>{5, 9} << QString() << quint64(9);
        QTest::newRow("above 2^63") << true << k2p63 + 5 << QList<quint64>{k2p63 + 3, k2p63 + 9, k2p63 + 7}
                                    << QStringLiteral("2 new notices") << k2p63 + 9;
        QTest::newRow("across 2^63") << true << k2p63 - 1 << QList<quint64>{k2p63 - 2, k2p63, max}
                                     << QStringLiteral("2 new notices") << max;
        QTest::newRow("small numbers below a stored one above 2^63")
            << true << k2p63 + 1 << QList<quint64>{3, k2p63} << QString() << k2p63 + 1;
    }
    void newNoticesAnnouncedOncePerBatch()
    {
        QFETCH(bool, hasStored);
        QFETCH(quint64, stored);
        QFETCH(QList<quint64>, usns);
        QFETCH(QString, message);
        QFETCH(quint64, kept);
        if (hasStored) {
            syncInfo()->setUnsignedInteger(stored, QVKeyLocalMaxNoticeUSN);
            QVERIFY(syncInfo()->synchronize());
        }
        for (quint64 usn : usns)
            QVERIFY(storeNotice(usn));
        MainWindowController controller;
        QSignalSpy announced(controls(controller), &QVTitleBarControls::newNoticesAnnounced);
        controls(controller)->refreshNotice();
        if (message.isNull()) {
            QCOMPARE(announced.count(), 0);
        } else {
            QCOMPARE(announced.count(), 1);
            QCOMPARE(announced.at(0).at(0).toString(), QStringLiteral("New Notice"));
            QCOMPARE(announced.at(0).at(1).toString(), message);
        }
        QCOMPARE(syncInfo()->unsignedIntegerForKey(QVKeyLocalMaxNoticeUSN), kept);
        controls(controller)->refreshNotice();
        QCOMPARE(announced.count(), message.isNull() ? 0 : 1);
        // The number is in the file: a store read again from it holds the same.
        QVPropertyList::sharedInstanceReset();
        QCOMPARE(syncInfo()->unsignedIntegerForKey(QVKeyLocalMaxNoticeUSN), kept);
    }

    // The badge: the narrow image up to 9, the wide one from 10, three middle dots from 100;
    // none for 0.
    void badgeTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("image");
        const QString narrow = QStringLiteral("icon-top-numbadge1");
        const QString wide = QStringLiteral("icon-top-numbadge2");
        QTest::newRow("0") << qint64(0) << QString() << QString();
        QTest::newRow("1") << qint64(1) << QStringLiteral("1") << narrow;
        QTest::newRow("9") << qint64(9) << QStringLiteral("9") << narrow;
        QTest::newRow("10") << qint64(10) << QStringLiteral("10") << wide;
        QTest::newRow("42") << qint64(42) << QStringLiteral("42") << wide;
        QTest::newRow("99") << qint64(99) << QStringLiteral("99") << wide;
        QTest::newRow("100") << qint64(100) << QStringLiteral("\u00B7\u00B7\u00B7") << wide;
        QTest::newRow("150") << qint64(150) << QStringLiteral("\u00B7\u00B7\u00B7") << wide;
    }
    void badgeTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QFETCH(QString, image);
        MainWindowController controller;
        QVTitleBarControls *bar = controls(controller);
        bar->showNoticeBadge(5);
        bar->showNoticeBadge(count);
        QCOMPARE(controller.titleBar()->findChildren<QVNoticeBadge *>().size(), count > 0 ? 1 : 0);
        if (count == 0) {
            QVERIFY(!bar->noticeBadge());
            return;
        }
        QCOMPARE(bar->noticeBadge()->text(), text);
        QCOMPARE(bar->noticeBadge()->imageName(), image);
        const qreal w = QVBarLayout::of(controller.titleBar())->holderSize().width();
        QCOMPARE(frameIn(controller.titleBar(), bar->noticeBadge()), QRect(int(w) - 107 + 8, 1, 23, 24));
        QCOMPARE(QVNoticeBadge::textFrame(), QRectF(0, 3, 23, 16));
    }

    // A refresh counts the unread notices on the badge; notices read or deleted do not count.
    void refreshCountsUnreadOnTheBadge()
    {
        QVERIFY(storeNotice(1) && storeNotice(2) && storeNotice(3));
        const NoticePtr read = storeNotice(4);
        read->setRead(QVDate::now());
        QVERIFY(QVDatabase::current()->dbNotice().updateReadStatus(read));
        MainWindowController controller;
        QVTitleBarControls *bar = controls(controller);
        bar->refreshNotice();
        QVERIFY(bar->noticeBadge());
        QCOMPARE(bar->noticeBadge()->text(), QStringLiteral("3"));
        execPlain(m_databasePath, QStringLiteral("update znotice set zread = 1"));
        bar->refreshNotice();
        QVERIFY(!bar->noticeBadge());
    }

    // Opening the popover removes the badge and marks every unread notice read (each with its
    // read operation); a second click closes it. Empty, it is placed with the small offset.
    void popoverMarksAllRead()
    {
        const NoticePtr first = storeNotice(1);
        const NoticePtr second = storeNotice(2);
        QVERIFY(first && second);
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controls(controller);
        bar->refreshNotice();
        QVERIFY(bar->noticeBadge());

        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        // It opens under the title bar, clear of the account picture beside the button.
        QCOMPARE(bar->popover()->window()->y(), controller.titleBar()->mapToGlobal(QPoint(0, controller.titleBar()->height())).y());
        QVERIFY(!bar->noticeBadge());
        QCOMPARE(QVDatabase::current()->dbNotice().countOfUnreadNotice(), qint64(0));
        QCOMPARE(operationCount(first->uuid(), 110), qint64(1));
        QCOMPARE(operationCount(second->uuid(), 110), qint64(1));
        QCOMPARE(bar->popover()->offset(), QVNoticesPopover::offsetWithoutItems);

        bar->toggleNoticePopover();
        QVERIFY(!bar->popover()->isShown());
    }

    // With the popover open over a list of notices, notices that arrive are read at once and no
    // badge shows; the list hears the count and reloads.
    void openPopoverReadsArrivingNotices()
    {
        NoticesFactory factory;
        QVWindowContentFactory::install(&factory);
        QVERIFY(storeNotice(1));
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controls(controller);
        bar->toggleNoticePopover();
        QVERIFY(bar->popover()->isShown());
        QCOMPARE(bar->popover()->offset(), QVNoticesPopover::offsetWithItems);
        auto *list = dynamic_cast<FakeNoticesList *>(bar->popover()->list());
        QVERIFY(list);

        const NoticePtr arrived = storeNotice(2);
        QSignalSpy announced(bar, &QVTitleBarControls::newNoticesAnnounced);
        bar->refreshNotice();
        QCOMPARE(announced.count(), 1);
        QVERIFY(!bar->noticeBadge());
        QCOMPARE(QVDatabase::current()->dbNotice().countOfUnreadNotice(), qint64(0));
        QCOMPARE(operationCount(arrived->uuid(), 110), qint64(1));
        QCOMPARE(list->unread, qint64(1));
        QCOMPARE(list->items, qsizetype(2));
    }

    // ---- Account ----

    // The letter without a picture: the first character as read (accents and characters outside
    // the basic plane whole) of the nickname, else of the e-mail, upper-cased.
    void avatarLetters_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("checkMiddle");   // the letter is one the test's fonts draw
        QTest::newRow("nickname") << QStringLiteral("ann") << QStringLiteral("zed@example.com") << QStringLiteral("A") << true;
        QTest::newRow("e-mail") << QString() << QStringLiteral("zed@example.com") << QStringLiteral("Z") << true;
        QTest::newRow("accented") << QStringLiteral("\u00E9mile") << QString() << QStringLiteral("\u00C9") << true;
        QTest::newRow("combining accent") << QStringLiteral("e\u0301mile") << QString() << QStringLiteral("E\u0301") << true;
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001D4D0lice") << QString()
                                                 << QStringLiteral("\U0001D4D0") << false;
        QTest::newRow("neither") << QString() << QString() << QString() << true;
    }
    void avatarLetters()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, email);
        QFETCH(QString, letter);
        QFETCH(bool, checkMiddle);
        QCOMPARE(QVTitleBarControls::avatarLetter(nickname, email), letter);
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QString());
        account.setNickname(nickname);
        account.setEmail(email);
        MainWindowController controller;
        QVTitleBarControls *bar = controls(controller);
        QCOMPARE(bar->avatarImageView()->title(), letter);
        const QImage image = bar->avatarImage();
        QCOMPARE(image.deviceIndependentSize(), QSizeF(28, 28));
        // The ring is drawn; the middle shows the letter or nothing.
        QVERIFY(image.pixelColor(image.width() / 2, 1).alpha() > 0);
        bool middleDrawn = false;
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                middleDrawn = middleDrawn || image.pixelColor(x, y).alpha() > 0;
        }
        if (checkMiddle)
            QCOMPARE(middleDrawn, !letter.isEmpty());
    }

    // A stored picture of the signed-in user wins over the letter; a sync brings a new one. The
    // service's pictures are decoded as PNG or JPEG only: an SVG (a document the SVG reader would
    // fetch and lay out) or another format leaves the letter.
    void avatarPictureAfterSync_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("shown");
        QTest::newRow("PNG") << QByteArray("PNG") << true;
        QTest::newRow("JPEG") << QByteArray("JPEG") << true;
        QTest::newRow("SVG") << QByteArray("SVG") << false;
        QTest::newRow("BMP") << QByteArray("BMP") << false;
        QTest::newRow("ICO") << QByteArray("ICO") << false;
    }
    void avatarPictureAfterSync()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, shown);
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("user-") + QString::fromLatin1(format));
        account.setNickname(QStringLiteral("ann"));
        MainWindowController controller;
        QVTitleBarControls *bar = controls(controller);
        QCOMPARE(bar->avatarImage().pixelColor(28, 28).red() > 200, false);

        QByteArray picture;
        if (format == "SVG") {
            picture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                      R"(<rect width="64" height="64" fill="#ff0000"/></svg>)";
            QVERIFY(!QImage::fromData(picture).isNull());   // a reader that guesses takes it
        } else {
            QImage red(64, 64, QImage::Format_RGB32);
            red.fill(Qt::red);
            QBuffer buffer(&picture);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(red.save(&buffer, format.constData(), 100));
        }
        auto avatar = std::make_shared<UserAvatar>();
        avatar->setUserId(account.userId());
        avatar->setImageData(picture);
        QVERIFY(QVDatabase::current()->dbUserAvatar().save(avatar));
        controller.applicationDidSyncData(QVShellSyncResult{});
        const QColor middle = bar->avatarImage().pixelColor(28, 28);
        QCOMPARE(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60, shown);
        QCOMPARE(bar->avatarImageView()->glyphImage(), !shown);
        account.setUserId(QString());
    }
};

QUORVA_TEST_MAIN(TestMainWindowTitleBar)
#include "tst_MainWindowTitleBar_widgets.moc"
