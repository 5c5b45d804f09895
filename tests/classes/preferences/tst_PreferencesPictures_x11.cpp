// The preferences window on an X server, each of its panes (General, Account, Shortcuts, Sync,
// About) opened through the controller as the program opens it, grabbed to a PNG file for a look
// (QUORVA_SHELL_PNG_DIR), over a fresh store and a signed-in account. What a look would catch is
// also checked: every control of the pane lies inside the window, no two controls cover each
// other, and every tool-bar item shows its picture.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "GXPrefsWindowController.h"
#include "KWViewController.h"
#include "PreferenceController.h"
#include "QVHotKeyManager.h"
#include "QVLoginItem.h"
#include "QVMenuActions.h"
#include "QVUserAccount.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QToolBar>
#include <QtTest>

namespace {

class QuietLoginItem : public QVLoginItem
{
public:
    bool isEnabled() const override { return false; }
    bool setEnabled(bool) override { return true; }
};

// The pane's visible controls and texts (its own children, not the dividers), in window
// coordinates.
QList<QPair<QWidget *, QRect>> controlsOf(QWidget *pane, QWidget *window)
{
    QList<QPair<QWidget *, QRect>> controls;
    for (QWidget *child : pane->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(pane) || child->objectName().startsWith(QStringLiteral("divider"))
            || child->objectName().startsWith(QStringLiteral("hourDash")))
            continue;
        const bool leaf = qobject_cast<QAbstractButton *>(child) || qobject_cast<QComboBox *>(child)
                          || qobject_cast<QLineEdit *>(child)
                          || (qobject_cast<QLabel *>(child) && !qobject_cast<QLabel *>(child)->text().isEmpty());
        if (!leaf)
            continue;
        controls.append({child, QRect(child->mapTo(window, QPoint(0, 0)), child->size())});
    }
    return controls;
}

QString nameOf(QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

} // namespace

class TestPreferencesPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!ShellTest::openFreshDatabase().isEmpty());
        QVUserAccount::resetCurrentAccount();
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u1"));
        account.setEmail(QStringLiteral("ann@example.org"));
        account.setAccountName(QStringLiteral("ann"));
        account.setNickname(QStringLiteral("Ann Lee"));
        account.setEmailToTaskAddres(QStringLiteral("5c1f0e3a9b7d2468@inbox.localhost"));
        QVERIFY(account.save());
        QVLoginItem::setInstance(std::make_unique<QuietLoginItem>());
        // The hot keys as the program stores them.
        QVHotKeyManager::sharedInstance().key = QStringLiteral("QuorvaHotKey");
        QVHotKeyManager::sharedInstance().registerHotKeyToUserDefaults();
    }
    void cleanupTestCase()
    {
        GXPrefsWindowController::resetSharedPrefsWindowController();
        QVLoginItem::setInstance(nullptr);
        QVMenuActions::releaseShared();
    }

    void paneLooksRight_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QString>("title");
        QTest::newRow("general") << int(PreferenceController::General) << QStringLiteral("General");
        QTest::newRow("account") << int(PreferenceController::Account) << QStringLiteral("Account");
        QTest::newRow("shortcuts") << int(PreferenceController::Shortcuts) << QStringLiteral("Shortcuts");
        QTest::newRow("sync") << int(PreferenceController::Sync) << QStringLiteral("Sync");
        QTest::newRow("about") << int(PreferenceController::About) << QStringLiteral("About");
    }

    void paneLooksRight()
    {
        QFETCH(int, viewType);
        QFETCH(QString, title);
        PreferenceController *controller = PreferenceController::sharedPrefsWindowController();
        controller->showWindowWithViewType(viewType);
        QWidget *window = controller->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(controller->viewAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(window->windowTitle(), title);
        QWidget *pane = controller->paneOfViewType(viewType)->view();
        QCOMPARE(controller->shownView(), pane);
        QVERIFY(ShellTest::grabToPng(window, QStringLiteral("preferences-%1").arg(QString::fromLatin1(QTest::currentDataTag()))));

        // The pane fills the window below the tool bar, in its middle when the bar is wider.
        const QRect content(0, controller->toolbar()->height(), window->width(), window->height() - controller->toolbar()->height());
        const QRect paneRect(pane->mapTo(window, QPoint(0, 0)), pane->size());
        QCOMPARE(paneRect.top(), content.top());
        QCOMPARE(paneRect.bottom(), content.bottom());
        QVERIFY2(qAbs(paneRect.center().x() - content.center().x()) <= 1, qPrintable(QStringLiteral("%1 in %2").arg(paneRect.x()).arg(content.width())));
        const QList<QPair<QWidget *, QRect>> controls = controlsOf(pane, window);
        QVERIFY(!controls.isEmpty());
        for (const auto &[control, rect] : controls)
            QVERIFY2(content.contains(rect), qPrintable(nameOf(control)));
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i].second.intersects(controls[j].second),
                         qPrintable(nameOf(controls[i].first) + QStringLiteral(" covers ") + nameOf(controls[j].first)));

        // Every item of the tool bar has its picture.
        for (const QString &identifier : controller->toolbarIdentifiers())
            QVERIFY2(!controller->toolbarItem(identifier)->icon().isNull(), qPrintable(identifier));
        window->close();
    }
};

QUORVA_TEST_MAIN(TestPreferencesPictures)
#include "tst_PreferencesPictures_x11.moc"
