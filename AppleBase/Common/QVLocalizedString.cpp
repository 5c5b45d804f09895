#include "QVLocalizedString.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

namespace {

QMutex s_mutex;
constexpr QLatin1String kTablesPrefix("strings");
QString s_pinnedLanguage;
QHash<QString, QHash<QString, QString>> s_tables;   // language → key → text, loaded once each

// The file of a language's table, looked up through the "strings:" search path, whose first
// entry is the compiled-in ":/strings" folder.
QString tablePath(const QString &language)
{
    // A language is a tag such as "en" or "zh-Hans", never a path.
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!tag.match(language).hasMatch())
        return QString();
    static const bool searched = [] {
        const QStringList paths = QDir::searchPaths(kTablesPrefix);
        if (!paths.contains(QStringLiteral(":/strings")))
            QDir::setSearchPaths(kTablesPrefix, QStringList{QStringLiteral(":/strings")} + paths);
        return true;
    }();
    Q_UNUSED(searched);
    return kTablesPrefix + QLatin1Char(':') + language + QStringLiteral(".json");
}

const QHash<QString, QString> &tableFor(const QString &language)
{
    auto it = s_tables.find(language);
    if (it != s_tables.end())
        return it.value();
    QHash<QString, QString> table;
    QFile file(tablePath(language));
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto entry = object.begin(); entry != object.end(); ++entry) {
            // Only texts are translations; anything else in the table counts as absent.
            if (entry.value().isString())
                table.insert(entry.key(), entry.value().toString());
        }
    }
    return s_tables.insert(language, table).value();
}

QString systemLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    for (const QString &candidate : languages) {
        const QString language = candidate.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        const QString path = tablePath(language);
        if (!path.isEmpty() && QFile::exists(path))
            return language;
    }
    return QStringLiteral("en");
}

} // namespace

QString QVLocalizedStringLanguage()
{
    // The system's languages are read once: every text lookup asks, and reading them touches
    // the file system.
    static const QString system = systemLanguage();
    QMutexLocker lock(&s_mutex);
    return s_pinnedLanguage.isEmpty() ? system : s_pinnedLanguage;
}

void QVLocalizedStringSetLanguage(const QString &language)
{
    QMutexLocker lock(&s_mutex);
    s_pinnedLanguage = language;
}

QString QVLocalizedString(const QString &key)
{
    const QString language = QVLocalizedStringLanguage();
    QMutexLocker lock(&s_mutex);
    const QHash<QString, QString> &table = tableFor(language);
    auto it = table.find(key);
    if (it != table.end())
        return it.value();
    if (language != QLatin1String("en")) {
        const QHash<QString, QString> &english = tableFor(QStringLiteral("en"));
        auto en = english.find(key);
        if (en != english.end())
            return en.value();
    }
    return key;
}

QString QVLocalizedString(const char *key)
{
    return QVLocalizedString(QString::fromUtf8(key));
}
