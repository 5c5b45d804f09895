// The task pane: the items it offers the window's bars over host, task state, processing and the
// send-to panel; Send's state and sending; estimated and spent time stored on leaving the input
// and not when unchanged; the Inbox walk (counter, which edits move on, entries whose task is
// gone, the last pop); the times remembered for each task shown; the edits under way that a
// refresh keeps; typed minutes and a typed subtask title stored onto what a sync left; a context
// renamed or deleted elsewhere; and the window that holds the pane (main or plan) hearing its Edit
// and its bars.

#include "ShellTestFixture.h"
#include "TaskCardTestSupport.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Box.h"
#include "DailyPlanBox.h"
#include "KWNavigationController.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVBizContext.h"
#include "QVContactAvatar.h"
#include "QVDBContact.h"
#include "QVDesktopContentFactory.h"
#include "QVDesktopTaskCardParts.h"
#include "KXHoverButton.h"
#include "QVEvernoteView.h"
#include "QVEvernotesView.h"
#include "QVTaskDetailView.h"
#include "QVCommentInputView.h"
#include "QVTaskCommentView.h"
#include "Media.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLinkOpener.h"
#include "QVLocalizedString.h"
#include "QVNoteLinkOpener.h"
#include "QVPropertyList.h"
#include "QVSendToView.h"
#include "QVTaskViewController.h"
#include "QVPlanReviewWindowController.h"
#include "QVWindowContentFactory.h"
#include "Reminder.h"
#include "SubTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QTest>

namespace {

using ShellTest::newUuid;
using ShellTest::storeContact;

const QRect kFrame(0, 0, 600, 500);

// The page under the pane: records the edit messages passed up to it.
class ParentPage : public KWViewController, public QVItemEditDelegate
{
public:
    QStringList heard;
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType type) override
    {
        heard << QStringLiteral("%1 %2").arg(task->title()).arg(int(type));
    }
};

BoxPtr box(QVBoxType type)
{
    auto box = std::make_shared<Box>();
    box->setType(type);
    return box;
}

TaskPtr stored(const TaskPtr &task)
{
    return QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
}

SubTaskPtr storedSubtask(const TaskPtr &task, const QString &title)
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setUuid(newUuid());
    subtask->setTaskId(task->uuid());
    subtask->setTitle(title);
    return QVDatabase::current()->dbSubTask().save(subtask, true) ? subtask : nullptr;
}

// The editor the plan window makes: a plain window, recorded.
class EditorFactory : public QVWindowContentFactory
{
public:
    QList<QVObjectPtr> items;
    QWidget *makeEditor(const QVObjectPtr &item, QWidget *parent, const QVEditorDelegates &) override
    {
        items << item;
        auto *editor = new QWidget(parent, Qt::Window);
        editor->resize(300, 200);
        return editor;
    }
};

} // namespace

// The web-page window, recorded.
class RecordingPageParts : public QVProjectPageParts
{
public:
    QList<QUrl> shown;
    bool showURLWindow(const QUrl &url) override
    {
        shown << url;
        return true;
    }
};

MediaPtr linkedNote(const QString &uuid, const QString &address)
{
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(uuid);
    media->setTitle(uuid);
    media->setURL(QUrl(address));
    return media;
}

class tst_QVTaskViewController : public QObject
{
    Q_OBJECT

    // A pane on a stack above a parent page, shown.
    struct Shown
    {
        std::shared_ptr<ParentPage> parent = std::make_shared<ParentPage>();
        KWNavigationController stack{kFrame};
        std::shared_ptr<QVTaskViewController> pane;

        Shown(const TaskPtr &task, const QVObjectPtr &owner, const QStringList &processing = {})
        {
            stack.pushViewController(parent, false);
            pane = std::make_shared<QVTaskViewController>(kFrame, task);
            pane->setParentViewController(parent.get());
            pane->setParentObj(owner);
            if (!processing.isEmpty()) {
                pane->setOnProcessingTaskIds(processing);
                pane->setOnPrcessingMode(true);
            }
            stack.pushViewController(pane, false);
        }
        bool onTop() const { return stack.topViewController() == pane.get(); }
        QString counter() const { return pane->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel)->text(); }
    };

    QString m_storePath;

private Q_SLOTS:
    void init()
    {
        m_storePath = RuleTest::openRuleStore();
        QVERIFY(!m_storePath.isEmpty());
        QVGlobalData::sharedInstance().reloadData();
        if (const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)) {
            settings->removeObjectForKey(QVKeyFrequentContacts);
            settings->synchronize();
        }
    }
    void cleanup() { RuleTest::closeRuleStore(); }

    // A context of the pane's task renamed or deleted elsewhere (the sidebar) reaches the pane: it
    // holds the task as stored, so a time stored from it afterwards names neither the old name
    // nor the deleted context again.
    void contextChangedElsewhere_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("renamed") << false;
        QTest::newRow("deleted") << true;
    }
    void contextChangedElsewhere()
    {
        QFETCH(bool, deleted);
        const ContextPtr context = ShellTest::storeContext(QStringLiteral("office"));
        QVERIFY(context);
        const TaskPtr task = ShellTest::storeTask(QStringLiteral("Print the form"), QVTaskAttributeNext, [&](Task &t) {
            t.setContextId(context->uuid());
            t.setContextTitle(context->title());
        });
        QVERIFY(task);
        Shown shown(task, box(QVBoxTypeNext));
        if (deleted) {
            QVERIFY(QVBizContext::sharedInstance().deleteContext(context));
        } else {
            context->setTitle(QStringLiteral("desk"));
            QVERIFY(QVBizContext::sharedInstance().saveContext(context));
        }
        shown.pane->didUpdateItem(context);
        const QString id = deleted ? QString() : context->uuid();
        const QString name = deleted ? QString() : QStringLiteral("desk");
        QCOMPARE(shown.pane->task()->contextTitle(), name);
        shown.pane->toolbarEstimatedTimeSaveWithHour(nullptr, 1, 0);
        QCOMPARE(qint64(stored(task)->estimatedTime()), qint64(60));
        QCOMPARE(stored(task)->contextId(), id);
        QCOMPARE(stored(task)->contextTitle(), name);
    }

    // The program's factory makes the pane for a task, set up for its list.
    void factoryMakesThePane()
    {
        QVDesktopContentFactory factory;
        ParentPage parent;
        const TaskPtr task = ShellTest::storeTask("Plan the trip", QVTaskAttributeNext);
        const KWViewControllerPtr made = factory.makeTaskPane(task, kFrame, &parent, box(QVBoxTypeNext));
        auto *pane = dynamic_cast<QVTaskViewController *>(made.get());
        QVERIFY(pane);
        QCOMPARE(pane->parentViewController(), &parent);
        QVERIFY(pane->parentObj() && pane->parentObj()->isBox());
        QCOMPARE(pane->view()->windowTitle(), QStringLiteral("Plan the trip"));
        QVERIFY(!factory.makeTaskPane(nullptr, kFrame, &parent, nullptr));
    }

    void barItems_data()
    {
        QTest::addColumn<QString>("host");      // inbox, plan
        QTest::addColumn<QString>("state");     // open, sender, trashed, completed, assigned, archived
        QTest::addColumn<bool>("processing");
        QTest::addColumn<bool>("sendToOpen");
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<QStringList>("bottom");
        const QString path = QVToolbarItemIdentifierPathbar, label = QVToolbarItemIdentifierTitleLabel,
                      back = QVToolbarItemIdentifierBack, add = QVToolbarItemIdentifierNew,
                      trash = QVToolbarItemIdentifierTrash, line = QVToolbarItemidentifierSeplineTashProcessNext,
                      next = QVToolbarItemidentifierProcessNext, send = QVToolbarItemIdentifierSend,
                      est = QVToolbarItemIdentifierEstimatedTime, spent = QVToolbarItemIdentifierSpentTime;
        QTest::newRow("open") << "inbox" << "open" << false << false << QStringList{path} << QStringList{add, trash, est};
        QTest::newRow("send-to open") << "inbox" << "open" << false << true << QStringList{path}
                                      << QStringList{add, send, est};
        QTest::newRow("processing") << "inbox" << "open" << true << false << QStringList{label}
                                    << QStringList{add, trash, est};
        QTest::newRow("processing, sender") << "inbox" << "sender" << true << false << QStringList{label}
                                            << QStringList{add, trash, line, next, est};
        QTest::newRow("processing, sender, send-to open") << "inbox" << "sender" << true << true << QStringList{label}
                                                          << QStringList{add, send, est};
        QTest::newRow("trashed") << "inbox" << "trashed" << false << false << QStringList{path} << QStringList{add};
        QTest::newRow("completed") << "inbox" << "completed" << false << false << QStringList{path}
                                   << QStringList{add, trash, spent};
        QTest::newRow("assigned") << "inbox" << "assigned" << false << false << QStringList{path}
                                  << QStringList{add, trash};
        QTest::newRow("archived") << "inbox" << "archived" << false << false << QStringList{path}
                                  << QStringList{add, est};
        QTest::newRow("daily plan") << "plan" << "open" << false << false << QStringList{back}
                                    << QStringList{est, trash, est};
    }
    void barItems()
    {
        QFETCH(QString, host);
        QFETCH(QString, state);
        QFETCH(bool, processing);
        QFETCH(bool, sendToOpen);
        QFETCH(QStringList, top);
        QFETCH(QStringList, bottom);
        QVERIFY(storeContact("Ann"));
        QVGlobalData::sharedInstance().reloadContacts();
        const TaskPtr task = ShellTest::storeTask("Book the hall", QVTaskAttributeInbox, [&](Task &t) {
            if (state == "sender")
                t.setSenderEmail("bob@example.org");
            else if (state == "trashed")
                t.setTrashed(QVDate::now());
            else if (state == "completed")
                t.setCompleted(QVDate::now());
            else if (state == "archived")
                t.setArchived(QVDate::now());
            else if (state == "assigned") {
                auto assignment = std::make_shared<Assignment>();
                assignment->setItems({std::make_shared<AssignmentItem>("cid", "cid@example.org")});
                t.setAssignment(assignment);
            }
        });
        const QVObjectPtr owner = host == "plan" ? QVObjectPtr(std::make_shared<DailyPlanBox>()) : box(QVBoxTypeInbox);
        Shown shown(task, owner, processing ? QStringList{task->uuid()} : QStringList{});
        if (sendToOpen)
            shown.pane->taskView()->button(QVTaskView::SendToTag)->click();
        QCOMPARE(!shown.pane->taskView()->isSendToHidden(), sendToOpen);
        QCOMPARE(shown.pane->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop), top);
        QCOMPARE(shown.pane->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), bottom);
        QCOMPARE(shown.pane->toolbarAllowedItemIdentifiers(QStringLiteral("other")), QStringList());
        QCOMPARE(shown.pane->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel).has_value(), processing);
    }

    // The attribute items the pane shows per kind of task.
    void attributeItems_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("remindersPopup");   // the reminders item opens the list
        QTest::newRow("repeating") << "repeating" << QStringList{"repeat"} << false;
        QTest::newRow("repeating, completed") << "repeating completed" << QStringList{"time"} << false;
        // Assigned: in Waiting, the time item even when the task repeats.
        QTest::newRow("assigned, in Waiting") << "assigned" << QStringList{"time", "assignee"} << false;
        QTest::newRow("one reminder") << "one reminder" << QStringList{"time", "reminders"} << false;
        QTest::newRow("three reminders") << "three reminders" << QStringList{"time", "reminders"} << true;
        QTest::newRow("reminders flag, empty list") << "no reminders" << QStringList{"time"} << false;
    }
    void attributeItems()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, items);
        QFETCH(bool, remindersPopup);
        auto daily = std::make_shared<LegacyRepeater>();
        daily->setMode(QVStrRepeaterModeDaily);
        daily->setCycle(1);
        const TaskPtr task = ShellTest::storeTask("Water the plants", QVTaskAttributeNext, [&](Task &t) {
            t.setStartAt(ShellTest::localDate(2026, 12, 18, 9, 0));
            if (kind.startsWith("repeating")) {
                t.setLegacyRepeater(daily);
                if (kind.endsWith("completed"))
                    t.setCompleted(QVDate::now());
            } else if (kind == "assigned") {
                t.setLegacyRepeater(daily);
                auto assignment = std::make_shared<Assignment>();
                assignment->setItems({std::make_shared<AssignmentItem>("cid", "cid@example.org")});
                t.setAssignment(assignment);
            } else if (kind.endsWith("reminders") || kind == "one reminder") {
                QList<ReminderPtr> reminders;
                for (int i = 0; i < (kind == "one reminder" ? 1 : kind == "three reminders" ? 3 : 0); ++i) {
                    auto reminder = std::make_shared<Reminder>();
                    reminder->setRelativeReminder();
                    reminder->setTime(ShellTest::localDate(2026, 12, 18, 8, 30 - i));
                    reminders << reminder;
                }
                t.setReminders(reminders);
                if (reminders.isEmpty())
                    t.setRemindersJson(QStringLiteral("[]"));
            }
        });
        Shown shown(task, box(QVBoxTypeNext));
        QVERIFY(stored(task));
        QStringList kinds;
        for (QWidget *item : shown.pane->taskView()->attributeViews())
            kinds << item->objectName();
        QCOMPARE(kinds, items);
        QCOMPARE(shown.pane->taskView()->reminderView() != nullptr, remindersPopup);
    }

    // Send is dim and does nothing without a picked contact; with one it sends the task to that
    // contact, records the contact as frequent, tells the page below and closes the panel.
    void sendState()
    {
        const ContactPtr ann = storeContact("Ann");
        QVERIFY(ann);
        QVGlobalData::sharedInstance().reloadContacts();
        const TaskPtr task = ShellTest::storeTask("Order the chairs", QVTaskAttributeNext);
        // Opened from no list, so the sent task stays on show.
        Shown shown(task, nullptr);
        QVTaskViewController &pane = *shown.pane;
        pane.taskView()->button(QVTaskView::SendToTag)->click();
        QCOMPARE(pane.toolbarEnabledOfButton(QVToolbarItemIdentifierSend), false);
        QCOMPARE(pane.toolbarAlphaOfButton(QVToolbarItemIdentifierSend), 0.4);
        QCOMPARE(pane.toolbarEnabledOfButton(QVToolbarItemIdentifierNew), true);
        pane.toolbarDidClickSendButton(nullptr);
        QVERIFY(!stored(task)->hasAssignment());
        QVERIFY(!pane.taskView()->isSendToHidden());

        QVContactAvatar *avatar = pane.taskView()->sendToView()->avatars().value(0);
        QVERIFY(avatar);
        QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
        QVERIFY(pane.taskView()->selectedContact());
        QCOMPARE(pane.toolbarEnabledOfButton(QVToolbarItemIdentifierSend), true);
        QCOMPARE(pane.toolbarAlphaOfButton(QVToolbarItemIdentifierSend), 1.0);
        pane.toolbarDidClickSendButton(nullptr);
        const TaskPtr sent = stored(task);
        QVERIFY(sent->hasAssignment());
        QCOMPARE(sent->assignment()->items().first()->email(), ann->email());
        QVERIFY(shown.parent->heard.contains(QStringLiteral("Order the chairs 8")));
        const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QVERIFY(settings->stringForKey(QVKeyFrequentContacts).contains(ann->email()));
        QVERIFY(pane.taskView()->isSendToHidden());
        QVERIFY(!pane.taskView()->selectedContact());
    }

    // Typing changes the task's minutes; leaving the input stores them once, and not when they
    // are what was stored; leaving the pane stores what was typed and not stored.
    void timesOnBlur_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<qint64>("before");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("blur");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("estimate 1:30") << false << qint64(0) << 1 << 30 << true << qint64(90) << QStringList{"Tidy 2"};
        QTest::newRow("estimate unchanged") << false << qint64(90) << 1 << 30 << true << qint64(90) << QStringList{};
        QTest::newRow("spent 0:45") << true << qint64(0) << 0 << 45 << true << qint64(45) << QStringList{"Tidy 2"};
        QTest::newRow("typed, pane left") << false << qint64(20) << 0 << 50 << false << qint64(50)
                                          << QStringList{"Tidy 2"};
        QTest::newRow("typed back, pane left") << false << qint64(20) << 0 << 20 << false << qint64(20)
                                               << QStringList{};
    }
    void timesOnBlur()
    {
        QFETCH(bool, completed);
        QFETCH(qint64, before);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, blur);
        QFETCH(qint64, after);
        QFETCH(QStringList, heard);
        const TaskPtr task = ShellTest::storeTask("Tidy", QVTaskAttributeNext, [&](Task &t) {
            if (completed) {
                t.setCompleted(QVDate::now());
                t.setSpentTime(quint64(before));
            } else {
                t.setEstimatedTime(quint64(before));
            }
        });
        Shown shown(task, nullptr);
        QVTaskViewController &pane = *shown.pane;
        if (completed) {
            pane.toolbarSpentTimeChangedHourTo(nullptr, hour, 0);
            pane.toolbarSpentTimeChangedHourTo(nullptr, hour, minute);
            QCOMPARE(*pane.toolbarValueOfSpentTimeView(), qint64(hour * 60 + minute));
            if (blur)
                pane.toolbarSpentTimeSaveWithHour(nullptr, hour, minute);
        } else {
            pane.toolbarEstimatedTimeChangedHourTo(nullptr, hour, 0);
            pane.toolbarEstimatedTimeChangedHourTo(nullptr, hour, minute);
            QCOMPARE(*pane.toolbarValueOfEstimatedTimeView(), qint64(hour * 60 + minute));
            if (blur)
                pane.toolbarEstimatedTimeSaveWithHour(nullptr, hour, minute);
        }
        QVERIFY(shown.stack.popViewControllerAnimated(false));
        const TaskPtr now = stored(task);
        QCOMPARE(qint64(completed ? now->spentTime() : now->estimatedTime()), after);
        QCOMPARE(shown.parent->heard, heard);
    }

    // A store refused on leaving the input is not taken for stored: leaving the pane stores the
    // typed time once the store works again.
    void refusedStoreStoredOnLeaving()
    {
        const TaskPtr task = ShellTest::storeTask("Tidy", QVTaskAttributeNext);
        Shown shown(task, nullptr);
        RuleTest::refuseOperations(m_storePath);
        shown.pane->toolbarEstimatedTimeSaveWithHour(nullptr, 2, 0);
        QCOMPARE(qint64(stored(task)->estimatedTime()), qint64(0));
        RuleTest::execPlain(m_storePath, QStringLiteral("drop trigger refuse"));
        QVERIFY(shown.stack.popViewControllerAnimated(false));
        QCOMPARE(qint64(stored(task)->estimatedTime()), qint64(120));
    }

    // Leaving does not store a task whose times the user never touched: not the next task of the
    // Inbox walk, nor a task refreshed after a sync changed its estimate.
    void untouchedTaskNotStoredOnLeaving_data()
    {
        QTest::addColumn<bool>("walk");
        QTest::newRow("next task of the walk") << true;
        QTest::newRow("synced change") << false;
    }
    void untouchedTaskNotStoredOnLeaving()
    {
        QFETCH(bool, walk);
        const TaskPtr first = ShellTest::storeTask("First", QVTaskAttributeInbox);
        const TaskPtr second = ShellTest::storeTask("Second", QVTaskAttributeInbox,
                                                    [](Task &t) { t.setEstimatedTime(45); });
        Shown shown(first, box(QVBoxTypeInbox), walk ? QStringList{first->uuid(), second->uuid()} : QStringList{});
        QVTaskViewController &pane = *shown.pane;
        if (walk) {
            pane.processNextTask();
            QCOMPARE(pane.task()->title(), QStringLiteral("Second"));
        } else {
            // The sync stores a new estimate and tells the window.
            const TaskPtr synced = stored(first);
            synced->setEstimatedTime(60);
            QVERIFY(QVDatabase::current()->dbTask().save(synced, true));
            pane.didUpdateItem(synced);
            QCOMPARE(qint64(pane.task()->estimatedTime()), qint64(60));
        }
        pane.viewWillDisappear(false);
        QCOMPARE(shown.parent->heard, QStringList());
    }

    // Process next walks the list: the counter counts up to the number the walk began with,
    // entries whose task was deleted meanwhile count as processed, and after the last the pane
    // leaves the stack.
    void inboxWalk_data()
    {
        QTest::addColumn<QList<bool>>("present");   // which of the entries still lead to a task
        QTest::addColumn<QStringList>("counters");  // after each Process next, the title shown and the counter
        QTest::newRow("three") << QList<bool>{true, true, true}
                               << QStringList{"T0 1 of 3", "T1 2 of 3", "T2 3 of 3"};
        QTest::newRow("middle one deleted") << QList<bool>{true, false, true}
                                            << QStringList{"T0 1 of 3", "T2 3 of 3"};
        QTest::newRow("last ones deleted") << QList<bool>{true, false, false} << QStringList{"T0 1 of 3"};
    }
    void inboxWalk()
    {
        QFETCH(QList<bool>, present);
        QFETCH(QStringList, counters);
        QStringList ids;
        QList<TaskPtr> tasks;
        for (int i = 0; i < present.size(); ++i) {
            tasks << ShellTest::storeTask(QStringLiteral("T%1").arg(i), QVTaskAttributeInbox);
            ids << tasks.last()->uuid();
        }
        Shown shown(tasks.first(), box(QVBoxTypeInbox), ids);
        for (int i = 0; i < present.size(); ++i) {
            if (!present[i])
                QVERIFY(QVDatabase::current()->dbTask().destroy(tasks[i]));
        }
        QVERIFY(shown.pane->onPrcessingMode());
        QStringList seen;
        while (shown.onTop() && seen.size() <= present.size()) {
            seen << shown.pane->task()->title() + QStringLiteral(" ") + shown.counter();
            shown.pane->toolbarDidClickProcessNextButton(nullptr);
            QTRY_VERIFY(shown.onTop() || shown.stack.topViewController() == shown.parent.get());
            if (shown.pane->onProcessingTaskIds().isEmpty())
                QTRY_VERIFY(!shown.onTop());
        }
        QCOMPARE(seen, counters);
        QCOMPARE(shown.stack.topViewController(), shown.parent.get());
    }

    // In processing mode, trashing the task or taking it out of the Inbox moves on; sending it,
    // turning it into a project or an edit that keeps it in the Inbox does not. Outside
    // processing, completing pops the pane only when the task left the list; trashing pops it.
    void whichEditsMoveOn_data()
    {
        QTest::addColumn<bool>("processing");
        QTest::addColumn<int>("owner");        // box type of the list
        QTest::addColumn<int>("editType");
        QTest::addColumn<int>("attribute");    // the task as edited
        QTest::addColumn<bool>("completedNow");
        QTest::addColumn<QString>("shown");    // title shown afterwards, or "popped"
        QTest::newRow("trashed") << true << int(QVBoxTypeInbox) << int(EditTypeTrashed) << int(QVTaskAttributeInbox)
                                 << false << "Two";
        QTest::newRow("moved to Next") << true << int(QVBoxTypeInbox) << int(EditTypeChanged)
                                       << int(QVTaskAttributeNext) << false << "Two";
        QTest::newRow("changed, still in the Inbox") << true << int(QVBoxTypeInbox) << int(EditTypeChanged)
                                                     << int(QVTaskAttributeInbox) << false << "One";
        QTest::newRow("sent") << true << int(QVBoxTypeInbox) << int(EditTypeSent) << int(QVTaskAttributeNext)
                              << false << "One";
        QTest::newRow("turned into a project") << true << int(QVBoxTypeInbox) << int(EditTypeTaskTurnedIntoProject)
                                               << int(QVTaskAttributeNext) << false << "One";
        QTest::newRow("completed, left Next") << false << int(QVBoxTypeNext) << int(EditTypeCompleted)
                                              << int(QVTaskAttributeNext) << true << "popped";
        QTest::newRow("changed, left Next") << false << int(QVBoxTypeNext) << int(EditTypeChanged)
                                            << int(QVTaskAttributeInbox) << false << "One";
        // A trashed task leaves the list, and the pane with it.
        QTest::newRow("trashed, outside processing") << false << int(QVBoxTypeNext) << int(EditTypeTrashed)
                                                     << int(QVTaskAttributeNext) << false << "popped";
    }
    void whichEditsMoveOn()
    {
        QFETCH(bool, processing);
        QFETCH(int, owner);
        QFETCH(int, editType);
        QFETCH(int, attribute);
        QFETCH(bool, completedNow);
        QFETCH(QString, shown);
        const QVTaskAttribute start = owner == QVBoxTypeInbox ? QVTaskAttributeInbox : QVTaskAttributeNext;
        const TaskPtr one = ShellTest::storeTask("One", start);
        const TaskPtr two = ShellTest::storeTask("Two", QVTaskAttributeInbox);
        Shown page(one, box(QVBoxType(owner)), processing ? QStringList{one->uuid(), two->uuid()} : QStringList{});
        const TaskPtr edited = stored(one);
        edited->setAttribute(QVTaskAttribute(attribute));
        if (editType == EditTypeTrashed)
            edited->setTrashed(QVDate::now());
        if (completedNow)
            edited->setCompleted(QVDate::now());
        page.pane->actorDidEditTask(nullptr, edited, EditType(editType));
        QCOMPARE(page.parent->heard, QStringList{QStringLiteral("One %1").arg(editType)});
        if (shown == "popped") {
            QTRY_COMPARE(page.stack.topViewController(), page.parent.get());
        } else {
            QCoreApplication::processEvents();
            QVERIFY(page.onTop());
            QCOMPARE(page.pane->task()->title(), shown);
        }
    }

    // An entry "uuid_repeatNo" leads to that dated instance of a repeating task, a plain uuid to
    // the task itself.
    void repeatInstanceEntry()
    {
        const TaskPtr first = ShellTest::storeTask("First", QVTaskAttributeInbox);
        const TaskPtr master = ShellTest::storeTask("Water the plants", QVTaskAttributeInbox);
        const TaskPtr instance = stored(master)->copy();
        instance->setRepeatNo(QStringLiteral("20261218"));
        instance->setTitle(QStringLiteral("Water the plants on the 18th"));
        QVERIFY(QVDatabase::current()->dbTask().save(instance, true));
        Shown shown(first, box(QVBoxTypeInbox),
                    {first->uuid(), master->uuid() + QStringLiteral("_20261218"), master->uuid()});
        shown.pane->processNextTask();
        QCOMPARE(shown.pane->task()->title(), instance->title());
        QCOMPARE(shown.pane->task()->repeatNo(), QStringLiteral("20261218"));
        shown.pane->processNextTask();
        QCOMPARE(shown.pane->task()->title(), master->title());
        QVERIFY(shown.pane->task()->repeatNo().isEmpty());
    }

    // The window deletes its children, the pane's view among them, before the stack lets the
    // pane go (as when the program quits): the pane then leaves the gone view alone.
    void paneGoesAfterItsView()
    {
        const TaskPtr task = ShellTest::storeTask("Close the shed", QVTaskAttributeNext);
        auto pane = std::make_shared<QVTaskViewController>(kFrame, task);
        pane->loadViewIfNeeded();
        auto *window = new QWidget;
        pane->view()->setParent(window);
        delete window;
        QVERIFY(!pane->view());
        QVERIFY(!pane->taskView());
        pane.reset();
    }

    // The pane hears its linked-notes row: a web note opens in the web-page window, a note of
    // another scheme (synced, so outside input) never; removing a note stores the task without it.
    void linkedNotes()
    {
        QVDesktopTaskCardParts cardParts;
        RecordingPageParts pageParts;
        QVTaskCardParts::install(&cardParts);
        QVProjectPageParts::install(&pageParts);
        const auto restore = qScopeGuard([] {
            QVTaskCardParts::install(nullptr);
            QVProjectPageParts::install(nullptr);
        });
        const TaskPtr task = ShellTest::storeTask("Read the notes", QVTaskAttributeNext, [](Task &t) {
            t.setMedias({linkedNote(QStringLiteral("web"), QStringLiteral("https://notes.example.org/web")),
                         linkedNote(QStringLiteral("local"), QStringLiteral("file:///etc/passwd"))});
        });
        Shown shown(task, box(QVBoxTypeNext));
        auto *detail = dynamic_cast<QVTaskDetailView *>(shown.pane->taskView()->detailView());
        QVERIFY(detail);
        const QList<QVEvernoteView *> buttons = detail->evernotesView()->evernoteViews();
        QCOMPARE(buttons.size(), 2);
        buttons.at(0)->click();
        buttons.at(1)->click();
        QCOMPARE(pageParts.shown, QList<QUrl>{QUrl(QStringLiteral("https://notes.example.org/web"))});

        buttons.at(0)->deleteButton()->click();
        const TaskPtr stored = QVDatabase::current()->dbTask().findById(task->uuid(), task->repeatNo());
        QVERIFY(stored);
        QCOMPARE(stored->medias().size(), 1);
        QCOMPARE(stored->medias().first()->uuid(), QStringLiteral("local"));
        QTRY_COMPARE(detail->evernotesView()->evernoteViews().size(), 1);
    }

    // The linked note of a task someone sent is that person's: asked about first, naming the
    // address, and shown only on Yes.
    void receivedLinkedNoteAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void receivedLinkedNoteAsksFirst()
    {
        QFETCH(bool, answer);
        struct AskingDesktop : QVNoteLinkDesktop
        {
            bool answer = false;
            QStringList asked;
            bool confirm(const QString &question) override
            {
                asked << question;
                return answer;
            }
        };
        auto desktop = std::make_shared<AskingDesktop>();
        desktop->answer = answer;
        QVDesktopTaskCardParts cardParts;
        RecordingPageParts pageParts;
        QVTaskCardParts::install(&cardParts);
        QVProjectPageParts::install(&pageParts);
        QVLinkOpener::installDesktop(desktop);
        const auto restore = qScopeGuard([] {
            QVTaskCardParts::install(nullptr);
            QVProjectPageParts::install(nullptr);
            QVLinkOpener::installDesktop(nullptr);
        });
        const QString address = QStringLiteral("https://notes.example.org/theirs");
        const TaskPtr task = ShellTest::storeTask("Read their notes", QVTaskAttributeNext, [&address](Task &t) {
            t.setSender(QStringLiteral("eve"));
            t.setSenderEmail(QStringLiteral("eve@example.org"));
            t.setMedias({linkedNote(QStringLiteral("web"), address)});
        });
        Shown shown(task, box(QVBoxTypeNext));
        auto *detail = dynamic_cast<QVTaskDetailView *>(shown.pane->taskView()->detailView());
        QVERIFY(detail);
        QCOMPARE(detail->evernotesView()->evernoteViews().size(), 1);
        detail->evernotesView()->evernoteViews().first()->click();
        QCOMPARE(desktop->asked.size(), 1);
        QVERIFY(desktop->asked.first().startsWith(QVLocalizedString("note_link_received_question")));
        QVERIFY(desktop->asked.first().endsWith(address));
        QCOMPARE(pageParts.shown, answer ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    }

    // A refresh (a sync that reloads the lists) shows the stored task at once, its title
    // included, and keeps every edit under way: a subtask title or a comment being typed stays as
    // typed with the keyboard, and minutes typed into a time input stay on the fresh copy, to be
    // stored when the input is left. Nothing the card does afterwards (a first subtask reported
    // to the page below, a tick) carries the title the sync replaced.
    void refreshKeepsEditsUnderWay_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("subtask title") << "subtask";
        QTest::newRow("first subtask") << "first subtask";
        QTest::newRow("comment") << "comment";
        QTest::newRow("estimate") << "estimate";
    }
    void refreshKeepsEditsUnderWay()
    {
        QFETCH(QString, edit);
        const DesktopCardParts cardParts;
        const TaskPtr task = ShellTest::storeTask("Paint the fence", QVTaskAttributeNext);
        if (edit != "first subtask")
            QVERIFY(storedSubtask(task, QStringLiteral("Buy paint")));
        Shown shown(task, box(QVBoxTypeNext));
        QWidget *window = shown.stack.view();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVTaskViewController &pane = *shown.pane;
        QVTaskView *card = pane.taskView();
        auto *detail = dynamic_cast<QVTaskDetailView *>(card->detailView());
        QVERIFY(detail);
        QPointer<QWidget> typing;
        QString typed;
        if (edit == "subtask" || edit == "first subtask") {
            detail->cellAt(0)->beginEditing();
            typing = QApplication::focusWidget();
            QTest::keyClicks(typing, edit == "subtask" ? QStringLiteral(" and brushes") : QStringLiteral("Buy brushes"));
            typed = edit == "subtask" ? QStringLiteral("Buy paint and brushes") : QStringLiteral("Buy brushes");
        } else if (edit == "comment") {
            card->button(QVTaskView::AddCommentTag)->click();
            typing = card->commentView()->findChild<QVCommentInputView *>();
            QTRY_VERIFY(typing && typing->hasFocus());
            QTest::keyClicks(typing, QStringLiteral("Which white?"));
            typed = QStringLiteral("Which white?");
        } else {
            pane.toolbarEstimatedTimeChangedHourTo(nullptr, 1, 15);
        }
        QCOMPARE(pane.isEditing(), edit != "estimate");

        // The sync stores a change of the title and the window refreshes its pages.
        const TaskPtr synced = stored(task);
        synced->setTitle(QStringLiteral("Paint the fence white"));
        QVERIFY(QVDatabase::current()->dbTask().save(synced, true));
        pane.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(pane.task()->title(), QStringLiteral("Paint the fence white"));
        QCOMPARE(detail->titleView()->property("plainText").toString(), QStringLiteral("Paint the fence white"));
        if (edit == "estimate") {
            QCOMPARE(*pane.toolbarValueOfEstimatedTimeView(), qint64(75));
            pane.toolbarEstimatedTimeSaveWithHour(nullptr, 1, 15);
            QCOMPARE(qint64(stored(task)->estimatedTime()), qint64(75));
            QCOMPARE(stored(task)->title(), QStringLiteral("Paint the fence white"));
            return;
        }
        QVERIFY(typing);
        QVERIFY(typing->hasFocus());
        QVERIFY(pane.isEditing());
        QCOMPARE(typing->property("plainText").toString(), typed);

        // The typing ends; then the task is ticked in the card.
        if (edit == "comment") {
            static_cast<QVTaskCommentView *>(card->commentView())->postComment();
        } else {
            QTest::keyClick(typing, Qt::Key_Return);
            typing->clearFocus();
        }
        if (edit == "first subtask")
            QCOMPARE(shown.parent->heard, QStringList{QStringLiteral("Paint the fence white %1").arg(int(EditTypeSubtaskEdited))});
        detail->checkBox()->click();
        QVERIFY(stored(task)->completed().isValid());
        QCOMPARE(stored(task)->title(), QStringLiteral("Paint the fence white"));
        QCOMPARE(detail->titleView()->property("plainText").toString(), QStringLiteral("Paint the fence white"));
    }

    // Minutes typed into a time input and not yet stored go onto the task as it stands when the
    // pane leaves or moves on: what a sync changed meanwhile (a rename, a move out of the list)
    // stays, and a task the sync removed is not stored again.
    void typedMinutesLandOnTheStoredTask_data()
    {
        QTest::addColumn<QString>("change");   // "moved" (renamed and put into Someday) or "removed"
        QTest::addColumn<bool>("refreshed");   // the window refreshed its pages after the sync
        QTest::addColumn<bool>("processing");  // the pane walks the Inbox
        QTest::newRow("moved, left") << "moved" << false << false;
        QTest::newRow("moved, refreshed") << "moved" << true << false;
        QTest::newRow("removed, left") << "removed" << false << false;
        QTest::newRow("removed, refreshed") << "removed" << true << false;
        QTest::newRow("Inbox walk, moved, refreshed") << "moved" << true << true;
        QTest::newRow("Inbox walk, moved, next") << "moved" << false << true;
    }
    void typedMinutesLandOnTheStoredTask()
    {
        QFETCH(QString, change);
        QFETCH(bool, refreshed);
        QFETCH(bool, processing);
        const QVTaskAttribute attribute = processing ? QVTaskAttributeInbox : QVTaskAttributeNext;
        const TaskPtr task = ShellTest::storeTask("Tidy", attribute);
        const TaskPtr other = ShellTest::storeTask("Sweep", attribute);
        // The pane holds the task as its list read it from the store.
        Shown shown(stored(task), box(processing ? QVBoxTypeInbox : QVBoxTypeNext),
                    processing ? QStringList{task->uuid(), other->uuid()} : QStringList{});
        QVTaskViewController &pane = *shown.pane;
        pane.toolbarEstimatedTimeChangedHourTo(nullptr, 0, 40);

        if (change == "moved") {
            const TaskPtr synced = stored(task);
            synced->setTitle(QStringLiteral("Tidy the shed"));
            synced->setAttribute(QVTaskAttributeNoPlan);
            QVERIFY(QVDatabase::current()->dbTask().save(synced, true));
        } else {
            QVERIFY(QVDatabase::current()->dbTask().destroy(task));
        }
        if (refreshed) {
            pane.refresh();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (processing && shown.onTop() && pane.task()->uuid() == task->uuid())
            pane.toolbarDidClickProcessNextButton(nullptr);
        if (shown.onTop())
            QVERIFY(shown.stack.popViewControllerAnimated(false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const TaskPtr now = stored(task);
        if (change == "removed") {
            QVERIFY(!now);
            return;
        }
        QVERIFY(now);
        QCOMPARE(now->title(), QStringLiteral("Tidy the shed"));
        QCOMPARE(qint32(now->attribute()), qint32(QVTaskAttributeNoPlan));
        QCOMPARE(qint64(now->estimatedTime()), qint64(40));
        QCOMPARE(qint64(stored(other)->estimatedTime()), qint64(0));
    }

    // A subtask ticked on another computer while its title is typed here keeps both: Return stores
    // the title onto the subtask as stored, ticked.
    void subtaskTickedElsewhereWhileTyped_data()
    {
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("typing on") << false;
        QTest::newRow("window refreshed") << true;
    }
    void subtaskTickedElsewhereWhileTyped()
    {
        QFETCH(bool, refreshed);
        const DesktopCardParts cardParts;
        const TaskPtr task = ShellTest::storeTask("Paint the fence", QVTaskAttributeNext);
        const SubTaskPtr subtask = storedSubtask(task, QStringLiteral("Buy paint"));
        QVERIFY(subtask);
        Shown shown(task, box(QVBoxTypeNext));
        QWidget *window = shown.stack.view();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *detail = dynamic_cast<QVTaskDetailView *>(shown.pane->taskView()->detailView());
        QVERIFY(detail);
        detail->cellAt(0)->beginEditing();
        QPointer<QWidget> typing = QApplication::focusWidget();
        QVERIFY(typing);
        QTest::keyClicks(typing, QStringLiteral(" and brushes"));

        const SubTaskPtr synced = QVDatabase::current()->dbSubTask().findById(subtask->uuid());
        QVERIFY(synced);
        synced->setCompleted(QVDate::now());
        QVERIFY(QVDatabase::current()->dbSubTask().save(synced, true));
        if (refreshed) {
            shown.pane->refresh();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(typing);
        QTest::keyClick(typing, Qt::Key_Return);

        const SubTaskPtr now = QVDatabase::current()->dbSubTask().findById(subtask->uuid());
        QVERIFY(now);
        QCOMPARE(now->title(), QStringLiteral("Buy paint and brushes"));
        QVERIFY(now->completed().isValid());
    }

    // The plan window holds the pane too: its Edit opens the plan window's editor and its send-to
    // panel lays out the plan window's bars (the Send button once a contact is picked).
    void planWindowHoldsThePane()
    {
        EditorFactory factory;
        QVWindowContentFactory::install(&factory);
        const auto restore = qScopeGuard([] { QVWindowContentFactory::install(nullptr); });
        QVERIFY(storeContact("Ann"));
        QVGlobalData::sharedInstance().reloadContacts();
        const TaskPtr task = ShellTest::storeTask("Call the plumber", QVTaskAttributePlan);
        QVPlanReviewWindowController *plan =
            QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType::DailyPlan, nullptr);
        QPointer<QWidget> window = plan->planWindow();
        const auto close = qScopeGuard([window] { delete window.data(); });
        window->show();
        auto pane = std::make_shared<QVTaskViewController>(QRect(QPoint(), plan->contentPanel()->size()), task);
        pane->setParentObj(std::make_shared<DailyPlanBox>());
        plan->navigationController()->pushViewController(pane, false);

        pane->taskView()->button(QVTaskView::EditTag)->click();
        QCOMPARE(factory.items.size(), 1);
        QCOMPARE(factory.items.first()->uuid(), task->uuid());
        QVERIFY(plan->taskEditor());

        QWidget *trash = plan->toolbarItem(QVToolbarItemIdentifierTrash);
        QVERIFY(trash && !trash->isHidden());
        pane->taskView()->button(QVTaskView::SendToTag)->click();
        QVERIFY(trash->isHidden());
        QWidget *send = plan->toolbarItem(QVToolbarItemIdentifierSend);
        QVERIFY(send && !send->isHidden());
    }

    // A refresh that finds the task gone leaves the pane.
    void refreshOfAGoneTaskLeaves()
    {
        const TaskPtr task = ShellTest::storeTask("Gone soon", QVTaskAttributeNext);
        Shown shown(task, box(QVBoxTypeNext));
        QVERIFY(QVDatabase::current()->dbTask().destroy(task));
        shown.pane->refresh();
        QTRY_COMPARE(shown.stack.topViewController(), shown.parent.get());
    }
};

QUORVA_TEST_MAIN(tst_QVTaskViewController)
#include "tst_QVTaskViewController_widgets.moc"
