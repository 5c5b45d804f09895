// The notices list in the title bar's popover on a real X server, with the program's factory:
// the bell opens it under itself (shifted by the offset of a list with notices) with the notices
// read, a click on a task notice's text shows the task in the main window and closes the popover,
// and deleting the last notice closes it; a row of every shown type is drawn on the screen.
// Pictures of the open popover are saved for a look.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWNavigationController.h"
#include "KWScrollView.h"
#include "MainWindowController.h"
#include "Notice.h"
#include "QVDBNotice.h"
#include "QVDesktopContentFactory.h"
#include "QVLinkTextView.h"
#include "QVMainWindow.h"
#include "QVNoticeViewController.h"
#include "QVNoticesPopover.h"
#include "QVTitleBarControls.h"

#include <QCheckBox>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QtTest>

using namespace ShellTest;

namespace {

NoticePtr storeNotice(const QString &type, const QString &bodyTitle, const QString &targetId = {},
                      const QString &repeatNo = {})
{
    auto notice = std::make_shared<Notice>();
    notice->setUuid(newUuid());
    notice->setType(type);
    notice->setTitle(bodyTitle);
    notice->setBodyTitle(bodyTitle);
    notice->setSenderNickname(QStringLiteral("Ann"));
    notice->setTargetId(targetId);
    notice->setTaskRepeatno(repeatNo);
    notice->setCreated(QVDate::now());
    return QVDatabase::current()->dbNotice().save(notice, true) ? notice : nullptr;
}

bool showWindow(MainWindowController &controller)
{
    controller.mainWindow()->setGeometry(60, 60, 1000, 660);
    controller.mainWindow()->show();
    return QTest::qWaitForWindowExposed(controller.mainWindow())
           && QTest::qWaitFor([&] { return controller.titleBar()->width() == 1000; });
}

// What a stored notice of each shown type needs to be drawn in full: its sender's address, its
// second text, its age (the newest first, in the order given).
NoticePtr storeNoticeOfType(const QString &type, const QString &bodyTitle, const QString &bodySection, int secondsAgo)
{
    NoticePtr notice = storeNotice(type, bodyTitle);
    if (!notice)
        return nullptr;
    notice->setSenderMail(QStringLiteral("ann@example.org"));
    notice->setBodySection(bodySection);
    notice->setCreated(QVDate::fromTimeIntervalSince1970(QVDate::now().timeIntervalSince1970() - secondsAgo));
    return QVDatabase::current()->dbNotice().save(notice, true) ? notice : nullptr;
}

// The screen's pixels of a widget's area, as the X server shows them.
QImage screenPixels(QWidget *widget)
{
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool saveScreenPixels(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR", QuorvaTest::homeDirectory());
    return QDir().mkpath(folder) && screenPixels(widget).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool inkIn(const QImage &image, const QRect &area)
{
    for (int y = std::max(0, area.top()); y <= area.bottom() && y < image.height(); ++y)
        for (int x = std::max(0, area.left()); x <= area.right() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
    return false;
}

QVNoticeViewController *listOf(QVTitleBarControls *bar)
{
    return dynamic_cast<QVNoticeViewController *>(bar->popover()->list());
}

// Shows the main window and clicks its bell: the list in the popover, null when none opened.
QVNoticeViewController *openWithTheBell(MainWindowController &controller)
{
    if (!showWindow(controller))
        return nullptr;
    QVTitleBarControls *bar = controller.titleBarControls();
    QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
    return bar->popover()->isShown() ? listOf(bar) : nullptr;
}

} // namespace

class TestNoticesPopoverX11 : public QObject
{
    Q_OBJECT

    QVDesktopContentFactory m_factory;

private Q_SLOTS:
    void init()
    {
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        QVWindowContentFactory::install(&m_factory);
    }

    void cleanup()
    {
        QVWindowContentFactory::install(nullptr);
        QVDatabase::replaceCurrent(nullptr);
        RuleTest::closeRuleStore();
    }

    void bellOpensTheListAndATaskNoticeShowsItsTask()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Book the flights"));
        QVERIFY(storeNotice(QStringLiteral("SYSTEM"), QStringLiteral("Welcome to Quorva")));
        QVERIFY(storeNotice(QStringLiteral("FORWARD"), task->title(), task->uuid(), task->repeatNo()));
        MainWindowController controller;
        QVERIFY(showWindow(controller));
        QVTitleBarControls *bar = controller.titleBarControls();
        bar->refreshNotice();
        QVERIFY(bar->noticeBadge());

        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QVNoticeViewController *list = listOf(bar);
        QVERIFY(list);
        QCOMPARE(list->itemCount(), 2);
        QWidget *popup = bar->popover()->window();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->width(), 350);
        const QPoint anchor = bar->noticeBtn()->mapToGlobal(QPoint(0, 0));
        const int expectedX = anchor.x() + bar->noticeBtn()->width() / 2 - popup->width() / 2
                              - QVNoticesPopover::offsetWithItems;
        // Under the whole title bar, clear of the account picture beside the button.
        QWidget *titleBar = controller.titleBar();
        QTRY_COMPARE(popup->geometry().topLeft(), QPoint(expectedX, titleBar->mapToGlobal(QPoint(0, titleBar->height())).y()));
        QVERIFY(!bar->noticeBadge());
        QCOMPARE(QVDatabase::current()->dbNotice().countOfUnreadNotice(), qint64(0));
        QVERIFY(grabToPng(popup, QStringLiteral("notices-popover")));

        // The newest first: the task notice is the second row.
        QVNoticeCellView *cell = list->cellAt(1);
        QCOMPARE(cell->contentView()->toPlainText(), task->title());
        QTest::mouseClick(cell->contentView()->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
        QTRY_VERIFY(!bar->popover()->isShown());
        QTRY_VERIFY(controller.topViewController() && controller.topViewController()->inherits("QVTaskViewController"));
    }

    // Every type the list shows, in one popover: each row draws its sender line, and its icon or
    // its text where the row lays them out, on the screen; pictures of the top and the end.
    void everyNoticeTypeIsDrawn()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Book the flights"));
        const QList<std::pair<QString, QString>> typesAndSections = {
            {QStringLiteral("INVITE"), {}},
            {QStringLiteral("ACCEPT"), {}},
            {QStringLiteral("REJECT"), {}},
            {QStringLiteral("FORWARD"), {}},
            {QStringLiteral("SENDER_COMPLETED"), {}},
            {QStringLiteral("SENDER_DELETED"), {}},
            {QStringLiteral("ALL_RECEIVER_COMPLETED"), {}},
            {QStringLiteral("RECEIVER_COMPLETED"), {}},
            {QStringLiteral("NEW_COMMENT"), QStringLiteral("Window seats, please; the prices are at https://example.org/fares")},
            {QStringLiteral("SYSTEM"), QStringLiteral("Sync pauses from 22:00 to 23:00 tonight.")},
            {QStringLiteral("AD"), {}},
        };
        int secondsAgo = 30;
        for (const auto &[type, section] : typesAndSections) {
            const QString title = type == QLatin1String("SYSTEM") ? QStringLiteral("Planned maintenance")
                                  : type == QLatin1String("AD")   ? QStringLiteral("Quorva for your team: plan together")
                                                                  : task->title();
            QVERIFY(storeNoticeOfType(type, title, section, secondsAgo));
            secondsAgo += 90;
        }
        MainWindowController controller;
        QVNoticeViewController *list = openWithTheBell(controller);
        QVERIFY(list);
        QVTitleBarControls *bar = controller.titleBarControls();
        QCOMPARE(list->itemCount(), typesAndSections.size());
        QWidget *popup = bar->popover()->window();
        QTRY_VERIFY(popup->isVisible());

        QStringList blank;
        QWidget *viewport = list->scrollView()->viewport();
        for (qsizetype row = 0; row < list->itemCount(); ++row) {
            QVNoticeRowView *rowView = list->rowViews().at(row);
            QVNoticeCellView *cell = rowView->cell();
            QCOMPARE(cell->notice()->type(), typesAndSections.at(row).first);
            list->scrollView()->ensureWidgetVisible(rowView, 0, 0);
            // Once the server shows the scrolled rows as the list draws them (a strip clear of
            // the check boxes and the scroller), the screen is read.
            const QRect strip(22, QVNoticeViewController::rowsTop, 220, popup->height() - QVNoticeViewController::rowsTop);
            const QImage drawn = popup->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(strip);
            QVERIFY(QTest::qWaitFor([&] { return screenPixels(popup).convertToFormat(QImage::Format_RGB32).copy(strip) == drawn; },
                                    5000));
            const QImage pixels = screenPixels(cell);
            for (QWidget *part : {static_cast<QWidget *>(cell->contactLabel()), static_cast<QWidget *>(cell->iconView()),
                                  static_cast<QWidget *>(cell->contentView()), static_cast<QWidget *>(cell->reminderTitleView())})
                if (part && part->isVisible() && !inkIn(pixels, part->geometry()))
                    blank.append(typesAndSections.at(row).first + QLatin1Char(':') + part->metaObject()->className());
            if (row == 0)
                QVERIFY(saveScreenPixels(popup, QStringLiteral("notices-popover-types-top")));
        }
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char(' '))));
        QVERIFY(saveScreenPixels(popup, QStringLiteral("notices-popover-types-end")));
        bar->popover()->close();
    }

    void deletingTheLastNoticeClosesThePopover()
    {
        QVERIFY(storeNotice(QStringLiteral("SYSTEM"), QStringLiteral("Only one")));
        MainWindowController controller;
        QVNoticeViewController *list = openWithTheBell(controller);
        QVERIFY(list);
        QVTitleBarControls *bar = controller.titleBarControls();
        QTRY_VERIFY(list->cellAt(0)->checkBox()->isVisible());
        QTest::mouseClick(list->cellAt(0)->checkBox(), Qt::LeftButton, {}, QPoint(7, 9));
        QCOMPARE(list->selectedRows(), QList<qsizetype>{0});
        QTest::mouseClick(list->deleteBtn(), Qt::LeftButton);
        QTRY_VERIFY(!bar->popover()->isShown());
        QVERIFY(QVDatabase::current()->dbNotice().findWithMaxCount(10).isEmpty());

        // Opened again: the small view saying there are none.
        QCoreApplication::processEvents();
        QTest::mouseClick(bar->noticeBtn(), Qt::LeftButton);
        QVERIFY(bar->popover()->isShown());
        QTRY_VERIFY(bar->popover()->window()->isVisible());
        QCOMPARE(bar->popover()->window()->size(), QSize(250, 52));
        QVERIFY(grabToPng(bar->popover()->window(), QStringLiteral("notices-popover-empty")));
        bar->popover()->close();
    }
};

QUORVA_TEST_MAIN(TestNoticesPopoverX11)
#include "tst_NoticesPopover_x11.moc"
