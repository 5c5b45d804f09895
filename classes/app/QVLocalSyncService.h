#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

// The local sync service (tools/sync-service) for a program whose account lives on it. A program
// started without a service (at login through the starter, or by a quorva:// link while nothing
// runs) finds its API hosts naming the service's loopback address, as the run command and
// quorva-local-service left them: it starts the service itself, as quorva-local-service does (its
// data folder under the user's data folder, the local account created or kept with the password
// file kept there, which stays readable by its owner only and is never read here), points the
// API hosts and the trusted certificate at what the service reports, and stops it when the
// program ends (or dies: the service is told by the kernel).
class QVLocalSyncService : public QObject
{
    Q_OBJECT
public:
    explicit QVLocalSyncService(QObject *parent = nullptr);
    ~QVLocalSyncService() override;

    // Whether a host[:port] is the local service's: localhost or 127.0.0.1 with a port.
    static bool isServiceHost(const QString &host);
    // Whether the stored API hosts (either region) name the local service.
    static bool accountIsLocal();
    // The service program for a program in `programFolder`: beside it (installed) or in the build
    // folder's tools/sync-service (the run command's build); empty when neither is there.
    static QString servicePath(const QString &programFolder);
    // The service's data folder: "local-service" in the user's Quorva data folder.
    static QString dataFolder();
    // The e-mail of the local account quorva-local-service creates: the login name at
    // "quorva.localhost".
    static QString localAccountEmail();

    // Starts the service program on the ports of the stored API hosts (on free ones when those are
    // taken) and waits up to `timeoutMilliseconds` for it to be ready; then the stored API hosts
    // name its ports and the trusted certificate file is its own. False, logged, when it did not
    // start (the settings are left as they were).
    bool start(const QString &program, int timeoutMilliseconds = 60000);
    // Ends the service (at once when it does not end on request); nothing when none runs.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    quint16 internationalPort() const { return m_internationalPort; }

private:
    bool startOnPorts(const QString &program, quint16 international, quint16 mainland, int timeoutMilliseconds);

    QProcess m_process;
    QByteArray m_pending;
    quint16 m_internationalPort = 0;
};
