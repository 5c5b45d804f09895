/*
 * Checks the three property-list stores through their public calls: typed setters and getters,
 * saving, clearing, and what is left on disk when a load or a save goes wrong. Stores are shared
 * per type and use relative file names, so the current directory decides which file is touched.
 * `init` therefore makes a new temporary folder current before a test, and `cleanup` takes it away
 * again. Tests that must prove something reached the disk save, reset the shared instances and
 * fetch the store again; without the reset they would only see values in memory. Log messages are
 * checked through a mark taken just before the call under test.
 */
#include "QuorvaTest.h"
#include "QuorvaTestFiles.h"

#include "QVLog.h"
#include "QVPropertyList.h"
#include "UserFolderTestHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <limits>
#include <optional>

using UserFolderTest::LogMark;
using UserFolderTest::readAll;

namespace {

// The checks in here return from this helper only, so after a failed write the calling test is
// marked as failed but still runs on.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// The zone is given explicitly, so the expected instants do not depend on the time zone of the
// machine running the tests.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

// Qt Test runs the private slots as tests. A slot with a `_data` companion runs once per row, and
// `init` and `cleanup` surround each row, so rows share no files or stores.
class TestQVPropertyList : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that the folder's lifetime is one test, not that of the test object:
    // building it switches directory and resets the stores, destroying it switches back.
    std::unique_ptr<UserFolderTest::UserFolder> m_folder;

private Q_SLOTS:
    // Runs once, before the first `init`. If it fails, Qt Test runs none of the tests, which would
    // have no log to look into.
    void initTestCase()
    {
        QVERIFY(InitQuorvaLog());
    }

    // Every test works in a fresh user folder with fresh stores.
    void init()
    {
        // The old folder must already be gone here. The assignment builds the new one first, so a
        // folder still held would be destroyed afterwards and would switch the current directory
        // away from the new one.
        m_folder = std::make_unique<UserFolderTest::UserFolder>();
        QVERIFY(m_folder->isValid());
    }

    void cleanup()
    {
        // Runs after a failed test too. The destructor leaves the folder before its temporary
        // directory is removed, which also undoes any directory change made by the test itself.
        m_folder.reset();
    }

    void sharedInstancesPerTypeAndUnknownTypes()
    {
        // Plain numbers instead of the enumerators pin the numbering: 0, 1 and 2 must keep naming
        // these files.
        QCOMPARE(QVPropertyList::sharedInstanceWithType(0)->filePath(), QStringLiteral("account.xml"));
        QCOMPARE(QVPropertyList::sharedInstanceWithType(1)->filePath(), QStringLiteral("settings.xml"));
        QCOMPARE(QVPropertyList::sharedInstanceWithType(2)->filePath(), QStringLiteral("syncinfo.xml"));
        QCOMPARE(QVPropertyList::sharedInstanceWithType(1), QVPropertyList::sharedInstanceWithType(1));
        QVERIFY(QVPropertyList::sharedInstanceWithType(0) != QVPropertyList::sharedInstanceWithType(2));

        // The nearest values outside the range 0 to 2, one on each side. Both must give null and
        // an error that names the number.
        for (const int type : {3, -1}) {
            const LogMark mark;
            QVERIFY(!QVPropertyList::sharedInstanceWithType(type));
            QVERIFY(mark.newText().contains(QStringLiteral("[ERROR]")));
            QVERIFY(mark.newText().contains(QStringLiteral("Unknown QVPropertyListType, %1").arg(type)));
        }
    }

    // A missing file counts as an empty dictionary, not as a damaged one, so the store can be used
    // at once.
    void missingFileReadsEmptyAndCreatesNothing()
    {
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(store->holdsDictionary());
        QVERIFY(!store->objectForKey(QStringLiteral("a")).isValid());
        QCOMPARE(store->integerForKey(QStringLiteral("a")), 0);
        QCOMPARE(store->boolForKey(QStringLiteral("a")), false);
        QVERIFY(store->stringForKey(QStringLiteral("a")).isNull());
        // Looking up values must not leave a file behind; only saving may create one.
        QVERIFY(!QFile::exists(QStringLiteral("settings.xml")));
    }

    // Every kind of value is written as an XML property list and read back with its kind.
    void allValueKindsRoundTripThroughTheFile()
    {
        // The length is passed because the first byte is zero: without it the constructor would
        // stop there and give an empty array. Four bytes plus the five of " data" make 9.
        const QByteArray bytes("\x00\x01\xfe\xff data", 9);
        const QVariantMap nested{{QStringLiteral("inner"), QVariantList{qint64(1), QStringLiteral("two"), true}}};
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        store->setString(QStringLiteral("<a & b> \"ü\" 日本"), QStringLiteral("text"));
        // An empty string is a value and is kept, unlike a null string, which removes the key.
        store->setString(QStringLiteral(""), QStringLiteral("emptyText"));
        store->setInteger(std::numeric_limits<qint64>::min(), QStringLiteral("min"));
        store->setInteger(std::numeric_limits<qint64>::max(), QStringLiteral("max"));
        store->setInteger(-5, QStringLiteral("negative"));
        // This is 2^63 + 5, six more than the largest signed 64-bit number, so it survives only if
        // the unsigned kind is kept on the way out and back.
        store->setUnsignedInteger(9223372036854775813ULL, QStringLiteral("usnAbove2^63"));
        store->setUnsignedInteger(std::numeric_limits<quint64>::max(), QStringLiteral("usnMax"));
        store->setDouble(0.1, QStringLiteral("real"));
        store->setDouble(-1e-300, QStringLiteral("tiny"));
        store->setBool(true, QStringLiteral("yes"));
        store->setBool(false, QStringLiteral("no"));
        store->setObject(utc(2024, 3, 31, 1, 30, 15), QStringLiteral("date"));
        // One second before the Unix epoch, so its time since 1970 is -1, a value easily mistaken
        // for an error code.
        store->setObject(utc(1969, 12, 31, 23, 59, 59), QStringLiteral("before1970"));
        store->setObject(bytes, QStringLiteral("data"));
        store->setObject(QVariantList{QStringLiteral("x"), qint64(2), QVariantList{}, QVariantMap{}}, QStringLiteral("array"));
        store->setObject(nested, QStringLiteral("dict"));
        QVERIFY(store->synchronize());

        const QByteArray file = readAll(QStringLiteral("syncinfo.xml"));
        QVERIFY(file.startsWith("<?xml"));
        QVERIFY(file.contains("<plist version=\"1.0\">"));
        // The largest unsigned value must appear in full; passed through a signed number it would
        // be written as -1.
        QVERIFY(file.contains("<integer>18446744073709551615</integer>"));
        QVERIFY(file.contains("<integer>9223372036854775813</integer>"));
        QVERIFY(file.contains("<integer>-9223372036854775808</integer>"));

        // Drops the store that holds the values in memory, so that the checks below read what the
        // file says.
        QVPropertyList::sharedInstanceReset();
        store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        // One entry for each of the sixteen keys set above, the empty string included.
        QCOMPARE(store->propertyDict().size(), 16);
        QCOMPARE(store->stringForKey(QStringLiteral("text")), QStringLiteral("<a & b> \"ü\" 日本"));
        // Compared as a QVariant because QString treats null and empty as equal, so `stringForKey`
        // alone could not tell a stored empty string from a missing key.
        QCOMPARE(store->objectForKey(QStringLiteral("emptyText")), QVariant(QStringLiteral("")));
        QCOMPARE(store->objectForKey(QStringLiteral("min")), QVariant(std::numeric_limits<qint64>::min()));
        QCOMPARE(store->objectForKey(QStringLiteral("max")), QVariant(std::numeric_limits<qint64>::max()));
        QCOMPARE(store->objectForKey(QStringLiteral("negative")), QVariant(qint64(-5)));
        QCOMPARE(store->objectForKey(QStringLiteral("usnAbove2^63")), QVariant(quint64(9223372036854775813ULL)));
        QCOMPARE(store->unsignedIntegerForKey(QStringLiteral("usnMax")), std::numeric_limits<quint64>::max());
        // QVariant equality converts between numeric kinds, so the type id is what shows that the
        // value came back as a real.
        QCOMPARE(store->objectForKey(QStringLiteral("real")).typeId(), int(QMetaType::Double));
        QCOMPARE(store->doubleForKey(QStringLiteral("real")), 0.1);
        QCOMPARE(store->doubleForKey(QStringLiteral("tiny")), -1e-300);
        QCOMPARE(store->objectForKey(QStringLiteral("yes")), QVariant(true));
        QCOMPARE(store->objectForKey(QStringLiteral("no")), QVariant(false));
        QCOMPARE(store->objectForKey(QStringLiteral("date")).toDateTime(), utc(2024, 3, 31, 1, 30, 15));
        QCOMPARE(store->objectForKey(QStringLiteral("before1970")).toDateTime(), utc(1969, 12, 31, 23, 59, 59));
        QCOMPARE(store->objectForKey(QStringLiteral("data")).toByteArray(), bytes);
        QCOMPARE(store->objectForKey(QStringLiteral("array")),
                 QVariant(QVariantList{QStringLiteral("x"), qint64(2), QVariantList{}, QVariantMap{}}));
        QCOMPARE(store->objectForKey(QStringLiteral("dict")), QVariant(nested));
    }

    // The library counts dates from 2001-01-01 UTC; the file must still say the true instant.
    void datesAreWrittenAsTheirUtcInstant()
    {
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        // The zero point of the library's count, while the 1970 date below lies 978307200 seconds
        // before it. An offset left out or applied twice would show in both.
        store->setObject(utc(2001, 1, 1), QStringLiteral("epoch2001"));
        store->setObject(utc(1970, 1, 1), QStringLiteral("epoch1970"));
        // 1700000000 seconds after 1970 are 721692800 seconds after 2001, and both mean 2023-11-14
        // 22:13:20 UTC, the text expected in the file.
        store->setDate(QVDate::fromTimeIntervalSince1970(1700000000.0), QStringLiteral("qvdate"));
        QVERIFY(store->synchronize());
        const QByteArray file = readAll(QStringLiteral("settings.xml"));
        QVERIFY(file.contains("<date>2001-01-01T00:00:00Z</date>"));
        QVERIFY(file.contains("<date>1970-01-01T00:00:00Z</date>"));
        QVERIFY(file.contains("<date>2023-11-14T22:13:20Z</date>"));

        QVPropertyList::sharedInstanceReset();
        store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QCOMPARE(store->dateForKey(QStringLiteral("qvdate")).timeIntervalSince1970(), 1700000000.0);
        // The 1970 date is zero seconds in Unix time and must still count as a real date; only a
        // missing key gives a null one.
        QVERIFY(store->dateForKey(QStringLiteral("epoch1970")).isValid());
        QVERIFY(store->dateForKey(QStringLiteral("missing")).isNull());
    }

    // Covers the ways a setter can be given nothing: a null value removes the key, a null key is
    // refused, and `setValue` refuses a null value instead of removing.
    void settersRemoveAndKeepSinglePrecision()
    {
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        store->setFloat(0.1f, QStringLiteral("f"));
        // Widening 0.1f gives about 0.10000000149, and that is what the store must return.
        // Rounding it back to 0.1 would change the value that was set.
        QCOMPARE(store->doubleForKey(QStringLiteral("f")), double(0.1f));
        QVERIFY(store->doubleForKey(QStringLiteral("f")) != 0.1);

        store->setInteger(3, QStringLiteral("k"));
        store->setObject(QVariant(), QStringLiteral("k"));
        QVERIFY(!store->objectForKey(QStringLiteral("k")).isValid());
        store->setString(QStringLiteral("v"), QStringLiteral("s"));
        store->setString(QString(), QStringLiteral("s"));
        QVERIFY(!store->objectForKey(QStringLiteral("s")).isValid());

        const LogMark nullKey;
        store->setInteger(1, QString());
        QVERIFY(!store->objectForKey(QString()).isValid());
        // The setter and the getter each report the null key once, which makes two; neither may
        // pass it over silently.
        QCOMPARE(nullKey.newText().count(QStringLiteral("[Assert]")), 2);
        QCOMPARE(nullKey.newText().count(QStringLiteral("key cannot be nil.")), 2);

        store->setInteger(7, QStringLiteral("kept"));
        const LogMark generic;
        // Here `setValue` differs from `setObject`: an invalid value leaves the key alone, so the
        // 7 stays. With a valid value, as below, it stores normally.
        store->setValue(QVariant(), QStringLiteral("kept"));
        QCOMPARE(store->integerForKey(QStringLiteral("kept")), 7);
        QVERIFY(generic.newText().contains(QStringLiteral("Don't call me")));
        QVERIFY(generic.newText().contains(QStringLiteral("value or key can not be nil.")));
        store->setValue(qint64(8), QStringLiteral("kept"));
        QCOMPARE(store->valueForKey(QStringLiteral("kept")), QVariant(qint64(8)));
    }

    // Each row holds a stored value and what the integer, double and bool getters must make of it.
    // Text is read by its leading number, and the rest is ignored.
    void typedGettersReadOtherKinds_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::addColumn<bool>("flag");

        QTest::newRow("leading number") << QVariant(QStringLiteral("12abc")) << qint64(12) << 12.0 << true;
        QTest::newRow("blanks and sign") << QVariant(QStringLiteral("  -7")) << qint64(-7) << -7.0 << true;
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << qint64(0) << 0.0 << false;
        // The two number getters stop at different places: the integer one at the dot, giving 3,
        // the double one at the x, giving 3.5e2 = 350.
        QTest::newRow("real text") << QVariant(QStringLiteral("3.5e2x")) << qint64(3) << 350.0 << true;
        // The flag does not simply follow the number: this text has no digits and reads as 0, yet
        // it is true.
        QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << qint64(0) << 0.0 << true;
        QTest::newRow("zero text") << QVariant(QStringLiteral("0")) << qint64(0) << 0.0 << false;
        QTest::newRow("leading zeros") << QVariant(QStringLiteral("007")) << qint64(7) << 7.0 << true;
        // Twenty nines do not fit into 64 bits, so the integer getter stops at its maximum instead
        // of wrapping round, while the double getter gives the nearest value, 1e20.
        QTest::newRow("overflowing text") << QVariant(QStringLiteral("99999999999999999999"))
                                          << std::numeric_limits<qint64>::max() << 1e20 << true;
        // The fraction is cut off towards zero, so -2.75 becomes -2 and not -3.
        QTest::newRow("real") << QVariant(-2.75) << qint64(-2) << -2.75 << true;
        QTest::newRow("boolean") << QVariant(true) << qint64(1) << 1.0 << true;
        QTest::newRow("date") << QVariant(utc(2020, 1, 1)) << qint64(0) << 0.0 << false;
        QTest::newRow("unsigned") << QVariant(quint64(5)) << qint64(5) << 5.0 << true;
    }

    void typedGettersReadOtherKinds()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        QFETCH(bool, flag);
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        store->setObject(stored, QStringLiteral("k"));
        QCOMPARE(store->integerForKey(QStringLiteral("k")), integer);
        QCOMPARE(store->doubleForKey(QStringLiteral("k")), real);
        QCOMPARE(store->boolForKey(QStringLiteral("k")), flag);
        // Numbers, booleans and dates are not turned into text: the string getter must give null
        // for them. Rows that store text pass by the first condition.
        QVERIFY(stored.typeId() == QMetaType::QString || store->stringForKey(QStringLiteral("k")).isNull());
    }

    void unsavedChangesAreLostAtResetAndOldStoresStayUsable()
    {
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        store->setInteger(1, QStringLiteral("saved"));
        QVERIFY(store->synchronize());
        // This change and the removal below come after the save, so they exist only in memory and
        // the reset must lose both.
        store->setInteger(2, QStringLiteral("unsaved"));
        store->removeObjectForKey(QStringLiteral("saved"));

        QVPropertyList::sharedInstanceReset();
        auto fresh = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(fresh != store);
        QCOMPARE(fresh->integerForKey(QStringLiteral("saved")), 1);
        QVERIFY(!fresh->objectForKey(QStringLiteral("unsaved")).isValid());
        QCOMPARE(store->integerForKey(QStringLiteral("unsaved")), 2);   // still a valid object

        // A key removed in memory is gone from the file after synchronize.
        fresh->removeObjectForKey(QStringLiteral("saved"));
        QVERIFY(fresh->synchronize());
        QVERIFY(!readAll(QStringLiteral("settings.xml")).contains("saved"));
    }

    // The store keeps a relative name that is resolved at the moment of saving, not when the store
    // was made. Changing directory in between therefore moves the output.
    void storeWritesIntoTheCurrentFolderOfTheSave()
    {
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        store->setInteger(5, QStringLiteral("k"));
        QTemporaryDir other;
        QVERIFY(QDir::setCurrent(other.path()));
        QVERIFY(store->synchronize());
        QVERIFY(QFile::exists(other.filePath(QStringLiteral("settings.xml"))));
        QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("settings.xml"))));
    }

    void clearEmptiesFileAndStore()
    {
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeAccount);
        store->setString(QStringLiteral("v"), QStringLiteral("k"));
        QVERIFY(store->synchronize());
        QVERIFY(store->clear());
        QVERIFY(store->propertyDict().isEmpty());
        QVPropertyList::sharedInstanceReset();
        // Nothing was synchronized after `clear`, so an empty store here shows that `clear` wrote
        // to the disk itself.
        QVERIFY(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeAccount)->propertyDict().isEmpty());
        // A missing file would also read as empty, so the file is checked for a dictionary
        // element, in either of the two ways XML can spell an empty one.
        QVERIFY(readAll(QStringLiteral("account.xml")).contains("<dict/>")
                || readAll(QStringLiteral("account.xml")).contains("<dict></dict>"));
    }

    // A write that cannot happen answers false, keeps the values in memory and leaves neither an
    // empty file nor a temporary one behind; an existing file keeps its content.
    void failedWriteKeepsValuesAndLeavesNoEmptyFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withOldFile");
        QTest::newRow("read-only folder") << QStringLiteral("readonly") << false;
        QTest::newRow("read-only folder, old file") << QStringLiteral("readonly") << true;
        QTest::newRow("read-only file system") << QStringLiteral("procfs") << false;
        QTest::newRow("folder removed") << QStringLiteral("removed") << false;
        QTest::newRow("directory in the way") << QStringLiteral("directory") << false;
    }

    void failedWriteKeepsValuesAndLeavesNoEmptyFile()
    {
        QFETCH(QString, how);
        QFETCH(bool, withOldFile);
        // A subfolder, so that it can be locked or removed while the test's own temporary folder
        // stays intact for `cleanup`.
        const QString folder = m_folder->filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir::setCurrent(folder));
        // An absolute path, so it still means this folder after the current directory has moved
        // elsewhere.
        const QString target = QDir(folder).filePath(QStringLiteral("settings.xml"));
        if (withOldFile) {
            auto old = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
            old->setInteger(1, QStringLiteral("old"));
            QVERIFY(old->synchronize());
            QVPropertyList::sharedInstanceReset();
        }
        // Empty when there is no old file, since `readAll` gives an empty array for a file it
        // cannot open.
        const QByteArray before = readAll(target);
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        // The store is loaded and filled before the obstacle is set up, so the load goes normally
        // and only the save can fail.
        store->setInteger(42, QStringLiteral("answer"));

        // Declared outside the branches so that the lock lasts until the save has been tried, and
        // optional because one kind of failure needs it and it is lifted by hand.
        std::optional<QuorvaTest::ReadOnlyFolder> readOnly;
        if (how == QLatin1String("readonly")) {
            readOnly.emplace(folder);
            QVERIFY(readOnly->holds());
        } else if (how == QLatin1String("procfs")) {
            // A folder that refuses new files even to the superuser.
            QVERIFY(QDir::setCurrent(QStringLiteral("/proc")));
        } else if (how == QLatin1String("removed")) {
            // The process stays in a directory that no longer exists, so a relative name has no
            // place where a file could be made.
            QVERIFY(QDir(folder).removeRecursively());
        } else {
            // A directory now has the very name the file needs, and the save must neither replace
            // nor remove it.
            QVERIFY(QDir().mkdir(target));
        }

        const LogMark mark;
        QVERIFY(!store->synchronize());
        // Lifted as soon as the save has been tried, before the folder is examined and cleaned up.
        readOnly.reset();
        QCOMPARE(store->integerForKey(QStringLiteral("answer")), 42);
        QVERIFY(mark.newText().contains(QStringLiteral("QVLogProcessError(bRetCode)")));
        QVERIFY(mark.newText().contains(QStringLiteral("filePath:settings.xml")));

        const QFileInfo info(target);
        if (how == QLatin1String("directory")) {
            QVERIFY(info.isDir());
        } else if (how == QLatin1String("procfs")) {
            QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/settings.xml")));
        } else if (withOldFile) {
            QCOMPARE(readAll(target), before);
        } else {
            QVERIFY(!info.exists());
        }
        // The folder is gone in the "removed" case. Hidden files are listed so that a temporary
        // file with a leading dot is noticed; directories are not, so the one in the way does not
        // count.
        if (QDir(folder).exists()) {
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(left, withOldFile ? QStringList{QStringLiteral("settings.xml")} : QStringList{});
        }
    }

    // A write cut off by the file-size limit fails only after its file was made: no empty file
    // is left where there was none, and an old file is replaced whole or not at all, whether the
    // bytes go out at once (large) or from the write buffer at the end (small). The log cannot
    // grow under the limit either, so only the files are checked.
    void writeCutOffLeavesTheOldFileOrNone_data()
    {
        QTest::addColumn<bool>("withOldFile");
        QTest::addColumn<int>("valueLength");
        QTest::newRow("small, new file") << false << 16;
        QTest::newRow("small, old file") << true << 16;
        QTest::newRow("large, new file") << false << 256 * 1024;
        QTest::newRow("large, old file") << true << 256 * 1024;
    }

    void writeCutOffLeavesTheOldFileOrNone()
    {
        QFETCH(bool, withOldFile);
        QFETCH(int, valueLength);
        if (withOldFile) {
            auto old = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
            old->setInteger(1, QStringLiteral("old"));
            QVERIFY(old->synchronize());
            QVPropertyList::sharedInstanceReset();
        }
        const QByteArray before = readAll(QStringLiteral("settings.xml"));
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        store->setString(QString(valueLength, QLatin1Char('x')), QStringLiteral("value"));

        // The result is carried out of the block and checked there, when the limit is gone and the
        // test's own output can be written again.
        bool written = true;
        {
            // Below the size of any property-list file, the old one included.
            QuorvaTest::FileSizeLimit limit(rlim_t(withOldFile ? before.size() : 100));
            // With an old file the limit is exactly its size. Even the small value needs more: the
            // old entry takes 34 characters of tags and text, the new one with its 16 letters 49.
            written = store->synchronize();
        }
        QVERIFY(!written);
        QCOMPARE(store->stringForKey(QStringLiteral("value")).size(), valueLength);
        // The list must match exactly, so a half-written temporary file fails the test just as a
        // stray empty settings file does.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden),
                 withOldFile ? QStringList{QStringLiteral("settings.xml")} : QStringList{});
        QCOMPARE(readAll(QStringLiteral("settings.xml")), before);
    }

    // A file of zero bytes is reported in the log but, unlike a damaged one, gives a store that
    // takes values and can be saved over it.
    void emptyFileIsAnEmptyWorkingStore()
    {
        writeAll(QStringLiteral("settings.xml"), QByteArray());
        const LogMark mark;
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(mark.newText().contains(QStringLiteral("settings.xml")));
        QVERIFY(store->holdsDictionary());
        QVERIFY(store->propertyDict().isEmpty());
        store->setInteger(3, QStringLiteral("k"));
        QCOMPARE(store->integerForKey(QStringLiteral("k")), 3);
        QVERIFY(store->synchronize());
        QVPropertyList::sharedInstanceReset();
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)->integerForKey(QStringLiteral("k")), 3);
    }

    // A damaged file is kept as it is until clear(): the store reads as empty, drops changes and
    // refuses to write, and never crashes.
    void malformedFileReadsEmptyAndIsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("this is not a property list");
        QTest::newRow("truncated XML") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</int");
        // Well-formed, but the root is an array: a store needs a dictionary there, so this counts
        // as damaged too.
        QTest::newRow("array root") << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
        // The right signature for a binary list, eight characters, with only three bytes after it,
        // far too few for the trailer that the format ends with.
        QTest::newRow("broken binary") << QByteArray("bplist00\x01\x02\x03", 11);
        // Zeros are content, so this must be treated as damaged and not like a file of length
        // zero.
        QTest::newRow("binary zeros") << QByteArray(64, '\0');
    }

    void malformedFileReadsEmptyAndIsKept()
    {
        QFETCH(QByteArray, content);
        writeAll(QStringLiteral("syncinfo.xml"), content);

        LogMark mark;
        auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        QVERIFY(mark.newText().contains(QStringLiteral("plist: ")));
        QVERIFY(mark.newText().contains(QStringLiteral("syncinfo.xml")));
        QVERIFY(!store->holdsDictionary());
        QVERIFY(store->propertyDict().isEmpty());
        // The setter has no dictionary to write into, so the value is dropped, and both getters
        // below must answer as for a missing key.
        store->setInteger(1, QStringLiteral("k"));
        QVERIFY(!store->objectForKey(QStringLiteral("k")).isValid());
        QCOMPARE(store->integerForKey(QStringLiteral("k")), 0);

        // A new mark, so that messages from the load cannot satisfy the check on the failed save.
        mark = LogMark();
        QVERIFY(!store->synchronize());
        QVERIFY(mark.newText().contains(QStringLiteral("plistDict:(null), filePath:syncinfo.xml, error:")));
        // The refused save must leave the damaged bytes exactly as they were, so that they can
        // still be recovered.
        QCOMPARE(readAll(QStringLiteral("syncinfo.xml")), content);

        // The one deliberate way out: it replaces the damaged file, and the reload below finds a
        // proper empty dictionary.
        QVERIFY(store->clear());
        QVPropertyList::sharedInstanceReset();
        store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        QVERIFY(store->holdsDictionary());
        QVERIFY(store->propertyDict().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVPropertyList)
#include "tst_QVPropertyList.moc"
