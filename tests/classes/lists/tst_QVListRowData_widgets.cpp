// What a row reads from its task, project or goal: the start column by the task's state, the
// due column from a repeat rule's end, and whose avatar a task shows.

#include "QuorvaTest.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Goal.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVListRowData.h"
#include "QVSettings.h"
#include "QVDisplayText.h"
#include "QVUtils.h"
#include "Task.h"

namespace {

QVDate at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

AssignmentPtr assignedTo(const QStringList &emails)
{
    auto assignment = std::make_shared<Assignment>();
    QList<AssignmentItemPtr> items;
    for (const QString &email : emails)
        items.append(std::make_shared<AssignmentItem>(QString(), email));
    assignment->setItems(items);
    return assignment;
}

} // namespace

class tst_QVListRowData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVDate::setFixedNow(at(2026, 6, 15, 12)); }
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // A title of megabytes (from the service) is drawn cut, so painting a row stays quick.
    void longTitlesCut()
    {
        const QString huge = QString(2'000'000, QLatin1Char('x'));
        Task task;
        task.setTitle(huge);
        Project project;
        project.setTitle(huge);
        Goal goal;
        goal.setTitle(huge);
        QCOMPARE(QVListRowData::taskRow(task, 9, QString(), 0).title, huge.left(QVDisplayTextLimit));
        QCOMPARE(QVListRowData::projectRow(project, 9, QString(), 0).title, huge.left(QVDisplayTextLimit));
        QCOMPARE(QVListRowData::goalRow(goal, 0).title, huge.left(QVDisplayTextLimit));
        task.setTitle(QStringLiteral("Short"));
        QCOMPARE(QVListRowData::taskRow(task, 9, QString(), 0).title, QStringLiteral("Short"));
    }

    void completedTaskShowsCompletionTime()
    {
        Task task;
        task.setTitle(QStringLiteral("Done"));
        task.setCompleted(at(2026, 6, 14, 9, 30));
        task.setEndAt(at(2026, 6, 10));
        const QVTaskRowData byCompletion = QVListRowData::taskRow(task, 9, QString(), QVRowList::ByCompletion);
        QCOMPARE(byCompletion.startText, task.completed().stringWithFormat(QVSettings::getTimeFormatHourMinute()));
        QCOMPARE(byCompletion.startColor, QColor(0x9DB0C2));
        const QVTaskRowData elsewhere = QVListRowData::taskRow(task, 9, QString(), 0);
        QCOMPARE(elsewhere.startText,
                 task.completed().stringWithFormat(QVSettings::getDateFormatMonthDayHourMinute()));
        task.setCompleted(at(2025, 3, 1, 9, 30));
        QCOMPARE(QVListRowData::taskRow(task, 9, QString(), 0).startText,
                 task.completed().stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute()));
    }

    // Sent: the sent date, and the first assignee's initial (no contact matches the address).
    void sentTaskShowsFirstAssignee()
    {
        Task task;
        task.setTitle(QStringLiteral("Report"));
        task.setStartAt(at(2026, 6, 20));
        task.setAssignment(assignedTo({QStringLiteral("zoe@example.com"), QStringLiteral("adam@example.com")}));
        task.setSentAt(at(2026, 6, 3, 8));
        const QVTaskRowData row = QVListRowData::taskRow(task, 0, QString(), 0);
        QVERIFY(row.sent);
        QCOMPARE(row.startText, task.sentAt().stringWithFormat(QVSettings::getDateFormatMonthDay()));
        QVERIFY(row.hasContact);
        QCOMPARE(row.avatarInitial, QStringLiteral("Z"));
        QVERIFY(row.contactName.isEmpty());
        // In Waiting grouped by contact, no avatar.
        QVERIFY(!QVListRowData::taskRow(task, QVRowList::Waiting, QString(), QVRowList::ByContact).hasContact);
        // An assignment without items shows no avatar.
        task.setAssignment(assignedTo({}));
        task.setAssignmentJson(QStringLiteral("{}"));
        QVERIFY(!QVListRowData::taskRow(task, 0, QString(), 0).hasContact);
    }

    void senderShowsAvatar()
    {
        Task task;
        task.setTitle(QStringLiteral("From a friend"));
        task.setSenderEmail(QStringLiteral("bea@example.com"));
        const QVTaskRowData row = QVListRowData::taskRow(task, 0, QString(), 0);
        QVERIFY(row.hasContact);
        QVERIFY(!row.sent);
        QCOMPARE(row.avatarInitial, QStringLiteral("B"));
        // An address starting with a character outside the basic plane keeps it whole.
        task.setSender(QStringLiteral("user-9"));
        task.setSenderEmail(QString::fromUtf8("\xF0\x9F\x98\x80" "bc@example.com"));
        QCOMPARE(QVListRowData::taskRow(task, 0, QString(), 0).avatarInitial, QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    // A repeating task's due column comes from its rule's end; a rule without end shows none.
    void repeatingTaskDueFromRuleEnd()
    {
        Task task;
        task.setTitle(QStringLiteral("Water"));
        task.setStartAt(at(2026, 6, 15));
        task.setEndAt(at(2026, 6, 16));
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QStringLiteral("daily"));
        rule->setEndsOn(at(2026, 6, 18));
        task.setLegacyRepeater(rule);
        QVERIFY(task.hasRepeater());
        QVTaskRowData row = QVListRowData::taskRow(task, 0, QString(), 0);
        QColor colour;
        QCOMPARE(row.dueText, QVUtils::formatEndDate(rule->endsOn(), colour));
        QVERIFY(row.startText.isEmpty());
        rule->setEndsOn(QVDate());
        QVERIFY(QVListRowData::taskRow(task, 0, QString(), 0).dueText.isEmpty());
    }

    // A project's due colour follows the day alone: overdue or today in the due colour.
    void projectDueColour()
    {
        Project project;
        project.setTitle(QStringLiteral("Garden"));
        project.setEndAt(at(2026, 6, 14));
        QCOMPARE(QVListRowData::projectRow(project, 0, QString(), 0).dueColor, QColor(0xD5731E));
        project.setEndAt(at(2026, 6, 18));
        QCOMPARE(QVListRowData::projectRow(project, 0, QString(), 0).dueColor, QColor(0x9DB0C2));
    }

    void goalCompletionHiddenWhenTrashed()
    {
        Goal goal;
        goal.setTitle(QStringLiteral("Marathon"));
        goal.setCompleted(at(2026, 6, 1, 10, 30));
        QVERIFY(!QVListRowData::goalRow(goal, 0).completedText.isEmpty());
        goal.setTrashed(at(2026, 6, 2));
        QVERIFY(QVListRowData::goalRow(goal, 0).completedText.isEmpty());
    }
};

QUORVA_TEST_MAIN(tst_QVListRowData)
#include "tst_QVListRowData_widgets.moc"
