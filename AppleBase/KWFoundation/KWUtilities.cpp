#include "KWUtilities.h"

#include "QVLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLocale>
#include <QMimeDatabase>

#include <nlohmann/json.hpp>

namespace {

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
// The bus daemon answers name queries at once; never hold the caller longer than this.
constexpr int kBusQueryTimeoutMs = 500;

QStringList s_languagesOverride;   // tests only, set on the main thread

// A preferred-language entry of Qt's form in the program's short form (see the header).
QString shortLanguageName(QString name)
{
    name.replace(u'_', u'-');
    name = name.section(u'.', 0, 0).section(u'@', 0, 0);   // codeset and modifier of POSIX names
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QStringLiteral("en");

    const QStringList parts = name.split(u'-');
    if (parts.size() != 2 || parts[1].size() == 4)
        return name;   // a plain language, or one that names its script: as it stands

    const QString language = parts[0].toLower();
    const QString region = parts[1].toUpper();
    if (language == QLatin1String("zh")) {
        if (region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO"))
            return QStringLiteral("zh-Hant");
        return QStringLiteral("zh-Hans");
    }
    return language;
}

// Asks the bus daemon one question about a name; false when the bus does not answer in time.
bool askBus(const QDBusConnection &bus, const QString &method, const QVariantList &arguments,
            QDBusMessage *reply)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    *reply = bus.call(call, QDBus::Block, kBusQueryTimeoutMs);
    return reply->type() == QDBusMessage::ReplyMessage && !reply->arguments().isEmpty();
}

} // namespace

nlohmann::json i2N(qint64 value)
{
    return nlohmann::json(static_cast<std::int64_t>(value));
}

nlohmann::json longlong2N(qint64 value)
{
    return nlohmann::json(static_cast<std::int64_t>(value));
}

nlohmann::json ulonglong2N(quint64 value)
{
    return nlohmann::json(static_cast<std::uint64_t>(value));
}

nlohmann::json b2N(bool value)
{
    return nlohmann::json(value);
}

QString i2S(qint64 value)
{
    return QString::number(value);
}

QString getCurrentLanguage()
{
    const QStringList languages =
        s_languagesOverride.isEmpty() ? QLocale::system().uiLanguages() : s_languagesOverride;
    return shortLanguageName(languages.value(0));
}

bool isLanguageJapanese()
{
    return getCurrentLanguage() == QLatin1String("ja");
}

bool isLanguageZhHans()
{
    return getCurrentLanguage() == QLatin1String("zh-Hans");
}

bool isLanguageEnglish()
{
    return !isLanguageJapanese() && !isLanguageZhHans();
}

void setPreferredLanguagesOverride(const QStringList &languages)
{
    s_languagesOverride = languages;
}

bool isMountainLionOrLater()
{
    // Reminders go out as desktop notifications (org.freedesktop.Notifications) on every system
    // this program runs on; there is no older generation without them to fall back from.
    // Whether a notification server is actually there is supportUserNotification's question.
    return true;
}

bool supportUserNotification()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;

    QDBusMessage reply;
    if (askBus(bus, QStringLiteral("NameHasOwner"), {kNotificationsService}, &reply)
        && reply.arguments().constFirst().toBool())
        return true;
    // Many desktops start their notification server on the first message sent to it.
    if (askBus(bus, QStringLiteral("ListActivatableNames"), {}, &reply))
        return reply.arguments().constFirst().toStringList().contains(kNotificationsService);
    QVLogWarning(QStringLiteral("The session bus did not answer: %1").arg(reply.errorMessage()));
    return false;
}

QString KWContentTypeForPathExtension(const QString &extension)
{
    static const QString fallback = QStringLiteral("application/octet-stream");
    if (extension.isEmpty() || extension.contains(u'/'))
        return fallback;
    const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : fallback;
}
