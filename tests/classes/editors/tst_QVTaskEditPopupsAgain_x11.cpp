// The task edit window's popups opened, closed and opened again on a real X server, in the orders
// a user takes: the reminder list with its add picker, the box list with the start picker beside
// it, and that start picker again from the date control. A closed popup's pickers are shown again
// whole and still work. Near the bottom edge of the screen every popup stays on the screen. The
// list of matching tag names goes with the one click on Save that also saves.

#include "TaskEditTestFixture.h"

#include "QVDateTimePickerViewController.h"
#include "QVDropWindowManager.h"
#include "KXTokenField.h"
#include "QVGlobalData.h"
#include "ReminderPickerViewController.h"
#include "Tag.h"

#include <QAbstractItemView>

#include <QCalendarWidget>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QtTest>

using namespace TaskEditTest;

namespace {

bool visible(QWidget *window)
{
    return window && window->isVisible();
}

// How a popup is closed.
enum class Close { Escape, PressOutside };

} // namespace

class tst_QVTaskEditPopupsAgain : public QObject
{
    Q_OBJECT

    FakeParts m_parts;
    RecordingDelegate m_delegate;   // outlives every editor
    std::unique_ptr<QVTaskEditWindowController> m_editor;

    QVTaskEditWindowController *open(const QPoint &at = QPoint(60, 60))
    {
        const TaskPtr task = existingTask();
        task->setAllday(false);
        task->setStartAt(localDate(2026, 12, 16, 9, 30));
        task->setAttribute(QVTaskAttributePlan);
        m_editor = std::make_unique<QVTaskEditWindowController>();
        m_editor->move(at);
        m_editor->setTask(task);
        m_editor->show();
        m_editor->activateWindow();
        if (!QTest::qWaitForWindowExposed(m_editor.get()))
            return nullptr;
        return m_editor.get();
    }

    static QVDropWindowManager &manager() { return QVDropWindowManager::sharedInstance(); }

    // A click as the X server delivers it (through XTEST), at `at` in `widget`.
    static bool realClick(QWidget *widget, const QPoint &at)
    {
        const QPoint inWindow = widget->mapTo(widget->window(), at);
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(widget->window()->winId()),
                       QString::number(inWindow.x()), QString::number(inWindow.y()), QStringLiteral("click"),
                       QStringLiteral("1")});
        return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

    void close(Close how, QWidget *focus)
    {
        if (how == Close::Escape)
            QTest::keyClick(focus, Qt::Key_Escape);
        else
            QTest::mouseClick(m_editor->titleField(), Qt::LeftButton);
    }

    // The reminder list under its field and its add picker beside it.
    bool openReminderAddPicker()
    {
        QTest::mouseClick(m_editor->remindersField(), Qt::LeftButton);
        if (!QTest::qWaitForWindowExposed(manager().popupWindow()))
            return false;
        ReminderPickerViewController *list = m_editor->reminderPicker();
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        return QTest::qWaitForWindowExposed(manager().childPopWindow())
            && manager().currentChildViewController() == list->addDatePicker();
    }

    static bool inside(const QRect &area, QWidget *window)
    {
        return window && area.contains(window->frameGeometry());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        for (const QString &name : {QStringLiteral("errand"), QStringLiteral("email")}) {
            auto tag = std::make_shared<Tag>();
            tag->setUuid(newUuid());
            tag->setTitle(name);
            QVERIFY(QVDatabase::current()->dbTag().save(tag, true));
        }
        QVGlobalData::sharedInstance().reloadData();
        QVTaskEditParts::install(&m_parts);
    }
    void init() { QVDate::setFixedNow(localDate(2026, 12, 14, 10, 20)); }
    void cleanup()
    {
        manager().dismissPopupWindow();
        m_editor.reset();
        QVDate::setFixedNow(QVDate());
    }
    void cleanupTestCase() { QVTaskEditParts::install(nullptr); }

    // A letter typed in the tags field lists the matching names; one click on Save, with the list
    // still showing, takes the list away and saves (it does not take the click for itself).
    void tagMatchesGoWithTheClickOnSave()
    {
        const TaskPtr task = existingTask();
        QVERIFY(QVDatabase::current()->dbTask().save(task));
        m_editor = std::make_unique<QVTaskEditWindowController>();
        m_editor->move(60, 60);
        m_editor->setTask(task);
        m_editor->setWindowDelegate(&m_delegate);
        m_editor->show();
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        KXTokenField *tags = m_editor->tagsField();
        tags->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(tags->editor()->hasFocus());
        QTest::keyClicks(tags->editor(), QStringLiteral("e"));
        QAbstractItemView *matches = tags->matchesMenu()->popup();
        QTRY_VERIFY(matches->isVisible());
        QVERIFY(m_editor->saveBtn()->isEnabled());

        QVERIFY(realClick(m_editor->saveBtn(), m_editor->saveBtn()->rect().center()));
        QTRY_VERIFY(!matches->isVisible());
        QTRY_COMPARE(m_delegate.edited.size(), 1);
        QTRY_VERIFY(!m_editor->isVisible());
    }

    void closeWays_data()
    {
        QTest::addColumn<Close>("how");
        QTest::newRow("Escape") << Close::Escape;
        QTest::newRow("press outside") << Close::PressOutside;
    }

    // Reminders, Add Reminder, closed, Reminders, Add Reminder: the add picker shows whole, and
    // its OK adds the reminder, which the list hands the task when it closes.
    void reminderAddPickerOpensAgain_data() { closeWays_data(); }
    void reminderAddPickerOpensAgain()
    {
        QFETCH(Close, how);
        QVERIFY(open());
        QVERIFY(openReminderAddPicker());
        QVDateTimePickerViewController *first = m_editor->reminderPicker()->addDatePicker();
        close(how, first->datePicker());
        QTRY_VERIFY(!visible(manager().popupWindow()));
        QVERIFY(!visible(manager().childPopWindow()));

        QVERIFY(openReminderAddPicker());
        QVDateTimePickerViewController *picker = m_editor->reminderPicker()->addDatePicker();
        QCOMPARE(picker, first);
        QVERIFY(picker->view()->isVisible());
        QVERIFY(picker->datePicker()->isVisible());
        QVERIFY(picker->okButton()->isVisible());
        QCOMPARE(picker->date(), localDate(2026, 12, 16, 9, 25));
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!visible(manager().childPopWindow()));
        QVERIFY(visible(manager().popupWindow()));
        close(how, m_editor->reminderPicker()->tableView());
        QTRY_VERIFY(!visible(manager().popupWindow()));
        QCOMPARE(int(m_editor->replicaTask()->reminders().size()), 1);
        QCOMPARE(m_editor->replicaTask()->reminders().first()->time(), localDate(2026, 12, 16, 9, 25));

        // A third round, closing the other way.
        QVERIFY(openReminderAddPicker());
        close(how == Close::Escape ? Close::PressOutside : Close::Escape, picker->timeStepper());
        QTRY_VERIFY(!visible(manager().popupWindow()));
        QVERIFY(openReminderAddPicker());
        QVERIFY(picker->datePicker()->isVisible());
    }

    // The box list's start picker closed with the list, the list opened again and the picker
    // asked for again; then the same picker from the date control, as a first-level popup.
    void startPickerOpensAgain_data() { closeWays_data(); }
    void startPickerOpensAgain()
    {
        QFETCH(Close, how);
        QVERIFY(open());
        QVDateTimePickerViewController *start = m_editor->starttimePickerCtrl();
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(m_editor->starttimeField(), Qt::LeftButton);
            QVERIFY(QTest::qWaitForWindowExposed(manager().popupWindow()));
            m_editor->boxPickerDidSelectBox(m_editor->getBoxPickerCtrl(), QVBoxTypeScheduled);
            QVERIFY(QTest::qWaitForWindowExposed(manager().childPopWindow()));
            QCOMPARE(manager().currentChildViewController(), start);
            QVERIFY(start->datePicker()->isVisible());
            if (round == 0) {
                close(how, start->datePicker());
                QTRY_VERIFY(!visible(manager().popupWindow()));
            }
        }
        // The picker now in the second level becomes the first level's.
        manager().dismissPopupWindow();
        QTRY_VERIFY(!visible(manager().popupWindow()));
        m_editor->datePickerDidClicked(m_editor->startTimePicker());
        QVERIFY(QTest::qWaitForWindowExposed(manager().popupWindow()));
        QCOMPARE(manager().currentViewController(), start);
        QVERIFY(start->datePicker()->isVisible());
        start->datePicker()->setSelectedDate(QDate(2026, 12, 18));
        QTest::mouseClick(start->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!visible(manager().popupWindow()));
        QCOMPARE(m_editor->replicaTask()->startAt().toDateTime().date(), QDate(2026, 12, 18));
    }

    // The editor near the bottom edge: the reminder list and its add picker stay on the screen,
    // the picker's OK button within reach.
    void popupsStayOnTheScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        QVERIFY(open(QPoint(40, 60)));
        // The reminders field 40 pixels above the bottom edge.
        const int fieldBottom = m_editor->remindersField()->mapTo(m_editor.get(), QPoint(0, m_editor->remindersField()->height())).y();
        m_editor->move(40, area.bottom() - 40 - fieldBottom);
        QTRY_COMPARE(m_editor->remindersField()->mapToGlobal(QPoint(0, m_editor->remindersField()->height())).y(),
                     area.bottom() - 40);
        QVERIFY(openReminderAddPicker());
        QVERIFY2(inside(area, manager().popupWindow()), "the reminder list passes the edge");
        QVERIFY2(inside(area, manager().childPopWindow()), "the add picker passes the edge");
        // The list went above its field.
        QVERIFY(manager().popupWindow()->frameGeometry().bottom()
                < m_editor->remindersField()->mapToGlobal(QPoint(0, 0)).y());
        QPushButton *ok = m_editor->reminderPicker()->addDatePicker()->okButton();
        QVERIFY(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        // The whole screen, for a look: the editor at the bottom, the list above its field.
        QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
        if (folder.isEmpty())
            folder = QuorvaTest::homeDirectory();
        QTRY_VERIFY(screen->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("x11-reminder-pickers-at-bottom.png"))));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!visible(manager().childPopWindow()));
        QCOMPARE(m_editor->reminderPicker()->absReminders().size(), qsizetype(1));
    }
};

QUORVA_TEST_MAIN(tst_QVTaskEditPopupsAgain)
#include "tst_QVTaskEditPopupsAgain_x11.moc"
