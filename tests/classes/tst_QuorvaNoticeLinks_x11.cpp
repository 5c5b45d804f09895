// A link in a notice as a user meets it, in the program the run command (scripts/run.sh on the
// programs of this build) starts, after the local service gave the account a message whose title
// holds an address: notices come from the service and other people, so a click on the link asks
// first, and No (Escape) leaves it unopened with the program going on. Input goes through the X
// server as real clicks and keys (xdotool). Runs under an X server with a window manager and a
// private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

using namespace DesktopWindows;

namespace {
const QString kLinkTitle = QStringLiteral("Read https://example.org/quorva-notice-link");
// Where the rows of the notices list begin, under its buttons; a message's title in its row.
constexpr int kRowsTop = 35;
const QRect kTitle(50, kRowsTop + 33, 250, 16);
} // namespace

class tst_QuorvaNoticeLinks : public QuorvaDesktopFixture
{
    Q_OBJECT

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
};

QUORVA_TEST_MAIN(tst_QuorvaNoticeLinks)
#include "tst_QuorvaNoticeLinks_x11.moc"
