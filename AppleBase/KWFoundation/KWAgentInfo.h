#pragma once

#include "KWObject.h"

#include <QString>

// Who is talking to the sync service: the application, its version and build, the operating
// system and its version, the machine model, the locale and the time zone. Gathered once per
// process; a later change of locale or zone is seen after a restart. The HTTP client sends
// httpAgentRepresentation() as its "User-Agent"; new tasks record clientIdentifier() as their
// source.
//
// The service reads both texts, so their layout is fixed: the operating-system name stays the
// constant "MacOS" the service knows, and an absent field is written "(null)". Every field is
// cut down to printable ASCII, so nothing read from the system can break the header line.
class KWAgentInfo : public KWObject
{
public:
    // The shared record, filled from the running system on first use.
    static const KWAgentInfo &sharedInstance();

    // An empty record (every field null); fill() reads the running system.
    KWAgentInfo() = default;
    void fill();

    // "%@/(%@) (Build %@) (%@; %@; %@; %@; %@;)" with the application name, version, build, the
    // system's name and version, the machine model, the locale and the time zone.
    QString httpAgentRepresentation() const { return m_httpAgentRepresentation; }
    // "%@;%@": the machine model and the application version.
    QString clientIdentifier() const;

    QString osName() const { return m_osName; }
    QString osVersion() const { return m_osVersion; }
    QString deviceModel() const { return m_deviceModel; }
    QString timezone() const { return m_timezone; }
    QString language() const { return m_language; }
    QString appName() const { return m_appName; }
    QString appVersion() const { return m_appVersion; }
    QString appBuildVersion() const { return m_appBuildVersion; }

    void setHttpAgentRepresentation(const QString &v) { m_httpAgentRepresentation = v; }
    void setOsName(const QString &v) { m_osName = v; }
    void setOsVersion(const QString &v) { m_osVersion = v; }
    void setDeviceModel(const QString &v) { m_deviceModel = v; }
    void setTimezone(const QString &v) { m_timezone = v; }
    void setLanguage(const QString &v) { m_language = v; }
    void setAppName(const QString &v) { m_appName = v; }
    void setAppVersion(const QString &v) { m_appVersion = v; }
    void setAppBuildVersion(const QString &v) { m_appBuildVersion = v; }

    // The User-Agent text of the fields as they stand.
    QString makeHttpAgentRepresentation() const;

    // "major.minor.patch" from the leading numbers of a kernel release such as
    // "6.1.0-18-amd64"; null unless all three are there.
    static QString osVersionFromRelease(const QString &release);
    // The machine model from a file holding it (the firmware's product name); null when the
    // file cannot be read or holds nothing but blanks.
    static QString deviceModelFromFile(const QString &path);
    // The zone as "<name> (<abbreviation>) offset <seconds>", e.g. "Europe/Berlin (CET) offset 3600".
    static QString timeZoneDescription();
    // Printable ASCII only: other characters are dropped, surrounding blanks trimmed; null stays
    // null.
    static QString asciiField(const QString &text);

private:
    QString m_httpAgentRepresentation;
    QString m_osName;
    QString m_osVersion;
    QString m_deviceModel;
    QString m_timezone;
    QString m_language;
    QString m_appName;
    QString m_appVersion;
    QString m_appBuildVersion;
};
