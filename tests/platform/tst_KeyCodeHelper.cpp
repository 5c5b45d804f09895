// The key-code table: names and X11 key symbols of the hot keys' key codes, both ways.
#include "QuorvaTest.h"

#include "KeyCodeHelper.h"

#include <QSet>

// Data-driven slots run once per row of the matching _data slot. Known keys are looked up in both
// directions, unknown input must give the agreed empty answers, and the last slot checks the table
// as a whole.
class TestKeyCodeHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void knownKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint32>("keySym");
        // QTest matches streamed values to the column's exact type, which is why the rows cast
        // Qt::Key values to int and characters to quint32, and write hex symbols with a u suffix.
        QTest::addColumn<int>("qtKey");
        QTest::newRow("escape") << QStringLiteral("ESC") << 53 << 0xff1bu << int(Qt::Key_Escape);
        QTest::newRow("space") << QStringLiteral("␣") << 49 << 0x20u << int(Qt::Key_Space);
        QTest::newRow("return, not the keypad's") << QStringLiteral("ENTER") << 36 << 0xff0du << int(Qt::Key_Return);
        // The name DEL belongs to the key that erases backwards, so code 51 pairs with
        // Qt::Key_Backspace; forward delete, 117, is expected to be unknown below.
        QTest::newRow("delete backwards") << QStringLiteral("DEL") << 51 << 0xff08u << int(Qt::Key_Backspace);
        // Zero is a real key code, so callers can't use it to mean "no key". Letter rows pair an
        // upper-case name with the lower-case symbol.
        QTest::newRow("A is code 0") << QStringLiteral("A") << 0 << quint32('a') << int(Qt::Key_A);
        QTest::newRow("S") << QStringLiteral("S") << 1 << quint32('s') << int(Qt::Key_S);
        QTest::newRow("V") << QStringLiteral("V") << 9 << quint32('v') << int(Qt::Key_V);
        QTest::newRow("M") << QStringLiteral("M") << 46 << quint32('m') << int(Qt::Key_M);
        QTest::newRow("5 and 6 are not in order") << QStringLiteral("5") << 23 << quint32('5') << int(Qt::Key_5);
        QTest::newRow("backslash") << QStringLiteral("\\") << 42 << quint32('\\') << int(Qt::Key_Backslash);
        QTest::newRow("apostrophe") << QStringLiteral("'") << 39 << quint32('\'') << int(Qt::Key_Apostrophe);
        QTest::newRow("F1") << QStringLiteral("F1") << 122 << 0xffbeu << int(Qt::Key_F1);
        QTest::newRow("F7") << QStringLiteral("F7") << 98 << 0xffc4u << int(Qt::Key_F7);
        QTest::newRow("up") << QStringLiteral("↑") << 126 << 0xff52u << int(Qt::Key_Up);
        QTest::newRow("left") << QStringLiteral("←") << 123 << 0xff51u << int(Qt::Key_Left);
    }
    void knownKey()
    {
        QFETCH(QString, name);
        QFETCH(int, keyCode);
        QFETCH(quint32, keySym);
        QFETCH(int, qtKey);
        QCOMPARE(KeyCodeHelper::getStringByKeyCode(quint16(keyCode)), name);
        QCOMPARE(KeyCodeHelper::dic().value(name).toInt(), keyCode);
        QCOMPARE(KeyCodeHelper::keySymByKeyCode(quint16(keyCode)), keySym);
        // The reverse lookup returns a plain int, wider than the quint16 codes, which leaves room
        // for -1.
        QCOMPARE(KeyCodeHelper::keyCodeByKeySym(keySym), keyCode);
        QCOMPARE(KeyCodeHelper::qtKeyByKeyCode(quint16(keyCode)), qtKey);
    }

    void shiftedLetterSymbolFindsItsKey()
    {
        // The row for M holds the symbol 'm' (0x6d); passing 'M' (0x4d) must still lead to code
        // 46.
        QCOMPARE(KeyCodeHelper::keyCodeByKeySym('M'), 46);
    }

    void unknownCode_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::newRow("a cleared hot key") << int(KeyCodeHelper::clearedKeyCode);
        QTest::newRow("keypad enter") << 76;
        QTest::newRow("F8") << 100;
        QTest::newRow("forward delete") << 117;
        QTest::newRow("largest code") << 0xffff;
    }
    void unknownCode()
    {
        QFETCH(int, keyCode);
        const QString name = KeyCodeHelper::getStringByKeyCode(quint16(keyCode));
        QVERIFY(name.isEmpty());
        // A default-constructed QString is both empty and null, so this demands an empty string
        // that is not null.
        QVERIFY(!name.isNull());
        QCOMPARE(KeyCodeHelper::keySymByKeyCode(quint16(keyCode)), 0u);
        QCOMPARE(KeyCodeHelper::qtKeyByKeyCode(quint16(keyCode)), 0);
        QVERIFY(!KeyCodeHelper::isFunctionKey(quint16(keyCode)));
    }

    void unknownKeySymHasNoCode_data()
    {
        QTest::addColumn<quint32>("keySym");
        QTest::newRow("keypad enter") << 0xff8du;
        QTest::newRow("F8") << 0xffc5u;
        // Zero is also what keySymByKeyCode gives for an unknown code, so feeding that back must
        // not find a key.
        QTest::newRow("none") << 0u;
    }
    void unknownKeySymHasNoCode()
    {
        QFETCH(quint32, keySym);
        QCOMPARE(KeyCodeHelper::keyCodeByKeySym(keySym), -1);
    }

    // Every row names one key: a repeated code or key symbol would show or grab the wrong key.
    void rowsAreDistinct()
    {
        const auto &rows = KeyCodeHelper::rows();
        // Adding or removing a table row means changing this count too.
        QCOMPARE(rows.size(), 63);
        QSet<quint16> codes;
        QSet<quint32> syms;
        QSet<QString> names;
        for (const auto &row : rows) {
            codes.insert(row.keyCode);
            syms.insert(row.keySym);
            names.insert(row.name);
        }
        // Sets drop repeats: two rows sharing code 46 would leave 62 codes against 63 rows.
        QCOMPARE(codes.size(), rows.size());
        QCOMPARE(syms.size(), rows.size());
        QCOMPARE(names.size(), rows.size());
        QCOMPARE(KeyCodeHelper::dic().size(), rows.size());
    }
};

QUORVA_TEST_MAIN(TestKeyCodeHelper)
#include "tst_KeyCodeHelper.moc"
