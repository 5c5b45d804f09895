// Which detected links are opened, shown in their folder or refused, through a recording desktop.

#include "QuorvaTest.h"

#include "QVLinkOpener.h"
#include "QVNoteLinkOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks what QVLinkOpener does with an address by putting a recording desktop in place of the
// real one and comparing the calls it received. Each test installs a fresh recorder, passes one
// URL to QVLinkOpener::open, then compares both the returned outcome and the recorded calls. The
// calls list is the shared evidence: it keeps the order of calls, and an extra or missing one
// fails the comparison. The recorder has to be installed before open is called, and it is
// withdrawn after every test.
struct RecordingDesktop : QVNoteLinkDesktop
{
    QStringList calls;
    bool takes = true;
    bool openUrl(const QUrl &url) override
    {
        // Written fully encoded, so the recorded text is plain ASCII that can be compared with the
        // expected string.
        calls.append("open " + url.toString(QUrl::FullyEncoded));
        return takes;
    }
    bool showInFileManager(const QString &path) override
    {
        calls.append("show " + path);
        return takes;
    }
    bool confirm(const QString &) override
    {
        // No expected list contains "confirm", so a question asked for any of these addresses
        // fails its row.
        calls.append("confirm");
        return true;
    }
    void tell(const QString &) override { calls.append("tell"); }
};

} // namespace

class tst_QVLinkOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, QFileDevice::Permissions permissions = {})
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("x");
        file.close();
        // Without permissions given, the file keeps those it was created with; only run.sh asks
        // for the owner's execute bit.
        if (permissions)
            file.setPermissions(permissions);
        return path;
    }

private Q_SLOTS:
    // Qt Test runs this after each data row as well, so no recorder outlasts the row that
    // installed it.
    void cleanup() { QVLinkOpener::installDesktop(nullptr); }

    void open_data()
    {
        QTest::addColumn<QString>("address");   // "$" stands for the test folder
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("calls");
        using O = QVLinkOpener::Outcome;
        QTest::newRow("http") << "http://example.org/a" << int(O::Opened) << QStringList{"open http://example.org/a"};
        QTest::newRow("https") << "https://example.org" << int(O::Opened) << QStringList{"open https://example.org"};
        QTest::newRow("mailto") << "mailto:a@example.org" << int(O::Opened) << QStringList{"open mailto:a@example.org"};
        QTest::newRow("http without host") << "http:/a" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("file") << "file://$/notes.txt" << int(O::Opened) << QStringList{"open file://$/notes.txt"};
        QTest::newRow("file on localhost") << "file://localhost$/notes.txt" << int(O::Opened)
                                           << QStringList{"open file://$/notes.txt"};
        QTest::newRow("missing file") << "file://$/gone.txt" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("folder") << "file://$" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("file on another host") << "file://server$/notes.txt" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("executable shown, not run") << "file://$/run.sh" << int(O::ShownInFileManager)
                                                   << QStringList{"show $/run.sh"};
        // Unlike run.sh, this file gets no execute bit, so it is its kind and not its permissions
        // that must keep it from being opened.
        QTest::newRow("desktop launcher shown, not run") << "file://$/app.desktop" << int(O::ShownInFileManager)
                                                         << QStringList{"show $/app.desktop"};
        QTest::newRow("javascript") << "javascript:alert(1)" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("ftp") << "ftp://example.org" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("data") << "data:text/html,<b>x</b>" << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("custom scheme") << "quorva://launch" << int(O::Refused) << QStringList{"tell"};
    }
    void open()
    {
        QFETCH(QString, address);
        QFETCH(int, outcome);
        QFETCH(QStringList, calls);
        QVERIFY(m_dir.isValid());
        write("notes.txt");
        write("run.sh", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        write("app.desktop");
        // Shared ownership lets the test read the calls after open has returned.
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        const QString folder = m_dir.path();
        QCOMPARE(int(QVLinkOpener::open(QUrl(address.replace("$", folder)))), outcome);
        // The folder's name is known only at run time, so the expected calls get the same
        // replacement as the address.
        calls.replaceInStrings("$", folder);
        QCOMPARE(desktop->calls, calls);
    }

    void noApplicationIsSaid()
    {
        auto desktop = std::make_shared<RecordingDesktop>();
        // openUrl still records the call but reports failure, so the expected list has the attempt
        // first and the message to the user after it.
        desktop->takes = false;
        QVLinkOpener::installDesktop(desktop);
        QCOMPARE(QVLinkOpener::open(QUrl("https://example.org")), QVLinkOpener::Outcome::NotOpened);
        QCOMPARE(desktop->calls, (QStringList{"open https://example.org", "tell"}));
    }
};

QUORVA_TEST_MAIN(tst_QVLinkOpener)
#include "tst_QVLinkOpener.moc"
