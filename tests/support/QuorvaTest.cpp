#include "QuorvaTest.h"

#include "QVLocalizedString.h"
#include "QVServices.h"

#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTime>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <ctime>

namespace QuorvaTest {

namespace {
QTemporaryDir *s_home = nullptr;
}

void setUpProcess()
{
    s_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quorva-test-XXXXXX"));
    const QByteArray home = s_home->path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    QDir().mkpath(QString::fromUtf8(home + "/.local/share"));
    QDir().mkpath(QString::fromUtf8(home + "/.config"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    QVLocalizedStringSetLanguage(QStringLiteral("en"));
    setLocalTimeZone("UTC");
    QVInstallServices();
}

QString homeDirectory()
{
    return s_home ? s_home->path() : QString();
}

void setLocalTimeZone(const QByteArray &ianaId)
{
    qputenv("TZ", ianaId);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(ianaId.constData())));
}

double localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return double(dt.toMSecsSinceEpoch()) / 1000.0;
}

QString sourceDirectory(const char *file)
{
    const QString path = QString::fromLocal8Bit(file);
    const QFileInfo given(path);
    if (given.isAbsolute())
        return given.absolutePath();
    QDir folder(QCoreApplication::applicationDirPath());
    do {
        const QFileInfo candidate(folder.filePath(path));
        if (candidate.exists())
            return candidate.absolutePath();
    } while (folder.cdUp());
    return given.absolutePath();   // relative to the current folder, the last guess
}

} // namespace QuorvaTest
