/*
 * Builds and drives the daily planning step: a quick input line, a Today table with one estimate
 * field beside each row, and a Next table that stays behind a button while Today has tasks.
 * loadView fills both tables from one item source, and this class then answers both tables'
 * delegate calls, using dataOf to tell them apart. A typed estimate goes onto the row's task and
 * into m_typedEstimates, and saveEditingTasks later writes it to the stored task. Actions on rows
 * first fetch the stored task through storedTask, then go through m_saveTask or m_changeState.
 * Layout is by hand and ordered: table heights first, then refreshBackgroundIfNeeded, then
 * updateDocumentViewHeight.
 */
#include "QVDailyPlanViewController.h"

#include "DailyPlanBox.h"
#include "KWButton.h"
#include "KWColor.h"
#include "KWNavigationController.h"
#include "KWUtilities.h"
#include "QVBizTask.h"
#include "QVBizTaskConvert.h"
#include "QVBizTaskState.h"
#include "QVDailyPlanActions.h"
#include "QVWindowContentFactory.h"
#include "QVDailyFigures.h"
#include "QVDailyPlanTitle.h"
#include "QVEditMessagePost.h"
#include "QVListCellDelegate.h"
#include "QVListCellLayouts.h"
#include "QVListHeaderDelegate.h"
#include "QVListRowData.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVSmartParser.h"
#include "QVStoreListItemSource.h"
#include "QVTableData.h"
#include "QVTableSectionInfo.h"
#include "QVTableView.h"
#include "Task.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace {

constexpr int kEstimateWidth = 128;
constexpr int kEstimateHeight = 25;
constexpr int kRowHeight = 36;
constexpr int kHeaderHeight = 47;

// The label is sized to its text before it is returned, because callers place it by its width and
// height and no layout would do that for them.
QLabel *styledLabel(const QString &text, const KWTextAttributes &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text keeps Qt from reading a text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.fontOr(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.foregroundColor.value_or(KWColor::colorFromRGB(0x333333)));
    label->setPalette(palette);
    label->adjustSize();
    return label;
}

// Needs a label that already has its final size. A label 100 wide in a span of 600 from 0 lands at
// x 250; one wider than the span sticks out equally on both sides.
void centreIn(QLabel *label, int left, int width, int top)
{
    label->move(left + (width - label->width()) / 2, top);
}

} // namespace

// Only the vertical offset of the given frame is kept, so a frame at (200, 40) of 600 by 500
// becomes (0, 40) with the same size. A null source is allowed: source() then falls back to the
// shared store.
QVDailyPlanViewController::QVDailyPlanViewController(QVPlanReviewHost *host, const QRect &frame,
                                                     const QVListItemSource *source)
    : m_host(host)
    , m_viewFrame(QRect(QPoint(0, frame.y()), frame.size()))
    , m_source(source)
    , m_saveTask([](const std::shared_ptr<Task> &task, QVItemEditDelegate *observer) {
        QVBizTask::sharedInstance().saveWithCheck(task, observer);
    })
    , m_changeState([](const std::shared_ptr<Task> &task, StateChange change, QVItemEditDelegate *observer) {
        QVBizTaskState &rules = QVBizTaskState::sharedInstance();
        // The last branch takes whatever is neither Complete nor Uncomplete, so a value added to
        // StateChange would trash the task unless it gets a branch of its own.
        if (change == StateChange::Complete)
            rules.completeWithCheck(task, observer);
        else if (change == StateChange::Uncomplete)
            rules.uncompleteWithCheck(task, observer);
        else
            rules.trashWithCheck(task, observer);
    })
    , m_workMinutes(&QVDailyFigures::durationOfDailyWork)
{
    view()->setGeometry(m_viewFrame);
}

QVDailyPlanViewController::~QVDailyPlanViewController()
{
    // The tables live in the view, which may have gone with its window before the step.
    if (!view())
        return;
    // The tables belong to the widget tree and can outlive this controller, so they must stop
    // calling it as their delegate.
    for (QVTableView *table : {m_todayTable, m_nextTable})
        if (table)
            table->setViewDelegate(nullptr);
}

void QVDailyPlanViewController::install()
{
    QVPlanReviewSteps::setLoadingMaker<QVDailyPlanViewController>(QVPlanReviewSteps::Step::DailyPlan);
}

// ---- Building the view ----

void QVDailyPlanViewController::loadView()
{
    if (m_loaded)
        return;
    // A second run would lay a second set of widgets over the first. The flag also tells
    // windowDidResize that the input and the scroll view exist.
    m_loaded = true;
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, KWColor::colorFromRGB(0xEEF0F2));
    root->setPalette(palette);
    const int w = root->width();

    m_input = new QVTaskInputView(QRect(10, 10, w - 20, 37), root);
    m_input->setViewDelegate(this);
    m_input->setPlaceholderString(QVLocalizedString(lskey_daily_plan_smartadd_placeholder));

    // Top margin, input height and gap add up to 57, the same offset windowDidResize uses; the two
    // have to change together.
    const int top = 10 + 37 + 10;
    m_scrollView = new QScrollArea(root);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setGeometry(0, top, w, root->height() - top);
    // The viewport paints no background itself, so the root's colour shows where the document does
    // not reach.
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_documentView = new QWidget;
    m_documentView->resize(w, m_scrollView->height());
    // The scroll area takes ownership of the document widget, which is why that is created without
    // a parent.
    m_scrollView->setWidget(m_documentView);
    // The scroll area leaves the document's size alone, so the scroll range is right only if
    // updateDocumentViewHeight runs after each change of layout.
    m_scrollView->setWidgetResizable(false);
    const int docWidth = w;

    KWTextAttributes noticeStyle;
    QFont bold;
    bold.setPixelSize(12);
    bold.setBold(true);
    noticeStyle.font = bold;
    noticeStyle.foregroundColor = KWColor::colorFromRGB(0x909090);
    // This label is a child of the root and not of the document, so it does not depend on the
    // document's height, which becomes 0 when there is nothing to show.
    m_emptyView = styledLabel(QStringLiteral("No task in Today or Next. Please add some first."), noticeStyle, root);
    m_emptyView->move(20, top);
    m_emptyView->hide();

    m_todayEmptyView = new QWidget(m_documentView);
    // The style sheet selects by this object name, so the dashed border stays on the container and
    // is not repeated on the labels inside it.
    m_todayEmptyView->setObjectName(QStringLiteral("todayEmptyView"));
    m_todayEmptyView->setGeometry(10, 48, docWidth - 20, 48);
    m_todayEmptyView->setStyleSheet(QStringLiteral("#todayEmptyView { border: 1px dashed #BEC1C5; border-radius: 3px;"
                                                   " background: rgba(0, 0, 0, 5); }"));
    {
        KWTextAttributes tip;
        QFont font;
        font.setPixelSize(14);
        tip.font = font;
        tip.foregroundColor = KWColor::colorFromRGB(0x808080);
        QLabel *first = styledLabel(QStringLiteral("Just click"), tip, m_todayEmptyView);
        auto *icon = new QLabel(m_todayEmptyView);
        icon->setPixmap(QIcon(QStringLiteral(":/images/icon-taskbar-nottoday.svg")).pixmap(16, 16));
        icon->resize(16, 16);
        QLabel *second = styledLabel(QStringLiteral("to get some to do from Next."), tip, m_todayEmptyView);
        // The sum covers both texts, the 16 pixel icon and two gaps of 15. With texts 60 and 190
        // wide the total is 296; in a view 580 wide the first text starts at 142, the icon at 217
        // and the second text at 248, which ends at 438 and leaves 142 on the right too.
        const int total = first->width() + second->width() + 16 + 30;
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1 before each gap
        // of 15 in the next two moves.
        first->move((m_todayEmptyView->width() - total) / 2, (48 - first->height()) / 2 - 1);
        icon->move(first->geometry().right() + 1 + 15, (48 - 16) / 2);
        second->move(icon->geometry().right() + 1 + 15, (48 - second->height()) / 2 - 1);
    }
    m_todayEmptyView->hide();

    m_todayTitleField = styledLabel(QVLocalizedString(lskey_date_today),
                                    QVMacAttributesHelper::dailyPlanTodayTitleAttribute(), m_documentView);
    centreIn(m_todayTitleField, 0, docWidth, 8);
    m_estimatedTimeField = styledLabel(QVLocalizedString(lskey_estimated_time),
                                       QVMacAttributesHelper::dailyPlanEstimiatedTimeTitleAttribute(), m_documentView);
    // The heading is centred over the 168 pixels to the right of the Today table, the same column
    // in which arrangeEstimatedTimeViews centres the fields.
    centreIn(m_estimatedTimeField, docWidth - 168, 168, 9);

    auto makeTable = [this](QVTableData &data) {
        auto *table = new QVTableView(m_documentView);
        table->setCellDelegate(new QVListCellDelegate(table));
        table->setHeaderDelegate(new QVListHeaderDelegate(table));
        table->setViewDelegate(this);
        connect(table, &QVTableView::rowDoubleClicked, this, [this] { doubleClicked(); });
        // Mouse events reach the viewport and not the table itself, so eventFilter has to be
        // installed there to see presses on the check box and the Today button.
        table->viewport()->installEventFilter(this);
        Q_UNUSED(data);
        return table;
    };
    m_todayData = m_source ? std::make_unique<QVTableData>(*m_source) : std::make_unique<QVTableData>();
    m_todayData->loadTodayTasksForPlan();
    m_todayTable = makeTable(*m_todayData);
    // Ten pixels on the left and 168 for the estimate column are taken off. With a document 600
    // wide the table is 422 wide and ends where the column begins, at 432.
    const int todayWidth = int(std::lround(float(docWidth - 178)));
    // The height starts at 0 and is set by fitTables below, once the rows are loaded.
    m_todayTable->setGeometry(10, 48, todayWidth, 0);

    m_nextData = m_source ? std::make_unique<QVTableData>(*m_source) : std::make_unique<QVTableData>();
    m_nextData->loadNextTasksForPlan();
    m_nextTitleField = styledLabel(QVLocalizedString(lskey_next), QVMacAttributesHelper::dailyPlanTodayTitleAttribute(),
                                   m_documentView);
    m_nextTable = makeTable(*m_nextData);
    m_nextTable->setGeometry(10, 0, docWidth - 20, 0);

    m_showNextButton = new KWButton(m_documentView);
    m_showNextButton->initDefaultStyle();
    const KWTextAttributes buttonStyle = QVMacAttributesHelper::dailyPlanTimePermitsButtonTitleAttribute();
    const QString permits = QVLocalizedString(lskey_time_permits);
    m_showNextButton->setAttributedTitle(permits, buttonStyle);
    m_showNextButton->setAttributedAlternateTitle(permits, buttonStyle);
    // The text width is rounded up before the padding, so a fraction of a pixel is never cut off:
    // 83.2 gives 84 + 110 = 194.
    m_showNextButton->resize(int(std::ceil(buttonStyle.size(permits).width())) + 110, 51);
    m_showNextButton->setCursor(Qt::PointingHandCursor);
    connect(m_showNextButton, &QAbstractButton::clicked, this, &QVDailyPlanViewController::showNextTasks);

    // The tables are fitted first because the fields are placed from the Today table's geometry,
    // and refreshBackgroundIfNeeded reads its bottom edge.
    fitTables();
    rebuildEstimateFields();

    // With tasks in both lists, Next waits behind the button. With Today empty the Next list is
    // open at once and there is no button. These flags are set before the two calls below, which
    // read them to place and measure things.
    const bool today = m_todayData->countOfFilteredItems() > 0;
    const bool next = m_nextData->countOfFilteredItems() > 0;
    m_nextTitleField->setVisible(!today);
    m_nextTable->setVisible(!today);
    m_showNextButton->setVisible(today && next);
    refreshBackgroundIfNeeded();
    updateDocumentViewHeight();
}

QVEstimatedTimeView *QVDailyPlanViewController::makeEstimateField(const std::shared_ptr<Task> &task)
{
    auto *field = new QVEstimatedTimeView(QRect(0, 0, kEstimateWidth, kEstimateHeight), m_documentView);
    field->setViewDelegate(this);
    // The limits of 8 hours and 59 minutes match the cap in showEstimate; changing one means
    // changing the other.
    field->setMaxHour(8);
    field->setMaxMinute(59);
    showEstimate(field, task);
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly, which matters for fields made after loadView.
    field->show();
    return field;
}

void QVDailyPlanViewController::showEstimate(QVEstimatedTimeView *field, const std::shared_ptr<Task> &task)
{
    // Estimates are cut to 539 minutes for display only: a task of 600 minutes shows 8:59 and
    // keeps its 600. A missing task shows 0:00.
    const qint64 estimate = task ? qint64(qMin<quint64>(task->estimatedTime(), 8 * 60 + 59)) : 0;
    // A field that already shows the value is left untouched.
    if (field->hour() * 60 + field->minute() == estimate)
        return;
    // 90 minutes splits into hour 1 and minute 30.
    field->setHour(estimate / 60);
    field->setMinute(estimate % 60);
}

// One field per Today row, in row order; a waiting task shows its typed estimate.
void QVDailyPlanViewController::rebuildEstimateFields()
{
    const qsizetype count = m_todayData->countOfFilteredItems();
    // Surplus fields go from the end, so the remaining ones keep their row numbers: five fields
    // for three rows lose the last two.
    while (m_estimatedTimeViews.size() > count)
        delete m_estimatedTimeViews.takeLast();
    for (qsizetype row = 0; row < count; ++row) {
        const std::shared_ptr<Task> task = todayTaskAt(row);
        // Rows are walked upwards, so the list is exactly one short here and appending puts the
        // new field at its row's index. The estimate callbacks depend on that, since they take a
        // field's index as its row.
        if (row == m_estimatedTimeViews.size()) {
            m_estimatedTimeViews.append(makeEstimateField(task));
            continue;
        }
        // Fields stay with their position and not with their task: when the order of rows changes,
        // each field just takes over the value of the task now in its row.
        showEstimate(m_estimatedTimeViews.at(row), task);
    }
    arrangeEstimatedTimeViews();
}

void QVDailyPlanViewController::arrangeEstimatedTimeViews()
{
    // Follows the sum in loadView: for a document 600 wide the table ends at 432, so the fields
    // span 452 to 580, centred in the 432 to 600 column under their heading.
    const int x = m_todayTable->geometry().right() + 1 + 20;
    int y = estimateFieldTop;
    for (QVEstimatedTimeView *field : std::as_const(m_estimatedTimeViews)) {
        field->move(x, y);
        // Fields follow each other every 38 pixels, the field height plus a gap of 13.
        y += kEstimateHeight + 13;
    }
}

void QVDailyPlanViewController::fitTables()
{
    fitTable(m_todayTable);
    fitTable(m_nextTable);
}

// Chooses what is visible from the two row counts and stacks the Next part below the Today part.
// It needs the tables fitted and the Next table and button already shown or hidden, and it does
// not change those two flags itself.
void QVDailyPlanViewController::refreshBackgroundIfNeeded()
{
    const qsizetype t = m_todayData->countOfFilteredItems();
    const qsizetype n = m_nextData->countOfFilteredItems();
    int below = m_todayTable->geometry().bottom() + 1;
    m_emptyView->setVisible(t == 0 && n == 0);
    m_todayEmptyView->setVisible(t == 0 && n > 0);
    m_todayTable->setVisible(t > 0);
    // With Today empty, the dashed hint takes the table's place. It occupies 48 to 96, so the
    // button goes to 144, the Next title to 120 and the Next table to 124.
    if (t == 0 && n > 0)
        below = m_todayEmptyView->geometry().bottom() + 1;
    m_showNextButton->move((view()->width() - m_showNextButton->width()) / 2, below + 48);
    centreIn(m_nextTitleField, 0, m_documentView->width(), below + 24);
    m_nextTable->move(10, below + 28);
    m_estimatedTimeField->setVisible(t > 0);
    // isVisible() is also false while a parent is not on screen yet, so during loadView the state
    // of the Next table has to settle whether the title shows.
    m_nextTitleField->setVisible(!m_showNextButton->isVisible() && n > 0 && !m_nextTable->isHidden());
    m_todayTitleField->setVisible(t > 0 || n > 0);
}

// The lowest part shown sets the height: the Next table, else the button, else the Today table.
// With none of them the document shrinks to 0.
void QVDailyPlanViewController::updateDocumentViewHeight()
{
    int height = 0;
    // isHidden() reports only an explicit hide, so the choice is also right while the window is
    // not on screen yet.
    if (m_nextData->countOfFilteredItems() > 0 && !m_nextTable->isHidden())
        height = m_nextTable->geometry().bottom() + 1 + 10;
    else if (!m_showNextButton->isHidden())
        height = m_showNextButton->geometry().bottom() + 1 + 48;
    else if (m_todayData->countOfFilteredItems() > 0 && !m_todayTable->isHidden())
        height = m_todayTable->geometry().bottom() + 1 + 10;
    m_documentView->resize(m_documentView->width(), height);
}

void QVDailyPlanViewController::showNextTasks()
{
    m_nextTitleField->show();
    m_nextTable->show();
    m_showNextButton->hide();
    // Runs after the three changes above because placement and height are worked out from those
    // flags.
    refreshBackgroundIfNeeded();
    updateDocumentViewHeight();
}

// ---- Appearing and going ----

void QVDailyPlanViewController::viewDidAppear(bool)
{
    if (!m_estimatedTimeViews.isEmpty())
        m_estimatedTimeViews.first()->makeForFirstResponder();
}

void QVDailyPlanViewController::windowWillClose()
{
    saveEditingTasks();
}

void QVDailyPlanViewController::windowDidResize()
{
    // Without a parent the view keeps its present geometry.
    const QRect frame = view()->parentWidget() ? view()->parentWidget()->rect() : view()->geometry();
    view()->setGeometry(frame);
    if (!m_loaded)
        return;
    m_input->setGeometry(10, 10, frame.width() - 20, 37);
    m_scrollView->setGeometry(0, 57, frame.width(), frame.height() - 57);
}

// Called both for Done and when the window closes. The list is emptied on the way in, so closing
// after Done saves nothing twice.
void QVDailyPlanViewController::saveEditingTasks()
{
    // Each typed estimate goes onto its task as stored now (a task gone meanwhile is left gone).
    // Saving reports back (the upkeep may change the list): the waiting estimates are taken first.
    const QList<TypedEstimate> waiting = std::exchange(m_typedEstimates, {});
    for (const TypedEstimate &typed : waiting) {
        const std::shared_ptr<Task> task = source().taskById(typed.uuid, typed.repeatNo);
        if (!task || task->deleted().isValid())
            continue;
        task->setEstimatedTime(typed.minutes);
        m_saveTask(task, this);
    }
}

// ---- Bars ----

qsizetype QVDailyPlanViewController::taskCount() const
{
    // Either data object may still be null, because the bars can ask before loadView has run; that
    // counts as 0.
    return (m_todayData ? m_todayData->countOfFilteredItems() : 0) + (m_nextData ? m_nextData->countOfFilteredItems() : 0);
}

// Adds up Today only, from the tasks' own estimates and not from the fields, so a task of 600
// minutes counts in full although its field shows 8:59.
qint64 QVDailyPlanViewController::totalEstimate() const
{
    qint64 total = 0;
    if (m_todayData)
        for (const QVObjectPtr &item : m_todayData->filteredItems())
            if (const auto task = std::dynamic_pointer_cast<Task>(item))
                total += qint64(task->estimatedTime());
    return total;
}

QStringList QVDailyPlanViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    if (toolbarIdentifier == QVToolbarIdentifierTop)
        return {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierDone};
    return {};
}

std::optional<bool> QVDailyPlanViewController::toolbarEnabledOfButton(const QString &itemIdentifier)
{
    // Tasks in either list are enough to enable Done. The dimming in toolbarAlphaOfButton tests
    // the same count and has to stay in step.
    return itemIdentifier == QVToolbarItemIdentifierDone ? taskCount() > 0 : true;
}

std::optional<double> QVDailyPlanViewController::toolbarAlphaOfButton(const QString &itemIdentifier)
{
    return itemIdentifier == QVToolbarItemIdentifierDone && taskCount() == 0 ? 0.4 : 1.0;
}

std::optional<QVAttributedString> QVDailyPlanViewController::toolbarAttributedStringOfField(const QString &)
{
    // The total already includes estimates not yet saved, because typing writes them onto the
    // row's task.
    return QVDailyPlanTitle::title(m_workMinutes(), totalEstimate(), isLanguageEnglish());
}

void QVDailyPlanViewController::toolbarDidClickDoneButton(QWidget *)
{
    saveEditingTasks();
}

void QVDailyPlanViewController::refreshBars()
{
    if (!m_host)
        return;
    KWNavigationController *stack = m_host->navigationController();
    // Another pane may have been pushed over this one, so the refresh is asked for whichever
    // controller is on top of the stack.
    m_host->refreshToolbarButtons(stack ? stack->topViewController() : this);
}

// ---- Estimates ----

std::shared_ptr<Task> QVDailyPlanViewController::todayTaskAt(qsizetype row) const
{
    return std::dynamic_pointer_cast<Task>(m_todayData->itemAtIndexPath(QVIndexPath(0, row)));
}

bool QVDailyPlanViewController::TypedEstimate::isFor(const Task &task) const
{
    // Both values have to match, so entries that share a uuid but differ in repeatNo keep separate
    // estimates.
    return task.uuid() == uuid && task.repeatNo() == repeatNo;
}

void QVDailyPlanViewController::estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64 hour, qint64 minute)
{
    // The field's place in the list is its row number; a field not in the list is ignored.
    const qsizetype row = m_estimatedTimeViews.indexOf(view);
    const std::shared_ptr<Task> task = row < 0 ? nullptr : todayTaskAt(row);
    if (!task)
        return;
    // The row's copy shows it (the title's total); the waiting estimate keeps it for Done.
    const quint64 minutes = quint64(qMax<qint64>(0, hour * 60 + minute));
    // Clamping at 0 comes before the unsigned conversion, where a negative value would turn into a
    // huge one. 1 hour 30 is stored as 90.
    task->setEstimatedTime(minutes);
    const auto waiting = std::find_if(m_typedEstimates.begin(), m_typedEstimates.end(),
                                      [&task](const TypedEstimate &typed) { return typed.isFor(*task); });
    // Each task has at most one waiting entry: typing 30 and then 45 leaves a single entry with
    // 45.
    if (waiting != m_typedEstimates.end())
        waiting->minutes = minutes;
    else
        m_typedEstimates.append({task->uuid(), task->repeatNo(), minutes});
    refreshBars();
}

void QVDailyPlanViewController::estimatedTimeViewBecomeFirstResponder(QVEstimatedTimeView *view)
{
    const qsizetype row = m_estimatedTimeViews.indexOf(view);
    if (row < 0)
        return;
    // The row is selected while its field has the focus and deselected when the field loses it,
    // which shows which task the estimate is for.
    m_todayTable->selectRowAtIndexPath(QVIndexPath(0, row));
    m_scrollView->ensureWidgetVisible(view);
}

void QVDailyPlanViewController::estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view)
{
    const qsizetype row = m_estimatedTimeViews.indexOf(view);
    if (row >= 0)
        m_todayTable->deselectRowAtIndexPath(QVIndexPath(0, row));
}

// ---- Quick input ----

void QVDailyPlanViewController::taskInputViewDidInputString(QVTaskInputView *view, const QString &text)
{
    if (text.isEmpty())
        return;
    const QVSmartTaskData data = QVSmartParser::sharedParser().parser(text);
    const std::shared_ptr<Task> task = QVBizTaskConvert::sharedInstance().makeTaskFromTaskData(data, this);
    // On failure the typed line is handed back to the input view, so the user can correct it and
    // need not type it again.
    if (!QVLogProcessError(task)) {
        if (view)
            view->putBackNotUnderstoodLine(text);
        return;
    }
    // A line without a date plans the task for today.
    if (task->startAt().isNull()) {
        // A task that already has a start keeps it, and keeps its all-day setting and attribute as
        // converted.
        task->setAllday(true);
        task->setStartAt(QVDate::today());
        task->setAttribute(QVTaskAttributePlan);
    }
    m_saveTask(task, this);
}

// ---- Tables ----

const QVListItemSource &QVDailyPlanViewController::source() const
{
    return m_source ? *m_source : QVStoreListItemSource::shared();
}

// The null test on the view is needed: before loadView has made the tables, a null view could
// equal a null member. Callers have to handle a null result.
QVTableData *QVDailyPlanViewController::dataOf(const QVTableView *view) const
{
    if (view && view == m_todayTable)
        return m_todayData.get();
    if (view && view == m_nextTable)
        return m_nextData.get();
    return nullptr;
}

std::optional<bool> QVDailyPlanViewController::isGroupedTableView(QVTableView *view)
{
    QVTableData *data = dataOf(view);
    return data ? std::optional<bool>(data->isGrouped()) : std::nullopt;
}

std::optional<qint64> QVDailyPlanViewController::numberOfSectionsInTableView(QVTableView *view)
{
    QVTableData *data = dataOf(view);
    return data ? std::optional<qint64>(data->numberOfGroups()) : std::optional<qint64>(0);
}

std::optional<qint64> QVDailyPlanViewController::tableViewNumberOfRowsInSection(QVTableView *view, qint64 section)
{
    QVTableData *data = dataOf(view);
    if (!data)
        return 0;
    // Without groups the whole filtered list is one section, and the section number is not looked
    // at.
    if (!data->isGrouped())
        return data->countOfFilteredItems();
    const std::optional<QString> key = data->groupKeyAtIndex(section);
    if (!key || !data->isGroupOpen(*key))
        return 0;
    const qsizetype count = data->numberOfItemInGroup(section);
    // An open group of 4 items limited to one reports 1, an empty one still reports 0. A folded
    // group has already returned 0 above.
    return data->showOnlyOneInGroup(*key) && count > 0 ? 1 : count;
}

std::optional<double> QVDailyPlanViewController::tableViewHeightForHeaderInSection(QVTableView *view, qint64)
{
    // Only the Next table has room for section headers; in Today they take no height.
    return view == m_nextTable ? kHeaderHeight : 0;
}

QVariant QVDailyPlanViewController::tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role)
{
    QVTableData *data = dataOf(view);
    if (!data)
        return {};
    const QString key = data->groupKeyAtIndex(path.section()).value_or(QString());
    // A path to a section carries just its group key as text; the other roles apply to task rows.
    if (path.isSection())
        return role == Qt::DisplayRole ? QVariant(key) : QVariant();
    const auto task = std::dynamic_pointer_cast<Task>(data->itemAtIndexPath(path));
    if (!task) {
        QVLogAssert(QStringLiteral("QuorvaTableViewController::cellForRowAtIndexPath: Unknown item:%1 at indexpath:%2")
                        .arg(data->itemAtIndexPath(path) ? data->itemAtIndexPath(path)->description() : QString(),
                             QStringLiteral("%1-%2").arg(path.section()).arg(path.row())));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return task->title();
    case QVListRoles::ItemKindRole:
        return int(QVListRowKind::Task);
    case QVListRoles::RowOptionsRole: {
        QVRowOptions options;
        options.tableWidth = view->width();
        options.boxType = data->ownerBoxType();
        options.groupBy = data->groupType();
        options.showDetail = true;
        options.showTodayButton = true;
        // The corner style depends on where the row sits in its section, so it is worked out for
        // each path.
        options.cornerStyle = view->sections().cornerStyle(path);
        options.cornerRadius = 3;
        return QVariant::fromValue(options);
    }
    case QVListRoles::RowDataRole:
        return QVariant::fromValue(QVListRowData::taskRow(*task, data->ownerBoxType(), key, data->groupType()));
    default:
        return {};
    }
}

void QVDailyPlanViewController::tableViewDidSelectRowAtIndexPath(QVTableView *view, const QVIndexPath &)
{
    // At most one table has a selection.
    QVTableView *other = view == m_todayTable ? m_nextTable : m_todayTable;
    if (other)
        other->clearSelection();
}

bool QVDailyPlanViewController::tableViewIsSectionFolded(QVTableView *view, qint64 section)
{
    QVTableData *data = dataOf(view);
    const std::optional<QString> key = data ? data->groupKeyAtIndex(section) : std::nullopt;
    return key && !data->isGroupOpen(*key);
}

bool QVDailyPlanViewController::tableViewSetSectionFolded(QVTableView *view, qint64 section, bool folded)
{
    // Only the Next table can be folded; a request for the Today table returns false.
    QVTableData *data = view == m_nextTable ? m_nextData.get() : nullptr;
    const std::optional<QString> key = data ? data->groupKeyAtIndex(section) : std::nullopt;
    if (!key)
        return false;
    if (const std::shared_ptr<QVTableSectionInfo> info = data->sectionInfoForGroup(*key))
        info->setOpen(!folded);
    return true;
}

void QVDailyPlanViewController::tableViewDidFoldSection(QVTableView *, qint64, bool)
{
    // Folding changes the number of rows reported, so the table's height has to be fitted before
    // the document's height is taken from it.
    fitTables();
    updateDocumentViewHeight();
}

std::optional<qint64> QVDailyPlanViewController::tableViewCountOfItemsInSection(QVTableView *view, qint64 section)
{
    QVTableData *data = dataOf(view);
    return data ? std::optional<qint64>(data->numberOfItemInGroup(section)) : std::nullopt;
}

// ---- Actions on tasks ----

bool QVDailyPlanViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the second press of a quick pair as a double click, so both count; otherwise every
    // other fast click on a check box would be lost.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    for (QVTableView *table : {m_todayTable, m_nextTable}) {
        if (!press || !table || watched != table->viewport())
            continue;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const std::optional<QVIndexPath> path = table->indexPathAt(mouse->position().toPoint());
        // Other buttons, presses beside the rows and presses on headers leave the loop and go on
        // to the base class.
        if (mouse->button() != Qt::LeftButton || !path || path->isSection())
            break;
        // The layout comes from the cell delegate for this very row, so the areas tested are those
        // of its own cell layout.
        const QVCellLayout layout = QVListCellDelegate::layoutOfRow(table, this, *path);
        const auto task = std::dynamic_pointer_cast<Task>(dataOf(table)->itemAtIndexPath(*path));
        switch (layout.hitTest(mouse->position())) {
        case QVCellElementKind::CheckBox:
            table->setPressedSpotPosition(mouse->position().toPoint());   // shown pressed while held
            toggleCompletion(task);
            // Returning true keeps the press from the table, so a click on the check box does not
            // also select the row or open the task.
            return true;
        case QVCellElementKind::TodayButton:
            table->setPressedSpotPosition(mouse->position().toPoint());
            taskCellClickTodayButton(task);
            return true;
        default:
            break;
        }
    }
    return KWViewController::eventFilter(watched, event);
}

void QVDailyPlanViewController::taskCellClickTodayButton(const std::shared_ptr<Task> &task)
{
    const std::shared_ptr<Task> stored = storedTask(task);
    if (!stored)
        return;
    // Moved to another box elsewhere: the click asked for what is no longer so.
    if (stored->getBoxType(false) != task->getBoxType(false)) {
        // Nothing is toggled in this case; the stored task is only passed to updateTask.
        updateTask(stored);
        return;
    }
    QVDailyPlanActions::toggleToday(*stored);
    m_saveTask(stored, this);
}

void QVDailyPlanViewController::toggleCompletion(const std::shared_ptr<Task> &task)
{
    const std::shared_ptr<Task> stored = storedTask(task);
    if (!stored)
        return;
    // The box asks for the state the row does not show; a task in it already (changed elsewhere)
    // keeps its completion time.
    const bool complete = task->completed().isNull();
    // If the row shows an open task, complete is true. A stored task still open gives true == true
    // and is completed; one already completed gives false == true and is left alone, with only
    // updateTask below being run.
    if (stored->completed().isNull() == complete)
        m_changeState(stored, complete ? StateChange::Complete : StateChange::Uncomplete, this);
    updateTask(stored);
}

// Takes the first table that has a selection, Today before Next, and stops there. tableOut is
// written only if such a table exists, so callers must start it at null.
QList<std::shared_ptr<Task>> QVDailyPlanViewController::selectedTasks(QVTableView **tableOut) const
{
    QList<std::shared_ptr<Task>> tasks;
    for (QVTableView *table : {m_todayTable, m_nextTable}) {
        if (!table || table->selectedRowIndexPaths().isEmpty())
            continue;
        // Shared pointers are collected and not paths, so callers can go on using the list while
        // their changes move or remove rows.
        for (const QVIndexPath &path : table->selectedRowIndexPaths())
            if (auto task = std::dynamic_pointer_cast<Task>(dataOf(table)->itemAtIndexPath(path)))
                tasks.append(std::move(task));
        if (tableOut)
            *tableOut = table;
        break;
    }
    return tasks;
}

// Works from the selection and not from a clicked position, which lets the blank key use it as
// well. Without a selected task or a navigation stack nothing happens.
void QVDailyPlanViewController::doubleClicked()
{
    std::shared_ptr<Task> task;
    for (QVTableView *table : {m_todayTable, m_nextTable}) {
        const std::optional<QVIndexPath> path = table ? table->selectedRowIndex() : std::nullopt;
        if (path) {
            task = std::dynamic_pointer_cast<Task>(dataOf(table)->itemAtIndexPath(*path));
            break;
        }
    }
    KWNavigationController *stack = m_host ? m_host->navigationController() : navigationController();
    if (!task || !stack)
        return;
    // The pane gets the task as stored now, not the row's copy; if it no longer exists, no pane
    // opens.
    task = storedTask(task);
    if (!task)
        return;
    KWViewControllerPtr pane = QVWindowContentFactory::current().makeTaskPane(task, view()->rect(), this,
                                                                             std::make_shared<DailyPlanBox>());
    if (pane)
        stack->pushViewController(pane, false);
}

void QVDailyPlanViewController::tableViewDeleteKeyPressed(QVTableView *)
{
    const QList<std::shared_ptr<Task>> tasks = selectedTasks();
    // The selection was copied beforehand, so trashing one task cannot disturb the walk over the
    // rest.
    for (const std::shared_ptr<Task> &task : tasks)
        if (const std::shared_ptr<Task> stored = storedTask(task))
            m_changeState(stored, StateChange::Trash, this);
    refreshBackgroundIfNeeded();
    updateDocumentViewHeight();
}

void QVDailyPlanViewController::tableViewPKeyPressed(QVTableView *)
{
    QVTableView *table = nullptr;
    const QList<std::shared_ptr<Task>> tasks = selectedTasks(&table);
    QList<std::shared_ptr<Task>> placed;
    for (const std::shared_ptr<Task> &shown : tasks) {
        const std::shared_ptr<Task> task = storedTask(shown);
        // Tasks that are gone or not editable are skipped and are also left out of the selection
        // made at the end.
        if (!task || !task->isEditable())
            continue;
        task->setPriority(QVDailyPlanActions::nextPriority(qint32(task->priority())));
        m_saveTask(task, this);
        updateTask(task);
        placed.append(task);
    }
    if (!table)
        return;
    QList<QVIndexPath> paths;
    // Paths are looked up only after all tasks are updated, since a new priority may move rows. A
    // task no longer in this table has no path and is dropped.
    for (const std::shared_ptr<Task> &task : std::as_const(placed))
        if (const std::optional<QVIndexPath> path = dataOf(table)->indexPathOfItem(task))
            paths.append(*path);
    if (!paths.isEmpty())
        table->selectRowsWithIndexPaths(paths);
}

void QVDailyPlanViewController::tableViewEnterKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path)
{
    QVTableData *data = dataOf(view);
    // Uses the path given by the table and not the selection, and again switches to the stored
    // task before editing.
    const auto task = data ? storedTask(std::dynamic_pointer_cast<Task>(data->itemAtIndexPath(path))) : nullptr;
    if (task)
        showTaskEditorForTask(task);
}

void QVDailyPlanViewController::tableViewBlankKeyPressedOnRowAtIndexPath(QVTableView *, const QVIndexPath &)
{
    doubleClicked();
}
