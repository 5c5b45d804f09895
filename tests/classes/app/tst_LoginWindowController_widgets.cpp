// The login window: the sign-in button rule, the two heights with the top edge kept, the message
// for each final status after the region fallback, the hand-over's failures, and a sign-in against
// the local sync service from the region that does not hold the account, and a store that is
// damaged, another program's file or one the system will not open: named in a message, left
// untouched and never synced.

#include "LoginWindowController.h"
#include "QVSignInReport.h"
#include "AppDelegate.h"
#include "QVDesktopWindows.h"
#include "ShellTestFakes.h"
#include "ShellTestFixture.h"

#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "QVAuthentication.h"
#include "QVDatabase.h"
#include "QVKeychainUnavailable.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVServerRegion.h"
#include "QVStringFormat.h"
#include "QVUserAccount.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextStream>
#include <QtTest>

namespace {
// Keeps what it is given but cannot give it back (a keyring locked again meanwhile).
class UnreadableKeychain final : public QVKeychainMemory
{
public:
    QString readPassword(const QString &, const QString &, QString *errorText = nullptr) override
    {
        fail(Error::AccessDenied, QStringLiteral("the collection is locked"), errorText);
        return {};
    }
};

// The requests the local service answered, as "<method> <path> <status>", from its threads.
class AnsweredRequests
{
public:
    explicit AnsweredRequests(LocalServiceTest::LocalService &service) : m_service(service)
    {
        m_service.service().setAnswerObserver([this](const QByteArray &method, const QString &path, int answer) {
            QMutexLocker locker(&m_lock);
            m_answered << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(method), path, QString::number(answer));
        });
    }
    ~AnsweredRequests() { m_service.service().setAnswerObserver({}); }
    QStringList list()
    {
        QMutexLocker locker(&m_lock);
        return m_answered;
    }

private:
    LocalServiceTest::LocalService &m_service;
    QMutex m_lock;
    QStringList m_answered;
};

const QString kInternational = QStringLiteral("international_server");
const QString kChina = QStringLiteral("mainlandchina_server");

// Answers by region, in the order asked: "i" international, "c" mainland China.
struct ScriptedService
{
    QMutex lock;
    QHash<QString, QList<int>> answers;
    QStringList calls;   // "<region> <user> <password>"

    int authenticate(const QString &region, const QString &user, const QString &password)
    {
        QMutexLocker locker(&lock);
        calls << QStringLiteral("%1 %2 %3").arg(region, user, password);
        QList<int> &queue = answers[region];
        return queue.isEmpty() ? 0 : queue.takeFirst();
    }
};
} // namespace

class tst_LoginWindowController : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoginWindowController> m_window;
    ScriptedService m_service;
    int m_handOvers = 0;
    int m_firstHalfStatus = 200;
    bool m_firstHalfResult = true;
    bool m_holdFirstHalf = false;   // keep the first half's callback for the test to answer
    LoginWindowController::FirstHalfDone m_heldFirstHalf;

    void makeWindow()
    {
        m_window = std::make_unique<LoginWindowController>();
        m_window->setAuthenticator([this](const QString &user, const QString &password) {
            // The region was chosen on the main thread before the request started.
            const QString region = QVServerRegion::isCurrentServerMainlandChina() ? QStringLiteral("c") : QStringLiteral("i");
            return m_service.authenticate(region, user, password);
        });
        m_window->setHandOver(
            [this](LoginWindowController::FirstHalfDone done) {
                if (m_holdFirstHalf) {
                    m_heldFirstHalf = std::move(done);
                    Q_EMIT firstHalfHeld();
                    return;
                }
                // Like the application's, the outcome comes at a later turn of the event loop.
                QMetaObject::invokeMethod(
                    this, [this, done] { done(m_firstHalfResult, m_firstHalfStatus); }, Qt::QueuedConnection);
            },
            [this] { ++m_handOvers; });
    }

    // Fills the fields, presses the button and waits for the attempt's end.
    QList<QVariant> signIn(const QString &user, const QString &password)
    {
        QSignalSpy finished(m_window.get(), &LoginWindowController::attemptFinished);
        m_window->accountTextField()->setText(user);
        m_window->passwordField()->setText(password);
        m_window->loginButtonPressed();
        if (!m_window->isAuthenticating())
            return {};
        [&] { QVERIFY(finished.wait(20000)); }();
        return finished.isEmpty() ? QList<QVariant>{} : finished.takeFirst();
    }

    // The service's own sign-in request, and the application's hand-over.
    void signInThrough(AppDelegate &app)
    {
        m_window->setAuthenticator(&QVAuthentication::authenticateUser);
        m_window->setHandOver([&app](LoginWindowController::FirstHalfDone done) { app.onLoginSuccess(std::move(done)); },
                              [&app] { app.afterLogin(); });
    }

    // The informative texts of the alerts shown, which are then closed.
    static QStringList closeAlerts()
    {
        QStringList shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                shown << box->informativeText();
                box->close();
            }
        }
        return shown;
    }

    // As when the program ends: the store closed, the account forgotten in memory; the sign-in
    // (last user, password, the folder's files) stays for the next start.
    static void endProgram()
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QVPropertyList::sharedInstanceReset();
        QVUserAccount::resetCurrentAccount();
        QDir::setCurrent(QuorvaTest::homeDirectory());
    }

    // Puts in place of the store at `path` what `damage` names.
    static void damageStore(const QString &path, const QString &damage)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray store = file.readAll();
        file.close();
        QVERIFY(store.size() > 8192);
        QVERIFY(QFile::remove(path));
        if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
            return;
        }
        if (damage == QLatin1String("foreign")) {
            SQLite::Database other(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            other.exec("create table notes (id integer primary key, body text not null)");
            other.exec("insert into notes (body) values ('a note of another program')");
            return;
        }
        QByteArray bytes = store.left(store.size() / 2);
        if (damage == QLatin1String("random")) {
            bytes.resize(store.size());
            QRandomGenerator random(20261216);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
        }
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The visible alerts, as the user sees them (pictures kept for a look), then closed.
    static QStringList closeAlertsTaking(const QString &picture)
    {
        QStringList shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                ShellTest::grabToPng(box, picture);
                shown << box->informativeText();
                box->close();
            }
        }
        return shown;
    }

Q_SIGNALS:
    void firstHalfHeld();

private Q_SLOTS:
    void init()
    {
        LocalServiceTest::resetClientState();
        QVServerRegion::setServerName(kInternational);
        m_service.answers.clear();
        m_service.calls.clear();
        m_handOvers = 0;
        m_firstHalfStatus = 200;
        m_firstHalfResult = true;
        m_holdFirstHalf = false;
        m_heldFirstHalf = {};
        makeWindow();
    }
    void cleanup() { m_window.reset(); }

    void buttonRule_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << QStringLiteral("a@b.c") << QStringLiteral("pw") << true;
        QTest::newRow("blank e-mail") << QStringLiteral(" \t ") << QStringLiteral("pw") << false;
        QTest::newRow("blank password") << QStringLiteral("a@b.c") << QStringLiteral("  ") << false;
        QTest::newRow("blanks around both") << QStringLiteral(" a ") << QStringLiteral("\tpw ") << true;
        QTest::newRow("empty") << QString() << QString() << false;
    }
    void buttonRule()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        m_window->accountTextField()->setText(user);
        m_window->passwordField()->setText(password);
        QCOMPARE(m_window->loginButton()->isEnabled(), enabled);
        // Return in a field never starts a request with a blank field.
        QTest::keyClick(m_window->passwordField(), Qt::Key_Return);
        QCOMPARE(m_window->isAuthenticating(), enabled);
        if (enabled)
            QTRY_VERIFY(!m_window->isAuthenticating());
        else
            QVERIFY(m_service.calls.isEmpty());
    }

    void passwordIsSentTrimmed()
    {
        m_service.answers[QStringLiteral("i")] = {200};
        signIn(QStringLiteral(" a@b.c "), QStringLiteral("  pass word \t"));
        QCOMPARE(m_service.calls, QStringList{QStringLiteral("i a@b.c pass word")});
    }

    void heightsKeepTheTopEdge()
    {
        m_window->updateWithAccount(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->height(), LoginWindowController::InternationalHeight);
        QVERIFY(m_window->openIDButton()->isVisible());
        const int top = m_window->geometry().top();
        m_window->chinaRadioButton()->click();
        QCOMPARE(QVServerRegion::serverName(), kChina);
        QTRY_COMPARE(m_window->height(), LoginWindowController::MainlandChinaHeight);
        QCOMPARE(m_window->geometry().top(), top);
        QVERIFY(!m_window->openIDButton()->isVisible());
        QVERIFY(!m_window->internationalRadioButton()->isChecked());
        // The chosen region again changes nothing.
        m_window->chinaRadioButton()->click();
        QCOMPARE(m_window->height(), LoginWindowController::MainlandChinaHeight);
        m_window->internationalRadioButton()->click();
        QTRY_COMPARE(m_window->height(), LoginWindowController::InternationalHeight);
        QCOMPARE(m_window->geometry().top(), top);
        QCOMPARE(QVServerRegion::serverName(), kInternational);
    }

    void prefilledEmailMarksThePassword()
    {
        QVServerRegion::setServerName(kChina);
        m_window->updateWithAccount(QStringLiteral("a@b.c"));
        QCOMPARE(m_window->accountTextField()->text(), QStringLiteral("a@b.c"));
        QVERIFY(m_window->passwordMarkerOn());
        QVERIFY(!m_window->accountMarkerOn());
        QVERIFY(m_window->chinaRadioButton()->isChecked());
        QCOMPARE(m_window->height(), LoginWindowController::MainlandChinaHeight);
        m_window->updateWithAccount(QString());
        QVERIFY(m_window->accountMarkerOn());
    }

    // The final status after the fallback decides the message; a failed retry puts the region back.
    void finalStatus_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("international");
        QTest::addColumn<QList<int>>("china");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("regionAfter");
        QTest::addColumn<int>("requests");
        QTest::newRow("200") << kInternational << QList<int>{200} << QList<int>{} << true << QString() << kInternational << 1;
        QTest::newRow("301, then 200 in the other region")
            << kChina << QList<int>{200} << QList<int>{301} << true << QString() << kInternational << 2;
        QTest::newRow("E1001 in both") << kInternational << QList<int>{4011001} << QList<int>{4011001} << false
                                       << QStringLiteral("error_message_401") << kInternational << 2;
        QTest::newRow("E1001, then 200") << kInternational << QList<int>{4011001} << QList<int>{200} << true << QString()
                                         << kChina << 2;
        QTest::newRow("301 in both: one retry") << kInternational << QList<int>{301} << QList<int>{301} << false
                                                << QStringLiteral("error") << kInternational << 2;
        QTest::newRow("no reply") << kInternational << QList<int>{0} << QList<int>{} << false
                                  << QStringLiteral("error_message_network_error_try_later") << kInternational << 1;
        QTest::newRow("401") << kInternational << QList<int>{401} << QList<int>{} << false
                             << QStringLiteral("error_message_401") << kInternational << 1;
        QTest::newRow("429") << kInternational << QList<int>{429} << QList<int>{} << false
                             << QStringLiteral("error_message_too_many_sign_ins") << kInternational << 1;
        QTest::newRow("503") << kInternational << QList<int>{503} << QList<int>{} << false
                             << QStringLiteral("load_data_failed") << kInternational << 1;
        QTest::newRow("418") << kChina << QList<int>{} << QList<int>{418} << false << QStringLiteral("error") << kChina << 1;
    }
    void finalStatus()
    {
        QFETCH(QString, start);
        QFETCH(QList<int>, international);
        QFETCH(QList<int>, china);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        QFETCH(QString, regionAfter);
        QFETCH(int, requests);
        QVServerRegion::setServerName(start);
        m_service.answers[QStringLiteral("i")] = international;
        m_service.answers[QStringLiteral("c")] = china;
        const QList<QVariant> result = signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        QCOMPARE(result.value(0).toBool(), signedIn);
        QCOMPARE(m_service.calls.size(), requests);
        QCOMPARE(QVServerRegion::serverName(), regionAfter);
        QCOMPARE(m_handOvers, signedIn ? 1 : 0);
        QCOMPARE(m_window->syncInfoTextField()->text(), message.isEmpty() ? QString() : QVLocalizedString(message));
        // Idle again: inputs active, spinner hidden.
        QVERIFY(!m_window->isAuthenticating());
        QVERIFY(m_window->accountTextField()->isEnabled());
        QVERIFY(m_window->progressIndicator()->isHidden());
        if (signedIn)
            QVERIFY(m_window->passwordField()->text().isEmpty());
    }

    // Presented again after a sign-out, the window opens in the middle of its screen.
    void opensCentred()
    {
        m_window->updateWithAccount(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->hide();
        m_window->updateWithAccount(QStringLiteral("a@b.c"));
        m_window->show();
        const QRect available = m_window->screen()->availableGeometry();
        QVERIFY2((m_window->geometry().center() - available.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(m_window->geometry().x()).arg(m_window->geometry().y())));
    }

    // A failure's message is shown whole on its line, in the 12-pixel system font, right-aligned
    // under the sign-in button.
    void messageLineFits_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("no reply") << 0;
        QTest::newRow("401") << 401;
        QTest::newRow("503") << 503;
        QTest::newRow("418") << 418;
        QTest::newRow("keyring locked") << QVAuthentication::KeychainRefused;
        QTest::newRow("no keyring") << QVAuthentication::NoKeychain;
    }
    void messageLineFits()
    {
        QFETCH(int, status);
        m_service.answers[QStringLiteral("i")] = {status};
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(signIn(QStringLiteral("a@b.c"), QStringLiteral("pw")).value(1).toInt(), status);
        LoginMessageLine *line = m_window->syncInfoTextField();
        QVERIFY(line->isWarning());
        QCOMPARE(line->font().pixelSize(), 12);
        const qreal textWidth = QFontMetricsF(line->font()).horizontalAdvance(line->text());
        QVERIFY2(textWidth <= line->width(), qPrintable(QStringLiteral("%1 > %2").arg(textWidth).arg(line->width())));
        QCOMPARE(line->shownText(), line->text());
        QVERIFY(m_window->rect().contains(line->geometry()));
        QCOMPARE(line->geometry().right(), m_window->loginButton()->geometry().right());
        if (status == 401)
            QVERIFY(ShellTest::grabToPng(m_window.get(), QStringLiteral("login-error")));
        closeAlerts();
    }

    // A message too long for its line loses its end, never its start.
    void longMessageLosesItsEnd()
    {
        LoginMessageLine *line = m_window->syncInfoTextField();
        const QString text = QStringLiteral("Begins here ") + QString(200, QLatin1Char('x')) + QStringLiteral(" ends here");
        line->setMessage(text, true);
        QCOMPARE(line->text(), text);
        const QString shown = line->shownText();
        QVERIFY(shown.startsWith(QStringLiteral("Begins here")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(line->font()).horizontalAdvance(shown) <= line->width());
    }

    // The terminal of a --sign-in start names the address of each attempt: one typed by hand after
    // the prefilled one failed is the one reported.
    void terminalNamesTheAttemptsEmail()
    {
        QString printed;
        QTextStream out(&printed);
        QVSignInReport report(m_window.get(), out);
        QSignalSpy reported(&report, &QVSignInReport::reported);
        m_service.answers[QStringLiteral("i")] = {401, 0};
        QCOMPARE(signIn(QStringLiteral("local@example.org"), QStringLiteral("pw")).value(2).toString(),
                 QStringLiteral("local@example.org"));
        QCOMPARE(signIn(QStringLiteral("  typed@example.org "), QStringLiteral("pw")).value(2).toString(),
                 QStringLiteral("typed@example.org"));
        QCOMPARE(reported.size(), 2);
        QCOMPARE(printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QVSignInReport::failureText(QStringLiteral("local@example.org"), 401),
                              QVSignInReport::failureText(QStringLiteral("typed@example.org"), 0)}));
        QVERIFY(printed.contains(QStringLiteral("Sign-in as typed@example.org failed: ")));
    }

    // The first download runs while the window waits: inert, spinner shown and the event loop
    // free, until the outcome arrives.
    void inertUntilTheFirstHalfEnds()
    {
        m_holdFirstHalf = true;
        m_service.answers[QStringLiteral("i")] = {200};
        QSignalSpy held(this, &tst_LoginWindowController::firstHalfHeld);
        QSignalSpy finished(m_window.get(), &LoginWindowController::attemptFinished);
        m_window->accountTextField()->setText(QStringLiteral("a@b.c"));
        m_window->passwordField()->setText(QStringLiteral("pw"));
        m_window->loginButtonPressed();
        QVERIFY(held.wait(20000));
        QVERIFY(m_window->isAuthenticating());
        QVERIFY(!m_window->loginButton()->isEnabled());
        QVERIFY(!m_window->progressIndicator()->isHidden());
        QCOMPARE(m_window->syncInfoTextField()->text(), QVLocalizedString("downloading_data"));
        m_window->loginButtonPressed();   // ignored while busy
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        std::exchange(m_heldFirstHalf, {})(true, 200);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!m_window->isAuthenticating());
        QCOMPARE(m_handOvers, 1);
    }

    void handOverFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("download failed") << 500 << QStringLiteral("load_data_failed");
        QTest::newRow("client too old") << 426 << QString();
    }
    void handOverFailure()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        m_firstHalfResult = false;
        m_firstHalfStatus = status;
        m_service.answers[QStringLiteral("i")] = {200};
        const QList<QVariant> result = signIn(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        QCOMPARE(result.value(0).toBool(), false);
        QCOMPARE(result.value(1).toInt(), status);
        QCOMPARE(m_window->syncInfoTextField()->text(), message.isEmpty() ? QString() : QVLocalizedString(message));
        QCOMPARE(m_handOvers, 0);
        // Back to idle, the 426 alert included.
        QVERIFY(!m_window->isAuthenticating());
        QVERIFY(m_window->loginButton()->isEnabled());
        QVERIFY(m_window->progressIndicator()->isHidden());
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget != m_window.get())
                widget->close();
    }

    // The real request against the local service, through the hand-over of the delegate.
    void providerButton()
    {
        // Without a sheet to open the button stays off; with one it opens it for "google".
        QVERIFY(!m_window->openIDButton()->isEnabled());
        QStringList made;
        LoginWindowController::setProviderSheetMaker([&made](LoginWindowController *, const QString &provider) { made << provider; });
        makeWindow();
        QVERIFY(m_window->openIDButton()->isEnabled());
        m_window->openIDButton()->click();
        QCOMPARE(made, QStringList{QStringLiteral("google")});
        QVServerRegion::setServerName(kChina);
        m_window->openIdButtonPressed();
        QCOMPARE(made.size(), 1);
        LoginWindowController::setProviderSheetMaker({});
    }

    void providerToken_data()
    {
        QTest::addColumn<QList<int>>("international");
        QTest::addColumn<QList<int>>("china");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed in") << QList<int>{200} << QList<int>{} << QStringList{"i ann@example.org t+k"} << true << QString();
        QTest::newRow("refused, other region once") << QList<int>{4011001} << QList<int>{401}
                                                    << QStringList{"i ann@example.org t+k", "c ann@example.org t+k"} << false
                                                    << QVLocalizedString("error_message_401");
        QTest::newRow("plain 401, no retry") << QList<int>{401} << QList<int>{} << QStringList{"i ann@example.org t+k"} << false
                                             << QVLocalizedString("error_message_401");
    }
    void providerToken()
    {
        QFETCH(QList<int>, international);
        QFETCH(QList<int>, china);
        QFETCH(QStringList, calls);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        m_service.answers[QStringLiteral("i")] = international;
        m_service.answers[QStringLiteral("c")] = china;
        QSignalSpy finished(m_window.get(), &LoginWindowController::attemptFinished);
        m_window->signInWithProviderToken(QStringLiteral("ann@example.org"), QStringLiteral("t+k"), QStringLiteral("google"));
        QVERIFY(m_window->isAuthenticating());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().value(0).toBool(), signedIn);
        QCOMPARE(m_service.calls, calls);
        QCOMPARE(m_handOvers, signedIn ? 1 : 0);
        QCOMPARE(m_window->syncInfoTextField()->text(), message);
        QCOMPARE(QVServerRegion::serverName(), kInternational);
    }

    // A keyring that cannot keep the password, or give it back, or none at all: the window (its
    // line and an alert) and the terminal say why and what to do, and nothing goes on without
    // the password: no hand-over, no request after the sign-in's own.
    void keychainThatCannotKeepThePassword_data()
    {
        QTest::addColumn<QString>("keychain");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("alert");
        QTest::newRow("refuses to store it") << "locked" << QVAuthentication::KeychainRefused
                                             << "error_message_keychain_locked" << "alert_msg_keychain_locked";
        QTest::newRow("cannot give it back") << "unreadable" << QVAuthentication::KeychainRefused
                                             << "error_message_keychain_locked" << "alert_msg_keychain_locked";
        QTest::newRow("no secret service") << "none" << QVAuthentication::NoKeychain
                                           << "error_message_keychain_missing" << "alert_msg_keychain_missing";
    }
    void keychainThatCannotKeepThePassword()
    {
        QFETCH(QString, keychain);
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(QString, alert);
        LocalServiceTest::LocalService service;
        QVERIFY(service.start());
        QVKeychainMemory *memory = LocalServiceTest::resetClientState();
        if (keychain == QLatin1String("locked"))
            memory->setFailure(QStringLiteral("Cannot create an item in a locked collection"));
        else if (keychain == QLatin1String("unreadable"))
            QVKeychain::setInstance(std::make_unique<UnreadableKeychain>());
        else
            QVKeychain::setInstance(std::make_unique<QVKeychainUnavailable>(QStringLiteral("no Secret Service")));
        AnsweredRequests answered(service);
        ShellTest::FakeShellSync sync;
        ShellTest::RecordingWindows windows;
        AppDelegate app(sync, windows);
        signInThrough(app);
        QString printed;
        QTextStream out(&printed);
        QVSignInReport report(m_window.get(), out);
        closeAlerts();   // any left by earlier tests

        const QList<QVariant> result = signIn(LocalServiceTest::email, LocalServiceTest::password);
        QCOMPARE(result.value(0).toBool(), false);
        QCOMPARE(result.value(1).toInt(), status);
        QCOMPARE(m_window->syncInfoTextField()->text(), QVLocalizedString(line));
        QCOMPARE(closeAlerts(), QStringList{QVLocalizedString(alert)});
        QVERIFY(printed.contains(QStringLiteral("keyring")));
        QVERIFY2(!printed.contains(QStringLiteral("status")), qPrintable(printed));
        QCOMPARE(printed.trimmed(), QVSignInReport::failureText(LocalServiceTest::email, status));
        // Nothing was asked of the service but the sign-in, and nothing will be.
        QCOMPARE(answered.list(), QStringList{QStringLiteral("GET /api/4/users/login 200")});
        QVERIFY(sync.calls.isEmpty());
        QVERIFY(!app.isSignedIn());
        QVERIFY(!windows.mainOpen);
        QVERIFY(QVHttpClient::sharedInstance()->authorization().isEmpty());
        QVERIFY(!m_window->isAuthenticating());
        QVERIFY(m_window->loginButton()->isEnabled());
        QVKeychain::setInstance(nullptr);
    }

    // A store cut off half-way, overwritten with random bytes, or another program's database, met
    // at a start or at a sign-in: a message names the file and what to do, the file stays as it
    // was with nothing beside it, nothing is fetched from the service or sent, and the log has one
    // line. At a start the login window stands behind it with the account's e-mail; moving the
    // file away as the message says brings a fresh store that fetches everything at the next start.
    void unusableStoreIsNamedLeftAloneAndNotSynced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("message");
        for (const bool atStart : {true, false}) {
            const char *when = atStart ? "at a start" : "at a sign-in";
            QTest::addRow("cut off half-way, %s", when) << "truncated" << atStart << "alert_msg_store_damaged_formatter";
            QTest::addRow("random bytes, %s", when) << "random" << atStart << "alert_msg_store_damaged_formatter";
            QTest::addRow("another program's database, %s", when) << "foreign" << atStart
                                                                 << "alert_msg_store_foreign_formatter";
            QTest::addRow("a folder in its place, %s", when) << "folder" << atStart
                                                            << "alert_msg_store_unopenable_formatter";
        }
    }
    void unusableStoreIsNamedLeftAloneAndNotSynced()
    {
        QFETCH(QString, damage);
        QFETCH(bool, atStart);
        QFETCH(QString, message);
        LocalServiceTest::LocalService service;
        QVERIFY(service.start());
        LocalServiceTest::resetClientState();
        closeAlerts();   // any left by earlier tests
        QuorvaTest::restartLog();

        // The account signed in once on this computer, and has synced.
        QString folder;
        {
            ShellTest::FakeShellSync sync;
            QVDesktopWindows windows;
            AppDelegate app(sync, windows);
            signInThrough(app);
            QCOMPARE(signIn(LocalServiceTest::email, LocalServiceTest::password).value(0).toBool(), true);
            sync.finish(200);
            folder = QDir::currentPath();
            const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
            syncInfo->setUnsignedInteger(50, QVKeyLocalMaxUSN);
            QVERIFY(syncInfo->synchronize());
        }
        endProgram();
        const QString path = QDir(folder).filePath(QStringLiteral("Quorva.sqlite"));
        damageStore(path, damage);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = contentOf(path);
        const QuorvaTest::LogMark mark;
        AnsweredRequests answered(service);

        {
            ShellTest::FakeShellSync sync;
            QVDesktopWindows windows;
            AppDelegate app(sync, windows);
            app.setFirstSyncDelay(0);
            const QString picture = QStringLiteral("unusable-store-%1-%2").arg(damage, atStart ? QStringLiteral("start") : QStringLiteral("sign-in"));
            if (atStart) {
                app.applicationDidFinishLaunching();
                QVERIFY(windows.isLoginWindowVisible());
                QCOMPARE(windows.loginWindowController()->accountTextField()->text(), LocalServiceTest::email);
                ShellTest::grabToPng(windows.loginWindowController(), picture + QStringLiteral("-login"));
            } else {
                signInThrough(app);
                const QList<QVariant> result = signIn(LocalServiceTest::email, LocalServiceTest::password);
                QCOMPARE(result.value(0).toBool(), false);
                QCOMPARE(result.value(1).toInt(), QVAuthentication::StoreUnusable);
                QCOMPARE(m_window->syncInfoTextField()->text(), QVLocalizedString("error_message_store_unusable"));
                ShellTest::grabToPng(m_window.get(), picture + QStringLiteral("-login"));
            }
            // A file the system will not open is named with the system's answer.
            const QVariantList arguments = damage == QLatin1String("folder") ? QVariantList{path, QStringLiteral("Is a directory")}
                                                                           : QVariantList{path};
            const QString expected = QVStringWithFormat(QVLocalizedString(message), arguments);
            QVERIFY(expected.contains(path));
            QCOMPARE(closeAlertsTaking(picture), QStringList{expected});
            QCoreApplication::processEvents();   // a first sync would be due at once
            QVERIFY(!app.isSignedIn());
            QVERIFY(!QVDatabase::current());
            QVERIFY2(sync.calls.isEmpty(), qPrintable(sync.calls.join(QLatin1Char(' '))));
        }
        QCOMPARE(answered.list(), atStart ? QStringList{} : QStringList{QStringLiteral("GET /api/4/users/login 200")});
        QCOMPARE(contentOf(path), before);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("Quorva.sqlite*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Quorva.sqlite")});
        const QStringList logged = mark.newLines();
        const QStringList problems = logged.filter(QRegularExpression(QStringLiteral("ERROR|Assert|QVLogProcessError")));
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(path), qPrintable(problems.first()));
        QCOMPARE(logged.filter(path).size(), 1);

        if (atStart) {
            // Moved away as the message says: the next start makes a fresh store, which fetches
            // everything from the service (the sync starts from sequence number 0).
            endProgram();
            QVERIFY(QFile::rename(path, path + QStringLiteral(".damaged")));
            ShellTest::FakeShellSync sync;
            QVDesktopWindows windows;
            AppDelegate app(sync, windows);
            app.setFirstSyncDelay(0);
            app.applicationDidFinishLaunching();
            QVERIFY(app.isSignedIn());
            QTRY_COMPARE(sync.calls, QStringList{QStringLiteral("start")});
            QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)->unsignedIntegerForKey(QVKeyLocalMaxUSN),
                     quint64(0));
            QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)->stringForKey(QVKeyServerSelected),
                     kInternational);   // the region is kept
            QCOMPARE(contentOf(path + QStringLiteral(".damaged")), before);
            sync.finish(200);
        }
        endProgram();
        QVUserAccount::clearLastLoginUser();
        QVERIFY(QDir(folder).removeRecursively());
        UnInitQuorvaLog();
    }

    void localServiceFromTheOtherRegion()
    {
        LocalServiceTest::LocalService service;
        QVERIFY(service.start());
        LocalServiceTest::resetClientState();
        QVServerRegion::setServerName(kChina);   // the account lives in the international region
        ShellTest::FakeShellSync sync;
        ShellTest::RecordingWindows windows;
        AppDelegate app(sync, windows);
        signInThrough(app);

        const QList<QVariant> wrong = signIn(LocalServiceTest::email, QStringLiteral("not it"));
        QCOMPARE(wrong.value(0).toBool(), false);
        QCOMPARE(m_window->syncInfoTextField()->text(), QVLocalizedString("error_message_401"));
        QCOMPARE(QVServerRegion::serverName(), kChina);   // the user's choice, put back

        const QList<QVariant> right = signIn(LocalServiceTest::email, LocalServiceTest::password);
        QCOMPARE(right.value(0).toBool(), true);
        QVERIFY(app.isSignedIn());
        QCOMPARE(sync.calls, (QStringList{QStringLiteral("download"), QStringLiteral("start")}));
        QVERIFY(windows.mainOpen);
        // The region that answered is the one kept for the user.
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo)->stringForKey(QVKeyServerSelected),
                 kInternational);

        // Signing out and in again: a returning user syncs instead of downloading.
        sync.finish(200);
        app.logoutUser(true);
        QVERIFY(!app.isSignedIn());
        sync.calls.clear();
        sync.everDownloaded = true;
        const QList<QVariant> again = signIn(LocalServiceTest::email, LocalServiceTest::password);
        QCOMPARE(again.value(0).toBool(), true);
        QCOMPARE(sync.calls.first(), QStringLiteral("start"));
        QVERIFY(!sync.calls.contains(QStringLiteral("download")));

        app.logoutUser(false);
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QDir::setCurrent(QuorvaTest::homeDirectory());
    }
};

QUORVA_TEST_MAIN(tst_LoginWindowController)
#include "tst_LoginWindowController_widgets.moc"
