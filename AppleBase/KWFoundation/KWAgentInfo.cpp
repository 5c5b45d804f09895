/*
 * Collects a description of the application and the machine it runs on, and formats it into the
 * two texts sent to the service. The first sharedInstance() call runs fill(), which reads the
 * system through the static helpers and builds the User-Agent text last, from the fields just set.
 * A helper that finds nothing returns a null string, which turns into "(null)" only when a text is
 * formatted.
 */
#include "KWAgentInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

namespace {

const QString kDmiProductNamePath = QStringLiteral("/sys/class/dmi/id/product_name");

// The application's build; the short version unless the build gives a number of its own.
QString buildVersion()
{
#ifdef QUORVA_BUILD_NUMBER
    return QStringLiteral(QUORVA_BUILD_NUMBER);
#else
    return QStringLiteral(QUORVA_VERSION);
#endif
}

QString orNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

const KWAgentInfo &KWAgentInfo::sharedInstance()
{
    // A function-local static is initialized once even when threads race here, so fill() runs a
    // single time for the shared record. An application name set after that call is not picked up.
    static const KWAgentInfo info = [] {
        KWAgentInfo i;
        i.fill();
        return i;
    }();
    return info;
}

void KWAgentInfo::fill()
{
    m_osName = QStringLiteral("MacOS");
    m_osVersion = osVersionFromRelease(QSysInfo::kernelVersion());
    m_deviceModel = deviceModelFromFile(kDmiProductNamePath);

    QString name = QCoreApplication::applicationName();
    if (name.isEmpty() && QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Quorva");
    m_appName = asciiField(name);
    m_appVersion = QStringLiteral(QUORVA_VERSION);
    m_appBuildVersion = buildVersion();
    m_language = asciiField(QLocale().name());
    m_timezone = asciiField(timeZoneDescription());
    // Must stay last, since it reads the fields above. The text is stored, so a setter called
    // later does not change it until it is built again.
    m_httpAgentRepresentation = makeHttpAgentRepresentation();
}

QString KWAgentInfo::makeHttpAgentRepresentation() const
{
    // The multi-argument arg() replaces all markers in one pass, so a "%1" inside a field is left
    // as it is.
    return QStringLiteral("%1/(%2) (Build %3) (%4; %5; %6; %7; %8;)")
        .arg(orNull(m_appName), orNull(m_appVersion), orNull(m_appBuildVersion), orNull(m_osName),
             orNull(m_osVersion), orNull(m_deviceModel), orNull(m_language), orNull(m_timezone));
}

QString KWAgentInfo::clientIdentifier() const
{
    return QStringLiteral("%1;%2").arg(orNull(m_deviceModel), orNull(m_appVersion));
}

QString KWAgentInfo::osVersionFromRelease(const QString &release)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(release);
    if (!match.hasMatch())
        return QString();
    bool ok1 = false, ok2 = false, ok3 = false;
    const int major = match.captured(1).toInt(&ok1);
    const int minor = match.captured(2).toInt(&ok2);
    const int patch = match.captured(3).toInt(&ok3);
    // toInt() fails on a number too large for int, which gives null like a missing part: "6.1-rc3"
    // has no third number.
    if (!ok1 || !ok2 || !ok3)
        return QString();
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString KWAgentInfo::deviceModelFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The value is one short line; anything longer is not a model name.
    const QString text = asciiField(QString::fromLatin1(file.read(256)));
    // A blank file gives null rather than empty, so that orNull() writes "(null)".
    return text.isEmpty() ? QString() : text;
}

QString KWAgentInfo::timeZoneDescription()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // One instant serves both abbreviation and offset, so they agree across a daylight-saving
    // change.
    const QDateTime now = QDateTime::currentDateTime();
    const QString id = QString::fromUtf8(zone.id());
    return QStringLiteral("%1 (%2) offset %3")
        .arg(id.isEmpty() ? QStringLiteral("UTC") : id, zone.abbreviation(now),
             QString::number(zone.offsetFromUtc(now)));
}

QString KWAgentInfo::asciiField(const QString &text)
{
    if (text.isNull())
        return QString();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Dropped characters leave no gap: "a\tb" becomes "ab".
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            out.append(c);
    }
    return out.trimmed();
}
