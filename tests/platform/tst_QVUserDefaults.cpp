// The user defaults name the last account, its user id, the hosts and the trusted certificates:
// their file and folder are the user's alone, whatever the umask, and a file an earlier version
// left readable to others is narrowed.
#include "QuorvaTest.h"

#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

class tst_QVUserDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ::umask(022); }

    void settingsFileIsPrivate()
    {
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(QStringLiteral("ann@example.org"), QStringLiteral("QVTestLastEmail"));
        QVERIFY(defaults.synchronize());
        const QString path = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorva/Quorva.conf"));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), 0700);
        // A later write keeps it so.
        defaults.setObject(QStringLiteral("bob@example.org"), QStringLiteral("QVTestLastEmail"));
        QVERIFY(defaults.synchronize());
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(defaults.stringForKey(QStringLiteral("QVTestLastEmail")), QStringLiteral("bob@example.org"));
    }

    // A file left readable to others is narrowed, its content kept; a missing one is made empty.
    void privateFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("mode");
        QTest::newRow("missing") << false << 0;
        QTest::newRow("readable to all") << true << 0644;
        QTest::newRow("writable to the group") << true << 0660;
        QTest::newRow("already private") << true << 0600;
    }
    void privateFile()
    {
        QFETCH(bool, exists);
        QFETCH(int, mode);
        const QString path = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("private-file.conf"));
        QFile::remove(path);
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept=1\n");
            file.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
        QVERIFY(QVStandardPaths::makePrivateFile(path));
        QCOMPARE(modeOf(path), 0600);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), exists ? QByteArray("kept=1\n") : QByteArray());
    }

    void privateFileFailsWhereNothingCanBeMade()
    {
        QVERIFY(!QVStandardPaths::makePrivateFile(QStringLiteral("/proc/quorva-no-such/file.conf")));
        QVERIFY(!QVStandardPaths::makePrivateFile(QuorvaTest::homeDirectory()));
    }
};

QUORVA_TEST_MAIN(tst_QVUserDefaults)
#include "tst_QVUserDefaults.moc"
