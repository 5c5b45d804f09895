/*
 * A dialog of fixed width that edits one saved filter. setFilter fills the name, the popups and
 * one row for each stored condition; after that rows come and go through addBtnClicked and the row
 * callbacks, and a change of the rows ends in updateRows and from there in layoutSheet.
 * m_boxConditionViewCtrls and m_addedConditions run side by side: the same index gives a row and
 * its type, so both must change together. saveBtnClicked reads the widgets back, lets the rows
 * write into a cleared condition and passes the result to QVBizFilter; a save that fails leaves
 * the sheet open.
 */
#include "QVFilterEditWindowController.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVAlertPresenter.h"
#include "QVBizFilter.h"
#include "QVDBFilter.h"
#include "QVDatabase.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"
#include "QVStringHelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace QVFilterConditionValues;

namespace {
// The condition box takes the sheet's width less boxLeft on both sides, 500 - 2 * 10 = 480, which
// is exactly a row's rowWidth. Change one of these and the others have to follow.
constexpr int sheetWidth = 500;
constexpr int margin = 20;
constexpr int boxTop = 106;
constexpr int boxLeft = 10;
constexpr int rowsTop = 9;        // space above the first row inside the box
// Tall enough for the two popups and the buttons: the buttons start at 122 - 16 - 28 = 78, ten
// pixels below the sort popup, which ends at 42 + 26 = 68.
constexpr int panelHeight = 122;
constexpr int rowStep = QVFilterConditionViewController::rowHeight;

QLabel *captionLabel(QWidget *parent, const QRect &frame, int pixelSize, float shadowAlpha)
{
    return QVFilterConditionViewController::shadowedCaption(parent, frame, pixelSize, shadowAlpha);
}

// The frame has no shape of its own, so its colour comes from the filled background alone; without
// autoFillBackground a child widget would show its parent's colour. layoutSheet gives it its place
// and its height of one pixel.
QFrame *line(QWidget *parent, quint64 rgb)
{
    auto *frame = new QFrame(parent);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, KWColorFromRGB(rgb));
    frame->setPalette(palette);
    return frame;
}

QComboBox *popup(QWidget *parent, const QRect &frame)
{
    auto *button = new QComboBox(parent);
    button->setFont(KWFontWithSize(13));
    button->setGeometry(frame);
    return button;
}

// A filter with a valid deletion mark counts as gone even though the store can still return it.
// Null counts as gone too, so a lookup's result can be passed in directly.
bool isLiveFilter(const FilterPtr &filter)
{
    return filter && !filter->deleted().isValid();
}
} // namespace

// Builds the fixed widgets but no condition row; the first row comes from setFilter or from the
// add button.
QVFilterEditWindowController::QVFilterEditWindowController(QWidget *parent, const QVFilterChoiceSource &source)
    : QDialog(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("QVFilterEditWindowController"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, KWColorFromRGB(0xF4F4F4));
    setPalette(palette);

    m_nameLabel = captionLabel(this, QRect(margin, 14, sheetWidth - 2 * margin, 20), 14, 0.4f);
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_nameField = new QLineEdit(this);
    m_nameField->setFont(KWFontWithSize(13));
    m_nameField->setGeometry(margin, 40, sheetWidth - 2 * margin, 26);
    connect(m_nameField, &QLineEdit::textChanged, this, &QVFilterEditWindowController::controlTextDidChange);

    m_descLabel = captionLabel(this, QRect(margin, 76, 400, 22), 13, 0.4f);
    m_descLabel->setText(QVLocalizedString("filter_desc_label"));
    m_addConditionBtn = new QPushButton(QStringLiteral("+"), this);
    m_addConditionBtn->setObjectName(QStringLiteral("addConditionBtn"));
    m_addConditionBtn->setFont(KWFontWithSize(14));
    m_addConditionBtn->setGeometry(sheetWidth - margin - 26, 75, 24, 24);
    connect(m_addConditionBtn, &QPushButton::clicked, this, &QVFilterEditWindowController::addBtnClicked);

    m_aboveLine = line(this, 0xDEDEDE);
    m_conditionBox = new QFrame(this);
    m_conditionBox->setObjectName(QStringLiteral("conditionBox"));
    m_conditionBox->setFrameShape(QFrame::StyledPanel);
    m_belowLine = line(this, 0xF8F8F8);

    // The grouping, the sorting and the buttons share one panel, so layoutSheet moves a single
    // widget when the box above it grows.
    m_btnPanel = new QWidget(this);
    m_btnPanel->resize(sheetWidth, panelHeight);
    m_groupbyLabel = captionLabel(m_btnPanel, QRect(margin, 8, 76, 26), 13, 0.6f);
    m_groupbyLabel->setText(QVLocalizedString("filter_groupby_label"));
    m_sortbyLabel = captionLabel(m_btnPanel, QRect(margin, 42, 76, 26), 13, 0.6f);
    m_sortbyLabel->setText(QVLocalizedString("filter_condition_sortby_label"));
    for (QLabel *label : {m_groupbyLabel, m_sortbyLabel}) {
        QPalette grey = label->palette();
        grey.setColor(QPalette::WindowText, KWColor888888());
        label->setPalette(grey);
    }
    m_groupbyBtn = popup(m_btnPanel, QRect(100, 8, 150, 26));
    m_groupbyBtn->addItem(QVLocalizedString("not_set"), QString());
    // These titles must stand in the order of groupKeys(), whose keys are attached by position
    // below. Item 0, "not_set", carries an empty key, hence the shift by one: groups.at(0) belongs
    // to item 1.
    for (const char *key : {"start_time", "deadline", "priority", "project", "context"})
        m_groupbyBtn->addItem(QVLocalizedString(key));
    const QStringList groups = groupKeys();
    for (int i = 0; i < groups.size(); ++i)
        m_groupbyBtn->setItemData(i + 1, groups.at(i));
    m_sortbyBtn = popup(m_btnPanel, QRect(100, 42, 150, 26));
    const QStringList sorts = sortKeys();
    // Paired by position with sortKeys(): a key added there needs its title here at the same
    // index.
    const char *sortTitles[] = {"start_time", "deadline", "priority"};
    for (int i = 0; i < sorts.size(); ++i)
        m_sortbyBtn->addItem(QVLocalizedString(sortTitles[i]), sorts.at(i));
    m_ascBtn = popup(m_btnPanel, QRect(258, 42, 150, 26));
    m_ascBtn->addItem(QVLocalizedString("filter_condition_sortby_asc"));
    m_ascBtn->addItem(QVLocalizedString("filter_condition_sortby_desc"));

    m_cancelBtn = new QPushButton(QVLocalizedString("cancel"), m_btnPanel);
    m_saveBtn = new QPushButton(QVLocalizedString("save"), m_btnPanel);
    m_saveBtn->setGeometry(sheetWidth - margin - 84, panelHeight - 16 - 28, 84, 28);
    m_cancelBtn->setGeometry(sheetWidth - margin - 2 * 84 - 10, panelHeight - 16 - 28, 84, 28);
    // QDialog makes its push buttons auto-default, so Return in a text field would click one of
    // them. Turning that off leaves Return to the fields.
    for (QPushButton *button : {m_cancelBtn, m_saveBtn, m_addConditionBtn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        if (button != m_addConditionBtn)
            button->setFont(KWFontWithSize(13));
    }
    // The name starts out empty, which is no valid name; controlTextDidChange enables the button
    // once there is one.
    m_saveBtn->setEnabled(false);
    connect(m_saveBtn, &QPushButton::clicked, this, &QVFilterEditWindowController::saveBtnClicked);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QVFilterEditWindowController::closeSheet);

    m_nameLabel->setText(QVLocalizedString("filter_new_name_label"));
    setWindowTitle(m_nameLabel->text());
    // Gives the sheet its size for one row although there is none yet, so it is usable before
    // setFilter.
    layoutSheet();
}

// The rows are also QObject children of the sheet. Deleting them here takes them off its child
// list, so the base destructor does not delete them a second time. A row already removed but still
// waiting for deleteLater is not in this list and goes as a child.
QVFilterEditWindowController::~QVFilterEditWindowController()
{
    // The rows' views go with the box; the rows follow.
    qDeleteAll(m_boxConditionViewCtrls);
}

// A filter without uuid, or null, only gets the captions of a new filter and one row; its other
// values are not shown. A stored one fills the widgets from its values.
void QVFilterEditWindowController::setFilter(const FilterPtr &filter)
{
    m_filter = filter;
    const bool stored = filter && !filter->uuid().isEmpty();
    m_nameLabel->setText(QVLocalizedString(stored ? "filter_edit_name_label" : "filter_new_name_label"));
    setWindowTitle(m_nameLabel->text());
    if (!stored) {
        if (m_boxConditionViewCtrls.isEmpty())
            addBtnClicked();
        return;
    }
    selectStoredGrouping(filter->groupBy());
    selectStoredOrder(filter->orderBy());
    m_nameField->setText(filter->title());
    // setText signals only when the text differs from what the field holds, so the button is set
    // here in any case.
    m_saveBtn->setEnabled(validateBoxNameLength(stringByTrimWhiteSpaceAndNewLine(filter->title())));
    const FilterConditionPtr condition = filter->condition();
    if (condition) {
        // Rows appear in the order of the type numbers, since the condition itself keeps no order
        // of rows. Types without a stored part get no row.
        for (qint32 type = 0; type < QVFilterConditionTypeCount; ++type) {
            if (!hasPart(*condition, type))
                continue;
            QVFilterChoices entries;
            bool include = false;
            // A date row takes a single entry whose value is the stored token or day range. Its
            // text stays empty because the row shows its own popup's text.
            if (isDateType(type))
                entries = {{QString(), storedDate(*condition, type)}};
            else
                entries = entriesFromCondition(type, *condition, m_source);
            if (type == QVFilterConditionFrom)
                include = condition->includeSenders();
            else if (type == QVFilterConditionTo)
                include = condition->includeAssignees();
            addBoxCondition(type, entries, include);
        }
    }
    if (m_boxConditionViewCtrls.isEmpty())
        addBtnClicked();
}

// Save reads the key from the current item's data, so an unknown key goes in as an extra item and
// is written back unchanged.
void QVFilterEditWindowController::selectStoredGrouping(const QString &groupBy)
{
    if (groupBy.isEmpty()) {
        m_groupbyBtn->setCurrentIndex(0);
        return;
    }
    int index = m_groupbyBtn->findData(groupBy);
    if (index < 0) {
        // A grouping this version does not offer is kept as it is.
        m_groupbyBtn->addItem(QVLocalizedString("filter_condition_unknown"), groupBy);
        index = m_groupbyBtn->count() - 1;
    }
    m_groupbyBtn->setCurrentIndex(index);
}

// A blank order selects the first sort key, ascending, and save then composes an order from these
// popups. An unknown key gets an extra item that holds it, as with the grouping.
void QVFilterEditWindowController::selectStoredOrder(const QString &orderBy)
{
    if (stringByTrimWhiteSpaceAndNewLine(orderBy).isEmpty()) {
        m_sortbyBtn->setCurrentIndex(0);
        m_ascBtn->setCurrentIndex(0);
        return;
    }
    const auto [key, ascending] = parseOrder(orderBy);
    int index = m_sortbyBtn->findData(key);
    if (index < 0) {
        m_sortbyBtn->addItem(QVLocalizedString("filter_condition_unknown"), key);
        index = m_sortbyBtn->count() - 1;
    }
    m_sortbyBtn->setCurrentIndex(index);
    m_ascBtn->setCurrentIndex(ascending ? 0 : 1);
}

// Expects a name already trimmed: three blanks passed as they are would count as a valid name of
// length 3. With maxNameLength 30, a length of 30 passes and 31 does not.
bool QVFilterEditWindowController::validateBoxNameLength(const QString &trimmedName)
{
    return !trimmedName.isEmpty() && trimmedName.size() <= maxNameLength;
}

void QVFilterEditWindowController::controlTextDidChange(const QString &text)
{
    m_saveBtn->setEnabled(validateBoxNameLength(stringByTrimWhiteSpaceAndNewLine(text)));
}

void QVFilterEditWindowController::addBtnClicked()
{
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
    if (m_boxConditionViewCtrls.size() >= QVFilterConditionTypeCount)
        return;
    // The lowest free type wins, while the row itself goes to the end: with types 0 and 2 in use,
    // the new row gets type 1 and stands third.
    for (qint32 type = 0; type < QVFilterConditionTypeCount; ++type) {
        if (!m_addedConditions.contains(type)) {
            addBoxCondition(type, {}, true);
            return;
        }
    }
}

// The row is built with the list of types before its own is added. updateRows then hands every row
// the full list, so both appends must come before it.
void QVFilterEditWindowController::addBoxCondition(qint32 type, const QVFilterChoices &entries, bool include)
{
    auto *row = new QVFilterConditionViewController(type, m_addedConditions, include, m_source, entries);
    // Owned by the sheet, so that a row removed in its own click and not yet deleted goes with it.
    row->setParent(this);
    row->setDelegate(this);
    row->view()->setParent(m_conditionBox);
    m_boxConditionViewCtrls.append(row);
    m_addedConditions.append(type);
    // A widget given to a parent that is already visible stays hidden until it is shown
    // explicitly.
    row->view()->show();
    updateRows();
}

// Must run after every change to the two lists: it renews the type menus, closes gaps and sizes
// the sheet. Row 0 sits at y 9, row 1 at 9 + 45 = 54. With one row left its delete button is
// hidden, so the user cannot remove the last one.
void QVFilterEditWindowController::updateRows()
{
    const bool many = m_boxConditionViewCtrls.size() > 1;
    for (int i = 0; i < m_boxConditionViewCtrls.size(); ++i) {
        QVFilterConditionViewController *row = m_boxConditionViewCtrls.at(i);
        row->updateTypeMenu(m_addedConditions);
        row->deleteBtn()->setVisible(many);
        row->view()->move(0, rowsTop + i * rowStep);
    }
    m_addConditionBtn->setEnabled(m_boxConditionViewCtrls.size() < QVFilterConditionTypeCount);
    layoutSheet();
}

void QVFilterEditWindowController::layoutSheet()
{
    // Rows grow the box downward; the panel follows, and the window grows with its top kept.
    const int rows = std::max<int>(1, int(m_boxConditionViewCtrls.size()));
    // One row gives a box of 2 * 9 + 45 = 63 and puts the panel at 106 + 63 + 8 = 177.
    const int boxHeight = 2 * rowsTop + rows * rowStep;
    m_aboveLine->setGeometry(margin, boxTop - 4, sheetWidth - 2 * margin, 1);
    m_conditionBox->setGeometry(boxLeft, boxTop, sheetWidth - 2 * boxLeft, boxHeight);
    m_belowLine->setGeometry(margin, boxTop + boxHeight + 3, sheetWidth - 2 * margin, 1);
    m_btnPanel->move(0, boxTop + boxHeight + 8);
    // QRect::bottom() is the last pixel inside, so the height needs one more: 177 + 122 = 299 for
    // one row, and 45 more for each further row.
    setFixedSize(sheetWidth, m_btnPanel->geometry().bottom() + 1);
}

// The index is looked up once and used for both lists, which keeps them paired. A row not in the
// list, such as one already removed, is ignored.
void QVFilterEditWindowController::conditionRowDidRemove(QVFilterConditionViewController *row)
{
    const qsizetype index = m_boxConditionViewCtrls.indexOf(row);
    if (index < 0)
        return;
    m_boxConditionViewCtrls.removeAt(index);
    m_addedConditions.removeAt(index);
    // Its own click is still running.
    row->deleteLater();
    updateRows();
}

void QVFilterEditWindowController::conditionRowDidChangeType(QVFilterConditionViewController *row, qint32 type)
{
    const qsizetype index = m_boxConditionViewCtrls.indexOf(row);
    if (index < 0)
        return;
    // Replaced in place, so the row keeps its position; the old type becomes free for the other
    // rows' menus in updateRows.
    m_addedConditions[index] = type;
    updateRows();
}

// Each check that fails returns before anything is stored and leaves the sheet open with its
// input.
void QVFilterEditWindowController::saveBtnClicked()
{
    const QString name = stringByTrimWhiteSpaceAndNewLine(m_nameField->text());
    if (!validateBoxNameLength(name))
        return;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return;
    FilterPtr toSave;
    EditType editType = EditTypeCreated;
    if (m_filter && !m_filter->uuid().isEmpty()) {
        if (!isLiveFilter(database->dbFilter().findIfStored(m_filter->uuid()))) {
            // Deleted meanwhile (here or on another computer): nothing to store it onto.
            QVAlertPresenter::installed().tell(QVLocalizedString("filter_not_exist"));
            return;
        }
        // The sheet's values go onto a copy of the filter as the sheet showed it, so that only
        // what the user changed counts as changed; the store writes that onto the filter as
        // stored now, keeping what another computer changed meanwhile.
        toSave = std::make_shared<Filter>(*m_filter);
        // The copy gets a condition object of its own. The setters below clear and refill it,
        // which would otherwise reach the condition held by m_filter.
        toSave->setCondition(std::make_shared<FilterCondition>(
            m_filter->condition() ? *m_filter->condition() : FilterCondition()));
        toSave->setConditionJsonString(QVDBFilter::conditionToJsonString(toSave->condition()));
        // Has to come after the copy is complete and before the first setter below, so that the
        // values the sheet opened with are what changes are measured against.
        toSave->markReadFromStore();
        editType = EditTypeChanged;
    } else {
        toSave = std::make_shared<Filter>();
    }
    // Only live filters hold their names: a deleted filter's name is free again.
    for (const FilterPtr &other : database->dbFilter().findAll()) {
        // The comparison is exact, so "Work" and "work" do not clash. The uuid test keeps an
        // edited filter from clashing with its own stored title.
        if (isLiveFilter(other) && other->title() == name && (toSave->uuid().isEmpty() || other->uuid() != toSave->uuid())) {
            QVAlertPresenter::installed().tell(QVLocalizedString("filter_exist"));
            return;
        }
    }
    toSave->setTitle(name);
    toSave->setGroupBy(m_groupbyBtn->currentData().toString());
    toSave->setOrderBy(orderText(m_sortbyBtn->currentData().toString(), m_ascBtn->currentIndex() == 0));

    FilterConditionPtr condition = toSave->condition() ? toSave->condition() : std::make_shared<FilterCondition>();
    // Every part is cleared first because a row writes only its own type's part; without this, a
    // condition whose row the user deleted would survive the save.
    condition->setStatus(QString());
    condition->setPriorities(std::nullopt);
    condition->setStartAt(QString());
    condition->setEndAt(QString());
    condition->setContexts(std::nullopt);
    condition->setProjects(std::nullopt);
    condition->setTags(std::nullopt);
    condition->setSenders(std::nullopt);
    condition->setAssignees(std::nullopt);
    for (const QVFilterConditionViewController *row : std::as_const(m_boxConditionViewCtrls))
        row->writeTo(*condition);
    toSave->setCondition(condition);
    if (!QVBizFilter::sharedInstance().saveFilter(toSave))
        return;
    if (QVFilterEditorDelegate *delegate = m_editorDelegate.get())
        delegate->filterEditorDidSaveFilter(toSave, editType);
    closeSheet();
}

// Both Cancel and a finished save end here with the same result code, so an opener learns of a
// save from the editor delegate and not from the dialog's result.
void QVFilterEditWindowController::closeSheet()
{
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
    done(QDialog::Accepted);
}

// Activating the sheet closes an open popup window; the event still goes on to QDialog.
bool QVFilterEditWindowController::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
    return QDialog::event(event);
}
