// The program on a desktop, screen by screen: the Account pane shows the local account's task
// mailbox.

#include "DesktopTestFixture.h"

using namespace DesktopWindows;

class TestQuorvaScreens : public QuorvaDesktopFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepAllTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // The account button opens the Account pane; the task mailbox row shows an address.
    void accountPaneShowsTheTaskMailbox()
    {
        startRunCommand();
        const QSize size = windowSize(m_mainWindow);
        QVERIFY(clickAt(m_mainWindow, size.width() - 55, 18));
        const QString pane = waitForWindow(QStringLiteral("Account"));
        QVERIFY(!pane.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return windowSize(pane).height() > 300; }, kWindowMilliseconds));
        saveScreen(QStringLiteral("screens-account.png"));
        const QImage picture = windowPicture(pane);
        QVERIFY(!picture.isNull());
        // The address right of its label, and the blue Add to Contacts link after it.
        bool address = false, link = false;
        for (int y = 272; y < 292 && y < picture.height(); ++y) {
            for (int x = 222; x < 570 && x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (x < 360 && qGray(colour.rgb()) < 120)
                    address = true;
                if (x >= 380 && colour.blue() > colour.red() + 60)
                    link = true;
            }
        }
        QVERIFY2(address, "no task mailbox address");
        QVERIFY2(link, "no Add to Contacts link");
    }
};

QUORVA_TEST_MAIN(TestQuorvaScreens)
#include "tst_QuorvaScreens_x11.moc"
