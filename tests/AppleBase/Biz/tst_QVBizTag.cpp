/*
 * Checks how saving a tag treats its title, the operation log and the cached tag names. init()
 * gives a test or data row a fresh database and log, so counts of log lines and whole lists of
 * rows can be compared exactly; the names cached in QVGlobalData are reloaded there too. A new tag
 * is expected in the table, the log and the cache, a changed one in the first two, a refused one
 * in none.
 */
#include "RuleTestFixture.h"

#include "QVBizTag.h"
#include "QVGlobalData.h"
#include "Tag.h"

using namespace RuleTest;

class TestQVBizTag : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        // The shared instance outlives a test, so without this reload the names of the previous
        // database would still be cached.
        QVGlobalData::sharedInstance().reloadTagsName();
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    void titleLength_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asserts");
        const QString thirty(30, QLatin1Char('a'));
        QTest::newRow("30 kept whole") << thirty << thirty << 0;
        QTest::newRow("31 cut to 30") << thirty + "b" << thirty << 1;
        QTest::newRow("one space kept") << " " << " " << 0;
        const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
        // 29 letters and two units make 31; a cut at 30 would split the pair, so 29 units stay.
        QTest::newRow("a pair across the cut is not split")
            << QString(29, QLatin1Char('a')) + clef << QString(29, QLatin1Char('a')) << 1;
    }

    void titleLength()
    {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        QFETCH(int, asserts);
        auto tag = std::make_shared<Tag>();
        tag->setTitle(title);
        QVERIFY(QVBizTag::sharedInstance().saveTag(tag));
        QCOMPARE(queryPlain(m_path, "select zname from ztag"), QStringList{stored});
        QCOMPARE(logLines().filter("Saving a tag title too long, truncating").size(), asserts);
        // A new tag: its create queued and the cached names reloaded.
        QCOMPARE(operations(m_path), QStringList{"10 " + tag->uuid() + " 1"});
        QCOMPARE(QVGlobalData::sharedInstance().tagsName(), QStringList{stored});
    }

    void changedTagQueuesUpdateWithoutReload()
    {
        auto tag = std::make_shared<Tag>();
        tag->setTitle("home");
        QVERIFY(QVBizTag::sharedInstance().saveTag(tag));
        // The tag has its uuid from the first save, so the next one is an update (100). The reload
        // of names belongs to new tags, hence "home" stays cached while the row says "house".
        tag->setTitle("house");
        QVERIFY(QVBizTag::sharedInstance().saveTag(tag));
        QCOMPARE(operations(m_path), QStringList({"10 " + tag->uuid() + " 1", "10 " + tag->uuid() + " 100"}));
        QCOMPARE(queryPlain(m_path, "select zname from ztag"), QStringList{"house"});
        QCOMPARE(QVGlobalData::sharedInstance().tagsName(), QStringList{"home"});
    }

    void refused_data()
    {
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("failedCheck");
        QTest::newRow("no tag") << true << "tag";
        QTest::newRow("empty title") << false << "[tag.title length] > 0";
    }

    void refused()
    {
        QFETCH(bool, none);
        QFETCH(QString, failedCheck);
        // Stays null for the "no tag" row.
        TagPtr tag;
        if (!none) {
            tag = std::make_shared<Tag>();
            tag->setTitle("");
        }
        QVERIFY(!QVBizTag::sharedInstance().saveTag(tag));
        QVERIFY(!logLines().filter("QVLogProcessError(" + failedCheck + ")").isEmpty());
        QCOMPARE(operations(m_path), QStringList());
    }

    void failedAppendLeavesNoRow()
    {
        refuseOperations(m_path);
        auto tag = std::make_shared<Tag>();
        tag->setTitle("work");
        QVERIFY(!QVBizTag::sharedInstance().saveTag(tag));
        QCOMPARE(queryPlain(m_path, "select count(*) from ztag"), QStringList{"0"});
        // The names were loaded from an empty table in init(), so an entry here would come from
        // the failed save.
        QVERIFY(QVGlobalData::sharedInstance().tagsName().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVBizTag)
#include "tst_QVBizTag.moc"
