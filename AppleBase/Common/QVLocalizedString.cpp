#include "QVLocalizedString.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>

namespace {

QMutex s_mutex;
QString s_pinnedLanguage;
QHash<QString, QHash<QString, QString>> s_tables;   // language → key → text, loaded once each

const QHash<QString, QString> &tableFor(const QString &language)
{
    auto it = s_tables.find(language);
    if (it != s_tables.end())
        return it.value();
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/strings/%1.json").arg(language));
    if (file.open(QIODevice::ReadOnly)) {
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
        if (QFile::exists(QStringLiteral(":/strings/%1.json").arg(language)))
            return language;
    }
    return QStringLiteral("en");
}

} // namespace

QString QVLocalizedStringLanguage()
{
    QMutexLocker lock(&s_mutex);
    return s_pinnedLanguage.isEmpty() ? systemLanguage() : s_pinnedLanguage;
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
