// What a test without a private bus of its own sees when ctest runs it inside a desktop session:
// no session bus (the desktop's notification daemon, tray, keyring and launcher stay out of reach,
// and the test cannot show anything on them) and none of the desktop's settings that choose Qt's
// theme or the tools xdg-utils runs. On a machine without a desktop this holds anyway.
#include "QuorvaTest.h"

#include <QDBusConnection>

class TestEnvironment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noSessionBus()
    {
        QVERIFY2(!QDBusConnection::sessionBus().isConnected(),
                 qPrintable(QStringLiteral("connected to the session bus at ") + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
    }

    void noDesktopSettings_data()
    {
        QTest::addColumn<QByteArray>("variable");
        for (const char *name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "KDE_FULL_SESSION", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"})
            QTest::newRow(name) << QByteArray(name);
    }
    void noDesktopSettings()
    {
        QFETCH(QByteArray, variable);
        QVERIFY2(!qEnvironmentVariableIsSet(variable.constData()), qPrintable(qEnvironmentVariable(variable.constData())));
    }
};

QUORVA_TEST_MAIN(TestEnvironment)
#include "tst_TestEnvironment.moc"
