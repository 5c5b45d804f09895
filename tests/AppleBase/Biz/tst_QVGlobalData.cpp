#include "../Database/DatabaseTestFixture.h"

#include "Contact.h"
#include "QVDBContact.h"
#include "Project.h"
#include "QVDBProject.h"
#include "QVDBTag.h"
#include "QVGlobalData.h"
#include "Tag.h"

using namespace DatabaseTest;

namespace {

using LoadedBox = QVGlobalData::LoadedBox;

ContactPtr storedContact(const QString &uuid, const QString &name, const QString &email, const QString &status,
                         qint64 position, bool deleted = false)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(uuid);
    contact->setName(name);
    contact->setEmail(email);
    contact->setStatus(status);
    contact->setPosition(position);
    if (deleted)
        contact->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
    QVDatabase::current()->dbContact().save(contact, true);
    return contact;
}

QStringList uuidsOf(const QList<ContactPtr> &contacts)
{
    QStringList uuids;
    for (const ContactPtr &contact : contacts)
        uuids << contact->uuid();
    return uuids;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QList<QVGlobalData::LoadedBox>>)

class TestQVGlobalData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QVGlobalData::sharedInstance().setBoxesLoader(nullptr); }

    // Runs first: nothing has been loaded into the shared instance yet.
    void beforeAnyReload()
    {
        QVGlobalData &data = QVGlobalData::sharedInstance();
        QCOMPARE(&data, &QVGlobalData::sharedInstance());
        QVERIFY(data.contacts().isEmpty());
        QVERIFY(data.loadedBoxes().isEmpty());
        QVERIFY(!data.isTomorrowHidden());
    }

    // After a box reload, the Tomorrow box's hidden flag decides; no Tomorrow box, or no list
    // at all, counts as hidden.
    void tomorrowHidden_data()
    {
        QTest::addColumn<std::optional<QList<LoadedBox>>>("boxes");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("no boxes loaded") << std::optional<QList<LoadedBox>>(QList<LoadedBox>()) << true;
        QTest::newRow("failed read") << std::optional<QList<LoadedBox>>() << true;
        QTest::newRow("no tomorrow box")
            << std::optional(QList<LoadedBox>{{QVBoxTypeToday, false, nullptr}, {QVBoxTypeNext, false, nullptr}}) << true;
        QTest::newRow("tomorrow shown")
            << std::optional(QList<LoadedBox>{{QVBoxTypeToday, false, nullptr}, {QVBoxTypeTomorrow, false, nullptr}})
            << false;
        QTest::newRow("tomorrow hidden") << std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, true, nullptr}}) << true;
        QTest::newRow("a later tomorrow row replaces an earlier one")
            << std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, false, nullptr}, {QVBoxTypeTomorrow, true, nullptr}})
            << true;
        QTest::newRow("a later shown row wins too")
            << std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, true, nullptr}, {QVBoxTypeTomorrow, false, nullptr}})
            << false;
    }

    void tomorrowHidden()
    {
        QFETCH(std::optional<QList<LoadedBox>>, boxes);
        QFETCH(bool, hidden);
        QVGlobalData &data = QVGlobalData::sharedInstance();

        int reads = 0;
        data.setBoxesLoader([&]() {
            ++reads;
            return boxes;
        });
        data.reloadBoxes();
        QCOMPARE(reads, 1);
        QCOMPARE(data.isTomorrowHidden(), hidden);
        QCOMPARE(data.loadedBoxes().size(), boxes ? boxes->size() : 0);

        // The list taken over directly gives the same answer.
        data.setLoadedBoxes(std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, !hidden, nullptr}}));
        QCOMPARE(data.isTomorrowHidden(), !hidden);
        data.setLoadedBoxes(boxes);
        QCOMPARE(data.isTomorrowHidden(), hidden);
    }

    void reloadWithoutLoaderLoadsNoBoxes()
    {
        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.setLoadedBoxes(std::optional(QList<LoadedBox>{{QVBoxTypeTomorrow, false, nullptr}}));
        QVERIFY(!data.isTomorrowHidden());
        data.reloadBoxes();
        QVERIFY(data.loadedBoxes().isEmpty());
        QVERIFY(data.isTomorrowHidden());
    }

    // The cached contacts are the accepted, undeleted ones, by name (e-mail when the name is
    // empty) read as pinyin.
    void reloadContacts()
    {
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        storedContact("ZHANG", QStringLiteral("张三"), "zhang@x.com", QVStrContactStatusPassed, 1);
        storedContact("WAIT", "Aaron", "aaron@x.com", QVStrContactStatusWaiting, 2);
        storedContact("GONE", "Abe", "abe@x.com", QVStrContactStatusPassed, 3, true);
        storedContact("MAIL", "", "lee@x.com", QVStrContactStatusPassed, 4);
        storedContact("BOB", "bob", "bob@x.com", QVStrContactStatusPassed, 5);
        storedContact("LI", QStringLiteral("李四"), "li@x.com", QVStrContactStatusPassed, 6);
        storedContact("BOB2", "Bob", "bob2@x.com", QVStrContactStatusPassed, 0);

        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadContacts();
        QCOMPARE(uuidsOf(data.contacts()), (QStringList{"BOB2", "BOB", "MAIL", "LI", "ZHANG"}));

        // A reload replaces the list whole; a kept copy stays as it was.
        const QList<ContactPtr> kept = data.contacts();
        storedContact("ANN", "Ann", "ann@x.com", QVStrContactStatusPassed, 7);
        data.reloadContacts();
        QCOMPARE(uuidsOf(data.contacts()).first(), QStringLiteral("ANN"));
        QCOMPARE(kept.size(), 5);

        // A failed read leaves no list.
        execPlain(QDir::current().filePath(QStringLiteral("Quorva.sqlite")),
                  QStringLiteral("alter table zcontact rename to zcontact_gone"));
        data.reloadContacts();
        QVERIFY(data.contacts().isEmpty());
        UnInitQuorvaLog();
    }

    // The quick-add names: open projects only, live tags by rank descending.
    void reloadProjectAndTagNames()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const QVDate past = QVDate::fromTimeIntervalSince1970(1700000000);
        const auto project = [&](const QString &title, qint64 position, bool completed) {
            auto item = std::make_shared<Project>();
            item->setUuid(title);
            item->setTitle(title);
            item->setPosition(position);
            if (completed)
                item->setCompleted(past);
            QVERIFY(db->dbProject().save(item, true));
        };
        project(QStringLiteral("Second"), 2, false);
        project(QStringLiteral("Done"), 0, true);
        project(QStringLiteral("First"), 1, false);
        const auto tag = [&](const QString &title, qint64 rank, bool deleted) {
            auto item = std::make_shared<Tag>();
            item->setUuid(title);
            item->setTitle(title);
            item->setRank(rank);
            if (deleted)
                item->setDeleted(past);
            QVERIFY(db->dbTag().save(item, true));
        };
        tag(QStringLiteral("low"), 1, false);
        tag(QStringLiteral("gone"), 5, true);
        tag(QStringLiteral("high"), 3, false);

        QVGlobalData &data = QVGlobalData::sharedInstance();
        data.reloadProjectsName();
        data.reloadTagsName();
        QCOMPARE(data.projectsName(), (QStringList{"First", "Second"}));
        QCOMPARE(data.tagsName(), (QStringList{"high", "low"}));

        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        data.reloadProjectsName();
        data.reloadTagsName();
        QVERIFY(data.projectsName().isEmpty() && data.tagsName().isEmpty());
        QVDatabase::replaceCurrent(database);
    }

    void noContactsWithoutADatabase()
    {
        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        QVGlobalData::sharedInstance().reloadContacts();
        QVERIFY(QVGlobalData::sharedInstance().contacts().isEmpty());
        QVDatabase::replaceCurrent(database);
    }
};

QUORVA_TEST_MAIN(TestQVGlobalData)
#include "tst_QVGlobalData.moc"
