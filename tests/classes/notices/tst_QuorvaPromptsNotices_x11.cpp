// Start at login and the notices as a user meets them, in the program the run command
// (scripts/run.sh on the programs of this build) starts, after the local service gave the account
// a message and a contact invitation. The first-run setup switches start at login on (its box
// ticked, then Start) and the General pane of the preferences switches it off again: the autostart
// entry runs the starter beside the program by its absolute path and goes again, the program stays
// the desktop's handler of quorva:// and the user default follows. In the bell's popover the
// invitation is accepted and the message deleted: the popover shows it, the service's copy holds
// both after a sync (Ctrl+R) and the store after Quit (Ctrl+Q). Input goes through the X server as
// real clicks and keys (xdotool). Runs under an X server with a window manager and a private
// keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "Notice.h"
#include "QVDBNotice.h"

#include <QSettings>
#include <QStandardPaths>

using namespace DesktopWindows;

namespace {
const QString kMessageTitle = QStringLiteral("Welcome to the local service");
const QString kInviter = QStringLiteral("Ann");
// The setup's start-at-login box (its indicator) and the area it draws in, in the full form.
constexpr QPoint kSetupBox(197, 322);
const QRect kSetupBoxArea(188, 312, 20, 20);
// The General pane's start-at-login box, centred on its last row, above the window's lower edge.
constexpr int kGeneralBoxFromBottom = 36;
// Where the rows of the notices list begin, under its buttons.
constexpr int kRowsTop = 35;

QString configFile(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(name);
}

QString autostartEntry()
{
    return configFile(QStringLiteral("autostart/quorva-starter.desktop"));
}

// The user default of start at login as the program left it in its file; -1 when absent.
int startAtLoginDefault()
{
    return QSettings(configFile(QStringLiteral("Quorva/Quorva.conf")), QSettings::IniFormat)
        .value(QStringLiteral("QuorvaStartAtLogin"), -1)
        .toInt();
}

// The lines of a desktop entry that start with `key=`, without the key.
QStringList entryValues(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList values;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            values.append(line.mid(key.size() + 1));
    return values;
}

} // namespace

class tst_QuorvaPromptsNotices : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_messageId;
    QString m_inviteId;
    QString m_popup;

    // The account's notice at the service, by uuid; null when it is not there.
    nlohmann::json serviceNotice(const QString &uuid) const
    {
        for (const nlohmann::json &notice : serviceObjects(QStringLiteral("notices")))
            if (notice.value("uuid", std::string()) == uuid.toStdString())
                return notice;
        return nullptr;
    }

    // Whether the desktop's default handler of quorva:// is the program's entry.
    static bool programHandlesTheScheme()
    {
        return command(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                    QStringLiteral("x-scheme-handler/quorva")})
               == QLatin1String("quorva.desktop");
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        // One run each, so that the invitation is the newer notice and lists first.
        m_messageId = seedServiceNotice(QStringLiteral("--add-notice"), kMessageTitle);
        QVERIFY(!m_messageId.isEmpty());
        m_inviteId = seedServiceNotice(QStringLiteral("--add-invite"), kInviter);
        QVERIFY(!m_inviteId.isEmpty());
    }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // The first-run setup over the new account's main window: its start-at-login box ticked and
    // Start clicked write the autostart entry, make the program the handler of quorva:// and set
    // the user default.
    void setupSwitchesStartAtLoginOn()
    {
        QVERIFY(!QFileInfo::exists(autostartEntry()));
        startRunCommand(false);
        const QString setup = waitForWindow(QStringLiteral("Plan & Review Settings"));
        QVERIFY2(!setup.isEmpty(), "the plan and review setup did not show");
        saveScreen(QStringLiteral("setup.png"));
        const QImage before = windowPicture(setup);
        QVERIFY(clickAt(setup, kSetupBox.x(), kSetupBox.y()));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture(setup).copy(kSetupBoxArea) != before.copy(kSetupBoxArea); }, 10000),
                 "the start-at-login box did not change");
        saveScreen(QStringLiteral("setup-start-at-login.png"));
        QVERIFY(!QFileInfo::exists(autostartEntry()));   // only Start switches it
        QVERIFY(clickFromCornerUntilGone(setup, 20 + 75, 20 + 16));

        QVERIFY2(QTest::qWaitFor([] { return QFileInfo::exists(autostartEntry()); }, 10000), qPrintable(m_output));
        const QString starter = buildDirectory() + QStringLiteral("/QuorvaStarter");
        QVERIFY(QFileInfo(starter).isExecutable());
        QCOMPARE(entryValues(autostartEntry(), QStringLiteral("Exec")), QStringList{starter});
        QCOMPARE(entryValues(autostartEntry(), QStringLiteral("Type")), QStringList{QStringLiteral("Application")});
        QCOMPARE(startAtLoginDefault(), 1);
        // The desktop's handler of quorva:// is the program's own entry, which runs this program.
        QVERIFY(QTest::qWaitFor(programHandlesTheScheme, 20000));
        const QString handler = QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
                                    .filePath(QStringLiteral("quorva.desktop"));
        QCOMPARE(entryValues(handler, QStringLiteral("Exec")).value(0), buildDirectory() + QStringLiteral("/Quorva %u"));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
    }

    // The General pane of the preferences (Ctrl+,) shows start at login on; a click on its box
    // switches it off: the autostart entry goes, the user default follows, and the program stays
    // the handler of quorva://.
    void generalPaneSwitchesStartAtLoginOff()
    {
        QVERIFY(QFileInfo::exists(autostartEntry()));
        QVERIFY(pressKeys({QStringLiteral("ctrl+comma")}));
        const QString preferences = waitForWindow(QStringLiteral("General"));
        QVERIFY2(!preferences.isEmpty(), "the preferences did not open on General");
        QV_EXPECT_ACTIVE(preferences, 20000);
        saveScreen(QStringLiteral("preferences-general.png"));
        const QSize size = windowSize(preferences);
        const QRect boxArea(0, size.height() - 56, size.width(), 40);
        const QImage before = windowPicture(preferences);
        QVERIFY(clickAt(preferences, size.width() / 2, size.height() - kGeneralBoxFromBottom));
        QVERIFY2(QTest::qWaitFor([] { return !QFileInfo::exists(autostartEntry()); }, 10000), qPrintable(m_output));
        QCOMPARE(startAtLoginDefault(), 0);
        QVERIFY(windowPicture(preferences).copy(boxArea) != before.copy(boxArea));
        saveScreen(QStringLiteral("preferences-start-at-login-off.png"));
        QVERIFY(programHandlesTheScheme());
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(preferences));
    }

    // The bell's popover lists the invitation (newest) above the message. Accept answers the
    // invitation; the message, ticked, goes with Delete. A sync takes both to the service.
    void noticesAnsweredAndDeletedInThePopover()
    {
        // The download at the start brought both notices: the bell carries its badge.
        m_popup = openNoticesPopover(QStringLiteral("notices.png"));
        QVERIFY2(!m_popup.isEmpty(), "the bell opened no popover");
        QTRY_COMPARE(windowSize(m_popup), QSize(350, 534));
        // Row 0, the invitation (60 high): Accept and Decline; row 1, the message, its text.
        const QRect accept(218 + 6, kRowsTop + 30 + 5, 55 - 12, 22 - 10);
        const QRect decline(280 + 6, kRowsTop + 30 + 5, 55 - 12, 22 - 10);
        const int messageTop = kRowsTop + 60;
        QVERIFY(QTest::qWaitFor([&] { return hasInk(m_popup, accept) && hasInk(m_popup, decline)
                                             && hasInk(m_popup, QRect(50, messageTop + 33, 200, 16)); }, 10000));
        saveScreen(QStringLiteral("notices-open.png"));

        QVERIFY(clickAt(m_popup, accept.center().x(), accept.center().y()));
        // The answer replaces both buttons, right-aligned where Decline was.
        QVERIFY2(QTest::qWaitFor([&] { return !hasInk(m_popup, accept.adjusted(0, 0, -20, 0)); }, 10000),
                 "the invitation still offers Accept");
        QVERIFY(hasInk(m_popup, QRect(290, kRowsTop + 32, 40, 18)));
        saveScreen(QStringLiteral("notices-invitation-accepted.png"));

        QVERIFY(clickAt(m_popup, 6 + 7, messageTop + 8 + 9));   // the message's check box
        QVERIFY(clickAt(m_popup, 340 - 12, 5 + 12));             // Delete
        QVERIFY2(QTest::qWaitFor([&] { return !hasInk(m_popup, QRect(0, messageTop, 340, 60)); }, 10000),
                 "the message is still listed");
        QVERIFY(hasInk(m_popup, QRect(26, kRowsTop + 9, 100, 16)));   // the invitation stays
        saveScreen(QStringLiteral("notices-message-deleted.png"));

        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(m_popup));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([&] {
            const nlohmann::json invite = serviceNotice(m_inviteId);
            const nlohmann::json message = serviceNotice(m_messageId);
            return invite.is_object() && invite.value("result", std::string()) == "PASS" && message.is_object()
                   && message.contains("deleted") && message["deleted"].is_number() && message["deleted"].get<double>() > 0;
        }, kStartMilliseconds),
                 qPrintable(QString::fromStdString(serviceNotice(m_inviteId).dump() + serviceNotice(m_messageId).dump())));
        saveScreen(QStringLiteral("notices-synced.png"));
    }

    // Quit: the store holds the invitation accepted; the message is gone (the download of its
    // deletion removes it) or at least marked deleted.
    void storeHoldsTheAnswers()
    {
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QStringList listed;
        QString answer;
        bool messageGone = false;
        QVERIFY(withProgramStore([&] {
            const QVDBNotice &notices = QVDatabase::current()->dbNotice();
            for (const NoticePtr &notice : notices.findWithMaxCount(50))
                listed.append(notice->uuid());
            if (const NoticePtr invite = notices.findById(m_inviteId))
                answer = invite->result();
            const NoticePtr message = notices.findById(m_messageId);
            messageGone = !message || message->deleted().isValid();
        }));
        QCOMPARE(listed, QStringList{m_inviteId});
        QCOMPARE(answer, QStringLiteral("PASS"));
        QVERIFY(messageGone);
    }
};

QUORVA_TEST_MAIN(tst_QuorvaPromptsNotices)
#include "tst_QuorvaPromptsNotices_x11.moc"
