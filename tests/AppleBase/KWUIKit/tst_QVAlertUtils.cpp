/*
 * Checks the alerts that QVAlertUtils builds and the answers it gives back, without opening a
 * window. TestPresenter is installed as the alert class; it records every alert in s_presented and
 * answers at once with the button named by s_clickTitle. Modal alerts hand their answer back as a
 * return value, while shown ones pass it to a delegate. Both globals are reset before each test,
 * and a test sets the click title before it asks for the alert. A small extra language table
 * supplies texts with placeholders, so that inserted numbers can be seen.
 */
#include "QuorvaTest.h"

#include "KWAlertView.h"
#include "QVAlertUtils.h"
#include "QVLocalizedString.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// An alert as the presenter saw it.
struct PresentedAlert
{
    bool modal = false;
    QString title;
    QString message;
    QStringList buttons;
    qint64 tag = 0;
    qint64 cancelIndex = 0;
    qint64 firstOtherIndex = 0;
    QVariant userData;
    bool hasDelegate = false;
};

// Holds copies of the values, so a test can still read them after the alert has been deleted.
QList<PresentedAlert> s_presented;
QString s_clickTitle;   // the title of the button the user clicks; null closes without a click

// Answers alerts without a window: records each one and clicks the chosen button.
class TestPresenter : public KWAlertView
{
protected:
    // Recorded before answering, as in present(). The button index goes back to the caller, and
    // QVAlertUtils turns it into the answer codes checked in modalAlerts().
    qint64 runModal() override
    {
        record(true);
        return clickedIndex();
    }

    // The answer is delivered inside this call, so a delegate has its report by the time the
    // QVAlertUtils function returns. A negative index means that no button was clicked and takes
    // the closing path.
    void present() override
    {
        record(false);
        const qint64 index = clickedIndex();
        if (index < 0)
            closeWithoutAnswer();
        else
            didEndSheet(index);
    }

private:
    void record(bool modal)
    {
        // The values are matched by position, so their order has to follow the members of
        // PresentedAlert. Of the delegate only its presence is kept.
        s_presented.append({modal, title(), message(), buttonTitles(), tag(), cancelButtonIndex(),
                            firstOtherButtonIndex(), userData(), delegate() != nullptr});
    }

    // Button indexes start at firstButtonIndex, which the tests pin as 1000: "cancel" in {OK,
    // cancel} is at position 1 and gives 1001. A null title gives -1, and so does a title that the
    // alert does not have, so a wrong button name acts like closing the alert.
    qint64 clickedIndex() const
    {
        const qsizetype position = s_clickTitle.isNull() ? -1 : buttonTitles().indexOf(s_clickTitle);
        return position < 0 ? -1 : firstButtonIndex + position;
    }
};

class RecordingAlertDelegate : public KWAlertViewDelegate
{
public:
    QList<qint64> indexes;
    QList<qint64> tags;
    // The tag is read while the alert is handling the click, since a shown alert is deleted later.
    void alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex) override
    {
        indexes.append(buttonIndex);
        tags.append(alertView->tag());
    }
};

// These integers serve only as distinct addresses, one for each kind of model object.
int s_markers[3];
template <class T>
std::shared_ptr<T> standIn(int which)
{
    // The aliasing constructor with an empty owner gives a non-null pointer that owns and frees
    // nothing. It may be passed around and compared, and equal indexes give equal pointers, but it
    // must not be dereferenced because no T exists at that address.
    return std::shared_ptr<T>(std::shared_ptr<void>(), reinterpret_cast<T *>(&s_markers[which]));
}

QStringList texts(const QStringList &keys)
{
    QStringList out;
    for (const QString &key : keys)
        out.append(QVLocalizedString(key));
    return out;
}

using ModalAlert = std::function<qint64()>;

// Maps the names used in the data table to calls. A name missing from the table yields an empty
// function, and calling that throws std::bad_function_call.
ModalAlert modalAlert(const QString &name)
{
    static const QHash<QString, ModalAlert> alerts = {
        {"notAllTasksFinished", [] { return QVAlertUtils::modalAlertNotAllTasksFinished(standIn<Project>(0), 3); }},
        {"openTheExistingProject", [] { return QVAlertUtils::modalAlertOpenTheExistingProject(standIn<Project>(0)); }},
        {"deactivateProject", [] { return QVAlertUtils::modalAlertWhenDeactivateProject(standIn<Project>(0)); }},
        {"trashProjectTasks", [] { return QVAlertUtils::modalAlertConfirmTrashTasksUnderProject(standIn<Project>(0)); }},
        {"deleteContext", [] { return QVAlertUtils::modalAlertDeleteContextWithTasks(standIn<Context>(1)); }},
        {"completeGoal", [] { return QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenCompleteGoal(standIn<Goal>(2)); }},
        {"trashGoal", [] { return QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(standIn<Goal>(2)); }},
        {"sameNameGoal", [] { return QVAlertUtils::modalAlertSameNameGoal(standIn<Goal>(2)); }},
    };
    return alerts.value(name);
}

} // namespace

class TestQVAlertUtils : public QObject
{
    Q_OBJECT

private:
    // A member and not a local, because the search path set in initTestCase() points into this
    // directory for the whole run; it is removed with the test object.
    QTemporaryDir m_tables;

    // Returns a blank record unless exactly one alert was shown. The comparisons then fail in the
    // ordinary way, where first() on an empty list would be invalid.
    const PresentedAlert &onlyAlert()
    {
        static PresentedAlert none;
        if (s_presented.size() != 1)
            return none;
        return s_presented.first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to happen before the first alert, since this is what keeps the tests from opening
        // real windows.
        QVAlertUtils::setAlertViewClass<TestPresenter>();
        // A language whose texts carry the placeholders the English table leaves out.
        QVERIFY(QDir(m_tables.path()).mkdir(QStringLiteral("strings")));
        QFile table(m_tables.filePath(QStringLiteral("strings/qq.json")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(R"({"alert_msg_project_not_finish_all_task": "%lld tasks are not done.",
                        "gcal_sync_unknown_error": "Calendar error %d."})");
        table.close();
        // Adds the temporary directory to the "strings" search path, so the language "qq" can be
        // found by its file name, qq.json.
        QDir::addSearchPath(QStringLiteral("strings"), m_tables.filePath(QStringLiteral("strings")));
    }

    void init()
    {
        s_presented.clear();
        // A null title makes closing without a click the default for a test that names no button.
        s_clickTitle = QString();
    }

    // Qt Test runs this after every test and data row, also after a failed check, so a switch to
    // "qq" does not leak into the next one.
    void cleanup() { QVLocalizedStringSetLanguage(QStringLiteral("en")); }

    void modalAlerts_data()
    {
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("click");          // key of the clicked button; null: closed
        QTest::addColumn<qint64>("answer");
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("messageKey");
        QTest::addColumn<QStringList>("buttonKeys");
        QTest::addColumn<qint64>("cancelIndex");

        // The order is the order of the buttons on the alert, from which the indexes follow:
        // "cancel" is third here and gets 1002, and it is second in okCancel and gets 1001.
        const QStringList completeOrTrash{"mark_as_completed", "mark_as_deleted", "cancel"};
        const QStringList openOrModify{"open_the_existing", "modify_the_new"};
        const QStringList okCancel{"OK", "cancel"};
        const QString none;

        struct Row { const char *name; QString alert; QString click; qint64 answer; qint64 tag; QString message;
                     QStringList buttons; qint64 cancel; };
        // The answer is a code of its own and not a button index: "cancel" at 1002 or at 1001 both
        // answer 1. The questions without a cancel button have the cancel index -1, and closing
        // them answers 1 like the rename button. In the delete-context case closing also answers
        // 1, the same as cancelling.
        const QList<Row> rows = {
            {"not all tasks: complete", "notAllTasksFinished", "mark_as_completed", 102, 9, "alert_msg_project_not_finish_all_task", completeOrTrash, 1002},
            {"not all tasks: trash", "notAllTasksFinished", "mark_as_deleted", 103, 9, "alert_msg_project_not_finish_all_task", completeOrTrash, 1002},
            {"not all tasks: cancel", "notAllTasksFinished", "cancel", 1, 9, "alert_msg_project_not_finish_all_task", completeOrTrash, 1002},
            {"existing project: open", "openTheExistingProject", "open_the_existing", 104, 4, "alert_msg_project_open_a_exists_project", openOrModify, -1},
            {"existing project: rename", "openTheExistingProject", "modify_the_new", 1, 4, "alert_msg_project_open_a_exists_project", openOrModify, -1},
            {"existing project: closed", "openTheExistingProject", none, 1, 4, "alert_msg_project_open_a_exists_project", openOrModify, -1},
            {"deactivate: OK", "deactivateProject", "OK", 0, 3, "alert_msg_project_tasks_only_show_in_the_project_box", {"OK", "nomore_prompt", "cancel"}, 1002},
            {"deactivate: no more", "deactivateProject", "nomore_prompt", 101, 3, "alert_msg_project_tasks_only_show_in_the_project_box", {"OK", "nomore_prompt", "cancel"}, 1002},
            {"deactivate: cancel", "deactivateProject", "cancel", 1, 3, "alert_msg_project_tasks_only_show_in_the_project_box", {"OK", "nomore_prompt", "cancel"}, 1002},
            {"trash project tasks: OK", "trashProjectTasks", "OK", 103, 11, "confirm_trash_tasks_under_project", okCancel, 1001},
            {"trash project tasks: cancel", "trashProjectTasks", "cancel", 1, 11, "confirm_trash_tasks_under_project", okCancel, 1001},
            {"delete context: OK", "deleteContext", "OK", 0, 18, "delete_context_with_task", okCancel, 1001},
            {"delete context: cancel", "deleteContext", "cancel", 1, 18, "delete_context_with_task", okCancel, 1001},
            {"delete context: closed", "deleteContext", none, 1, 18, "delete_context_with_task", okCancel, 1001},
            {"complete goal: complete", "completeGoal", "mark_as_completed", 102, 29, "alert_msg_complete_goal", completeOrTrash, 1002},
            {"complete goal: trash", "completeGoal", "mark_as_deleted", 103, 29, "alert_msg_complete_goal", completeOrTrash, 1002},
            {"complete goal: cancel", "completeGoal", "cancel", 1, 29, "alert_msg_complete_goal", completeOrTrash, 1002},
            {"trash goal: OK", "trashGoal", "OK", 103, 28, "alert_msg_trash_goal", okCancel, 1001},
            {"trash goal: cancel", "trashGoal", "cancel", 1, 28, "alert_msg_trash_goal", okCancel, 1001},
            {"same goal name: open", "sameNameGoal", "open_the_existing", 104, 27, "alert_msg_goal_open_the_existing_goal", openOrModify, -1},
            {"same goal name: rename", "sameNameGoal", "modify_the_new", 1, 27, "alert_msg_goal_open_the_existing_goal", openOrModify, -1},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.alert << row.click << row.answer << row.tag << row.message << row.buttons
                                    << row.cancel;
    }

    void modalAlerts()
    {
        QFETCH(QString, alert);
        QFETCH(QString, click);
        QFETCH(qint64, answer);
        QFETCH(qint64, tag);
        QFETCH(QString, messageKey);
        QFETCH(QStringList, buttonKeys);
        QFETCH(qint64, cancelIndex);

        // A null key is kept null instead of being looked up, because TestPresenter takes null as
        // closing without a click.
        s_clickTitle = click.isNull() ? QString() : QVLocalizedString(click);
        QCOMPARE(modalAlert(alert)(), answer);

        QCOMPARE(s_presented.size(), 1);
        const PresentedAlert &shown = onlyAlert();
        QVERIFY(shown.modal);
        // A modal question reports through its return value, so no delegate may be attached.
        QVERIFY(!shown.hasDelegate);
        QCOMPARE(shown.tag, tag);
        QCOMPARE(shown.title, QVLocalizedString("warning"));
        QCOMPARE(shown.message, QVLocalizedString(messageKey));
        QCOMPARE(shown.buttons, texts(buttonKeys));
        QCOMPARE(shown.firstOtherIndex, qint64(1000));
        QCOMPARE(shown.cancelIndex, cancelIndex);
    }

    // A question about removing a named project, context or goal says its name in the title; the
    // message and the answers stay those of the unnamed question.
    void removalQuestionsNameWhatTheyRemove_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("messageKey");
        // The expected title includes the curly quotation marks around the name, written as
        // escapes so that the source stays plain ASCII.
        QTest::newRow("project") << 0 << qint64(11) << QStringLiteral("Move \u201cGarden\u201d to the Trash?")
                                 << "confirm_trash_tasks_under_project";
        QTest::newRow("context") << 1 << qint64(18) << QStringLiteral("Delete \u201cGarden\u201d?") << "delete_context_with_task";
        QTest::newRow("goal") << 2 << qint64(28) << QStringLiteral("Move \u201cGarden\u201d to the Trash?") << "alert_msg_trash_goal";
    }
    void removalQuestionsNameWhatTheyRemove()
    {
        QFETCH(int, which);
        QFETCH(qint64, tag);
        QFETCH(QString, title);
        QFETCH(QString, messageKey);
        const QString name = QStringLiteral("Garden");
        // The order must match the "which" column: project, context, goal. The lambdas hold the
        // name by reference, which is fine because they are called before this function ends.
        const std::function<qint64()> ask[] = {
            [&] { return QVAlertUtils::modalAlertConfirmTrashTasksUnderProject(name); },
            [&] { return QVAlertUtils::modalAlertDeleteContextWithTasks(name); },
            [&] { return QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(name); },
        };
        // Cancelling gives the same answer code for all three questions, so one comparison serves
        // every row.
        s_clickTitle = QVLocalizedString("cancel");
        QCOMPARE(ask[which](), qint64(QVAlertAnswerCancel));
        QCOMPARE(s_presented.size(), 1);
        QCOMPARE(onlyAlert().tag, tag);
        QCOMPARE(onlyAlert().title, title);
        QCOMPARE(onlyAlert().message, QVLocalizedString(messageKey));
    }

    void unfinishedTasksMessageCarriesTheNumber()
    {
        // The language must change before the button title is looked up, since the alert builds
        // its own titles in the language current at that time and the two have to match.
        QVLocalizedStringSetLanguage(QStringLiteral("qq"));
        s_clickTitle = QVLocalizedString("mark_as_completed");
        QCOMPARE(QVAlertUtils::modalAlertNotAllTasksFinished(standIn<Project>(0), 3), qint64(102));
        // The 3 passed above replaces %lld in the table's "%lld tasks are not done.".
        QCOMPARE(onlyAlert().message, QStringLiteral("3 tasks are not done."));
    }

    void shownAlerts_data()
    {
        QTest::addColumn<QString>("alert");
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        // A null key means that the alert carries no user data.
        QTest::addColumn<QString>("userDataKey");

        QTest::newRow("empty trash") << "emptyTrash" << qint64(2) << QVLocalizedString("warning")
                                     << QVLocalizedString("alert_msg_empty_trash") << texts({"OK", "cancel"}) << QString();
        QTest::newRow("archive") << "archive" << qint64(6) << QVLocalizedString("warning")
                                 << QVLocalizedString("alert_msg_archive") << texts({"OK", "cancel"}) << QString();
        QTest::newRow("activate project, default message")
            << "activateProject" << qint64(5) << QString("") << QVLocalizedString("alert_msg_active_proj_by_task_in_today")
            << texts({"activate", "cancel"}) << "project";
        // A null message must fall back to the same default text as the overload that takes no
        // message.
        QTest::newRow("activate project, no message given")
            << "activateProjectNullMessage" << qint64(5) << QString("")
            << QVLocalizedString("alert_msg_active_proj_by_task_in_today") << texts({"activate", "cancel"}) << "project";
        QTest::newRow("activate project, own message")
            << "activateProjectOwnMessage" << qint64(5) << QString("") << "Start it now?"
            << texts({"activate", "cancel"}) << "project";
        QTest::newRow("complete goal") << "completeGoal" << qint64(30) << QVLocalizedString("congratulations")
                                       << QVLocalizedString("alert_msg_all_tasks_projects_completed_under_goal")
                                       << texts({"mark_as_completed", "cancel"}) << "goal";
    }

    void shownAlerts()
    {
        QFETCH(QString, alert);
        QFETCH(qint64, tag);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        QFETCH(QString, userDataKey);

        RecordingAlertDelegate delegate;
        // The first button has index 1000, which is the value the delegate is checked for further
        // down.
        s_clickTitle = buttons.first();   // the confirmation
        if (alert == QLatin1String("emptyTrash"))
            QVAlertUtils::alertEmptytrashForDelegate(&delegate);
        else if (alert == QLatin1String("archive"))
            QVAlertUtils::alertArchiveForDelegate(&delegate);
        else if (alert == QLatin1String("activateProject"))
            QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(standIn<Project>(0), &delegate);
        else if (alert == QLatin1String("activateProjectNullMessage"))
            QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(standIn<Project>(0), QString(), &delegate);
        else if (alert == QLatin1String("activateProjectOwnMessage"))
            QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(standIn<Project>(0), message, &delegate);
        else
            QVAlertUtils::suggestCompleteGoalWhenAllTaskOrProjectsFinished(standIn<Goal>(2), &delegate);

        QCOMPARE(s_presented.size(), 1);
        const PresentedAlert &shown = onlyAlert();
        QVERIFY(!shown.modal);
        QVERIFY(shown.hasDelegate);
        QCOMPARE(shown.tag, tag);
        QCOMPARE(shown.title, title);
        // QString compares null and empty as equal, so the title check above cannot tell them
        // apart; this one requires an empty title to be non-null.
        QVERIFY(!shown.title.isNull());
        QCOMPARE(shown.message, message);
        QCOMPARE(shown.buttons, buttons);
        QCOMPARE(shown.firstOtherIndex, qint64(1000));
        QCOMPARE(shown.cancelIndex, qint64(1001));
        QCOMPARE(delegate.indexes, (QList<qint64>{1000}));
        QCOMPARE(delegate.tags, (QList<qint64>{tag}));

        // Invalid user data converts to an empty map, so this is harmless for the alerts without
        // any.
        const QVariantMap data = shown.userData.toMap();
        if (userDataKey.isNull()) {
            QVERIFY(!shown.userData.isValid());
        } else if (userDataKey == QLatin1String("project")) {
            // Comparing the whole key list also rules out additional entries in the map.
            QCOMPARE(data.keys(), QStringList{"project"});
            // Shared pointers compare by address, so this shows that the very object passed in has
            // reached the user data, without looking inside it.
            QCOMPARE(data.value("project").value<std::shared_ptr<Project>>(), standIn<Project>(0));
        } else {
            QCOMPARE(data.keys(), QStringList{"goal"});
            QCOMPARE(data.value("goal").value<std::shared_ptr<Goal>>(), standIn<Goal>(2));
        }
        // Deferred deletion waits for event processing, so it is forced here, while the delegate
        // on the stack still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the shown alert goes
    }

    void aShownAlertCancelledTellsTheCancelIndex()
    {
        RecordingAlertDelegate delegate;
        s_clickTitle = QVLocalizedString("cancel");
        QVAlertUtils::alertArchiveForDelegate(&delegate);
        // Cancelling is reported to the delegate like any other button, with 1001 for the second
        // one; the delegate itself has to tell the two apart.
        QCOMPARE(delegate.indexes, (QList<qint64>{1001}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void plainMessages()
    {
        s_clickTitle = QVLocalizedString("OK");
        // A null or an empty message shows nothing, and a title alone does not change that. The
        // list is checked before the real messages are sent, so these calls cannot hide among
        // them.
        QVAlertUtils::alertWithMessage(QString());
        QVAlertUtils::alertWithMessage(QStringLiteral(""));
        QVAlertUtils::alertWithTitle(QStringLiteral("Title"), QString());
        QVERIFY(s_presented.isEmpty());

        QVAlertUtils::alertWithMessage(QStringLiteral("Something happened."));
        QVAlertUtils::alertWithTitle(QStringLiteral("Sync"), QStringLiteral("Done."));
        QCOMPARE(s_presented.size(), 2);
        // Without a title of its own, a message gets the "warning" title.
        QCOMPARE(s_presented[0].title, QVLocalizedString("warning"));
        QCOMPARE(s_presented[0].message, QStringLiteral("Something happened."));
        QCOMPARE(s_presented[1].title, QStringLiteral("Sync"));
        for (const PresentedAlert &shown : std::as_const(s_presented)) {
            QVERIFY(!shown.modal);
            QVERIFY(!shown.hasDelegate);
            QCOMPARE(shown.buttons, texts({"OK"}));
            QCOMPARE(shown.tag, qint64(0));
            // A plain alert: nothing tells which button is which.
            QCOMPARE(shown.firstOtherIndex, qint64(0));
            QCOMPARE(shown.cancelIndex, qint64(0));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void calendarPullErrors_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");   // null: nothing shown
        QTest::newRow("timeout") << qint64(0) << QString() << QVLocalizedString("network_timeout");
        QTest::newRow("402 is silent") << qint64(402) << QString() << QString();
        // The 418 case brings an error code that has a text under 412, which shows that the code
        // is not looked at for other statuses such as this one.
        QTest::newRow("418 is silent") << qint64(418) << "E41201" << QString();
        QTest::newRow("server fault") << qint64(500) << QString() << QVLocalizedString("alert_msg_gcal_sync_server_fault");
        QTest::newRow("auth failed") << qint64(401) << QString() << QVLocalizedString("alert_msg_gcal_sync_auth_failed");
        QTest::newRow("412 E41201") << qint64(412) << "E41201" << QVLocalizedString("alert_msg_gcal_sync_not_bind");
        QTest::newRow("412 E41203") << qint64(412) << "E41203" << QVLocalizedString("alert_msg_gcal_sync_not_bind");
        QTest::newRow("412 E41202") << qint64(412) << "E41202" << QVLocalizedString("alert_msg_gcal_sync_no_cal");
        QTest::newRow("412 E41204") << qint64(412) << "E41204" << QVLocalizedString("alert_msg_gcal_sync_daily_quota_exhausted");
        // Error codes are matched with their case: "e41201" is not "E41201", so the general text
        // with the status number appears, just as it does for 412 without a code.
        QTest::newRow("412 other code") << qint64(412) << "e41201" << "Calendar error 412.";
        QTest::newRow("412 no code") << qint64(412) << QString() << "Calendar error 412.";
        QTest::newRow("404") << qint64(404) << QString() << "Calendar error 404.";
    }

    void calendarPullErrors()
    {
        QFETCH(qint64, status);
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        // The expected texts were looked up in the data function, before this switch. The
        // comparison therefore relies on "qq" giving the same text for keys that its small table
        // lacks; only the general error text comes from that table.
        QVLocalizedStringSetLanguage(QStringLiteral("qq"));
        s_clickTitle = QVLocalizedString("OK");
        QVAlertUtils::alertGCalPullRespondError(status, detail);
        // A null expectation marks a status that must stay silent. The test returns here because
        // there is no alert left to compare.
        if (expected.isNull()) {
            QVERIFY(s_presented.isEmpty());
            return;
        }
        QCOMPARE(s_presented.size(), 1);
        QCOMPARE(onlyAlert().message, expected);
        QCOMPARE(onlyAlert().title, QVLocalizedString("warning"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QUORVA_TEST_MAIN(TestQVAlertUtils)
#include "tst_QVAlertUtils.moc"
