// The program's web-page window opener takes http and https addresses with a host only; any other
// address (a synced note may hold one) is refused with a log line and never reaches the window.

#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVDesktopProjectPageParts.h"

#include <QTest>
#include <QUrl>

class tst_QVDesktopProjectPageParts_widgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QuorvaTest::restartLog(); }
    // The opener is kept outside the test function and holds a reference to its local list.
    // Clearing it after each row, failed ones included, keeps it from outliving that list.
    void cleanup() { QVDesktopProjectPageParts::setURLWindowOpener({}); }

    void showURLWindow_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("https") << "https://example.org/note?id=1" << true;
        QTest::newRow("http") << "http://example.org/" << true;
        // QUrl turns the scheme to lower case when parsing, so this arrives as https.
        QTest::newRow("capital scheme") << "HTTPS://example.org/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("custom scheme") << "quorva://launch" << false;
        QTest::newRow("no host") << "https:///path" << false;
        // Without a scheme the whole text is parsed as a path, leaving both scheme and host empty.
        QTest::newRow("relative") << "example.org/page" << false;
    }
    void showURLWindow()
    {
        QFETCH(QString, address);
        QFETCH(bool, shown);
        QList<QUrl> opened;
        QVDesktopProjectPageParts::setURLWindowOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        // Taken just before the call, so the log check sees this row's lines only.
        const QuorvaTest::LogMark mark;
        QVDesktopProjectPageParts parts;
        QCOMPARE(parts.showURLWindow(QUrl(address)), shown);
        // Checked besides the return value: a refusal that still called the opener would leave one
        // entry here.
        QCOMPARE(opened.size(), shown ? 1 : 0);
        QCOMPARE(mark.newText().contains("refused an address that is not a web page"), !shown);
    }
};

QUORVA_TEST_MAIN(tst_QVDesktopProjectPageParts_widgets)
#include "tst_QVDesktopProjectPageParts_widgets.moc"
