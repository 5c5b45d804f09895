/*
 * Checks that an archived list of texts is read entry by entry, and that other input yields no
 * value instead of a partial list. Good archives come from the shared fixture, while the damaged
 * ones are assembled here node by node with libplist. Both kinds reach the tests as raw bytes in
 * data rows, and the reader's answer is either compared as one line of text or expected to be
 * absent.
 */
#include "OlderDatabaseFixture.h"
#include "QVKeyedArchive.h"

#include <QtTest>

using OlderDatabase::ArchiveForm;

namespace {

// The texts as one line, a null entry as "<nil>", so that null and empty entries differ.
QString shown(const QStringList &texts)
{
    QStringList parts;
    // Real texts are quoted, so an empty one shows as "" and a null one as <nil>. An empty list
    // gives an empty line.
    for (const QString &text : texts)
        parts << (text.isNull() ? QStringLiteral("<nil>") : QLatin1Char('"') + text + QLatin1Char('"'));
    return parts.join(QLatin1Char(','));
}

// A property list document made from a root node.
QByteArray binaryPlist(plist_t root)
{
    char *data = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    // The bytes are copied before libplist's buffer is freed. The root node is freed here too, so
    // callers hand it over and must not use it afterwards.
    const QByteArray bytes(data, qsizetype(length));
    plist_to_bin_free(data);
    plist_free(root);
    return bytes;
}

// An archive whose root list refers to `reference` through its only entry.
QByteArray archiveWithEntry(plist_t entryObject, uint64_t reference)
{
    plist_t objects = plist_new_array();
    // The position in this array is what a reference means: 0 is "$null", 1 the list and 2 the
    // entry object, if there is one. Reference 2 thus reaches the entry, while 9 lies past the
    // end. Appended nodes belong to their container and are freed with the root.
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t list = plist_new_dict();
    plist_t references = plist_new_array();
    plist_array_append_item(references, plist_new_uid(reference));
    plist_dict_set_item(list, "NS.objects", references);
    plist_array_append_item(objects, list);
    if (entryObject)
        plist_array_append_item(objects, entryObject);
    plist_t root = plist_new_dict();
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(root, "$top", top);
    plist_dict_set_item(root, "$objects", objects);
    return binaryPlist(root);
}

} // namespace

class tst_QVKeyedArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsListsOfTexts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        using Entries = QList<std::optional<QString>>;
        // Six entries go in and six must come out. Both std::nullopt and the text NSNull are
        // expected back as null, and "mutable:" is not part of the text that is read.
        const Entries mixed{QStringLiteral("home"), std::nullopt, QStringLiteral(""), QStringLiteral("NSNull"),
                            QStringLiteral("mutable:Büro"), QStringLiteral("home")};
        const QString mixedShown = QStringLiteral(R"("home",<nil>,"",<nil>,"Büro","home")");
        QTest::newRow("binary, nulls and repeats kept in place") << OlderDatabase::archive(mixed) << mixedShown;
        QTest::newRow("XML with CF$UID references") << OlderDatabase::archive(mixed, ArchiveForm::Xml) << mixedShown;
        QTest::newRow("empty list") << OlderDatabase::archive({}) << QString();
    }
    void readsListsOfTexts()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        const std::optional<QStringList> texts = QVKeyedArchiveStringList(data);
        // This has to come before the dereference below, since an empty optional must not be read.
        QVERIFY(texts.has_value());
        QCOMPARE(shown(*texts), expected);
    }

    void refusesWhatIsNoListOfTexts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no data") << QByteArray();
        QTest::newRow("not a property list") << QByteArray("tags: home, work");
        // A binary property list ends with a trailer that locates its objects, so keeping just the
        // first 40 bytes loses it.
        QTest::newRow("a cut-off archive") << OlderDatabase::archive({QStringLiteral("home")}).left(40);
        plist_t plainList = plist_new_array();
        plist_array_append_item(plainList, plist_new_string("home"));
        QTest::newRow("a plain list, not archived") << binaryPlist(plainList);
        QTest::newRow("an entry that is a number") << archiveWithEntry(plist_new_uint(7), 2);
        QTest::newRow("a reference past the objects") << archiveWithEntry(nullptr, 9);
        plist_t dictionary = plist_new_dict();
        plist_dict_set_item(dictionary, "NS.keys", plist_new_array());
        QTest::newRow("an entry that is another object") << archiveWithEntry(dictionary, 2);
        plist_t root = plist_new_dict();
        plist_t top = plist_new_dict();
        // Reference 0 is "$null", so the list itself is null. That is refused, although a null
        // entry inside a list is accepted.
        plist_dict_set_item(top, "root", plist_new_uid(0));
        plist_dict_set_item(root, "$top", top);
        plist_t objects = plist_new_array();
        plist_array_append_item(objects, plist_new_string("$null"));
        plist_dict_set_item(root, "$objects", objects);
        QTest::newRow("a root that is null") << binaryPlist(root);
    }
    void refusesWhatIsNoListOfTexts()
    {
        QFETCH(QByteArray, data);
        // The log is restarted so that the line found below comes from this row's call. Empty data
        // is refused as well, but no log line is asked for.
        QuorvaTest::restartLog();
        QVERIFY(!QVKeyedArchiveStringList(data).has_value());
        if (!data.isEmpty())
            QVERIFY(!QuorvaTest::logLines(QStringLiteral("Unreadable archived list")).isEmpty());
    }
};

QUORVA_TEST_MAIN(tst_QVKeyedArchive)
#include "tst_QVKeyedArchive.moc"
