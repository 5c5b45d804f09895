/*
 * Checks how audio notes are stored in SQLite and read back, including binary sound data, replaced
 * rows, lists per task instance and lookups by uuid. Before each test init() opens a fresh
 * database and keeps its path. The tests then work from two sides: they write and read through the
 * table object of the current database, and they run plain SQL on the file at that path, to see
 * the stored columns or to plant rows that save() would not make. The small helpers build notes
 * and reduce lists to uuids, so that order can be compared as well as content.
 */
#include "DatabaseTestFixture.h"

#include "QVDBAudio.h"

#include <limits>

using namespace DatabaseTest;

// QTest::addColumn and QFETCH carry the pointer in a QVariant, which needs the type declared to
// the meta-type system.
Q_DECLARE_METATYPE(AudioPtr)

namespace {

// The fraction .125 is 2^-3, which a double holds exactly, so dates can be compared for equality
// after the round trip.
const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);

// Looks up the current database at each call, because init() opens another one before each test
// and a kept reference would belong to the former one.
const QVDBAudio &table()
{
    return QVDatabase::current()->dbAudio();
}

// Leaves sequence number, duration and sound unset; a test that needs them sets them afterwards.
// All notes made here share one creation date, so that date cannot decide their order in a list.
AudioPtr audio(const QString &uuid, const QString &taskId, const QString &repeatNo)
{
    auto a = std::make_shared<Audio>();
    a->setUuid(uuid);
    a->setTaskId(taskId);
    a->setTaskRepeatNO(repeatNo);
    a->setCreated(kDay);
    return a;
}

QStringList uuidsOf(const QList<AudioPtr> &audios)
{
    QStringList uuids;
    for (const AudioPtr &a : audios)
        uuids << a->uuid();
    return uuids;
}

// Every byte value, NUL included, and some bytes that are not UTF-8.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // The length 4 is needed because the literal contains a NUL: without it only the two bytes
    // before the NUL would be appended. The result has 256 + 4 = 260 bytes.
    return bytes + QByteArray("\xff\xfe\x00\xc3", 4);
}

} // namespace

class TestQVDBAudio : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    // QtTest runs this before each data row too, so rows cannot see each other's notes. The log is
    // restarted as well, because findByIdNeedsExactlyOneRow() counts its lines.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void rowRoundTrip_data()
    {
        QTest::addColumn<AudioPtr>("audio");
        QTest::addColumn<bool>("fromServer");
        AudioPtr full = audio(QStringLiteral("A-1"), QStringLiteral("T-1"), QStringLiteral("20260701"));
        // SQLite integers are signed 64-bit, so 2^64 - 1 does not fit as a positive number and
        // must still come back unchanged.
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setDownloadURL(QStringLiteral("https://files.example.org/a.m4a?x='1'&y=\"2\""));
        full->setDuration(12.75f);
        full->setAudioData(everyByte());
        QTest::newRow("with sound, from the server") << full << true;
        // Built without audio(), so task id, repeat number, date and sound all stay unset and the
        // round trip covers missing values.
        AudioPtr bare = std::make_shared<Audio>();
        bare->setUuid(QStringLiteral("A-2"));
        QTest::newRow("not downloaded") << bare << false;
        AudioPtr odd = audio(QStringLiteral("A'3;--"), QStringLiteral("T\"4';--Ω"), QStringLiteral("😀"));
        odd->setAudioData(QByteArray("x", 1));
        QTest::newRow("quotes, ;-- and Unicode") << odd << false;
    }

    void rowRoundTrip()
    {
        QFETCH(AudioPtr, audio);
        QFETCH(bool, fromServer);
        QVERIFY(table().save(audio, fromServer));
        QVERIFY(table().isExist(audio->uuid()));
        const AudioPtr back = table().findById(audio->uuid());
        QVERIFY(back);
        QCOMPARE(back->uuid(), audio->uuid());
        // Only a save of server data stores the sequence number; after a local save of a new row
        // it reads as 0.
        QCOMPARE(back->serialNo(), fromServer ? audio->serialNo() : quint64(0));
        QCOMPARE(back->taskId(), audio->taskId());
        QCOMPARE(back->taskRepeatNO(), audio->taskRepeatNO());
        QCOMPARE(back->downloadURL(), audio->downloadURL());
        QCOMPARE(back->duration(), audio->duration());
        QCOMPARE(back->audioData(), audio->audioData());
        // Comparing two byte arrays treats null and empty as equal, so null is checked on its own.
        // It marks a sound that has not been downloaded.
        QCOMPARE(back->audioData().isNull(), audio->audioData().isNull());
        QCOMPARE(back->created(), audio->created());

        QVERIFY(table().destroy(audio));
        QVERIFY(!table().isExist(audio->uuid()));
        QVERIFY(!table().findById(audio->uuid()));
    }

    // The synchroniser stores a listed note, then its downloaded sound into the same row.
    void downloadedSoundReplacesTheRow()
    {
        AudioPtr a = audio(QStringLiteral("A-1"), QStringLiteral("T-1"), {});
        a->setSerialNo(4);
        QVERIFY(table().save(a, true));
        const AudioPtr stored = table().findById(QStringLiteral("A-1"));
        QVERIFY(stored && stored->audioData().isNull());
        stored->setAudioData(everyByte());
        stored->setSerialNo(5);
        QVERIFY(table().save(stored, true));
        // Expects "1|5|260": still one row, the new sequence number and the full size. For a blob,
        // length() counts bytes; for text it would stop at the first NUL, which is the very first
        // byte here.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*), ZUSN, length(zaudio) from zaudio")),
                 QStringList{QStringLiteral("1|5|%1").arg(everyByte().size())});
        QCOMPARE(table().findById(QStringLiteral("A-1"))->audioData(), everyByte());

        // A local save of the existing row leaves the stored sequence number alone.
        stored->setSerialNo(0);
        QVERIFY(table().save(stored, false));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ZUSN from zaudio")), QStringList{QStringLiteral("5")});
    }

    void listsAndCountsPerTaskInstance_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<QStringList>("expected");
        // A null and an empty repeat number mean the same: both rows expect the note saved with
        // null and the one saved with empty text.
        QTest::newRow("task itself, none") << QStringLiteral("T-1") << QString() << QStringList{"m-null", "m-empty"};
        QTest::newRow("task itself, empty text") << QStringLiteral("T-1") << QStringLiteral("")
                                                 << QStringList{"m-null", "m-empty"};
        QTest::newRow("dated instance") << QStringLiteral("T-1") << QStringLiteral("20260701")
                                        << QStringList{"i-2", "i-1"};
        QTest::newRow("task without notes") << QStringLiteral("T-9") << QString() << QStringList{};
        // Pasted into a statement, this task id would match all rows; as a bound value it matches
        // the single note stored under it.
        QTest::newRow("task id with quotes") << QStringLiteral("T' or 1=1;--") << QStringLiteral("'") << QStringList{"odd"};
        QTest::newRow("empty task id") << QString() << QString() << QStringList{};
    }

    void listsAndCountsPerTaskInstance()
    {
        QFETCH(QString, taskId);
        QFETCH(QString, repeatNo);
        QFETCH(QStringList, expected);
        const QString t1 = QStringLiteral("T-1");
        // The saves of the two instances alternate, and i-2 goes in before i-1. The expected lists
        // follow this order of saving, not the order of the uuids.
        QVERIFY(table().save(audio(QStringLiteral("m-null"), t1, QString()), true));
        QVERIFY(table().save(audio(QStringLiteral("i-2"), t1, QStringLiteral("20260701")), true));
        QVERIFY(table().save(audio(QStringLiteral("m-empty"), t1, QStringLiteral("")), true));
        QVERIFY(table().save(audio(QStringLiteral("i-1"), t1, QStringLiteral("20260701")), true));
        QVERIFY(table().save(audio(QStringLiteral("other"), QStringLiteral("T-2"), QString()), true));
        QVERIFY(table().save(audio(QStringLiteral("odd"), QStringLiteral("T' or 1=1;--"), QStringLiteral("'")), true));

        QCOMPARE(uuidsOf(table().findByTaskId(taskId, repeatNo)), expected);
        QCOMPARE(table().counOfAudioInTask(taskId, repeatNo), qint64(expected.size()));
    }

    void findByIdNeedsExactlyOneRow()
    {
        QVERIFY(table().save(audio(QStringLiteral("twin"), QStringLiteral("T-1"), {}), true));
        QVERIFY(table().findById(QStringLiteral("twin")));
        // Plain SQL plants the second row, since a second save() would update the first. With two
        // matches findById() gives nothing rather than picking one.
        execPlain(m_path, QStringLiteral("insert into zaudio (ZUUID) values ('twin')"));
        QVERIFY(!table().findById(QStringLiteral("twin")));
        QVERIFY(!table().findById(QStringLiteral("nobody")));
        QVERIFY(!table().findById(QString()));
        QVERIFY(!table().isExist(QString()));
        // Two calls above pass an empty uuid, findById() and isExist(), yet exactly one line is
        // expected, so just one of them may log it.
        QCOMPARE(logLines(QStringLiteral("Empty UUID")).size(), 1);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included below it.
QUORVA_TEST_MAIN(TestQVDBAudio)
#include "tst_QVDBAudio.moc"
