/*
 * Shows one day's review: star rating, notes box, a foldable list of the day's tasks and the
 * statistics below. setDailyPerformance or showDay puts a record in place, resetDailyPerformance
 * spreads it over the widgets, and layoutPage stacks them by the current heights. Typed notes go
 * straight into the shared m_record, while m_savedNotes keeps the last stored text, so the
 * difference tells whether a save is due. Before a save the page first takes over what the store
 * holds by now, then applies the user's change. The same page serves as the last step of a review
 * and as a window that pages through days.
 */
#include "QVDailyPerformanceViewController.h"

#include "DailyReview.h"
#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFlippedView.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWScrollView.h"
#include "QVPageScrollView.h"
#include "QVBizDailyReview.h"
#include "QVBizManualSort.h"
#include "QVCommentInputView.h"
#include "QVDailyFigures.h"
#include "QVDailyReviewStatisticsView.h"
#include "QVDatabase.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVListCellDelegate.h"
#include "QVListHeaderDelegate.h"
#include "QVListRowData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVSettings.h"
#include "QVSingleProjectSortDescriptor.h"
#include "QVStyledLabel.h"
#include "QVTableView.h"
#include "Task.h"
#include "TaskReviewInfo.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

// The stars sit in the strip of this height above the notes box, and the error tip is placed there
// too.
constexpr int kNotesTop = 48;
constexpr int kNotesMinimumHeight = 104;
constexpr int kStarSize = 22;
constexpr int kStarGap = 4;
constexpr double kTaskRowHeight = 36;
constexpr double kGroupHeaderHeight = 48;

// The time-of-day subgroup of a task in Today or Tomorrow: before today (when that case is
// counted), all day, morning, or afternoon (the evening included); none without a start.
QString timeOfDaySubgroup(const Task &task, bool beforeTodayCounts)
{
    // The order of the tests matters: an all-day task from yesterday counts as before today, not
    // as all day. A start at 11:59 is morning, at 12:00 afternoon.
    const QVDate start = task.startAt();
    if (start.isNull())
        return {};
    if (beforeTodayCounts && start.isBeforeToday())
        return QVLocalizedString("groupby_time_before_today");
    if (task.allday())
        return QVLocalizedString("groupby_all_day");
    if (start.hour() < 12)
        return QVLocalizedString("groupby_morning");
    return QVLocalizedString("groupby_afternoon");
}

KWTextAttributes redTipAttributes()
{
    // Differs from the normal tip in colour alone, so setTipLook can switch between the two
    // without measuring the label again.
    KWTextAttributes attributes = QVMacAttributesHelper::dailyPerformanceTipAttribute();
    attributes.foregroundColor = KWColor::colorFromRGB(0xE51111);
    return attributes;
}

} // namespace

// The notes box: the comments box's guarded input with the notes' own spacing and limit rules.
class QVDailyPerformanceViewController::NotesView : public QVCommentInputView
{
public:
    NotesView(QVDailyPerformanceViewController *owner, QWidget *parent)
        : QVCommentInputView(12, 12, parent)
        , m_owner(owner)
    {
    }

protected:
    // Asked with the text length before and after an edit; judgeNotesEdit decides and the tip's
    // colour follows at once. Needs the owner's m_inputTip, which buildPage creates after this
    // box.
    bool admitsLength(int currentLength, int newLength) override
    {
        const NotesEdit edit = judgeNotesEdit(currentLength, newLength);
        m_owner->setTipLook(edit.tip);
        return edit.accepted;
    }

private:
    QVDailyPerformanceViewController *m_owner;
};

// The dashed panel behind the task list: a rounded rectangle whose top edge carries an upward
// arrow (16 wide, 8 high) with its tip at (arrowX, top).
class QVDailyPerformanceViewController::TasksPanel : public QWidget
{
public:
    using QWidget::QWidget;

    void setArrowX(qreal x)
    {
        m_arrowX = x;
        update();
    }
    qreal arrowX() const { return m_arrowX; }

    // Runs clockwise from the arrow's left foot: tip, right foot, then the four corners, with
    // arcTo drawing the straight edges between them. Qt angles grow counter-clockwise, hence the
    // sweeps of -90. The arrow's feet are at arrowX - 8 and arrowX + 8, so arrowX must keep them
    // clear of the corner arcs: 30 puts them at 22 and 38.
    QPainterPath pathFromRect(const QRectF &r) const
    {
        const qreal radius = 3;
        const qreal top = r.top() + 8;
        QPainterPath path;
        path.moveTo(m_arrowX - 8, top);
        path.lineTo(m_arrowX, r.top());
        path.lineTo(m_arrowX + 8, top);
        path.arcTo(QRectF(r.right() - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
        path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), -90, -90);
        path.arcTo(QRectF(r.left(), top, 2 * radius, 2 * radius), 180, -90);
        path.closeSubpath();
        return path;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(pathFromRect(QRectF(rect())), KWColor::blackColorWithAlpha(0.02f));
        // The half-unit offset centres the 1-wide pen on a pixel row. The height is one less than
        // the width's inset would give, to leave the last row to the light line: for a height of
        // 100 the dashes end at 98.5 and the line runs at 99.5.
        const QRectF inset(0.5, 0.5, width() - 1, height() - 2);
        QPen dash(KWColor::colorFromRGB(0xBEC1C5), 1);
        dash.setDashPattern({3, 2});
        painter.strokePath(pathFromRect(inset), dash);
        // A light line one point under the bottom edge, between its corner arcs.
        const qreal radius = 3;
        const qreal y = inset.bottom() + 1;
        QPainterPath bottom;
        bottom.moveTo(inset.right(), y - radius);
        bottom.arcTo(QRectF(inset.right() - 2 * radius, y - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        bottom.lineTo(inset.left() + radius, y);
        bottom.arcTo(QRectF(inset.left(), y - 2 * radius, 2 * radius, 2 * radius), -90, -90);
        painter.strokePath(bottom, QPen(KWColor::whiteColorWithAlpha(0.5f), 1));
    }

private:
    qreal m_arrowX = 30;
};

// The scroll view made here becomes the page's view, and scrollView() relies on that for its cast.
// There is no record until setDailyPerformance is called.
QVDailyPerformanceViewController::QVDailyPerformanceViewController(Setting setting, const QRect &frame)
    : KWViewController(new KWScrollView(frame, false))
    , m_setting(setting)
{
    buildPage(frame);
}

QVDailyPerformanceViewController::~QVDailyPerformanceViewController() = default;

KWViewControllerPtr QVDailyPerformanceViewController::makeStep(const QVPlanReviewSteps::Args &args)
{
    // Without a host, or with a host showing something else, the page is the end-of-review step,
    // which has no day paging and insists on a rating or notes before closing.
    const bool window = args.host && args.host->contentType() == QVPlanReviewHost::ContentType::DailyPerformance;
    const QRect frame = args.frame.isValid() ? args.frame : QRect(0, 0, 720, 600);
    auto page = std::make_shared<QVDailyPerformanceViewController>(
        window ? Setting::PerformanceWindow : Setting::EndOfReview, frame);
    page->setDailyPerformance(args.record);
    if (QVPlanReviewHost *host = args.host) {
        // The slot captures a plain pointer: a shared_ptr kept in the page's own connection would
        // keep the page alive for good. The host is captured plainly as well and must be alive
        // whenever the page emits barsNeedRefresh.
        QVDailyPerformanceViewController *raw = page.get();
        connect(raw, &QVDailyPerformanceViewController::barsNeedRefresh, raw,
                [host, raw] { host->refreshToolbarButtons(raw); });
    }
    return page;
}

void QVDailyPerformanceViewController::installStep()
{
    QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPerformance, &makeStep);
}

KWScrollView *QVDailyPerformanceViewController::scrollView() const
{
    return static_cast<KWScrollView *>(view());
}

QVCommentInputView *QVDailyPerformanceViewController::notesView() const
{
    return m_notes;
}

// ---- Judgements ----

QVDailyPerformanceViewController::NotesEdit QVDailyPerformanceViewController::judgeNotesEdit(int currentLength,
                                                                                             int newLength)
{
    // With limit L, going from L to L - 1 is accepted and turns the tip plain again; below L on
    // both sides the tip is left as it is.
    if (newLength < NotesLimit)
        return {true, currentLength >= NotesLimit ? TipLook::Plain : TipLook::Unchanged};
    // The box is full and its tip was set when it filled up, so the edit is refused without
    // touching the look.
    if (newLength > NotesLimit && currentLength == NotesLimit)
        return {false, TipLook::Unchanged};
    // Reaching L exactly is accepted and turns the tip red. A paste that would jump from below L
    // to beyond it is refused whole, not cut to fit, and turns the tip red too.
    return {newLength <= NotesLimit, TipLook::Red};
}

// Builds fresh Task objects from the record's review infos and splits them. Completion is tested
// first, so a finished task counts as completed whatever its start. Of the others, a start today
// or earlier means uncompleted; a later start or none means deferred. Trashed entries are left
// out, and a null record gives three empty groups.
QVDailyPerformanceViewController::TaskGroups QVDailyPerformanceViewController::groupTasks(const DailyReview *record)
{
    TaskGroups groups;
    if (!record)
        return groups;
    for (const TaskReviewInfoPtr &info : record->tasksReviewInfo().value_or(QList<TaskReviewInfoPtr>())) {
        if (!info || info->trashed().isValid())
            continue;
        const TaskPtr task = Task::taskInitWithReviewInfo(*info);
        if (!task)
            continue;
        if (task->completed().isValid())
            groups.completed.append(task);
        else if (task->startAt().isValid() && task->startAt().isTodayOrBefore())
            groups.uncompleted.append(task);
        else
            groups.deferred.append(task);
    }
    // Oldest completion first; tasks completed at the same time keep the record's order.
    std::stable_sort(groups.completed.begin(), groups.completed.end(), [](const TaskPtr &a, const TaskPtr &b) {
        return a->completed().timeIntervalSince1970() < b->completed().timeIntervalSince1970();
    });

    const QString today = QVLocalizedString(lskey_today);
    // Group, subgroup and context position are written on the tasks before the list is sorted; set
    // afterwards they could not affect the order.
    for (const TaskPtr &task : groups.uncompleted) {
        task->setComparableGroupName(today);
        task->setComparableSubgroupName(timeOfDaySubgroup(*task, true));
        task->setContextPosition(QVBizManualSort::positionOfContext(task->contextId()));
    }
    QVSortDescriptor::sort(groups.uncompleted, QVSingleProjectSortDescriptor::sortDescriptor());

    const QString tomorrow = QVLocalizedString(lskey_tomorrow);
    const bool tomorrowHidden = QVGlobalData::sharedInstance().isTomorrowHidden();
    for (const TaskPtr &task : groups.deferred) {
        // The box is compared below by its localized name, so the subgroups depend on
        // boxTypeEnumToStr leading to the same texts as lskey_today and lskey_tomorrow. Tasks in
        // other boxes get an empty subgroup.
        const QString box = QVLocalizedString(boxTypeEnumToStr(task->getBoxType(tomorrowHidden)));
        task->setComparableGroupName(box);
        QString subgroup;
        if (box == today)
            subgroup = timeOfDaySubgroup(*task, true);
        else if (box == tomorrow)
            subgroup = timeOfDaySubgroup(*task, false);
        task->setComparableSubgroupName(subgroup);
        task->setContextPosition(QVBizManualSort::positionOfContext(task->contextId()));
    }
    QVSortDescriptor::sort(groups.deferred, QVSingleProjectSortDescriptor::sortDescriptor());
    return groups;
}

QVDate QVDailyPerformanceViewController::calendarDayFrom(const QVDate &day, int days)
{
    if (day.isNull())
        return {};
    // Counts calendar days rather than adding 24 hours, so a day shortened or lengthened by a
    // clock change is still one step, and one day before 1 March is the last of February. A null
    // day stays null.
    const QDate date = day.toDateTime().date().addDays(days);
    return QVDate::dateInitWithYear(date.year(), date.month(), date.day());
}

bool QVDailyPerformanceViewController::isToday(const QVDate &day) const
{
    return day.isValid() && day.compareYMD(QVDate::now()) == 0;
}

// ---- Building ----

void QVDailyPerformanceViewController::buildPage(const QRect &frame)
{
    KWScrollView *scroll = scrollView();
    QVPreparePageScrollView(scroll, frame);

    m_documentView = new KWFlippedView;
    m_documentView->resize(frame.size());
    m_documentView->setAutoFillBackground(false);
    scroll->setWidget(m_documentView);
    const int width = frame.width();

    for (int star = 1; star <= StarCount; ++star) {
        auto *button = new KWCellButton(m_documentView);
        button->setButtonType(KWButtonCell::SwitchButton);
        button->setButtonImage(KWImage::imageNamed(QStringLiteral("icon-performance-star-off")));
        button->setAlternateImage(KWImage::imageNamed(QStringLiteral("icon-performance-star-on")));
        // Clicking a star leaves the keyboard focus in the notes box, so typing can go on.
        button->setFocusPolicy(Qt::NoFocus);
        button->resize(kStarSize, kStarSize);
        // refreshStarButtonsStatus reads the star's number back from this property.
        button->setProperty("tag", star);
        connect(button, &QAbstractButton::clicked, this, [this, star](bool on) { clickedStar(star, on); });
        m_stars.append(button);
    }

    m_notes = new NotesView(this, m_documentView);
    m_notes->setGeometry(20, kNotesTop, width - 40, kNotesMinimumHeight);
    m_notes->setFont(KWFont::systemFontOfSize(14));
    QPalette notesPalette = m_notes->palette();
    notesPalette.setColor(QPalette::Text, KWColor::colorFromRGB(0x333333));
    m_notes->setPalette(notesPalette);
    m_notes->setBackgroundColor(Qt::white);
    m_notes->setHighlightBackgroundColor(Qt::white);
    m_notes->setBorderColor(KWColor::colorFromRGB(0xD5D5D5));
    m_notes->setHighlightBorderColor(KWColor::colorFromRGB(0x4E9BD5));
    QVTextPlaceholder placeholder = m_notes->placeholder();
    placeholder.text = QVLocalizedString(lskey_my_performance_holder_string);
    placeholder.font = KWFont::systemFontOfSize(12);
    placeholder.inset = QPointF(18, 12);
    m_notes->setPlaceholder(placeholder);
    m_notes->setResponderDelegate(this);
    connect(m_notes, &QTextEdit::textChanged, this, &QVDailyPerformanceViewController::notesDidChange);

    m_saveButton = new KWImageButton(QRect(0, 0, 60, 26), m_documentView);
    m_saveButton->setBackgroundImageWithNamed(QStringLiteral("btn-comment-post"));
    m_saveButton->setExtendHorizontalBlank(20);
    m_saveButton->setAttributedTitle(QVLocalizedString(lskey_save), QVMacAttributesHelper::commentViewPostAttribute());
    m_saveButton->widthToFit();
    // If the button took the focus from the notes box, textViewDidResignFirstResponder would
    // disable it in the middle of the click.
    m_saveButton->setFocusPolicy(Qt::NoFocus);
    m_saveButton->setEnabled(false);
    connect(m_saveButton, &QAbstractButton::clicked, this, &QVDailyPerformanceViewController::savePerformance);
    m_showTasks = new KWImageButton(QRect(24, 0, 80, 26), m_documentView);
    m_showTasks->setBackgroundColor(QColor());
    m_showTasks->setBorderColor(QColor());
    m_showTasks->setFocusPolicy(Qt::NoFocus);
    setShowTasksTitle(false);
    connect(m_showTasks, &QAbstractButton::clicked, this, &QVDailyPerformanceViewController::showTasksClicked);

    m_panel = new TasksPanel(m_documentView);
    m_panel->hide();

    // Works while the focus is in the scroll view or one of its children. Unlike the button, the
    // shortcut is not switched off for empty notes, so it can also store notes that were cleared.
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), scroll);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, &QVDailyPerformanceViewController::savePerformance);

    m_inputTip = new QVStyledLabel(m_documentView);
    m_inputTip->setText(QVLocalizedString(lskey_my_performance_tip) + QStringLiteral("     (Ctrl+S)"),
                        QVMacAttributesHelper::dailyPerformanceTipAttribute());
    m_inputTip->sizeToFit();
    m_inputTip->hide();

    m_errorTip = new QVStyledLabel(m_documentView);
    m_errorTip->setText(QVLocalizedString(lskey_my_performance_forget_tip),
                        QVMacAttributesHelper::dailyPerformanceErrorTipAttribute());
    m_errorTip->sizeToFit();
    m_errorTip->hide();

    m_statisticsView = new QVDailyReviewStatisticsView(QRect(20, 0, width - 40, 1110), m_documentView);

    m_noRecordText = new QVStyledLabel(m_documentView);
    m_noRecordText->setText(QVLocalizedString(lskey_no_record),
                            QVMacAttributesHelper::collectionWhiteboardViewTextAttribute());
    m_noRecordText->sizeToFit();
    m_noRecordText->hide();

    // Gives the box its unfocused look from the start. It has to follow the creation of m_inputTip
    // and m_saveButton, which it hides and disables.
    textViewDidResignFirstResponder(m_notes);
    scroll->viewport()->installEventFilter(this);
    layoutPage();
}

// Lays the page out when the viewport's width no longer matches the document's, for example when a
// vertical scroll bar appears. layoutPage can itself cause such a resize; the width comparison
// ends that exchange once both agree.
bool QVDailyPerformanceViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && view() && watched == scrollView()->viewport()
        && m_documentView->width() != scrollView()->viewport()->width())
        layoutPage();
    return KWViewController::eventFilter(watched, event);
}

// ---- The record ----

void QVDailyPerformanceViewController::setDailyPerformance(const std::shared_ptr<DailyReview> &record)
{
    // Without a record the date is null as well, which switches off day paging and
    // followStoredRecord. showDay, in contrast, keeps the date of a day that has no record.
    m_currentDate = record ? QVDate::dateFromString(record->date(), QStringLiteral("yyyyMMdd")) : QVDate();
    resetDailyPerformance(record);
}

void QVDailyPerformanceViewController::resetDailyPerformance(const std::shared_ptr<DailyReview> &record)
{
    // Must be replaced before the notes are set below: setText runs notesDidChange, which writes
    // the text into m_record, and that has to be the new record.
    m_record = record;
    m_groups = groupTasks(record.get());
    m_shownGroups.clear();
    const std::pair<const char *, const QList<TaskPtr> *> groups[] = {
        {lskey_uncompleted, &m_groups.uncompleted},
        {lskey_completed, &m_groups.completed},
        {lskey_deferred, &m_groups.deferred},
    };
    // Empty groups get no section. Groups start unfolded, so folding does not carry over to
    // another record.
    for (const auto &[key, tasks] : groups)
        if (!tasks->isEmpty())
            m_shownGroups.append(Group{QVLocalizedString(key), *tasks, false});
    // The table exists only after the first click on the show button. A new record closes the list
    // again, and the reload comes after m_shownGroups is rebuilt because the table reads its
    // sections from there.
    if (m_tasksTable) {
        m_tasksTable->hide();
        m_panel->hide();
        setShowTasksTitle(false);
        m_tasksTable->reloadData();
    }
    const bool shown = record != nullptr;
    for (KWCellButton *star : std::as_const(m_stars))
        star->setVisible(shown);
    m_notes->setVisible(shown);
    m_saveButton->setVisible(shown);
    m_showTasks->setVisible(shown);
    m_statisticsView->setVisible(shown);
    m_noRecordText->setVisible(!shown);
    m_errorTip->hide();
    if (!shown) {
        m_inputTip->hide();
        layoutPage();
        return;
    }
    refreshStarButtonsStatus();
    m_notes->setText(record->notes());
    // Read back from the box, not the record, since hasUnsavedNotes compares against the box's
    // text.
    m_savedNotes = m_notes->text();
    m_lastNotesLength = int(record->notes().size());
    setTipLook(m_lastNotesLength >= NotesLimit ? TipLook::Red : TipLook::Plain);
    // notesDidChange has just enabled the button for non-empty text; without the focus it has to
    // be off again.
    m_saveButton->setEnabled(m_notes->hasFocus() && !record->notes().isEmpty());
    layoutPage();
    resetStatisticsView();
    // A page not yet visible gets its focus in viewDidAppear instead.
    if (record->notes().isEmpty() && view()->isVisible())
        m_notes->setFocus(Qt::OtherFocusReason);
}

void QVDailyPerformanceViewController::resetStatisticsView()
{
    // The counts come from m_groups, so groupTasks must have run for the record on show.
    m_statisticsView->setCompletedCount(m_groups.completed.size());
    m_statisticsView->setUncompletedCount(m_groups.uncompleted.size());
    m_statisticsView->setDeferredCount(m_groups.deferred.size());
    m_statisticsView->setPerformance(m_record);
}

void QVDailyPerformanceViewController::refreshStarButtonsStatus()
{
    const qint64 rate = m_record ? m_record->rate() : 0;
    // Star n is on when the rate is at least n: a rate of 3 lights stars 1 to 3, a missing record
    // none.
    for (KWCellButton *star : std::as_const(m_stars))
        star->setChecked(rate >= star->property("tag").toInt());
}

// Stores the whole record, including notes typed so far, since notesDidChange keeps them in it.
// When storing fails m_savedNotes stays as it was, so typed notes still count as unsaved and a
// later save tries again.
bool QVDailyPerformanceViewController::saveRecord()
{
    if (!m_record || !QVBizDailyReview::sharedInstance().save(m_record))
        return false;
    m_savedNotes = m_record->notes();
    return true;
}

bool QVDailyPerformanceViewController::hasUnsavedNotes() const
{
    return m_record && m_notes->text() != m_savedNotes;
}

// Brings the page up to what the store holds now: the rate is taken over, the notes only when the
// user has no unsaved ones. Called before the page's own saves, so that a stale rate or stale
// notes are not written back. With a page rate of 2, a stored rate of 4 and freshly typed notes,
// the save writes 4 and the typed notes.
void QVDailyPerformanceViewController::followStoredRecord()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database || m_currentDate.isNull())
        return;
    if (!m_record) {
        // Another computer wrote the record of a day shown without one.
        if (m_setting == Setting::PerformanceWindow)
            if (DailyReviewPtr record = loadRecordOfDay(m_currentDate))
                resetDailyPerformance(record);
        return;
    }
    const DailyReviewPtr stored = database->dbDailyReview().findByDateString(m_record->date());
    if (!stored)
        return;
    if (stored->rate() != m_record->rate()) {
        m_record->setRate(stored->rate());
        refreshStarButtonsStatus();
    }
    // Notes the user is editing stay as typed; the save that follows writes them.
    if (!hasUnsavedNotes() && m_notes->text() != stored->notes()) {
        // notesDidChange takes the text into the record and lays the page out.
        m_notes->setText(stored->notes());
        // Setting the text puts the cursor at the start; move it to the end so typing continues
        // after the notes.
        m_notes->moveCursor(QTextCursor::End);
        m_savedNotes = m_notes->text();
        // As after any setText here, the button is put back to depending on the focus.
        m_saveButton->setEnabled(m_notes->hasFocus() && !m_savedNotes.isEmpty());
    }
    if (stored->rate() != 0 || !stored->notes().isEmpty())
        m_errorTip->hide();
    m_statisticsView->setPerformance(m_record);
}

// `on` is the star's state after the click. At rate 2 a click on star 4 gives 4; at rate 4 a click
// on star 4 gives 3 and a click on star 2 gives 1. So star 1, when lit, clears the rating to 0.
void QVDailyPerformanceViewController::clickedStar(int star, bool on)
{
    if (!m_record)
        return;
    // What another computer stored meanwhile comes under the new rate.
    followStoredRecord();
    // Has to come after followStoredRecord, which would put the stored rate back over the new one.
    m_record->setRate(on ? star : star - 1);
    saveRecord();
    // The click toggled just one button; this brings the others in line with the rate.
    refreshStarButtonsStatus();
    m_errorTip->hide();
}

// Explicit save by button or Ctrl+S, done even when the notes are unchanged. Dropping the focus
// ends the editing: the resign handler hides the tip and disables the button.
void QVDailyPerformanceViewController::savePerformance()
{
    if (!m_record)
        return;
    followStoredRecord();
    m_record->setNotes(m_notes->text());
    if (QWidget *focused = view()->window()->focusWidget())
        focused->clearFocus();
    saveRecord();
    m_errorTip->hide();
}

void QVDailyPerformanceViewController::saveNotesIfChanged()
{
    // Only an edit of the user's is written: the page's copy of the record may be older than the
    // store's (another computer's notes synced in), and the stored rate comes under the notes.
    if (!hasUnsavedNotes())
        return;
    followStoredRecord();
    // m_record cannot be null here, as hasUnsavedNotes is false without one.
    m_record->setNotes(m_notes->text());
    saveRecord();
}

// ---- Notes box ----

void QVDailyPerformanceViewController::setTipLook(TipLook look)
{
    if (look == TipLook::Unchanged)
        return;
    m_inputTip->setText(m_inputTip->text(), look == TipLook::Red ? redTipAttributes()
                                                                 : QVMacAttributesHelper::dailyPerformanceTipAttribute());
}

// Runs for typed text and for setText alike, so code that sets the text must afterwards correct
// the save button and m_savedNotes itself.
void QVDailyPerformanceViewController::notesDidChange()
{
    const QString text = m_notes->text();
    const int length = int(text.size());
    // A deletion leaves the limit like any accepted edit below it.
    if (length < NotesLimit && m_lastNotesLength >= NotesLimit)
        setTipLook(TipLook::Plain);
    m_lastNotesLength = length;
    m_saveButton->setEnabled(!text.isEmpty());
    if (!text.isEmpty())
        m_errorTip->hide();
    if (m_record)
        m_record->setNotes(text);
    // The box grows with its text. The widgets below are moved only when the needed height has
    // really changed, not at each keystroke.
    if (m_notes->fittingHeight(kNotesMinimumHeight) != m_notes->height())
        layoutPage();
}

void QVDailyPerformanceViewController::textViewDidBecomeFirstResponder(KXTextView *)
{
    QVTextPlaceholder placeholder = m_notes->placeholder();
    placeholder.color = KWColor::colorFromRGB(0xCDCDCD);
    placeholder.shadow.reset();
    m_notes->setPlaceholder(placeholder);
    // The length tip and an enabled save button belong to the focused box; the resign handler
    // takes both away.
    m_inputTip->show();
    m_saveButton->setEnabled(!m_notes->text().isEmpty());
}

void QVDailyPerformanceViewController::textViewDidResignFirstResponder(KXTextView *)
{
    QVTextPlaceholder placeholder = m_notes->placeholder();
    placeholder.color = KWColor::colorFromRGB(0x999999);
    placeholder.shadow = KWShadow{KWColor::whiteColorWithAlpha(0.8f), QPointF(0, -1)};
    m_notes->setPlaceholder(placeholder);
    m_inputTip->hide();
    m_saveButton->setEnabled(false);
}

// ---- Layout ----

void QVDailyPerformanceViewController::layoutPage()
{
    const int width = qMax(scrollView()->viewport()->width(), 200);
    const int viewHeight = scrollView()->viewport()->height();
    // The star row is aligned to the right with a margin of 20, so its left end is worked out from
    // the star count.
    int x = width - 20 - StarCount * kStarSize - (StarCount - 1) * kStarGap;
    for (KWCellButton *star : std::as_const(m_stars)) {
        star->move(x, (kNotesTop - kStarSize) / 2);
        x += kStarSize + kStarGap;
    }
    // The width goes first because the fitting height depends on where the lines wrap.
    m_notes->resize(width - 40, m_notes->height());
    m_notes->resize(width - 40, m_notes->fittingHeight(kNotesMinimumHeight));
    m_lastNotesHeight = m_notes->height();
    const int notesBottom = m_notes->y() + m_notes->height();
    m_errorTip->move(22, kNotesTop - 8 - m_errorTip->height());
    m_saveButton->move(width - 20 - m_saveButton->width(), notesBottom + 10);
    m_inputTip->move(m_saveButton->x() - 10 - m_inputTip->width(), notesBottom + 15);
    m_noRecordText->move((width - m_noRecordText->width()) / 2, 80);
    m_showTasks->move(24, notesBottom + 10);
    const int saveBottom = m_saveButton->y() + m_saveButton->height();
    // isVisibleTo asks whether the list is switched on, which also works while the window itself
    // is not on screen.
    const bool tasksShown = m_tasksTable && m_tasksTable->isVisibleTo(m_documentView);
    int anchor = saveBottom;
    if (tasksShown) {
        // The table gets its full height, so the page scrolls and not the table inside it.
        const int tableHeight = int(std::ceil(m_tasksTable->totalHeightForAllItems()));
        m_tasksTable->setGeometry(30, saveBottom + 30, width - 60, tableHeight);
        // The panel starts 8 above the table, the arrow's height, and ends 10 below it: a table of
        // 120 gives a panel of 138.
        m_panel->setGeometry(20, saveBottom + 22, width - 40, tableHeight + 8 + 10);
        // Converted to the panel's own coordinates, so the panel must be placed first. A button at
        // 24 with width 80 gives 24 + 40 - 16 - 20 = 28.
        m_panel->setArrowX(m_showTasks->x() + m_showTasks->width() / 2.0 - 16 - m_panel->x());
        anchor = m_panel->y() + m_panel->height();
    }
    m_statisticsView->setGeometry(20, anchor + 30, width - 40, 1110);
    // Without a record the document just fills the viewport. Otherwise it ends 20 below the
    // statistics: with the save button ending at 188 and the list closed, they span 218 to 1328
    // and the document is 1348 high.
    int documentHeight = saveBottom + 10;
    if (!m_record)
        documentHeight = viewHeight;
    else if (m_statisticsView->isVisibleTo(m_documentView))
        documentHeight = m_statisticsView->y() + m_statisticsView->height() + 20;
    else if (tasksShown)
        documentHeight = anchor + 10;
    m_documentView->resize(width, qMax(documentHeight, 1));
}

void QVDailyPerformanceViewController::windowDidResize()
{
    // Also covers a change of height alone, which eventFilter passes over but the page without a
    // record depends on.
    layoutPage();
}

// ---- The task list ----

void QVDailyPerformanceViewController::setShowTasksTitle(bool shown)
{
    const QString title = QVLocalizedString(shown ? lskey_hide_tasks : lskey_show_tasks);
    m_showTasks->setAttributedTitle(title, QVMacAttributesHelper::addCommentOriAttribute());
    m_showTasks->setAttributedAlternateTitle(title, QVMacAttributesHelper::addCommentSelAttribute());
    m_showTasks->widthToFit();
}

QWidget *QVDailyPerformanceViewController::tasksPanel() const
{
    return m_panel;
}

QStringList QVDailyPerformanceViewController::groupNames() const
{
    QStringList names;
    for (const Group &group : m_shownGroups)
        names << group.name;
    return names;
}

// Built on first use and left hidden, so that showTasksClicked finds it off and switches it on.
// Taking no focus, the table leaves the cursor in the notes box.
void QVDailyPerformanceViewController::makeTasksTable()
{
    auto *table = new QVTableView(m_documentView);
    table->setHeaderDelegate(new QVListHeaderDelegate(table));
    table->setCellDelegate(new QVListCellDelegate(table));
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setDragEnabled(false);
    table->setAcceptDrops(false);
    table->setFocusPolicy(Qt::NoFocus);
    table->setViewDelegate(this);
    table->hide();
    m_panel->stackUnder(table);
    // Set before the reload, because tableViewDataForRowAtIndexPath reads the table's width
    // through this member.
    m_tasksTable = table;
    m_tasksTable->reloadData();
}

void QVDailyPerformanceViewController::showTasksClicked()
{
    if (!m_record)
        return;
    if (!m_tasksTable)
        makeTasksTable();
    const bool show = !m_tasksTable->isVisibleTo(m_documentView);
    m_tasksTable->setVisible(show);
    m_panel->setVisible(show);
    setShowTasksTitle(show);
    // The scroll position below is computed from the new geometry, so the layout comes first.
    layoutPage();
    if (show)
        scrollToShownTasks();
}

// Picks one of three positions. With a view of 600, notes ending at 152 and the save button at
// 188: a table of 300 ends at 518, fits, and the page goes to the top. A table of 500 puts the
// panel's end at 728, so the page scrolls to 728 - 600 + 10 = 138. With 800 the stretch from the
// notes to the panel's end exceeds the view, and the page scrolls to 154, just past the notes.
void QVDailyPerformanceViewController::scrollToShownTasks()
{
    QScrollBar *bar = scrollView()->verticalScrollBar();
    const int viewHeight = scrollView()->viewport()->height();
    const int tableBottom = m_tasksTable->y() + m_tasksTable->height();
    const int notesBottom = m_notes->y() + m_notes->height();
    const int panelBottom = m_panel->y() + m_panel->height();
    if (tableBottom < viewHeight)
        bar->setValue(0);
    else if (panelBottom - notesBottom >= viewHeight)
        bar->setValue(notesBottom + 2);
    else
        bar->setValue(panelBottom - viewHeight + 10);
}

std::optional<double> QVDailyPerformanceViewController::tableViewHeightForRowAtIndexPath(QVTableView *,
                                                                                         const QVIndexPath &)
{
    return kTaskRowHeight;
}

std::optional<double> QVDailyPerformanceViewController::tableViewHeightForHeaderInSection(QVTableView *, qint64)
{
    return kGroupHeaderHeight;
}

std::optional<qint64> QVDailyPerformanceViewController::numberOfSectionsInTableView(QVTableView *)
{
    return m_shownGroups.size();
}

std::optional<qint64> QVDailyPerformanceViewController::tableViewNumberOfRowsInSection(QVTableView *, qint64 section)
{
    // A folded group reports no rows, while tableViewCountOfItemsInSection still gives its full
    // number of tasks.
    if (section < 0 || section >= m_shownGroups.size() || m_shownGroups[section].folded)
        return 0;
    return m_shownGroups[section].tasks.size();
}

std::optional<qint64> QVDailyPerformanceViewController::tableViewCountOfItemsInSection(QVTableView *, qint64 section)
{
    if (section < 0 || section >= m_shownGroups.size())
        return 0;
    return m_shownGroups[section].tasks.size();
}

bool QVDailyPerformanceViewController::tableViewIsSectionFolded(QVTableView *, qint64 section)
{
    return section >= 0 && section < m_shownGroups.size() && m_shownGroups[section].folded;
}

// Records the new state only; the page is laid out in tableViewDidFoldSection. An unknown section
// is refused with false.
bool QVDailyPerformanceViewController::tableViewSetSectionFolded(QVTableView *, qint64 section, bool folded)
{
    if (section < 0 || section >= m_shownGroups.size())
        return false;
    m_shownGroups[section].folded = folded;
    return true;
}

void QVDailyPerformanceViewController::tableViewDidFoldSection(QVTableView *, qint64, bool)
{
    // Folding changes the table's total height, which moves the panel's end and the statistics.
    layoutPage();
}

QVariant QVDailyPerformanceViewController::tableViewDataForRowAtIndexPath(QVTableView *, const QVIndexPath &path,
                                                                          int role)
{
    if (path.section() < 0 || path.section() >= m_shownGroups.size())
        return {};
    const Group &group = m_shownGroups[path.section()];
    // A section header has a text and nothing else; the other roles get an empty value.
    if (path.isSection())
        return role == Qt::DisplayRole ? QVariant(group.name) : QVariant();
    if (path.row() < 0 || path.row() >= group.tasks.size())
        return {};
    const Task &task = *group.tasks[path.row()];
    switch (role) {
    case Qt::DisplayRole:
        return task.title();
    case QVListRoles::ItemKindRole:
        return int(QVListRowKind::Task);
    case QVListRoles::RowOptionsRole: {
        QVRowOptions options;
        options.tableWidth = m_tasksTable ? m_tasksTable->width() : 0;
        options.boxType = listOwner;
        // The same grouping value is passed to taskRow below; keep the two equal.
        options.groupBy = 9;
        options.showDetail = false;
        options.showTodayButton = false;
        options.disableCheckBox = true;
        // The first and last row of a group carry the corner flags; a group with one task passes
        // both tests and gets all four.
        if (path.row() == 0)
            options.cornerStyle |= 1 | 2;
        if (path.row() == group.tasks.size() - 1)
            options.cornerStyle |= 4 | 8;
        options.cornerRadius = 3;
        return QVariant::fromValue(options);
    }
    case QVListRoles::RowDataRole:
        return QVariant::fromValue(QVListRowData::taskRow(task, listOwner, group.name, 9));
    default:
        return {};
    }
}

// ---- Window ----

void QVDailyPerformanceViewController::viewDidAppear(bool)
{
    layoutPage();
    // Invites typing when the day has no notes yet; resetDailyPerformance could not do so while
    // the page was hidden.
    if (m_record && m_record->notes().isEmpty())
        m_notes->setFocus(Qt::OtherFocusReason);
}

bool QVDailyPerformanceViewController::windowShouldClose()
{
    // The end of a review is held open until there is a rating or some notes. The record is enough
    // to judge by, since typed notes reach it at once. The page scrolls to the top because the
    // error tip sits above the notes box.
    if (m_setting == Setting::EndOfReview && m_record && m_record->rate() == 0 && m_record->notes().isEmpty()) {
        m_errorTip->show();
        QWidget *window = view()->window();
        window->raise();
        window->activateWindow();
        m_notes->setFocus(Qt::OtherFocusReason);
        scrollView()->verticalScrollBar()->setValue(0);
        return false;
    }
    saveNotesIfChanged();
    return true;
}

void QVDailyPerformanceViewController::windowWillClose()
{
    // Catches a close that was not asked about first; after a successful save in windowShouldClose
    // there is nothing left to write.
    saveNotesIfChanged();
}

// ---- Day paging ----

void QVDailyPerformanceViewController::showDay(const QVDate &day)
{
    // Must run before the record is replaced, or notes typed for the day being left would be lost.
    saveNotesIfChanged();
    m_currentDate = day;
    // A day without a stored record gives null, and the page shows the no-record text while
    // m_currentDate still allows paging on.
    resetDailyPerformance(loadRecordOfDay(day));
    Q_EMIT barsNeedRefresh();
}

DailyReviewPtr QVDailyPerformanceViewController::loadRecordOfDay(const QVDate &day)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    // Compared below as a day string, so the time within the day plays no part.
    const QString key = QVDailyFigures::performanceDateString(day);
    DailyReviewPtr record = database ? database->dbDailyReview().findByDateString(key) : nullptr;
    // Today's tasks are read as they are now, as the window's first page reads them.
    if (record && key == QVDailyFigures::performanceDateString(QVDate::now()))
        record = QVDailyFigures::reviewOfTodayAsItIs(record, QVDate::now());
    return record;
}

void QVDailyPerformanceViewController::showPreviousDay()
{
    if (m_setting != Setting::PerformanceWindow || m_currentDate.isNull())
        return;
    showDay(calendarDayFrom(m_currentDate, -1));
}

void QVDailyPerformanceViewController::showNextDay()
{
    // Paging forward stops at today; paging back has no such bound.
    if (m_setting != Setting::PerformanceWindow || m_currentDate.isNull() || isToday(m_currentDate))
        return;
    showDay(calendarDayFrom(m_currentDate, 1));
}

// ---- Bars ----

QStringList QVDailyPerformanceViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    if (toolbarIdentifier != QVToolbarIdentifierTop)
        return {};
    if (m_setting == Setting::EndOfReview)
        return {QVToolbarItemIdentifierTitleLabel};
    QStringList items{QVToolbarItemIdentifierSubTitleLabel, QVToolbarItemIdentifierTitleLabel};
    // Today's page leaves the next button out altogether, matching the stop in showNextDay.
    if (!isToday(m_currentDate))
        items << QVToolbarItemIdentifierTopBarNextButton;
    items << QVToolbarItemIdentifierTopBarPrevButton;
    return items;
}

std::optional<QVAttributedString> QVDailyPerformanceViewController::toolbarAttributedStringOfField(
    const QString &itemIdentifier)
{
    const KWTextAttributes style = QVMacAttributesHelper::dailyPlanTitleAttribute();
    if (itemIdentifier == QVToolbarItemIdentifierTitleLabel) {
        if (m_setting == Setting::EndOfReview)
            return style.attributedString(QVLocalizedString(lskey_my_performance_today));
        return style.attributedString(m_currentDate.stringWithFormat(QVSettings::getDateFormatYearMonthDay()));
    }
    if (itemIdentifier == QVToolbarItemIdentifierSubTitleLabel && m_setting == Setting::PerformanceWindow)
        return style.attributedString(QVLocalizedString(lskey_my_performance_on));
    return std::nullopt;
}

std::optional<bool> QVDailyPerformanceViewController::toolbarEnabledOfButton(const QString &itemIdentifier)
{
    if (itemIdentifier == QVToolbarItemIdentifierTopBarNextButton)
        return !isToday(m_currentDate);
    return true;
}

bool QVDailyPerformanceViewController::toolbarAnswers(QVToolbarAction action) const
{
    // Prev and next are claimed in the window setting only; the end-of-review step answers no bar
    // action.
    return m_setting == Setting::PerformanceWindow
        && (action == QVToolbarAction::ClickPrev || action == QVToolbarAction::ClickNext);
}

void QVDailyPerformanceViewController::toolbarDidClickPrevButton(QWidget *)
{
    showPreviousDay();
}

void QVDailyPerformanceViewController::toolbarDidClickNextButton(QWidget *)
{
    showNextDay();
}
