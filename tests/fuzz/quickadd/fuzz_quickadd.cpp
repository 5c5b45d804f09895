// libFuzzer target over quick add: each input, read as UTF-8 (invalid sequences included), is
// parsed as a typed line by QVSmartParser and as a date phrase by QVSmartDateParser, with a fixed
// "now" and a small database of stored contexts, projects and tags. Besides the sanitizers'
// reports, the target stops on a text result holding an unpaired UTF-16 surrogate and on a
// recognised phrase whose span lies outside the input.

#include "../../AppleBase/QuickAdd/QuickAddNames.h"

#include "QVDatabase.h"
#include "QVDate.h"
#include "QVLocalizedString.h"
#include "QVServices.h"
#include "QVSmartDateParser.h"
#include "QVSmartParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

QString s_home;

void removeHome()
{
    if (!s_home.isEmpty())
        QDir(s_home).removeRecursively();
}

// Whether the text holds a high surrogate not followed by a low one, or a lone low surrogate.
bool hasUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // A home of its own below the temporary folder, removed at exit.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorva-fuzz-XXXXXX"));
    if (!home.isValid())
        std::abort();
    home.setAutoRemove(false);
    s_home = home.path();
    std::atexit(removeHome);
    const QByteArray homePath = s_home.toUtf8();
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    for (const char *folder : {"/.local/share", "/.config"})
        QDir().mkpath(QString::fromUtf8(homePath + folder));

    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();
    static QCoreApplication app(*argc, *argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    QVLocalizedStringSetLanguage(QStringLiteral("en"));
    QVInstallServices();

    // Stored names, so that the lookups of contexts, projects and tags find something.
    const QString folder = s_home + QStringLiteral("/user");
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    if (!InitDB() || !QuickAddNames::storeAndReload())
        std::abort();

    // Wednesday 11 March 2026, 10:20:30 UTC.
    QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1773224430));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QVSmartTaskData task = QVSmartParser::parse(text);
    check(!hasUnpairedSurrogate(task.title));
    check(!hasUnpairedSurrogate(task.desc));
    check(!hasUnpairedSurrogate(task.contextName));
    check(!hasUnpairedSurrogate(task.projectName));
    for (const QString &tag : task.tags)
        check(!hasUnpairedSurrogate(tag));
    check(task.priority >= 0 && task.priority <= 3);

    if (const std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(text)) {
        check(result->range.location >= 0 && result->range.length >= 0);
        check(result->range.location + result->range.length <= text.size());
        check(result->dateString.size() <= text.size());
        check(!hasUnpairedSurrogate(result->dateString));
    }
    return 0;
}
