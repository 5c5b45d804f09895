#pragma once

#include "KWViewController.h"
#include "KXTextView.h"
#include "QVDate.h"
#include "QVItemUpdateDelegate.h"
#include "QVPlanReviewSteps.h"
#include "QVTableViewDelegate.h"
#include "QVToolbarDelegate.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class DailyReview;
class KWCellButton;
class KWFlippedView;
class KWImageButton;
class KWScrollView;
class QVCommentInputView;
class QVDailyReviewStatisticsView;
class QVStyledLabel;
class QVTableView;
class Task;

// The page of one day's review record: stars that rate the day, the day's notes (at most 10000
// UTF-16 units) with Save, and the day's statistics. It serves at the end of the daily review,
// where the record is today's and the window closes only once the day is rated or annotated, and
// in the performance window, where the previous and next buttons page through the stored records
// by calendar day. Ratings are saved at once; typed notes are saved by Save (Ctrl+S), with the next
// star, and before the page closes or turns to another day when the user changed them since the
// page showed or last saved them. A close or page turn without such an edit writes nothing, so a
// record that another computer changed meanwhile keeps that change. Days are read on the engine's
// clock (QVDate::now). Main thread only.
class QVDailyPerformanceViewController : public KWViewController,
                                         public QVToolbarDelegate,
                                         public QVResponderDelegate,
                                         public QVTableViewDelegate,
                                         public QVItemUpdateDelegate
{
    Q_OBJECT
public:
    enum class Setting { EndOfReview, PerformanceWindow };

    static constexpr int NotesLimit = 10000;
    static constexpr int StarCount = 5;
    // The owner number by which the task rows know this list.
    static constexpr qint32 listOwner = 24;

    explicit QVDailyPerformanceViewController(Setting setting, const QRect &frame = QRect(0, 0, 720, 600));
    ~QVDailyPerformanceViewController() override;

    // Makes the performance step of the plan and review window: the end of the review in a review
    // window, the paging page in a performance window, showing the record it is given and asking
    // the window for its bars again after each page turn.
    static KWViewControllerPtr makeStep(const QVPlanReviewSteps::Args &args);
    // Installs makeStep as the window's performance step.
    static void installStep();

    Setting setting() const { return m_setting; }
    // Shows the record (none: the day has no record) and takes its day as the current one.
    void setDailyPerformance(const std::shared_ptr<DailyReview> &record);
    std::shared_ptr<DailyReview> dailyPerformance() const { return m_record; }
    QVDate currentPerformanceDate() const { return m_currentDate; }

    // ---- What the user does ----
    // A star was clicked and is now on or off: the rate becomes its number, or one less.
    void clickedStar(int star, bool on);
    void savePerformance();
    // Unfolds or folds the day's tasks on their dashed panel.
    void showTasksClicked();
    void showPreviousDay();
    void showNextDay();

    // The stored record of the page's day changed under it (a sync brought another computer's
    // rate or notes): the page shows the stored rate and notes, except notes the user has changed
    // and not saved, which stay. A day shown without a record shows the one stored now.
    void followStoredRecord();
    // After a sync (the window's refreshAfterSync): followStoredRecord.
    void refresh() override { followStoredRecord(); }

    // ---- Window ----
    bool windowShouldClose() override;
    void windowWillClose() override;
    void viewDidAppear(bool animated) override;
    void windowDidResize() override;

    // ---- Bars ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<bool> toolbarShouldHideBottombar() override { return true; }
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    std::optional<bool> toolbarEnabledOfButton(const QString &itemIdentifier) override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    void toolbarDidClickPrevButton(QWidget *sender) override;
    void toolbarDidClickNextButton(QWidget *sender) override;

    // ---- Focus of the notes box ----
    void textViewDidBecomeFirstResponder(KXTextView *view) override;
    void textViewDidResignFirstResponder(KXTextView *view) override;

    // ---- The task list ----
    std::optional<double> tableViewHeightForRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    std::optional<double> tableViewHeightForHeaderInSection(QVTableView *view, qint64 section) override;
    std::optional<qint64> tableViewNumberOfRowsInSection(QVTableView *view, qint64 section) override;
    std::optional<bool> isGroupedTableView(QVTableView *view) override { Q_UNUSED(view); return true; }
    std::optional<qint64> numberOfSectionsInTableView(QVTableView *view) override;
    QVariant tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role) override;
    bool tableViewIsSectionFolded(QVTableView *view, qint64 section) override;
    bool tableViewSetSectionFolded(QVTableView *view, qint64 section, bool folded) override;
    void tableViewDidFoldSection(QVTableView *view, qint64 section, bool folded) override;
    std::optional<qint64> tableViewCountOfItemsInSection(QVTableView *view, qint64 section) override;

    // ---- Parts, for the window and for tests ----
    KWImageButton *showTasksButton() const { return m_showTasks; }
    QVTableView *tasksTable() const { return m_tasksTable; }
    QWidget *tasksPanel() const;
    // The titles of the shown groups, in order.
    QStringList groupNames() const;
    QList<KWCellButton *> starButtons() const { return m_stars; }
    QVCommentInputView *notesView() const;
    KWImageButton *saveButton() const { return m_saveButton; }
    QVStyledLabel *errorTip() const { return m_errorTip; }
    QVStyledLabel *inputTip() const { return m_inputTip; }
    QVStyledLabel *noRecordText() const { return m_noRecordText; }
    QVDailyReviewStatisticsView *statisticsView() const { return m_statisticsView; }
    KWFlippedView *documentView() const { return m_documentView; }
    KWScrollView *scrollView() const;

    // How an edit of the notes from `currentLength` to `newLength` units goes: whether it is made
    // and how the input tip looks after it.
    enum class TipLook { Unchanged, Plain, Red };
    struct NotesEdit
    {
        bool accepted;
        TipLook tip;
        bool operator==(const NotesEdit &) const = default;
    };
    static NotesEdit judgeNotesEdit(int currentLength, int newLength);

    // The day's reviewed tasks as the page shows them: not completed with a start today or
    // earlier, completed (oldest first), and the rest (no start, or a later one). Snapshots marked
    // trashed and tasks no longer stored are left out; the state is the snapshot's.
    struct TaskGroups
    {
        QList<std::shared_ptr<Task>> uncompleted;
        QList<std::shared_ptr<Task>> completed;
        QList<std::shared_ptr<Task>> deferred;
    };
    static TaskGroups groupTasks(const DailyReview *record);
    TaskGroups taskGroups() const { return m_groups; }

    // The day `days` calendar days from `day`, at midnight.
    static QVDate calendarDayFrom(const QVDate &day, int days);

protected:
    // Lays the page out again whenever its scrolled area changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The bars show something else now (another day): the window asks the page again.
    void barsNeedRefresh();

private:
    void buildPage(const QRect &frame);
    void resetDailyPerformance(const std::shared_ptr<DailyReview> &record);
    void refreshStarButtonsStatus();
    void notesDidChange();
    void setTipLook(TipLook look);
    void layoutPage();
    void makeTasksTable();
    void setShowTasksTitle(bool shown);
    void scrollToShownTasks();
    void resetStatisticsView();
    void showDay(const QVDate &day);
    // Saves the record when the user changed its notes since they were shown or last saved.
    void saveNotesIfChanged();
    // The record of `day` as the page shows it: the stored one, today's with its tasks as they
    // are now; none without a stored record.
    static std::shared_ptr<DailyReview> loadRecordOfDay(const QVDate &day);
    // Whether the notes box holds an edit not saved yet.
    bool hasUnsavedNotes() const;
    bool isToday(const QVDate &day) const;
    bool saveRecord();

    Setting m_setting;
    std::shared_ptr<DailyReview> m_record;
    QVDate m_currentDate;
    TaskGroups m_groups;

    KWFlippedView *m_documentView = nullptr;   // owned by the scroll view
    QList<KWCellButton *> m_stars;
    class NotesView;
    NotesView *m_notes = nullptr;
    KWImageButton *m_saveButton = nullptr;
    QVStyledLabel *m_inputTip = nullptr;
    QVStyledLabel *m_errorTip = nullptr;
    QVStyledLabel *m_noRecordText = nullptr;
    QVDailyReviewStatisticsView *m_statisticsView = nullptr;
    KWImageButton *m_showTasks = nullptr;
    class TasksPanel;
    TasksPanel *m_panel = nullptr;
    QVTableView *m_tasksTable = nullptr;
    // The non-empty groups in display order, with their titles and fold states.
    struct Group
    {
        QString name;
        QList<std::shared_ptr<Task>> tasks;
        bool folded = false;
    };
    QList<Group> m_shownGroups;
    // The notes as the box showed them when the page filled it or last saved them: the box holds
    // an edit of the user's while its text differs.
    QString m_savedNotes;
    int m_lastNotesLength = 0;
    int m_lastNotesHeight = 0;
};
