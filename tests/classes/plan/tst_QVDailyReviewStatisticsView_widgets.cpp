// The day's statistics picture and its sharing panel: button order per interface language, what a
// button hands on, the picture without the share button, one sharing panel at a time.

#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "DailyReview.h"
#include "KWCellButton.h"
#include "KWImageButton.h"
#include "KWUtilities.h"
#include "QVDailyReviewStatisticsView.h"
#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVSharingViewController.h"
#include "TaskReviewInfo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

// Three finished tasks for the time section: one under its estimate (45 of 90), one over it (150
// of 120) and one with no time spent, so the drawing meets each case.
std::shared_ptr<DailyReview> sampleReview()
{
    auto review = std::make_shared<DailyReview>();
    QList<TaskReviewInfoPtr> list;
    const qint64 times[][2] = {{90, 45}, {120, 150}, {30, 0}};
    for (const auto &time : times) {
        auto info = std::make_shared<TaskReviewInfo>();
        info->setCompleted(QVDate::fromTimeIntervalSince1970(1700000000));
        info->setEstimatedTime(time[0]);
        info->setSpentTime(time[1]);
        list.append(info);
    }
    review->setTasksReviewInfo(list);
    return review;
}

// The picture 600 wide on a page, for the counts and the sample record.
struct StatisticsPage
{
    // The view is a child of the page but also a member. Declared second, it is destroyed first
    // and takes itself off the page; the other way round the page would try to delete it.
    QWidget page;
    QVDailyReviewStatisticsView view{QRect(20, 40, 600, 1110), &page};
    StatisticsPage(qint64 completed, qint64 uncompleted, qint64 deferred)
    {
        page.resize(640, 1200);
        view.setCompletedCount(completed);
        view.setUncompletedCount(uncompleted);
        view.setDeferredCount(deferred);
        view.setPerformance(sampleReview());
    }
};

// Every pixel of the region has the colour.
bool regionIs(const QImage &image, const QRect &region, const QColor &colour)
{
    // Both ends count, as QRect's bottom() and right() lie inside the region. The comparison is
    // exact, so a single antialiased pixel gives false.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

} // namespace

// The tests check the sharing panel alone, the view alone, and then both through the popup
// manager. Languages and popup are shared by the whole program, which is why cleanup() resets them
// after each test.
class tst_QVDailyReviewStatisticsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void buttonOrder_data();
    void buttonOrder();
    void shareHandsOnThePicture();
    void pictureLacksShareButton();
    void textsAreWhole();
    void oneSharingPanelAtATime();
};

void tst_QVDailyReviewStatisticsView::cleanup()
{
    // An empty list takes the override away, so the order of buttons in later tests does not
    // depend on this one.
    setPreferredLanguagesOverride({});
    // The manager is a single shared object; a panel left open would still be its current one in
    // the next test.
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
}

void tst_QVDailyReviewStatisticsView::buttonOrder_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QStringList>("titles");
    const QStringList english{"Facebook", "Twitter", "Weibo"};
    const QStringList chinese{"微博", "Facebook", "Twitter"};
    QTest::newRow("en-US") << QStringList{"en-US"} << english;
    // Simplified Chinese puts Weibo first, whether it is named by region, by script or by both.
    // The traditional variants below get the same order as English.
    QTest::newRow("zh-CN") << QStringList{"zh-CN", "zh-Hans-CN"} << chinese;
    QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN", "zh-CN"} << chinese;
    QTest::newRow("zh-Hans") << QStringList{"zh-Hans"} << chinese;
    QTest::newRow("zh-TW is traditional") << QStringList{"zh-TW", "zh-Hant-TW"} << english;
    QTest::newRow("zh-Hant-HK") << QStringList{"zh-Hant-HK"} << english;
    QTest::newRow("ja-JP") << QStringList{"ja-JP"} << english;
    // Chinese is in the list but second, so the order stays the English one.
    QTest::newRow("only the first language counts") << QStringList{"de-DE", "zh-CN"} << english;
}

void tst_QVDailyReviewStatisticsView::buttonOrder()
{
    QFETCH(QStringList, languages);
    QFETCH(QStringList, titles);
    setPreferredLanguagesOverride(languages);
    QVSharingViewController panel;
    panel.setShareItems({QImage(4, 4, QImage::Format_ARGB32)});
    QCOMPARE(panel.view()->size(), QSize(136, 102));
    QStringList shown;
    QList<int> tops;
    for (KWImageButton *button : panel.buttons()) {
        shown << button->text();
        tops << button->y();
        QCOMPARE(button->size(), QSize(132, 26));
    }
    QCOMPARE(shown, titles);
    // Buttons are 26 high with 1 pixel between them: 10 + 27 = 37, and 37 + 27 = 64.
    QCOMPARE(tops, (QList<int>{10, 37, 64}));
}

void tst_QVDailyReviewStatisticsView::shareHandsOnThePicture()
{
    setPreferredLanguagesOverride({"en-US"});
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0x12, 0x34, 0x56));
    QList<QUrl> opened;
    QVSharingViewController panel;
    // Stands in for opening a browser: the address is recorded, and true reports that it was
    // opened.
    panel.setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    panel.setShareItems({picture});
    // Emptied first, so that a picture found afterwards must come from the click.
    QGuiApplication::clipboard()->clear();
    // The picture reaches the service by way of the clipboard, so a click has two effects to
    // check: an opened page and a copied image.
    QTest::mouseClick(panel.buttons().at(1), Qt::LeftButton);   // Twitter
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
    QCOMPARE(opened.first().host(), QStringLiteral("twitter.com"));
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), picture.size());
    QCOMPARE(copied.pixelColor(3, 3), picture.pixelColor(3, 3));

    QTest::mouseClick(panel.buttons().at(2), Qt::LeftButton);   // Weibo
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.last().host().endsWith(QStringLiteral("weibo.com")));
}

void tst_QVDailyReviewStatisticsView::pictureLacksShareButton()
{
    StatisticsPage shown(3, 2, 1);
    QVDailyReviewStatisticsView &view = shown.view;
    QCOMPARE(view.maxTime(), 12.0f);
    shown.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.page));

    const QRect button = view.shareButton()->geometry();
    // The button starts at 544 and is 32 wide, which leaves 24 pixels to the right edge.
    QCOMPARE(button, QRect(600 - 56, 18, 32, 32));
    // The button lies on the title band.
    const QColor band(0xF7, 0xF7, 0xF7);
    const QImage withButton = view.grab().toImage();
    QCOMPARE(withButton.pixelColor(button.left() - 4, button.center().y()), band);
    // This proves that the button really is drawn in the grab; without it, the same check on the
    // picture below would pass for a button that was not drawn at all.
    QVERIFY(!regionIs(withButton, button, band));
    const QImage picture = view.statisticsImage();
    QCOMPARE(picture.size(), withButton.size());
    QVERIFY(regionIs(picture, button, band));
    // Making the picture must leave the button on the page as it was.
    QVERIFY(view.shareButton()->isVisible());
    // Apart from the button, the picture is the drawing.
    QCOMPARE(picture.pixelColor(view.width() / 2, 320 - 110), withButton.pixelColor(view.width() / 2, 320 - 110));
    QVERIFY(ShellTest::grabToPng(&view, QStringLiteral("daily-statistics")));

    // The button keeps its distance to the right edge.
    view.resize(500, 1110);
    // The distance of 56 is kept: at width 500 the button moves from 544 to 444.
    QCOMPARE(view.shareButton()->x(), 500 - 56);
}

// Whether the region holds a pixel close to the colour.
bool regionHas(const QImage &image, const QRect &region, const QColor &colour)
{
    // Each channel may be off by up to 23, because the edges of drawn text blend with the
    // background. For a green of 151, values from 128 to 174 pass. One such pixel is enough.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 24 && qAbs(pixel.green() - colour.green()) < 24
                && qAbs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

// One task of 81 done: its thin green segment's share stands above the ring in green, whole; the
// time section has its title in the band under the separator.
void tst_QVDailyReviewStatisticsView::textsAreWhole()
{
    // One of 81 is a segment of about 4.4 degrees, too thin to hold its own text.
    StatisticsPage shown(1, 80, 0);
    QVDailyReviewStatisticsView &view = shown.view;
    shown.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.page));
    const QImage picture = view.grab().toImage();
    const QColor green(0x00, 0x97, 0x1C);
    // Above the ring's top (320 - 150), where nothing else is drawn.
    QVERIFY(regionHas(picture, QRect(250, 125, 100, 40), green));
    const QColor sectionInk(0x50, 0x50, 0x50);
    // The section's ink must be missing up here and present in the band further down, so a title
    // drawn at the wrong height fails one of the two checks.
    QVERIFY(!regionHas(picture, QRect(10, 120, 580, 40), sectionInk));
    QVERIFY(regionHas(picture, QRect(200, 565, 200, 30), sectionInk));
    QVERIFY(ShellTest::grabToPng(&view, QStringLiteral("daily-statistics-thin-share")));
}

void tst_QVDailyReviewStatisticsView::oneSharingPanelAtATime()
{
    QWidget page;
    page.resize(640, 1200);
    QVDailyReviewStatisticsView view(QRect(20, 40, 600, 1110), &page);
    view.setPerformance(sampleReview());
    QList<QUrl> opened;
    view.setShareUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();

    QTest::mousePress(view.shareButton(), Qt::LeftButton);   // opens on the press
    QTest::mouseRelease(view.shareButton(), Qt::LeftButton);
    // A QPointer turns null when its object is deleted, which lets the test see the first panel go
    // without touching freed memory.
    QPointer<QVSharingViewController> first = view.sharingController();
    QVERIFY(first);
    QCOMPARE(manager.currentViewController(), first.data());
    QCOMPARE(first->shareItems().size(), 1);
    // The shared picture is measured in device pixels, so the view's size is multiplied by the
    // ratio; at ratio 2 the view of 600 gives 1200.
    QCOMPARE(first->shareItems().first().size(), view.size() * view.devicePixelRatio());
    QVERIFY(manager.popupWindow() && manager.popupWindow()->isVisible());

    view.showServicePicker();
    // Opening the second panel deletes the first at once, with no event loop run in between.
    QVERIFY(!first);
    QVERIFY(view.sharingController());
    QCOMPARE(manager.currentViewController(), view.sharingController());

    QTest::mouseClick(view.sharingController()->buttons().first(), Qt::LeftButton);
    // The opener was given to the view before any panel existed, so this shows that the view hands
    // it on to the panels it makes.
    QCOMPARE(opened.size(), 1);
}

QUORVA_TEST_MAIN(tst_QVDailyReviewStatisticsView)
#include "tst_QVDailyReviewStatisticsView_widgets.moc"
