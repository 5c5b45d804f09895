// Which links are opened, shown in their folder, asked about or refused, through a recording desktop.

#include "QuorvaTest.h"

#include "QVLinkOpener.h"
#include "QVLocalizedString.h"
#include "QVNoteLinkOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each call adds one entry to a single list: the action and its target, or a bare "confirm" or
// "tell". The tests compare the whole list, so an extra, missing or reordered call fails just as a
// wrong target does. The two flags must be set before the opener runs, since they are the answers
// it gets back.
struct RecordingDesktop : QVNoteLinkDesktop
{
    QStringList calls;
    // Shared by the three calls that hand something over. False plays a desktop on which nothing
    // accepts the link.
    bool takes = true;
    bool openUrl(const QUrl &url) override
    {
        // The fully encoded form keeps escapes such as %20 as they stand. The default form of
        // toString would decode them, and the mail rows could not tell whether they survived.
        calls.append("open " + url.toString(QUrl::FullyEncoded));
        return takes;
    }
    bool showInFileManager(const QString &path) override
    {
        calls.append("show " + path);
        return takes;
    }
    bool showWebPage(const QUrl &url) override
    {
        calls.append("page " + url.toString(QUrl::FullyEncoded));
        return takes;
    }
    bool answer = true;
    // Holds the last question only. The wording is kept out of the call list so that rows about
    // order need not know it.
    QString asked;
    bool confirm(const QString &question) override
    {
        calls.append("confirm");
        asked = question;
        return answer;
    }
    // The text is dropped: these tests check that the user was told, not in which words.
    void tell(const QString &) override { calls.append("tell"); }
};

} // namespace

// Most tests follow one path: install a fresh recorder, describe where the link came from in an
// Origin, call open, then compare the outcome and the recorded calls. The temporary folder belongs
// to the test object, so its files last from one row to the next.
class tst_QVLinkOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates or overwrites a one-byte file in the test folder and returns its path, or an empty
    // string when it can't be opened for writing. Without permissions the file keeps the mode it
    // was created with.
    QString write(const QString &name, QFileDevice::Permissions permissions = {})
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("x");
        file.close();
        if (permissions)
            file.setPermissions(permissions);
        return path;
    }

private Q_SLOTS:
    // Qt Test runs this after each data row as well as after each plain test, even a failed one,
    // so no recorder is carried over into the next.
    void cleanup() { QVLinkOpener::installDesktop(nullptr); }

    // By address and origin: whether another person wrote the text (the desktop says yes to the
    // question) and whether the address is one of the task's attachments.
    void open_data()
    {
        QTest::addColumn<QString>("address");   // "$" stands for the test folder
        QTest::addColumn<bool>("fromOtherPerson");
        QTest::addColumn<bool>("attachment");
        // The enum travels through the table as an int, so the test casts the opener's result
        // before comparing.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("calls");
        using O = QVLinkOpener::Outcome;
        QTest::newRow("http") << "http://example.org/a" << false << false << int(O::Opened) << QStringList{"open http://example.org/a"};
        QTest::newRow("https") << "https://example.org" << false << false << int(O::Opened) << QStringList{"open https://example.org"};
        QTest::newRow("mailto") << "mailto:a@example.org" << false << false << int(O::Opened) << QStringList{"open mailto:a@example.org"};
        // This parses as a URL with the path /a and an empty host, so a permitted scheme alone is
        // not enough.
        QTest::newRow("http without host") << "http:/a" << false << false << int(O::Refused) << QStringList{"tell"};
        // The user wrote this link, but it is not among the attachments: the file is shown in its
        // folder instead of opened. The next row differs only in the attachment flag.
        QTest::newRow("file shown") << "file://$/notes.txt" << false << false << int(O::ShownInFileManager)
                                    << QStringList{"show $/notes.txt"};
        QTest::newRow("own attachment opened") << "file://$/notes.txt" << false << true << int(O::Opened)
                                               << QStringList{"open file://$/notes.txt"};
        QTest::newRow("own attachment on localhost") << "file://localhost$/notes.txt" << false << true << int(O::Opened)
                                                     << QStringList{"open file://$/notes.txt"};
        // No test writes gone.txt. Being listed as an attachment does not help a file that is not
        // there.
        QTest::newRow("missing file") << "file://$/gone.txt" << false << true << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("folder") << "file://$" << false << true << int(O::Refused) << QStringList{"tell"};
        // The path after the host does exist on this machine, so only the host name can be the
        // cause of the refusal.
        QTest::newRow("file on another host") << "file://server$/notes.txt" << false << true << int(O::Refused)
                                              << QStringList{"tell"};
        QTest::newRow("executable shown, not run") << "file://$/run.sh" << false << true << int(O::ShownInFileManager)
                                                   << QStringList{"show $/run.sh"};
        // Unlike run.sh, this file is written without execute permission and holds just an "x", so
        // its name has to be enough to keep it from being opened.
        QTest::newRow("desktop launcher shown, not run") << "file://$/app.desktop" << false << true
                                                         << int(O::ShownInFileManager) << QStringList{"show $/app.desktop"};
        QTest::newRow("another's file asked, shown") << "file://$/notes.txt" << true << false << int(O::ShownInFileManager)
                                                     << QStringList{"confirm", "show $/notes.txt"};
        // For another person's text the attachment flag does not lead to opening: even after a
        // yes, the file is only shown.
        QTest::newRow("another's attachment asked, shown") << "file://$/notes.txt" << true << true
                                                           << int(O::ShownInFileManager)
                                                           << QStringList{"confirm", "show $/notes.txt"};
        QTest::newRow("another's web address asked") << "https://example.org" << true << false << int(O::Opened)
                                                     << QStringList{"confirm", "open https://example.org"};
        QTest::newRow("another's mail address asked") << "mailto:a@example.org" << true << false << int(O::Opened)
                                                      << QStringList{"confirm", "open mailto:a@example.org"};
        // The refusal comes before the question, so the user is never asked to agree to something
        // that would not open anyway.
        QTest::newRow("another's refused link not asked") << "ssh://example.org" << true << false << int(O::Refused)
                                                          << QStringList{"tell"};
        // This scheme is accepted only for an attachment; the next row has the same address
        // without the flag and is refused.
        QTest::newRow("mail attachment") << "message:1234" << false << true << int(O::Opened) << QStringList{"open message:1234"};
        QTest::newRow("mail address outside attachments") << "message:1234" << false << false << int(O::Refused)
                                                          << QStringList{"tell"};
        QTest::newRow("DEVONthink attachment") << "x-devonthink-item://a1" << false << true << int(O::Opened)
                                               << QStringList{"open x-devonthink-item://a1"};
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("ftp") << "ftp://example.org" << false << false << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false << int(O::Refused) << QStringList{"tell"};
        QTest::newRow("custom scheme") << "quorva://launch" << false << false << int(O::Refused) << QStringList{"tell"};
        // Being an attachment admits certain further schemes, not every one.
        QTest::newRow("custom scheme as attachment") << "quorva://launch" << false << true << int(O::Refused)
                                                     << QStringList{"tell"};
    }
    void open()
    {
        QFETCH(QString, address);
        QFETCH(bool, fromOtherPerson);
        QFETCH(bool, attachment);
        QFETCH(int, outcome);
        QFETCH(QStringList, calls);
        // If the folder could not be made, the paths put in for "$" would point elsewhere and the
        // rows would fail for a misleading reason.
        QVERIFY(m_dir.isValid());
        write("notes.txt");
        // Owner write permission has to stay, because every row writes run.sh again in the same
        // folder.
        write("run.sh", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        write("app.desktop");
        // The test keeps its own share of the recorder so that it can read the calls after the
        // opener has returned.
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        const QString folder = m_dir.path();
        address.replace("$", folder);
        QVLinkOpener::Origin origin;
        origin.source = fromOtherPerson ? QVLinkOpener::Source::SentTask : QVLinkOpener::Source::User;
        if (attachment)
            origin.attachments = {address};
        QCOMPARE(int(QVLinkOpener::open(QUrl(address), origin)), outcome);
        // The expected calls need the same folder put in, since the recorder saw real paths.
        calls.replaceInStrings("$", folder);
        QCOMPARE(desktop->calls, calls);
    }

    // A link of another person's text that the user declines is left alone.
    void declined()
    {
        auto desktop = std::make_shared<RecordingDesktop>();
        desktop->answer = false;
        QVLinkOpener::installDesktop(desktop);
        QVLinkOpener::Origin origin;
        origin.source = QVLinkOpener::Source::Comment;
        QCOMPARE(QVLinkOpener::open(QUrl("https://example.org"), origin), QVLinkOpener::Outcome::Declined);
        // A declined link is neither opened nor followed by a message: the question is the only
        // call.
        QCOMPARE(desktop->calls, QStringList{"confirm"});
    }

    // The question names where the link came from and shows the address as it will be opened: a
    // mail address without the fields left out, a file as the one shown.
    void question_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("address");
        // The key of the localized question, not its text; the test looks the text up.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("shown");
        using S = QVLinkOpener::Source;
        QTest::newRow("sent task") << int(S::SentTask) << "https://example.org/a?b=1" << "note_link_received_question"
                                   << "https://example.org/a?b=1";
        QTest::newRow("notice") << int(S::Notice) << "http://example.org/" << "notice_link_question" << "http://example.org/";
        QTest::newRow("comment") << int(S::Comment) << "https://example.org/x" << "comment_link_question"
                                 << "https://example.org/x";
        // The question must not show fields that will not be handed over: attach and bcc are gone,
        // subject stays.
        QTest::newRow("mail fields filtered") << int(S::Notice) << "mailto:a@example.org?subject=Hi&attach=/etc/passwd&bcc=b@example.org"
                                              << "notice_link_question" << "mailto:a@example.org?subject=Hi";
        QTest::newRow("file on localhost") << int(S::Comment) << "file://localhost$/notes.txt" << "comment_link_question"
                                           << "file://$/notes.txt";
    }
    void question()
    {
        QFETCH(int, source);
        QFETCH(QString, address);
        QFETCH(QString, where);
        QFETCH(QString, shown);
        QVERIFY(m_dir.isValid());
        write("notes.txt");
        address.replace("$", m_dir.path());
        shown.replace("$", m_dir.path());
        auto desktop = std::make_shared<RecordingDesktop>();
        // Saying no ends each row at the question, which is recorded before the answer is
        // returned.
        desktop->answer = false;
        QVLinkOpener::installDesktop(desktop);
        QVLinkOpener::Origin origin;
        origin.source = QVLinkOpener::Source(source);
        // Strict parsing takes the address as written instead of repairing it, so the row tests
        // the opener's own changes and not the parser's.
        QCOMPARE(QVLinkOpener::open(QUrl(address, QUrl::StrictMode), origin), QVLinkOpener::Outcome::Declined);
        // The temporary byte array lives until the end of the full expression, so the pointer into
        // it stays valid during the lookup. A blank line separates the question from the address.
        QCOMPARE(desktop->asked, QVLocalizedString(where.toLatin1().constData()) + "\n\n" + shown);
    }

    // Linked notes open in the program's web-page window: web addresses only, another person's
    // after the question.
    void webWindow_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fromOtherPerson");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("calls");
        using O = QVLinkOpener::Outcome;
        // The answer is no, yet the page opens: the user's own link is not asked about.
        QTest::newRow("own") << "https://example.org/n" << false << false << int(O::Opened)
                             << QStringList{"page https://example.org/n"};
        QTest::newRow("another's, agreed") << "https://example.org/n" << true << true << int(O::Opened)
                                           << QStringList{"confirm", "page https://example.org/n"};
        QTest::newRow("another's, declined") << "https://example.org/n" << true << false << int(O::Declined)
                                             << QStringList{"confirm"};
        // Refused without a question although the answer would be yes, since this viewer takes no
        // mail address.
        QTest::newRow("mail address refused") << "mailto:a@example.org" << true << true << int(O::Refused)
                                              << QStringList{"tell"};
        QTest::newRow("file refused") << "file:///etc/passwd" << false << true << int(O::Refused) << QStringList{"tell"};
    }
    void webWindow()
    {
        QFETCH(QString, address);
        QFETCH(bool, fromOtherPerson);
        QFETCH(bool, answer);
        QFETCH(int, outcome);
        QFETCH(QStringList, calls);
        auto desktop = std::make_shared<RecordingDesktop>();
        desktop->answer = answer;
        QVLinkOpener::installDesktop(desktop);
        QVLinkOpener::Origin origin;
        origin.source = fromOtherPerson ? QVLinkOpener::Source::SentTask : QVLinkOpener::Source::User;
        // The viewer argument is what turns the recorded call from "open" into "page".
        QCOMPARE(int(QVLinkOpener::open(QUrl(address), origin, QVLinkOpener::Viewer::WebWindow)), outcome);
        QCOMPARE(desktop->calls, calls);
    }

    // A mail link reaches the mail program with its to, cc, subject and body fields only.
    void mailFields_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("handed");
        QTest::newRow("no fields") << "mailto:a@example.org" << "mailto:a@example.org";
        // The escapes have to survive: a decoded %26 would become a plain "&" and cut the body
        // short. The kept fields also stay in their order.
        QTest::newRow("kept fields") << "mailto:a@example.org?subject=Hi%20there&body=a%26b&cc=c@example.org&to=d@example.org"
                                     << "mailto:a@example.org?subject=Hi%20there&body=a%26b&cc=c@example.org&to=d@example.org";
        QTest::newRow("attachment dropped") << "mailto:a@example.org?subject=Hi&attach=/home/u/.ssh/id_rsa"
                                            << "mailto:a@example.org?subject=Hi";
        // The dropped field comes first, so the one that remains must follow the "?" directly,
        // with no "&" left over.
        QTest::newRow("blind copy dropped") << "mailto:a@example.org?bcc=spy@example.org&body=x"
                                            << "mailto:a@example.org?body=x";
        // With no field left the "?" goes as well. The capital in Bcc does not save it.
        QTest::newRow("only unsafe fields") << "mailto:a@example.org?attachment=%2Fetc%2Fpasswd&Bcc=x@example.org"
                                            << "mailto:a@example.org";
        // Names are matched without regard to case, but a kept name is passed on in its own
        // spelling.
        QTest::newRow("field names in any case") << "mailto:a@example.org?SUBJECT=Hi&ATTACH=x" << "mailto:a@example.org?SUBJECT=Hi";
    }
    void mailFields()
    {
        QFETCH(QString, address);
        QFETCH(QString, handed);
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        // No origin is given, and the expected list has no "confirm": the default is treated like
        // the user's own text.
        QCOMPARE(QVLinkOpener::open(QUrl(address, QUrl::StrictMode)), QVLinkOpener::Outcome::Opened);
        QCOMPARE(desktop->calls, QStringList{"open " + handed});
    }

    // When the desktop does not take a permitted link, the outcome is NotOpened rather than
    // Refused, and the user is told after the attempt.
    void noApplicationIsSaid()
    {
        auto desktop = std::make_shared<RecordingDesktop>();
        desktop->takes = false;
        QVLinkOpener::installDesktop(desktop);
        QCOMPARE(QVLinkOpener::open(QUrl("https://example.org")), QVLinkOpener::Outcome::NotOpened);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(desktop->calls, (QStringList{"open https://example.org", "tell"}));
    }
};

QUORVA_TEST_MAIN(tst_QVLinkOpener)
#include "tst_QVLinkOpener.moc"
