#pragma once

#include "QVLoginItem.h"

#include <QObject>
#include <QString>
#include <QVersionNumber>

// Starting at login on an XDG desktop. Switching on writes an autostart entry
// ($XDG_CONFIG_HOME/autostart/quorva-starter.desktop) that runs the starter by its absolute path:
// the one beside the program, else the one on the PATH; with neither, no entry is written and the
// switch fails. Switching off removes it. Either way the user default QVKeyStartAtLogin records the
// choice, and the program's desktop entry ($XDG_DATA_HOME/applications/quorva.desktop, which
// claims x-scheme-handler/quorva) is written and made the scheme's default handler by running
// xdg-mime directly (no shell), so that the starter's "quorva://launch" finds the program. That
// entry is the installed one (compiled in from the same file) with every Exec running the program
// by its absolute path; an entry there of a newer version (X-Quorva-Version) is left as it is.
// Failures of the handler part are only logged.
class QVLoginItemDesktop : public QObject, public QVLoginItem
{
    Q_OBJECT
public:
    // The program and the starter by absolute path; by default the running program and the
    // QuorvaStarter beside it.
    explicit QVLoginItemDesktop(QObject *parent = nullptr);
    QVLoginItemDesktop(const QString &programPath, const QString &starterPath, QObject *parent = nullptr);
    ~QVLoginItemDesktop() override;

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    QString autostartFilePath() const;
    QString handlerFilePath() const;

    // One argument of a desktop entry's Exec line: quoted where the entry format asks for it, its
    // percent signs doubled and the whole escaped as the entry's string values are.
    static QString execArgument(const QString &argument);

    // The program's desktop entry as it writes it: the installed entry's text, every "Exec=Quorva"
    // running the program by its absolute path instead.
    QString handlerEntry() const;
    // The X-Quorva-Version of a desktop entry's text; null when it has none (older entries).
    static QVersionNumber entryVersion(const QString &entry);

Q_SIGNALS:
    // xdg-mime has ended (or could not start): whether it made the program the scheme's handler.
    void handlerRegistrationFinished(bool ok);

private:
    bool writeHandlerFile() const;
    QString existingStarter() const;
    void registerHandler();

    QString m_programPath;
    QString m_starterPath;
};
