// The library's floors: foundation (Constants, NSCategories, KWFoundation, Common, platform) →
// entities (Models) → database (Database) → engine (Biz, DataController, UserAccount, Keychain,
// Reminders, QuickAdd) → interface (KWUIKit, classes). A source file includes only headers of its own floor
// and the floors below; a lower floor reaches a higher service through an interface the higher
// floor installs.
#include "QuorvaTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

struct Floor
{
    int level = 0;
    QString name;
};

// The floor of each source folder, by folder name.
const QHash<QString, Floor> &floorsByFolder()
{
    static const QHash<QString, Floor> floors = [] {
        const Floor foundation{0, QStringLiteral("foundation")};
        const Floor entities{1, QStringLiteral("entities")};
        const Floor database{2, QStringLiteral("database")};
        const Floor engine{3, QStringLiteral("engine")};
        const Floor interface{4, QStringLiteral("interface")};
        return QHash<QString, Floor>{
            {QStringLiteral("Constants"), foundation},     {QStringLiteral("NSCategories"), foundation},
            {QStringLiteral("KWFoundation"), foundation},  {QStringLiteral("Common"), foundation},
            {QStringLiteral("platform"), foundation},      {QStringLiteral("Models"), entities},
            {QStringLiteral("Database"), database},        {QStringLiteral("Biz"), engine},
            {QStringLiteral("DataController"), engine},    {QStringLiteral("UserAccount"), engine},
            {QStringLiteral("Keychain"), engine},          {QStringLiteral("Reminders"), engine},
            {QStringLiteral("QuickAdd"), engine},
            {QStringLiteral("KWUIKit"), interface},        {QStringLiteral("classes"), interface},
        };
    }();
    return floors;
}

QString floorText(const QString &folder)
{
    return QStringLiteral("%1 (%2)").arg(folder, floorsByFolder().value(folder).name);
}

// Every .h and .cpp below the given folders of `root`, by path.
QStringList sourceFiles(const QString &root, const QStringList &tops)
{
    QStringList files;
    for (const QString &top : tops) {
        QDirIterator it(QDir(root).filePath(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What breaks the floors among the sources below `tops`: each quoted include of a header that lies
// in a folder of a higher floor (the header is named by its file name; a path before it is
// ignored), each folder that has no floor, and each header name found in two folders (its floor
// would be ambiguous). One line each, paths relative to `root`.
QStringList floorViolations(const QString &root, const QStringList &tops)
{
    const QDir rootDir(root);
    const QStringList files = sourceFiles(root, tops);
    QStringList problems;

    QHash<QString, QString> folderOfHeader;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.suffix() != QLatin1String("h"))
            continue;
        const QString folder = info.dir().dirName();
        const QString known = folderOfHeader.value(info.fileName());
        if (!known.isEmpty() && known != folder)
            problems << QStringLiteral("%1 is in both %2 and %3").arg(info.fileName(), known, folder);
        folderOfHeader.insert(info.fileName(), folder);
    }

    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    for (const QString &file : files) {
        const QString relative = rootDir.relativeFilePath(file);
        const QString folder = QFileInfo(file).dir().dirName();
        if (!floorsByFolder().contains(folder)) {
            problems << QStringLiteral("%1: folder %2 has no floor").arg(relative, folder);
            continue;
        }
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("%1: cannot be read").arg(relative);
            continue;
        }
        const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch match = include.match(lines.at(i));
            if (!match.hasMatch())
                continue;
            const QString header = QFileInfo(match.captured(1)).fileName();
            const QString target = folderOfHeader.value(header);
            if (target.isEmpty() || !floorsByFolder().contains(target))
                continue;   // not one of ours, or already reported
            if (floorsByFolder().value(target).level > floorsByFolder().value(folder).level)
                problems << QStringLiteral("%1:%2: includes %3 of %4 from %5")
                                .arg(relative, QString::number(i + 1), header, floorText(target), floorText(folder));
        }
    }
    return problems;
}

// Writes a file below the folder, with its parent folders.
bool writeFile(const QString &root, const QString &path, const QByteArray &content)
{
    const QString full = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestQVLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The library and the platform layer, as they stand.
    void sourcesIncludeOnlyTheirFloorAndBelow()
    {
        const QDir root(QuorvaTest::sourceDirectory());
        QVERIFY2(QFileInfo(root.filePath(QStringLiteral("AppleBase/Database/QVDatabase.h"))).exists(),
                 qPrintable(root.absolutePath()));
        const QStringList tops{QStringLiteral("AppleBase"), QStringLiteral("platform")};
        QVERIFY(!sourceFiles(root.absolutePath(), tops).isEmpty());
        const QStringList problems = floorViolations(root.absolutePath(), tops);
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }

    // The check itself, on a small tree: Constants/Key.h and KWFoundation/Color.h on the
    // foundation, Models/Entity.h, Database/Table.h, KWUIKit/Widget.h, and one source under test.
    void findsWhatBreaksTheFloors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");

        const QString tableFromEntities =
            QStringLiteral("Models/Entity.cpp:2: includes Table.h of Database (database) from Models (entities)");
        QTest::newRow("entity includes a table") << QStringLiteral("Models/Entity.cpp")
                                                 << QByteArray("#include \"Entity.h\"\n#include \"Table.h\"\n")
                                                 << QStringList{tableFromEntities};
        QTest::newRow("a path before the name")
            << QStringLiteral("Models/Entity.cpp") << QByteArray("#include \"Entity.h\"\n#include \"../Database/Table.h\"\n")
            << QStringList{tableFromEntities};
        QTest::newRow("spaces around the hash")
            << QStringLiteral("Models/Entity.cpp") << QByteArray("#include \"Entity.h\"\n  #  include \"Table.h\"\n")
            << QStringList{tableFromEntities};
        QTest::newRow("header of the foundation includes the kit")
            << QStringLiteral("Constants/Defaults.h") << QByteArray("#pragma once\n#include \"Widget.h\"\n")
            << QStringList{QStringLiteral(
                   "Constants/Defaults.h:2: includes Widget.h of KWUIKit (interface) from Constants (foundation)")};
        QTest::newRow("downward") << QStringLiteral("Database/Table.cpp")
                                  << QByteArray("#include \"Table.h\"\n#include \"Entity.h\"\n#include \"Key.h\"\n")
                                  << QStringList();
        QTest::newRow("another folder of the same floor")
            << QStringLiteral("Constants/Key.cpp") << QByteArray("#include \"Key.h\"\n#include \"Color.h\"\n")
            << QStringList();
        QTest::newRow("angle brackets and unknown headers")
            << QStringLiteral("Models/Entity.cpp")
            << QByteArray("#include <Table.h>\n#include \"QString\"\n// #include \"Table.h\"\n") << QStringList();
        QTest::newRow("folder without a floor")
            << QStringLiteral("Gadgets/Gadget.cpp") << QByteArray("#include \"Key.h\"\n")
            << QStringList{QStringLiteral("Gadgets/Gadget.cpp: folder Gadgets has no floor")};
        QTest::newRow("one header name in two folders")
            << QStringLiteral("Common/Table.h") << QByteArray("#pragma once\n")
            << QStringList{QStringLiteral("Table.h is in both Common and Database")};
    }

    void findsWhatBreaksTheFloors()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);

        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        for (const char *header : {"Constants/Key.h", "KWFoundation/Color.h", "Models/Entity.h", "Database/Table.h",
                                   "KWUIKit/Widget.h"})
            QVERIFY(writeFile(tree.path(), QString::fromLatin1(header), "#pragma once\n"));
        QVERIFY(writeFile(tree.path(), path, content));

        const QStringList folders = QDir(tree.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(floorViolations(tree.path(), folders), expected);
    }
};

QUORVA_TEST_MAIN(TestQVLayers)
#include "tst_QVLayers.moc"
