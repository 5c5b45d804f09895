/*
 * Turns a line typed into the quick-add window into a stored task. Each edit goes through
 * controlTextDidChange, which opens or closes the completion list; Return goes through the event
 * filter to addNewTaskWithString, which checks the session and the length, builds the task in
 * getTaskFromInput and saves it. These steps share m_saveInfo, the message to show, and
 * m_saveFailed, which keeps the window open. The controller also works without a window, so the
 * adding path tests its widgets for null. The help panel and the result line change the window's
 * fixed height.
 */
#include "SmartAddWindowController.h"

#include "Context.h"
#include "KWFont.h"
#include "KXTokenFieldController.h"
#include "Project.h"
#include "QVBizContext.h"
#include "QVBizProject.h"
#include "QVBizTag.h"
#include "QVBizTask.h"
#include "QVChangeBroadcast.h"
#include "QVDatabase.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVLengthLimits.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVQuickAddLimit.h"
#include "QVSmartAddPlacement.h"
#include "QVSmartParser.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"
#include "Tag.h"
#include "Task.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringListModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The window's layout, in pixels: the field row at the top, the help panel right under it when
// shown, the result line under both while it shows a result.
constexpr int windowWidth = 760;
constexpr int topMargin = 14;
constexpr int sideMargin = 14;
constexpr int bottomMargin = 10;
constexpr int rowGap = 6;
constexpr int fieldHeight = 30;
constexpr int labelRowHeight = 20;
constexpr int collapsedHeight = topMargin + fieldHeight + bottomMargin;
// setResultLineShown resizes the window by resultLineHeight, while the layout takes the row and
// the gap above it. The two must agree, or the other rows would shift when the line appears.
static_assert(SmartAddWindowController::resultLineHeight == rowGap + labelRowHeight);

// A help table: one line a row, every text whole (the columns take the width of their longest
// text, the window widens if need be), no selection, no scrolling.
QTableWidget *helpTable(const QStringList &left, const QStringList &right, QWidget *parent)
{
    auto *table = new QTableWidget(int(right.size()), 2, parent);
    table->setFont(KWFont12());
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(table->font()).height() + 6);
    for (int row = 0; row < right.size(); ++row) {
        // value() gives an empty text past the end of a list, so `right` alone sets the number of
        // rows.
        table->setItem(row, 0, new QTableWidgetItem(left.value(row)));
        table->setItem(row, 1, new QTableWidgetItem(right.value(row)));
    }
    // The first column as wide as its longest text, the second takes the rest.
    QHeaderView *header = table->horizontalHeader();
    // Without this the style's minimum section width could make a narrow first column wider than
    // its text.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the cast
    // to the base class.
    header->resizeSection(0, static_cast<QAbstractItemView *>(table)->sizeHintForColumn(0));
    header->setStretchLastSection(true);
    return table;
}

// The width a help table needs to show every row on one line.
int oneLineWidth(const QAbstractItemView *table)
{
    return table->sizeHintForColumn(0) + table->sizeHintForColumn(1);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(KWFont::boldSystemFontOfSize(12));
    return label;
}
} // namespace

SmartAddWindowController::SmartAddWindowController(bool withWindow, QObject *parent)
    : QObject(parent)
{
    // The default test for a usable session. addNewTaskWithString calls it for each line, and an
    // empty function there counts as no session.
    m_sessionCheck = [] { return QVUserAccount::hasLoggedIn() && QVDatabase::current() != nullptr; };
    if (withWindow)
        buildWindow();
}

SmartAddWindowController::~SmartAddWindowController()
{
    // The window is created without a parent, so no Qt parent deletes it; its child widgets go
    // with it.
    delete m_window.data();
}

void SmartAddWindowController::buildWindow()
{
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setWindowTitle(QVLocalizedString(lskey_sa_window_title));
    m_window->setObjectName(QStringLiteral("SmartAddWindow"));

    auto *column = new QVBoxLayout(m_window);
    column->setContentsMargins(sideMargin, topMargin, sideMargin, bottomMargin);
    column->setSpacing(rowGap);
    auto *row = new QHBoxLayout;
    m_inputTextField = new QLineEdit(m_window);
    m_inputTextField->setFont(KWFont14());
    m_inputTextField->setFixedHeight(fieldHeight);
    // One character over the quick-add limit: a longer line is refused for its length on Return,
    // never stored cut short.
    m_inputTextField->setMaxLength(int(QVQuickAddMaximumLength + 1));
    // The field's filter takes the keys before the line edit does; the window's filter sees it
    // being shown and activated. Both arrive in the same eventFilter, which tells them apart by
    // `watched`.
    m_inputTextField->installEventFilter(this);
    m_window->installEventFilter(this);
    m_tableViewWindow = KXTokenFieldController::newCompletionPanel(m_window, &m_tableView);
    m_listModel = new QStringListModel(this);
    m_tableView->setModel(m_listModel);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // textEdited is not emitted for setText, so a line set from code opens no completion list by
    // itself.
    connect(m_inputTextField, &QLineEdit::textEdited, this, &SmartAddWindowController::controlTextDidChange);
    row->addWidget(m_inputTextField, 1);
    m_helpButton = new QPushButton(QStringLiteral("?"), m_window);
    m_helpButton->setFont(KWFont::boldSystemFontOfSize(14));
    m_helpButton->setFixedSize(fieldHeight, fieldHeight);
    m_helpButton->setCheckable(false);
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    connect(m_helpButton, &QPushButton::clicked, this, &SmartAddWindowController::helpButtonPressed);
    row->addWidget(m_helpButton);
    column->addLayout(row);

    // The help panel: the markers and the date forms, side by side, each column as wide as its
    // texts need.
    m_helpPanel = new QWidget(m_window);
    // The column layout adds rowGap above the panel, so showing it takes helpPanelHeight in all,
    // which is exactly what helpButtonPressed adds to the window.
    m_helpPanel->setFixedHeight(helpPanelHeight - rowGap);
    auto *help = new QGridLayout(m_helpPanel);
    help->setContentsMargins(0, 0, 0, 0);
    help->setHorizontalSpacing(16);
    help->setVerticalSpacing(4);
    QStringList shortCuts, shortCutsTips;
    const char *const markers[][2] = {{"sa_shortcut_time", "sa_tip_time"},
                                      {"sa_shortcut_project", "sa_tip_project"},
                                      {"sa_shortcut_new_project", "sa_tip_new_project"},
                                      {"sa_shortcut_context", "sa_tip_context"},
                                      {"sa_shortcut_priority", "sa_tip_priority"},
                                      {"sa_shortcut_tag", "sa_tip_tag"}};
    for (const auto &marker : markers) {
        shortCuts.append(QVLocalizedString(marker[0]));
        shortCutsTips.append(QVLocalizedString(marker[1]));
    }
    const QStringList dateFormats = {QVLocalizedString("sa_format_start_time"),
                                     QVLocalizedString("sa_format_deadline_time"),
                                     QVLocalizedString("sa_format_start_and_deadline")};
    const QStringList dateFormatsTips = {QStringLiteral("mmdd yyyymmdd"), QStringLiteral("-mmdd -yyyymmdd"),
                                         QStringLiteral("mmdd-mmdd yyyymmdd-yyyymmdd")};
    help->addWidget(caption(QVLocalizedString("sa_shortcut_label"), m_helpPanel), 0, 0);
    help->addWidget(caption(QVLocalizedString("sa_date_format_label"), m_helpPanel), 0, 1);
    m_shortCutsTable = helpTable(shortCuts, shortCutsTips, m_helpPanel);
    m_dateFormatsTable = helpTable(dateFormats, dateFormatsTips, m_helpPanel);
    help->addWidget(m_shortCutsTable, 1, 0);
    auto *dates = new QVBoxLayout;
    dates->setSpacing(4);
    dates->addWidget(m_dateFormatsTable, 1);
    auto *sample = new QLabel(QVLocalizedString("sa_sample_label") + QStringLiteral(": ")
                                  + QStringLiteral("Call Bob @phone #Home ^tomorrow !!"),
                              m_helpPanel);
    sample->setFont(KWFont12());
    dates->addWidget(sample);
    help->addLayout(dates, 1, 1);
    help->setRowStretch(1, 1);
    const int markersWidth = oneLineWidth(m_shortCutsTable);
    const int datesWidth = oneLineWidth(m_dateFormatsTable);
    help->setColumnMinimumWidth(0, markersWidth);
    help->setColumnMinimumWidth(1, datesWidth);
    // The needed widths serve as stretch factors too, so spare room is shared in proportion to
    // what each table needs.
    help->setColumnStretch(0, markersWidth);
    help->setColumnStretch(1, datesWidth);
    m_helpPanel->hide();
    column->addWidget(m_helpPanel);

    m_saveInfoLabel = new QLabel(m_window);
    m_saveInfoLabel->setTextFormat(Qt::PlainText);   // names a project or context by its title
    m_saveInfoLabel->setFont(KWFont12());
    m_saveInfoLabel->setStyleSheet(QStringLiteral("color: #3C6E9F;"));
    m_saveInfoLabel->hide();
    auto *labelRow = new QWidget(m_window);
    labelRow->setFixedHeight(labelRowHeight);
    auto *labelLayout = new QHBoxLayout(labelRow);
    labelLayout->setContentsMargins(2, 0, 0, 0);
    labelLayout->addWidget(m_saveInfoLabel);
    m_saveInfoLabel->setParent(labelRow);
    column->addWidget(labelRow);
    // A hidden row takes no room in the layout, which lets the window start at collapsedHeight (14
    // + 30 + 10 = 54). setResultLineShown later shows the row and adds its height.
    labelRow->hide();
    m_resultLine = labelRow;
    column->addStretch(1);

    // Wider than usual where the help texts need it.
    const int helpWidth = 2 * sideMargin + markersWidth + help->horizontalSpacing() + datesWidth;
    // If the tables need 300 and 480 pixels, the help takes 28 + 300 + 16 + 480 = 824 and the
    // window is 824 wide; below 760 the usual width holds. The width is settled here, as later
    // resizing changes the height alone.
    m_window->setFixedSize(qMax(windowWidth, helpWidth), collapsedHeight);
}

bool SmartAddWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again with the line kept from before: once the window has the keyboard the line is
    // selected, so what is typed next replaces it rather than running on from its end.
    if (watched == m_window && event->type() == QEvent::Show)
        m_selectKeptLine = true;
    if (watched == m_window && event->type() == QEvent::WindowActivate && m_selectKeptLine && m_inputTextField) {
        m_selectKeptLine = false;
        if (!m_inputTextField->text().isEmpty())
            m_inputTextField->selectAll();
    }
    if (watched == m_inputTextField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // An open list gets the keys first, so Return completes an entry instead of adding the
        // task, and Escape closes the list instead of the window. Keys it does not use carry on to
        // the tests below and then to the field.
        if (m_tableViewWindow && m_tableViewWindow->isVisible() && doCompletionKey(key->key()))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return insertNewline(key->modifiers().testFlag(Qt::ShiftModifier));
        // Escape puts the window away; the line stays for the next showing.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            closeWindow();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SmartAddWindowController::controlTextDidChange()
{
    // The flag keeps this method from being entered again while it rewrites the line itself.
    if (m_completePosting || !m_inputTextField)
        return;
    m_completePosting = true;
    if (const auto blanked = QVSmartAddCompletion::withLeadingBlank(m_inputTextField->text())) {
        const int caret = m_inputTextField->cursorPosition();
        m_inputTextField->setText(*blanked);
        // setText moves the caret to the end, so it is put back where the user had it, one further
        // on for the blank inserted in front.
        m_inputTextField->setCursorPosition(caret + 1);
    }
    // Text after the caret is left out, so a marker is completed where the user is typing even
    // when more of the line follows.
    analyzeCurrentInputProperty(m_inputTextField->text().left(m_inputTextField->cursorPosition()));
    m_completePosting = false;
}

void SmartAddWindowController::analyzeCurrentInputProperty(const QString &textUpToCaret)
{
    // Without a supplied function the names are gathered anew at every edit, so a project or tag
    // added in the meantime can be offered and the date words follow the current day.
    const QVSmartAddCompletion::Names names = m_completionNames ? m_completionNames()
                                                                : QVSmartAddCompletion::currentNames(QDate::currentDate());
    const auto match = QVSmartAddCompletion::analyze(textUpToCaret, names);
    if (!match) {
        toggleListTable(true);
        return;
    }
    // Kept for doCompletionKey, which needs the location and the list of the same match to work
    // out the missing part of the chosen entry.
    m_propertyLocation = match->propertyLocation;
    m_list = match->list;
    m_listModel->setStringList(m_list);
    toggleListTable(false);
}

void SmartAddWindowController::toggleListTable(bool hide)
{
    if (!m_tableViewWindow)
        return;
    if (hide) {
        m_tableViewWindow->hide();
        return;
    }
    // The list's top left corner at the caret, level with the field's lower edge.
    const QRect caret = m_inputTextField->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QSize size = KXTokenFieldController::listSize(m_list, KXTokenFieldController::DefaultMaxCompletionWidth);
    m_tableViewWindow->setGeometry(QRect(m_inputTextField->mapToGlobal(QPoint(caret.left(), m_inputTextField->height())), size));
    m_tableView->setGeometry(QRect(QPoint(0, 0), size));
    m_tableViewWindow->show();
    m_tableViewWindow->raise();
    // The first entry is selected at every refresh, so Return takes it at once without an arrow
    // key.
    selectRow(0);
}

void SmartAddWindowController::selectRow(int row)
{
    m_tableView->selectRow(row);
    m_tableView->scrollTo(m_listModel->index(row));
}

// Handles a key while the list is open and returns true if the key is used up. Letters and the
// other keys give false, so typing goes on in the field and narrows the list through the next
// edit.
bool SmartAddWindowController::doCompletionKey(int key)
{
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    const int count = int(m_list.size());
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a selection row is -1, and nothing is inserted; the key is used up all the same.
        if (row >= 0 && row < count) {
            m_inputTextField->insert(QVSmartAddCompletion::insertion(m_list[row], m_inputTextField->cursorPosition(), m_propertyLocation));
            // The completed line is analyzed again. After " @phone " the rest "phone " ends in a
            // blank, so the list closes unless a context such as "phone calls" still goes on from
            // there.
            controlTextDidChange();
        }
        return true;   // only completes, never adds the task
    case Qt::Key_Escape:
        toggleListTable(true);
        return true;
    case Qt::Key_Up:
        selectRow(QVSmartAddCompletion::rowAbove(row, count));
        return true;
    case Qt::Key_Down:
        selectRow(QVSmartAddCompletion::rowBelow(row, count));
        return true;
    default:
        return false;
    }
}

// Adds the line and, with Shift, closes the window after a short delay. It returns true in every
// case, so the field itself never handles Return. An empty line adds nothing, yet Shift and Return
// on it still close the window.
bool SmartAddWindowController::insertNewline(bool shiftHeld)
{
    const QString text = m_inputTextField ? m_inputTextField->text() : QString();
    // Cleared before each attempt, so that a refusal of an earlier line does not keep the window
    // open after this one.
    m_saveFailed = false;
    if (!text.isEmpty())
        addNewTaskWithString(text);
    // A line that could not be stored stays in sight with its message.
    if (shiftHeld && !m_saveFailed)
        runLater(closeDelayMilliseconds, [this] { closeWindow(); });
    return true;
}

// Adds one line as a task and returns whether it was stored. The checks run before anything is
// parsed or written, and the field is cleared only after the save, so the text remains there after
// every failure.
bool SmartAddWindowController::addNewTaskWithString(const QString &text)
{
    if (!m_sessionCheck || !m_sessionCheck()) {
        QVLogWarning(QStringLiteral("Quick add without a signed-in user and an open store: the line is kept"));
        Q_EMIT loginRequired();
        return false;
    }
    // An empty answer means that the length is accepted; otherwise the answer is the message to
    // show.
    const QString tooLong = QVQuickAddLengthRefusal(text);
    if (!tooLong.isEmpty()) {
        m_saveInfo = tooLong;
        m_saveFailed = true;
        showSaveInfoLabel();
        return false;
    }
    // Null means no open store, no title left once the markers are taken out, or a start outside
    // the project's dates. In the last case getTaskFromInput has already shown its message.
    const TaskPtr task = getTaskFromInput(text);
    if (!task)
        return false;
    if (!QVBizTask::sharedInstance().save(task)) {
        QVLogError(QStringLiteral("Quick add could not store the task; the line is kept"));
        m_saveInfo = QVLocalizedString(lskey_smartadd_save_failed);
        m_saveFailed = true;
        showSaveInfoLabel();
        return false;
    }
    Q_EMIT taskAdded(task);
    // The user is at this window: a line that puts a task of an inactive project into Today
    // offers the project's activation here. A caller without a window shows nothing.
    if (m_window)
        QVBizTask::sharedInstance().suggestActivatingProjectOfTodayTask(task);
    if (m_inputTextField)
        m_inputTextField->clear();
    toggleListTable(true);
    // The message was chosen while the task was built and is shown only now, once the task is
    // stored.
    showSaveInfoLabel();
    return true;
}

// Returns the id of the project a task should go to, creating the project if need be. An empty id
// means no project: either the task's start clashes, told by *conflict, or the name belongs to a
// completed project, or the new project could not be saved. It may also replace m_saveInfo.
QString SmartAddWindowController::projectIdForName(const QString &name, const TaskPtr &task, bool *conflict)
{
    *conflict = false;
    // Every stored project of that name; the open ones are scanned in the order of the project
    // list (status, then position, then newest first), so that the last one found decides.
    const QList<ProjectPtr> named = QVDatabase::current()->dbProject().findByName(name);
    QList<ProjectPtr> open;
    for (const ProjectPtr &project : named) {
        if (project->completed().isNull() && project->archived().isNull() && project->trashed().isNull())
            open.append(project);
    }
    std::stable_sort(open.begin(), open.end(), [](const ProjectPtr &a, const ProjectPtr &b) {
        // Statuses are compared by their text, so their order is alphabetical and not that of the
        // enum values.
        const QString statusA = projectStatusEnumToStr(QVProjectStatus(a->status()));
        const QString statusB = projectStatusEnumToStr(QVProjectStatus(b->status()));
        if (statusA != statusB)
            return statusA < statusB;
        if (a->position() != b->position())
            return a->position() < b->position();
        // A project without a creation time gets a value below any real one and so comes last
        // among those with equal status and position.
        const double createdA = a->created().isValid() ? a->created().timeIntervalSince1970() : -1e300;
        const double createdB = b->created().isValid() ? b->created().timeIntervalSince1970() : -1e300;
        return createdA > createdB;
    });
    QString candidate;
    for (const ProjectPtr &project : open) {
        // The title must match exactly, whatever findByName accepts as the same name.
        if (project->title() != name)
            continue;
        candidate = project->uuid();
        if (!project->isActive()) {
            m_saveInfo = QVLocalizedString(lskey_smartadd_success_to_formatter) + QStringLiteral(" ")
                + project->title();
        }
        // A project ending on the 10th clashes with a task starting on the 12th. One clash ends
        // the search at once, with no id and no new project.
        if (QVDate::isBefore(project->endAt(), task->startAt()) || QVDate::isAfter(project->startAt(), task->startAt())) {
            *conflict = true;
            return QString();
        }
    }
    if (!isEmptyString(candidate))
        return candidate;
    // Reached when no open project has this title. Archived and trashed ones are passed over, and
    // the first of the others decides: completed gives no project, anything else leads to a new
    // one. A name found only on archived or trashed projects therefore gets a new project too.
    for (const ProjectPtr &project : named) {
        if (project->archived().isValid() || project->trashed().isValid())
            continue;
        if (project->completed().isValid())
            return QString();   // only a completed project of that name: the task gets none
        break;
    }
    auto project = std::make_shared<Project>();
    project->setTitle(name);
    if (!QVBizProject::sharedInstance().saveProject(project)) {
        QVLogError(QStringLiteral("Quick add could not store the new project; the task gets none"));
        return QString();
    }
    // The sidebar and the open windows list the projects they read: they hear of the new one.
    QVChangeBroadcast::shared().itemChangedInWindowController(project, nullptr);
    return project->uuid();
}

// Builds the task from the parsed line and sets m_saveInfo to tell where it will land. Projects,
// contexts and tags the line names for the first time are stored on the way; storing the task
// itself is left to the caller.
TaskPtr SmartAddWindowController::getTaskFromInput(const QString &text)
{
    if (!QVDatabase::current()) {
        QVLogWarning(QStringLiteral("Quick add without an open store"));
        return nullptr;
    }
    // The names as they are looked up and stored: "#Two words#" names "Two words", not a new
    // project with a space at its end.
    const QVSmartTaskData data = QVSmartParser::parse(text).withNamesTrimmed();
    const QString title = stringByTrimWhiteSpaceAndNewLine(data.title);
    if (isEmptyString(title))
        return nullptr;

    auto task = std::make_shared<Task>();
    task->setAttribute(attributeInbox);
    task->setRepeatNo(QString());
    // A title over the limit is cut for the task, and the longer text goes into the notes, itself
    // cut only at the limit for descriptions.
    if (title.size() <= titleLengthLimit) {
        task->setTitle(title);
    } else {
        task->setTitle(stringByCuttingToLength(title, cutTitleLength));
        task->setNotes(stringByCuttingToLength(title, lengthLimitTaskDescription()));
    }
    task->setStartAt(data.startAt);
    task->setEndAt(data.endAt);
    task->setAllday(data.allDay);

    // The inbox is the starting point; the dates and then the project below may change both the
    // attribute and the message.
    m_saveInfo = QVLocalizedString(lskey_smartadd_success_inbox);
    task->setAttribute(attributeInbox);
    if (task->startAt().isValid()) {
        // On the 10th, a start on the 10th or earlier reads as today, the 11th as tomorrow unless
        // that list is hidden, and anything later as scheduled. The attribute is the same in all
        // of these cases.
        task->setAttribute(attributePlan);
        if (QVDate::isBefore(task->startAt(), QVDate::tomorrow()))
            m_saveInfo = QVLocalizedString(lskey_smartadd_success_today);
        else if (task->startAt().isTomorrow() && !QVGlobalData::sharedInstance().isTomorrowHidden())
            m_saveInfo = QVLocalizedString(lskey_smartadd_success_tomorrow);
        else
            m_saveInfo = QVLocalizedString(lskey_smartadd_success_scheduled);
    } else if (task->endAt().isValid() && task->endAt().isTodayOrBefore()) {
        // A task with only a deadline that is today or past is planned for that deadline. A later
        // deadline leaves the start empty and the task in the inbox.
        task->setStartAt(task->endAt());
        task->setAttribute(attributePlan);
        m_saveInfo = QVLocalizedString(lskey_smartadd_success_today);
    }

    if (!isEmptyString(data.projectName)) {
        // Set before the lookup, because projectIdForName may replace it with the message for an
        // inactive project.
        if (task->startAt().isNull())
            m_saveInfo = QVLocalizedString(lskey_smartadd_success_next);
        bool conflict = false;
        const QString projectId = projectIdForName(data.projectName, task, &conflict);
        if (conflict) {
            m_saveInfo = QVLocalizedString(lskey_alert_msg_task_time_not_right);
            // Shown here because the caller returns without a message when it gets no task.
            showSaveInfoLabel();
            return nullptr;
        }
        if (isEmptyString(projectId))
            task->setProject(nullptr);
        else
            task->setProjectId(projectId);
        // "Call Bob #Home" has no date, so the project moves it from the inbox to next. A task
        // with a start is already planned and keeps that attribute.
        if (!isEmptyString(task->projectId()) && task->attribute() == attributeInbox)
            task->setAttribute(attributeNext);
        // A task left without a project stays in the inbox: the label says so.
        if (task->attribute() == attributeInbox)
            m_saveInfo = QVLocalizedString(lskey_smartadd_success_inbox);
    }

    if (!isEmptyString(data.contextName)) {
        // A known context is used by its id, an unknown one is created. If the new context cannot
        // be saved, the task is still returned, without a context.
        const QString contextId = QVDatabase::current()->dbContext().findIdByName(data.contextName);
        if (!isEmptyString(contextId)) {
            task->setContextId(contextId);
            task->setContextTitle(data.contextName);
        } else {
            auto context = std::make_shared<Context>();
            context->setTitle(data.contextName);
            if (QVBizContext::sharedInstance().saveContext(context)) {
                task->setContextId(context->uuid());
                task->setContextTitle(data.contextName);
                QVChangeBroadcast::shared().itemChangedInWindowController(context, nullptr);
            }
        }
    }

    task->setPriority(data.priority);
    if (!data.tags.isEmpty()) {
        task->setTags(data.tags);
        saveNewTags(data.tags);
    }
    return task;
}

// Stores the names among the line's tags that are not yet known. A failed save is only logged: the
// task already carries the names and is added regardless.
void SmartAddWindowController::saveNewTags(const QStringList &names)
{
    const QStringList &known = QVGlobalData::sharedInstance().tagsName();
    QSet<QString> made;
    for (const QString &name : names) {
        if (known.contains(name) || made.contains(name))
            continue;
        // Remembers what this call has handled, so a name given twice in one line makes one tag.
        made.insert(name);
        auto tag = std::make_shared<Tag>();
        tag->setTitle(stringByCuttingToLength(stringByTrimWhiteSpaceAndNewLine(name), tagTitleLimit));
        if (!QVBizTag::sharedInstance().saveTag(tag))
            QVLogError(QStringLiteral("Quick add could not store the new tag %1").arg(tag->title()));
    }
}

// Shows m_saveInfo and starts the timer that takes it away again. Without a window there is no
// label, and the resizing does nothing.
void SmartAddWindowController::showSaveInfoLabel()
{
    if (m_saveInfoLabel) {
        m_saveInfoLabel->setText(m_saveInfo);
        m_saveInfoLabel->show();
    }
    setResultLineShown(true);
    // A pending hide is kept: the first one ends the display.
    runLater(labelHideMilliseconds, [this] { hideSaveInfoLabel(); });
}

void SmartAddWindowController::hideSaveInfoLabel()
{
    if (m_saveInfoLabel) {
        m_saveInfoLabel->hide();
        m_saveInfoLabel->setText(QString());
    }
    setResultLineShown(false);
}

void SmartAddWindowController::setResultLineShown(bool shown)
{
    // isHidden() equals `shown` just when there is something to change, so a repeated call cannot
    // add or remove the height twice. Unlike isVisible(), it does not depend on whether the window
    // itself is on screen.
    if (!m_window || !m_resultLine || m_resultLine->isHidden() != shown)
        return;
    const QRect frame = m_window->geometry();
    // A collapsed window goes from 54 to 80 pixels (resultLineHeight is 6 + 20) and back. Starting
    // from the current height keeps an open help panel accounted for.
    const int height = frame.height() + (shown ? resultLineHeight : -resultLineHeight);
    m_resultLine->setVisible(shown);
    m_window->setFixedSize(frame.width(), height);
    m_window->setGeometry(frame.x(), frame.y(), frame.width(), height);
    if (shown)
        QVSmartAddPlacement::liftAboveBottomEdge(m_window);
}

// The list is a panel of its own, so it is hidden before the window closes. The window object and
// its text stay for the next showing.
void SmartAddWindowController::closeWindow()
{
    toggleListTable(true);
    if (m_window)
        m_window->close();
}

void SmartAddWindowController::helpButtonPressed()
{
    if (!m_window)
        return;
    const QRect frame = m_window->geometry();
    // The height is worked out from the state before the flag flips, and from the current size, so
    // the help can open or close while the result line is showing.
    const int height = frame.height() + (m_isShowHelp ? -helpPanelHeight : helpPanelHeight);
    m_isShowHelp = !m_isShowHelp;
    m_helpPanel->setVisible(m_isShowHelp);
    // The top edge stays where it is; the window grows or shrinks downwards, and moves up where
    // the help would pass the bottom of the screen.
    m_window->setFixedSize(frame.width(), height);
    m_window->setGeometry(frame.x(), frame.y(), frame.width(), height);
    if (m_isShowHelp)
        QVSmartAddPlacement::liftAboveBottomEdge(m_window);
}

// Runs a call after a delay, through m_delayedCall if one is set and otherwise through a Qt timer.
void SmartAddWindowController::runLater(int milliseconds, std::function<void()> call)
{
    if (m_delayedCall) {
        QPointer<SmartAddWindowController> self(this);
        // The function set may hold the call longer than this object lives, so the guarded pointer
        // is tested before the call runs.
        m_delayedCall(milliseconds, [self, call] {
            if (self)
                call();
        });
        return;
    }
    // With `this` as its context object, the timer drops the call if the controller is destroyed
    // first.
    QTimer::singleShot(milliseconds, this, std::move(call));
}
