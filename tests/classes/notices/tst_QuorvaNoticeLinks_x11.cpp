// Links from other people as a user meets them, in the program the run command (scripts/run.sh on
// the programs of this build) starts.
// - A notice: the local service gave the account a message whose title holds an address; notices
//   come from the service and other people, so a click on the link asks first, and No (Escape)
//   leaves it unopened with the program going on.
// - A task another account sent, with a linked note on a small HTTP recorder on 127.0.0.1: its
//   row's avatar names the sender's contact as a tool tip, shown as it stands (the name holds
//   markup); a click on its linked note asks first, No sends no request, Yes shows the page in the
//   program's web window, and the program goes on (CI runs this as root, where the web engine's
//   sandbox refuses to start).
// Input goes through the X server as real clicks and keys (xdotool). Runs under an X server with a
// window manager and a private keyring (tests/run-with-xvfb.sh --window-manager
// tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "Contact.h"
#include "Media.h"

#include <QTextDocument>
#include <QtMath>
#include <QTcpServer>
#include <QToolTip>

using namespace DesktopWindows;

namespace {
const QString kLinkTitle = QStringLiteral("Read https://example.org/quorva-notice-link");
// Where the rows of the notices list begin, under its buttons; a message's title in its row.
constexpr int kRowsTop = 35;
const QRect kTitle(50, kRowsTop + 33, 250, 16);

// The sender of the received task: its contact's name holds markup, to be shown as it stands.
const QString kSenderEmail = QStringLiteral("bea@quorva.localhost");
// No space: a tool tip wraps at spaces.
const QString kSenderName = QStringLiteral("<b>Bea</b><i>Stone</i>");
const QString kReceivedTitle = QStringLiteral("Look at the shed plans");
constexpr int kCardColumn = 181 + 400;
constexpr int kWaitMilliseconds = 30000;
// The tiles of the two linked notes in the task pane, side by side under the title (the window
// at the screen's corner).
const QRect kFirstNoteTile(260, 188, 200, 18);
const QRect kSecondNoteTile(540, 188, 200, 18);

// Answers every request on 127.0.0.1 with a small page titled "Page <path>" and remembers the
// paths asked for.
class Recorder : public QObject
{
public:
    QStringList paths;

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

    Recorder()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray &request = m_requests[socket];
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QString path = QString::fromLatin1(request).section(QLatin1Char(' '), 1, 1);
                    paths.append(path);
                    const QByteArray page = "<html><head><title>Page " + path.toHtmlEscaped().toUtf8()
                                            + "</title></head><body>plans</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    socket->disconnectFromHost();
                    m_requests.remove(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
};
} // namespace

class tst_QuorvaNoticeLinks : public QuorvaDesktopFixture
{
    Q_OBJECT

    Recorder m_recorder;

    QString recorderAddress(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_recorder.port()).arg(path);
    }

    // Another account at the service sends the run command's account an Inbox task with two linked
    // notes; the account knows the sender as a contact. As the service hands them over: the task
    // names its sender's user id and e-mail.
    bool seedReceivedTask()
    {
        SyncServiceStore store;
        QString error;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error)
            || !store.createAccount(kSenderEmail, QUuid::createUuid().toString(QUuid::Id128),
                                    QString::fromLatin1(SyncService::international), &error)) {
            qWarning() << error;
            return false;
        }
        const std::optional<SyncServiceStore::Account> sender = store.account(kSenderEmail);
        const std::optional<SyncServiceStore::Account> receiver = runCommandAccount(store);
        if (!sender || !receiver)
            return false;
        Contact contact;
        stampNew(contact);
        contact.setName(kSenderName);
        contact.setEmail(kSenderEmail);
        contact.setUserId(sender->uuid);
        contact.setStatus(QVStrContactStatusPassed);
        Task task;
        stampNew(task);
        task.setTitle(kReceivedTitle);
        task.setAttribute(QVTaskAttributeInbox);
        task.setSender(sender->uuid);
        task.setSenderEmail(kSenderEmail);
        QList<MediaPtr> notes;
        for (const QString &path : {QStringLiteral("/first-note"), QStringLiteral("/second-note")}) {
            auto note = std::make_shared<Media>(QVMediaTypeEvernote);
            note->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
            note->setTitle(QStringLiteral("Shed plans ") + path);
            note->setURL(QUrl(recorderAddress(path)));
            notes.append(note);
        }
        task.setMedias(notes);
        store.addObjects(receiver->uuid, QStringLiteral("contacts"), {contact.toDictionary()});
        store.addObjects(receiver->uuid, QStringLiteral("tasks"), {task.toDictionary()});
        return true;
    }

    // The card of the first row of the list shown, as (top, bottom); (0, 0) while there is none.
    QPair<int, int> firstRow() const
    {
        const auto cards = whiteCards(kCardColumn, 40);
        return cards.isEmpty() ? QPair<int, int>() : cards.first();
    }

    // The centre of the avatar's initial (drawn in a blue) at the right end of the row; null when
    // none is drawn.
    QPoint avatarIn(const QPair<int, int> &row) const
    {
        const QImage picture = mainWindowPicture();
        QRect found;
        for (int y = row.first; y < row.second; ++y)
            for (int x = std::max(0, picture.width() - 200); x < picture.width() - 4; ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (colour.blue() - colour.red() > 40 && colour.blue() > 140)
                    found |= QRect(x, y, 1, 1);
            }
        return found.isNull() ? QPoint() : found.center();
    }

    // Clicks a linked note's tile in the pane; the question that came, in front (empty when none).
    QString askAboutNote(const QRect &tile)
    {
        const QSet<QString> before = programWindows();
        if (!clickAt(m_mainWindow, tile.center().x(), tile.center().y()))
            return {};
        const QString question = newWindowSince(before);
        return !question.isEmpty() && becomesActive(question, 20000) ? question : QString();
    }

    bool moveTo(const QPoint &point)
    {
        return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow, QString::number(point.x()),
                            QString::number(point.y())});
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        QVERIFY(!seedServiceNotice(QStringLiteral("--add-notice"), kLinkTitle).isEmpty());
    }
    void cleanup() { keepTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    void aLinkInANoticeAsksFirst()
    {
        startRunCommand();
        const QString popup = openNoticesPopover(QStringLiteral("notice-link.png"));
        QVERIFY2(!popup.isEmpty(), "the bell opened no popover");
        QVERIFY(QTest::qWaitFor([&] { return hasInk(popup, kTitle); }, 10000));

        // The address follows "Read " in the title.
        const QSet<QString> before = programWindows();
        QVERIFY(clickAt(popup, kTitle.left() + 120, kTitle.center().y()));
        const QString question = newWindowSince(before);
        QVERIFY2(!question.isEmpty(), "the link opened without a question");
        QV_EXPECT_ACTIVE(question, 20000);
        saveScreen(QStringLiteral("notice-link-question.png"));
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(question));
        QCOMPARE(m_run.state(), QProcess::Running);
        QVERIFY(programWindows().contains(m_mainWindow));
    }

    // The task and its sender's contact come with the sync of a running program's start (the
    // contacts read at sign-in do not hold the sender yet).
    void aReceivedTaskNamesItsSenderAndAsksBeforeItsLinkedNote()
    {
        stopRunCommand();
        QVERIFY(m_recorder.listen());
        QVERIFY(seedReceivedTask());
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        clickRow(SidebarRow::Inbox);
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelected(SidebarRow::Inbox); }, kWaitMilliseconds));
        QPair<int, int> row;
        QVERIFY2(QTest::qWaitFor([&] { return (row = firstRow()).second > 0 && !avatarIn(row).isNull(); }, kStartMilliseconds),
                 "the received task's row shows no avatar");
        saveScreen(QStringLiteral("received-task-row.png"));

        // The avatar's tool tip: the contact's name as it stands, markup and all. Read as markup
        // it would be no wider than the bold and italic words with their margins, even in this
        // process's tool-tip font (the program's is no larger).
        const QPoint avatar = avatarIn(row);
        QSet<QString> before = programWindows();
        QVERIFY(moveTo(avatar + QPoint(-1, 0)));
        QVERIFY(moveTo(avatar));
        const QString tip = newWindowSince(before);
        QVERIFY2(!tip.isEmpty(), "no tool tip over the avatar");
        saveScreen(QStringLiteral("received-task-avatar-tip.png"));
        QTextDocument markup;
        markup.setDefaultFont(QToolTip::font());
        markup.setHtml(kSenderName);
        const int asMarkup = qCeil(markup.idealWidth());
        const int shown = windowSize(tip).width();
        QVERIFY2(shown > asMarkup + 20, qPrintable(QStringLiteral("tool tip %1 wide; read as markup the name is %2 wide")
                                                       .arg(shown).arg(asMarkup)));
        QVERIFY(moveTo(QPoint(kCardColumn, row.second + 150)));
        QVERIFY(waitUntilGone(tip));

        // The pane of the task, with its linked notes under the title.
        QVERIFY(xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_mainWindow,
                             QString::number(kCardColumn), QString::number((row.first + row.second) / 2),
                             QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
        QVERIFY(QTest::qWaitFor([this] { return hasInk(m_mainWindow, kSecondNoteTile, 190); }, kWaitMilliseconds));
        saveScreen(QStringLiteral("received-task-pane.png"));

        // No to the first: it is left alone and the program goes on. Nothing was asked of the
        // recorder before the question either.
        QString question = askAboutNote(kFirstNoteTile);
        QVERIFY2(!question.isEmpty(), "the linked note opened without a question");
        saveScreen(QStringLiteral("received-task-note-question.png"));
        QCOMPARE(m_recorder.paths, QStringList());
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(question));
        QCOMPARE(m_run.state(), QProcess::Running);
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);

        // Yes to the second: its page shows in the program's web window, which leaves the
        // program running, and the first was never asked for.
        question = askAboutNote(kSecondNoteTile);
        QVERIFY2(!question.isEmpty(), "the linked note opened without a question");
        QVERIFY(pressKeys({QStringLiteral("alt+y")}));
        QVERIFY(waitUntilGone(question));
        const QString page = waitForWindow(QStringLiteral("Page /second-note"));
        QVERIFY2(!page.isEmpty(), qPrintable(m_output));
        saveScreen(QStringLiteral("received-task-note-page.png"));
        QVERIFY(!m_recorder.paths.isEmpty());
        QCOMPARE(m_recorder.paths.first(), QStringLiteral("/second-note"));
        QVERIFY(!m_recorder.paths.contains(QStringLiteral("/first-note")));
        QCOMPARE(m_run.state(), QProcess::Running);
        QVERIFY(programWindows().contains(m_mainWindow));
        // The page drew without OpenGL: the program has loaded no GL driver, whose own allocations
        // would otherwise be left behind when it is unloaded at the end.
        QCOMPARE(glDriversOf(m_mainWindow), QStringList());
    }
};

QUORVA_TEST_MAIN(tst_QuorvaNoticeLinks)
#include "tst_QuorvaNoticeLinks_x11.moc"
