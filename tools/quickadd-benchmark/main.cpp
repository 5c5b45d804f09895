// Parses generated quick-add lines on one thread and prints lines per second, side by side with a
// baseline run in the same process over the same lines: splitting each line into lower-case words,
// the least any parser of typed lines does. The two take turns over the rounds; the medians and
// the ratio are printed, so a busy machine slows both alike. Then the same for single long lines
// of plain words (10,000 and 100,000 characters; no date closes the search for one, so every
// word is tried as the start of each date phrase), and of 100,000 characters of markers only and
// of a number before a run of spaces: a parse must grow with the line, as the split does. Run it
// pinned to one core:
//
//   taskset -c 0 quorva-quickadd-benchmark [lines] [rounds]

#include "Context.h"
#include "Project.h"
#include "QVDatabase.h"
#include "QVDate.h"
#include "QVGlobalData.h"
#include "QVServices.h"
#include "QVSmartParser.h"
#include "QVStringHelpers.h"
#include "Tag.h"

#include "../BenchmarkFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QTextStream out(stdout);

const QStringList kWords = {QStringLiteral("call"),    QStringLiteral("buy"),    QStringLiteral("milk"),
                            QStringLiteral("report"),  QStringLiteral("fix"),    QStringLiteral("the"),
                            QStringLiteral("sink"),    QStringLiteral("review"), QStringLiteral("plan"),
                            QStringLiteral("Bob"),     QStringLiteral("invoice"), QStringLiteral("garden"),
                            QStringLiteral("email"),   QStringLiteral("Anna"),   QStringLiteral("3 apples"),
                            QStringLiteral("tickets"), QStringLiteral("draft"),  QStringLiteral("ünïcode ✓")};
// Date phrases, markers and keywords of every kind the parser knows, and some that look alike.
const QStringList kExtras = {
    QStringLiteral("tomorrow"),       QStringLiteral("next friday"),    QStringLiteral("3pm"),
    QStringLiteral("at 12:30"),       QStringLiteral("march 5th"),      QStringLiteral("12/25"),
    QStringLiteral("2 hours from now"), QStringLiteral("due monday"),   QStringLiteral("deadline 2027-01-15"),
    QStringLiteral("^friday"),        QStringLiteral("^today"),         QStringLiteral("@home"),
    QStringLiteral("@phone"),         QStringLiteral("at home"),        QStringLiteral("#Errands"),
    QStringLiteral("#My Project#"),   QStringLiteral("&urgent"),        QStringLiteral("&work"),
    QStringLiteral("!!"),             QStringLiteral("!high"),          QStringLiteral("4th of july 8pm"),
    QStringLiteral("in april"),       QStringLiteral("feb 30"),         QStringLiteral("9a")};

QStringList makeLines(int count)
{
    QRandomGenerator random(20261214);   // the same lines in every run
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList parts;
        const int words = 1 + int(random.bounded(5));
        for (int w = 0; w < words; ++w)
            parts << kWords.at(int(random.bounded(int(kWords.size()))));
        const int extras = int(random.bounded(4));
        for (int e = 0; e < extras; ++e)
            parts.insert(int(random.bounded(int(parts.size()) + 1)), kExtras.at(int(random.bounded(int(kExtras.size())))));
        lines << parts.join(QLatin1Char(' '));
    }
    return lines;
}

template <class Item>
void store(const QString &title, const std::function<bool(const std::shared_ptr<Item> &)> &save)
{
    auto item = std::make_shared<Item>();
    item->setUuid(createUUID());
    item->setTitle(title);
    save(item);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (count <= 0 || rounds <= 0) {
        out << "usage: quorva-quickadd-benchmark [lines] [rounds]\n";
        return 2;
    }
    QVInstallServices();
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()) || !InitDB()) {
        out << "cannot make a database in a temporary folder\n";
        return 1;
    }
    // The names the parser looks for.
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    for (const QString &name : {QStringLiteral("home"), QStringLiteral("phone")})
        store<Context>(name, [&](const ContextPtr &c) { return db->dbContext().save(c, true); });
    store<Project>(QStringLiteral("Errands"), [&](const ProjectPtr &p) { return db->dbProject().save(p, true); });
    store<Tag>(QStringLiteral("urgent"), [&](const TagPtr &t) { return db->dbTag().save(t, true); });
    QVGlobalData::sharedInstance().reloadContexts();
    QVGlobalData::sharedInstance().reloadProjects();
    QVGlobalData::sharedInstance().reloadTagsName();
    QVDate::setFixedNow(QVDate::now());

    const QStringList lines = makeLines(count);
    std::vector<double> parsed;
    std::vector<double> split;
    qint64 checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &line : lines)
            checksum += QVSmartParser::parse(line).title.size();
        parsed.push_back(double(timer.nsecsElapsed()) / 1e9);

        timer.restart();
        for (const QString &line : lines) {
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                checksum += word.toLower().size();
        }
        split.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    const RatioFigures ratios = ratioFigures(parsed, split);
    out << QStringLiteral("%1 lines, %2 rounds (checksum %3)\n")
               .arg(QString::number(count), QString::number(rounds), QString::number(checksum));
    out << QStringLiteral("parser: %1 lines a second; bare split: %2 lines a second; ratio %3 (min %4, max %5)\n")
               .arg(QString::number(qint64(count / median(parsed))), QString::number(qint64(count / median(split))),
                    QString::number(ratios.median, 'f', 1),
                    QString::number(ratios.min, 'f', 1),
                    QString::number(ratios.max, 'f', 1));

    // Long lines: plain words cut to the length; markers only; a number before a run of spaces.
    QStringList plainWords;
    for (const qsizetype length : {qsizetype(10000), qsizetype(100000)}) {
        QString line;
        for (qsizetype i = 0; line.size() < length; ++i)
            line += kWords.at(i % kWords.size()) + QLatin1Char(' ');
        line.truncate(length);
        plainWords << line;
    }
    const QList<QPair<QString, QString>> longLines = {
        {QStringLiteral("plain words"), plainWords.at(0)},
        {QStringLiteral("plain words"), plainWords.at(1)},
        {QStringLiteral("markers"), QStringLiteral("&!,^").repeated(25000)},
        {QStringLiteral("a number and spaces"), QStringLiteral("5") + QString(99998, QLatin1Char(' ')) + QStringLiteral("x")},
    };
    for (const auto &[kind, line] : longLines) {
        std::vector<double> longParsed;
        std::vector<double> longSplit;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            checksum += QVSmartParser::parse(line).title.size();
            longParsed.push_back(double(timer.nsecsElapsed()) / 1e9);
            timer.restart();
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                checksum += word.toLower().size();
            longSplit.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        const RatioFigures longRatios = ratioFigures(longParsed, longSplit);
        out << QStringLiteral("one line of %1 characters (%7): parser %2 ms; bare split %3 ms; ratio %4 (min %5, max %6)\n")
                   .arg(QString::number(line.size()), QString::number(median(longParsed) * 1000, 'f', 2),
                        QString::number(median(longSplit) * 1000, 'f', 2), QString::number(longRatios.median, 'f', 1),
                        QString::number(longRatios.min, 'f', 1), QString::number(longRatios.max, 'f', 1), kind);
    }
    QDir::setCurrent(QDir::tempPath());
    QVDatabase::replaceCurrent(nullptr);
    return 0;
}
