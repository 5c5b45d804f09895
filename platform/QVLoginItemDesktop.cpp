/*
 * Switches starting at login by writing or removing an autostart entry, and claims the quorva URL
 * scheme along the way. setEnabled() stores the choice in the user defaults, installs the
 * program's own desktop entry, hands that entry to xdg-mime in a child process, and only then
 * deals with the autostart file. Its answer covers the autostart file alone; the outcome of the
 * scheme registration arrives later through handlerRegistrationFinished().
 */
#include "QVLoginItemDesktop.h"

#include "QVLog.h"
#include "QVUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVersionNumber>

namespace {
const QString handlerFileName = QStringLiteral("quorva.desktop");
const QString schemeType = QStringLiteral("x-scheme-handler/quorva");

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write leaves
// an earlier entry as it was. The folder is made first because QSaveFile does not create it.
bool writeFile(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        QVLogError(QStringLiteral("Cannot make the folder of ") + path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        QVLogError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}
} // namespace

QVLoginItemDesktop::QVLoginItemDesktop(QObject *parent)
    : QVLoginItemDesktop(QCoreApplication::applicationFilePath(),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/QuorvaStarter"), parent)
{
}

// Both paths are made absolute here, since the entries are run later from a working directory that
// this process does not control.
QVLoginItemDesktop::QVLoginItemDesktop(const QString &programPath, const QString &starterPath, QObject *parent)
    : QObject(parent)
    , m_programPath(QFileInfo(programPath).absoluteFilePath())
    , m_starterPath(QFileInfo(starterPath).absoluteFilePath())
{
}

// Child processes still running are ended with the item (QObject children).
QVLoginItemDesktop::~QVLoginItemDesktop() = default;

QString QVLoginItemDesktop::autostartFilePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/quorva-starter.desktop");
}

QString QVLoginItemDesktop::handlerFilePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/') + handlerFileName;
}

// Turns one argument into the text for an Exec line in two passes: first the quoting of the
// command line, then the escapes of the entry file. The order matters, because the second pass
// must also escape the backslashes added by the first. For example, /opt/a$b becomes "/opt/a\$b"
// with its quotes, and then "/opt/a\\$b" in the file. An empty argument becomes a pair of quotes,
// so it still counts as an argument.
QString QVLoginItemDesktop::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString word;
    for (const QChar c : argument) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            word += QLatin1Char('\\');
        word += c;
        // A single percent sign starts a field code in an Exec line, so a literal one is doubled:
        // /opt/50% gives /opt/50%%. This happens with or without quotes.
        if (c == QLatin1Char('%'))
            word += c;
    }
    if (quote)
        word = QLatin1Char('"') + word + QLatin1Char('"');
    // The entry's own escapes for string values.
    QString value;
    for (const QChar c : word) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

// The file decides, not the stored default: an entry deleted by hand reads as off, even if the
// default still says 1.
bool QVLoginItemDesktop::isEnabled() const
{
    return QFileInfo::exists(autostartFilePath());
}

bool QVLoginItemDesktop::setEnabled(bool enabled)
{
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    // The choice is stored before anything can fail, so the default keeps what was asked for even
    // when this method answers false.
    defaults.setObject(enabled ? 1 : 0, QVKeyStartAtLogin);
    defaults.synchronize();

    // Whichever way it is switched, the program claims its scheme.
    if (writeHandlerFile())
        registerHandler();

    const QString path = autostartFilePath();
    if (!enabled) {
        // An entry that is already absent counts as switched off; only a failed removal answers
        // false.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            QVLogError(QStringLiteral("Cannot remove the autostart entry ") + path);
            return false;
        }
        return true;
    }
    // An entry that runs nothing would leave the user believing Quorva starts at login.
    const QString starter = existingStarter();
    if (starter.isEmpty()) {
        QVLogError(QStringLiteral("No QuorvaStarter beside the program (") + m_starterPath
                   + QStringLiteral(") or on the PATH: no autostart entry is written"));
        // An entry left from an earlier switch is removed too, since no starter was found for it
        // to run. The answer stays false even when the removal works.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            QVLogError(QStringLiteral("Cannot remove the autostart entry ") + path);
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorva\n"
                                         "Comment=Starts Quorva at login\n"
                                         "Exec=")
        + execArgument(starter)
        + QStringLiteral("\n"
                         "Icon=quorva\n"
                         "Terminal=false\n"
                         "NoDisplay=true\n"
                         "X-GNOME-Autostart-enabled=true\n");
    return writeFile(path, entry);
}

// Answers whether a desktop entry is in place for registerHandler() to name, be it this program's
// or a newer one that was kept.
bool QVLoginItemDesktop::writeHandlerFile() const
{
    const QString entry = handlerEntry();
    if (entry.isEmpty()) {
        QVLogError(QStringLiteral("The program's desktop entry is missing from its resources"));
        return false;
    }
    const QString path = handlerFilePath();
    QFile installed(path);
    if (installed.open(QIODevice::ReadOnly)) {
        const QVersionNumber theirs = entryVersion(QString::fromUtf8(installed.read(1 << 20)));
        // Only a strictly newer entry stays. An equal version is rewritten, which updates the path
        // if the program has moved. An entry without a version line gives a null version, which is
        // never newer, so it is replaced. Numbers are compared part by part: 1.10 is newer than
        // 1.9.
        if (QVersionNumber::compare(theirs, entryVersion(entry)) > 0) {
            QVLogInfo(QStringLiteral("The desktop entry of a newer Quorva (%1) stays: ").arg(theirs.toString()) + path);
            return true;
        }
    }
    return writeFile(path, entry);
}

QString QVLoginItemDesktop::handlerEntry() const
{
    QFile source(QStringLiteral(":/desktop/quorva.desktop"));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    // The installed entry runs "Quorva" from the PATH; this one runs this program by its path.
    static const QString installedExec = QStringLiteral("Exec=Quorva");
    QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line == installedExec || line.startsWith(installedExec + QLatin1Char(' ')))
            line = QStringLiteral("Exec=") + execArgument(m_programPath) + line.mid(installedExec.size());
    return lines.join(QLatin1Char('\n'));
}

QVersionNumber QVLoginItemDesktop::entryVersion(const QString &entry)
{
    static const QString key = QStringLiteral("X-Quorva-Version=");
    for (const QString &line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(key))
            return QVersionNumber::fromString(line.mid(key.size()).trimmed());
    return QVersionNumber();
}

// The starter beside the program wins over one on the PATH, so that a copy run from its own folder
// starts its own starter. Empty when neither exists.
QString QVLoginItemDesktop::existingStarter() const
{
    const QFileInfo beside(m_starterPath);
    if (beside.isFile() && beside.isExecutable())
        return m_starterPath;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("QuorvaStarter"));
    return found.isEmpty() ? QString() : QFileInfo(found).absoluteFilePath();
}

// Returns at once; the result comes by signal from the event loop. xdg-mime is given the bare file
// name of the entry, which is why the file must be written first.
void QVLoginItemDesktop::registerHandler()
{
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    const auto failed = [this, process](const QString &why) {
        QVLogError(QStringLiteral("Cannot make Quorva the handler of quorva:// links: ") + why);
        process->deleteLater();
        Q_EMIT handlerRegistrationFinished(false);
    };
    // A process that fails to start never emits finished(), so that case is reported here. Other
    // errors are passed over because a crash also emits finished(), and the failure would be
    // reported twice.
    connect(process, &QProcess::errorOccurred, this, [process, failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed(QStringLiteral("xdg-mime cannot be run (") + process->errorString() + QLatin1Char(')'));
    });
    connect(process, &QProcess::finished, this, [this, process, failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) {
            failed(QStringLiteral("xdg-mime ended with status ") + QString::number(code) + QStringLiteral(": ")
                   + QString::fromLocal8Bit(process->readAll()).trimmed());
            return;
        }
        // The process is still emitting its signal at this point, so it is deleted later from the
        // event loop.
        process->deleteLater();
        Q_EMIT handlerRegistrationFinished(true);
    });
    process->start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), handlerFileName, schemeType});
}
