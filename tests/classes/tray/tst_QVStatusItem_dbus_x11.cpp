// The tray item against a minimal StatusNotifierWatcher of the test's own on a private session
// bus, under X with a window manager: clicks arrive as the tray host sends them (Activate for a
// left click, ContextMenu for a right one). Signed out a click only flips the highlight; signed in
// it opens the Today popup under the pointer with the factory's list, and a second click, a press
// in another of our windows, losing the activation, or a forced sign-out take it down.
#include "QuorvaTest.h"

#include "KWViewController.h"
#include "QVStatusItem.h"
#include "QVStatusItemPopup.h"
#include "QVStatusTaskList.h"
#include "QVWindowContentFactory.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The watcher side of the StatusNotifierItem protocol, as a panel offers it: it records the items
// that register and says that a host is there.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList items() const
    {
        QMutexLocker locker(&m_lock);
        return m_items;
    }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        QMutexLocker locker(&m_lock);
        m_items.append(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_lock;
    QStringList m_items;
};

// The Today list as the popup sees it.
class FakeTodayList : public KWViewController, public QVStatusTaskList
{
public:
    FakeTodayList() : KWViewController(makeView()) {}
    static QWidget *makeView()
    {
        auto *view = new QLabel(QStringLiteral("Today's tasks"));
        view->setAlignment(Qt::AlignCenter);
        view->resize(360, 124);
        return view;
    }
    void setOwnerWindow(QWidget *window) override { owner = window; }
    QPointer<QWidget> owner;
};

class ListFactory : public QVWindowContentFactory
{
public:
    KWViewControllerPtr makeStatusTaskList() override
    {
        auto list = std::make_shared<FakeTodayList>();
        last = list;
        return list;
    }
    std::weak_ptr<FakeTodayList> last;
};

// The popup over a grey backdrop, so that its white shape and arrow show in the picture.
void grabOnBackdrop(QWidget *popup, const QString &name)
{
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    QDir().mkpath(folder);
    QImage picture(popup->size() + QSize(40, 40), QImage::Format_ARGB32);
    picture.fill(QColor(0x6B7682));
    QPainter painter(&picture);
    painter.drawPixmap(20, 20, popup->grab());
    painter.end();
    QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace

class TestQVStatusItem : public QObject
{
    Q_OBJECT
private:
    QThread m_watcherThread;
    FakeWatcher *m_watcher = nullptr;
    std::unique_ptr<QVStatusItem> m_item;
    bool m_signedIn = false;
    ListFactory m_factory;

    // A click as the tray host sends it; asynchronous, since the item answers on this thread.
    void click(bool right = false)
    {
        const QStringList items = m_watcher->items();
        QVERIFY(!items.isEmpty());
        QDBusMessage call = QDBusMessage::createMethodCall(items.last(), QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           right ? QStringLiteral("ContextMenu") : QStringLiteral("Activate"));
        call.setArguments({0, 0});
        QDBusConnection::sessionBus().asyncCall(call);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fake watcher is the only tray: the bus starts nothing installed on the machine.
        QCOMPARE(QuorvaTest::activatableBusServices(), QStringList());
        // The watcher answers on a thread of its own: the tray code asks it synchronously.
        m_watcher = new FakeWatcher;
        m_watcher->moveToThread(&m_watcherThread);
        m_watcherThread.start();
        bool registered = false;
        QMetaObject::invokeMethod(
            m_watcher,
            [this, &registered] {
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
                registered = bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                                    | QDBusConnection::ExportAllSignals)
                             && bus.registerService(kWatcherService);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(registered);
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        QVWindowContentFactory::install(&m_factory);
    }
    void cleanupTestCase()
    {
        QVWindowContentFactory::install(nullptr);
        QMetaObject::invokeMethod(
            m_watcher,
            [this] {
                QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
                delete m_watcher;
            },
            Qt::BlockingQueuedConnection);
        m_watcherThread.quit();
        m_watcherThread.wait();
    }

    void init()
    {
        m_signedIn = false;
        const int before = m_watcher->items().size();
        m_item = std::make_unique<QVStatusItem>();
        m_item->setSignedInCheck([this] { return m_signedIn; });
        QTRY_COMPARE(m_watcher->items().size(), before + 1);   // the item registered as a host sees it
        QCursor::setPos(300, 200);
        QTRY_COMPARE(QCursor::pos(), QPoint(300, 200));
    }
    void cleanup() { m_item.reset(); }

    void clicksWhileSignedOutOnlyFlipTheHighlight()
    {
        click();
        QTRY_VERIFY(m_item->isHighlighted());
        QVERIFY(!m_item->popup());
        click(true);
        QTRY_VERIFY(!m_item->isHighlighted());
        QVERIFY(!m_item->popup());
        QVERIFY(!m_item->isShowStatusItemWindow());
    }

    void clickOpensUnderThePointerAndSecondClickCloses_data()
    {
        QTest::addColumn<bool>("secondIsRight");
        QTest::newRow("left, then right") << true;
        QTest::newRow("left, then left") << false;
    }
    void clickOpensUnderThePointerAndSecondClickCloses()
    {
        QFETCH(bool, secondIsRight);
        m_signedIn = true;
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isVisible());
        QVStatusItemPopup *popup = m_item->popup();
        QVERIFY(m_item->isHighlighted());
        // Hanging 5 below the pointer, the arrow's tip at it, the list hosted and told its window.
        QCOMPARE(popup->placement().frame.top(), 205);
        QVERIFY(popup->placement().arrowUp);
        QCOMPARE(popup->placement().frame.left() + popup->placement().arrowX, 300);
        QCOMPARE(popup->placement().frame.size(), QSize(364, 124 + 4 + 10));
        {
            const auto list = m_factory.last.lock();
            QVERIFY(list);
            QCOMPARE(list->owner.data(), popup);
            QCOMPARE(popup->content(), list->view());
        }
        QTRY_VERIFY(popup->isActiveWindow());
        grabOnBackdrop(popup, QStringLiteral("tray-popup"));

        click(secondIsRight);
        QTRY_VERIFY(!m_item->popup());
        QVERIFY(!m_item->isShowStatusItemWindow());
        QVERIFY(!m_item->isHighlighted());
        QTRY_VERIFY(m_factory.last.expired());   // the list went with the popup
    }

    void pressInAnotherWindowCloses()
    {
        QWidget other;
        other.setGeometry(700, 500, 200, 150);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        m_signedIn = true;
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isVisible());
        QPointer<QVStatusItemPopup> popup = m_item->popup();
        // A press inside the popup keeps it.
        QTest::mousePress(popup->content(), Qt::LeftButton);
        QTest::mouseRelease(popup->content(), Qt::LeftButton);
        QVERIFY(m_item->isShowStatusItemWindow());
        QTest::mouseClick(&other, Qt::LeftButton);
        QVERIFY(!m_item->isShowStatusItemWindow());
        QVERIFY(!m_item->isHighlighted());
        QTRY_VERIFY(!popup);
    }

    void losingTheActivationCloses()
    {
        m_signedIn = true;
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isActiveWindow());
        QPointer<QVStatusItemPopup> popup = m_item->popup();
        QWidget other;
        other.setGeometry(700, 500, 200, 150);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!m_item->isShowStatusItemWindow());
        QVERIFY(!m_item->isHighlighted());
        QTRY_VERIFY(!popup);
        // The next click opens it again.
        QTRY_VERIFY(other.isActiveWindow());
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isVisible());
    }

    // Signing out with the popup open takes it down; after signing in again one click opens it.
    void forcedSignOutWithThePopupOpen()
    {
        m_signedIn = true;
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isVisible());
        QPointer<QVStatusItemPopup> popup = m_item->popup();
        m_signedIn = false;
        m_item->signOut();
        QTRY_VERIFY(!popup);
        QVERIFY(!m_item->isShowStatusItemWindow());
        QVERIFY(!m_item->isHighlighted());
        click();
        QTRY_VERIFY(m_item->isHighlighted());
        QVERIFY(!m_item->popup());
        click();
        QTRY_VERIFY(!m_item->isHighlighted());
        m_signedIn = true;
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isVisible());
    }

    void emptyWithoutAList()
    {
        QVWindowContentFactory::install(nullptr);
        m_signedIn = true;
        click();
        QTRY_VERIFY(m_item->popup() && m_item->popup()->isVisible());
        QVERIFY(!m_item->popup()->content());
        QCOMPARE(m_item->popup()->size(), QSize(364, 94));
        grabOnBackdrop(m_item->popup(), QStringLiteral("tray-popup-empty"));
        QVWindowContentFactory::install(&m_factory);
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("expectedFrame");
        QTest::addColumn<bool>("arrowUp");
        QTest::addColumn<int>("arrowX");
        // Popups of 364 × 138 (a list of 360 × 124).
        QTest::newRow("under an icon at the top") << QRect(600, 0, 24, 24) << QRect(430, 29, 364, 138) << true << 182;
        QTest::newRow("above an icon at the bottom") << QRect(600, 1000, 24, 24) << QRect(430, 857, 364, 138) << false << 182;
        QTest::newRow("kept on screen at the right edge") << QRect(1260, 0, 20, 24) << QRect(916, 29, 364, 138) << true << 351;
        QTest::newRow("a point at the left edge") << QRect(2, 100, 0, 0) << QRect(0, 105, 364, 138) << true << 13;
    }
    void placement()
    {
        QFETCH(QRect, icon);
        QFETCH(QRect, expectedFrame);
        QFETCH(bool, arrowUp);
        QFETCH(int, arrowX);
        const auto placed = QVStatusItemPopup::place(icon, QSize(360, 124), QRect(0, 0, 1280, 1024));
        QCOMPARE(placed.frame, expectedFrame);
        QCOMPARE(placed.arrowUp, arrowUp);
        QCOMPARE(placed.arrowX, arrowX);
    }
};

QUORVA_TEST_MAIN(TestQVStatusItem)
#include "tst_QVStatusItem_dbus_x11.moc"
