/*
 * Runs one row of the filter's edit sheet: a popup for the condition type and, beside it, the
 * controls that suit that type. m_selectedItems holds the row's current value whatever the type
 * is; the text field merely displays it, and the popups and the selection list replace it.
 * prepareViewForFilterType() shows and fills the controls from m_type and m_selectedItems, both at
 * construction and after the user changes the type. Removal and type changes are reported to the
 * delegate, and writeTo() puts the value into a condition at the end.
 */
#include "QVFilterConditionViewController.h"

#include "FilterCondition.h"
#include "KWColor.h"
#include "KWFont.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace QVFilterConditionValues;

namespace {
constexpr int controlTop = 9;
constexpr int controlHeight = 26;
constexpr int fieldRight = 436;
constexpr int listRowHeight = 28;
constexpr int listMaxHeight = 250;

QLabel *caption(const char *key, QWidget *parent, const QRect &frame)
{
    QLabel *label = QVFilterConditionViewController::shadowedCaption(parent, frame, 13, 0.4f);
    label->setText(QVLocalizedString(key));
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return label;
}

QLineEdit *dayField(QWidget *parent, int x)
{
    auto *field = new QLineEdit(parent);
    field->setFont(KWFontWithSize(13));
    field->setGeometry(x, controlTop, 40, controlHeight);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

QString joinedTexts(const QVFilterChoices &entries)
{
    QStringList texts;
    for (const QVFilterChoice &entry : entries)
        texts.append(entry.text);
    return texts.join(QLatin1Char(','));
}
} // namespace

QLabel *QVFilterConditionViewController::shadowedCaption(QWidget *parent, const QRect &frame, int pixelSize,
                                                         float shadowAlpha)
{
    auto *label = new QLabel(parent);
    label->setFont(KWFontWithSize(pixelSize));
    label->setGeometry(frame);
    // With an offset of one pixel down and no blur, the effect draws a sharp light edge below the
    // letters. The label owns the effect.
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(KWColorFFFFFFWithAlpha(shadowAlpha));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    return label;
}

QVFilterConditionViewController::QVFilterConditionViewController(qint32 type, const QList<qint32> &addedConditions,
                                                                 bool isInclude, const QVFilterChoiceSource &source,
                                                                 const QVFilterChoices &entries)
    : m_type(type)
    , m_addedConditions(addedConditions)
    , m_isInclude(isInclude)
    , m_source(source)
    , m_selectedItems(entries)
{
    QWidget *row = view();
    row->setObjectName(QStringLiteral("QVFilterConditionRow"));
    row->resize(rowWidth, rowHeight);

    m_typeBtn = new QComboBox(row);
    m_typeBtn->setGeometry(8, controlTop, 108, controlHeight);
    m_includeBtn = new QComboBox(row);
    m_includeBtn->setGeometry(120, controlTop, 100, controlHeight);
    m_timeBtn = new QComboBox(row);
    m_timeBtn->setGeometry(fieldRight - wideFieldWidth, controlTop, 134, controlHeight);
    for (QComboBox *popup : {m_typeBtn, m_includeBtn, m_timeBtn})
        popup->setFont(KWFontWithSize(13));

    m_label = caption("filter_condition_is_label", row, QRect(120, controlTop, 22, controlHeight));
    m_inputField = new KXTextFieldRefuseFirstResponder(row);
    m_inputField->setFont(KWFontWithSize(13));
    // The narrow form, as laid out; list and date rows widen it.
    m_inputField->setGeometry(fieldRight - narrowFieldWidth, controlTop, narrowFieldWidth, controlHeight);
    m_inputField->setDelegate(this);

    // QRect::right() is left + width - 1, so adding 5 leaves four free pixels after the popup. The
    // offsets below follow from the widths: 18 for the caption, 40 for the field, then a gap of 3
    // puts the next caption at 61.
    const int rangeLeft = m_timeBtn->geometry().right() + 5;
    m_dLabel = caption("filter_condition_di_label", row, QRect(rangeLeft, controlTop, 18, controlHeight));
    m_startField = dayField(row, rangeLeft + 18);
    m_toLabel = caption("filter_condition_to_label", row, QRect(rangeLeft + 61, controlTop, 18, controlHeight));
    m_endField = dayField(row, rangeLeft + 79);
    m_tLabel = caption("filter_condition_tian_label", row, QRect(rangeLeft + 122, controlTop, 36, controlHeight));

    m_deleteBtn = new QPushButton(QStringLiteral("\u2212"), row);
    m_deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
    m_deleteBtn->setFont(KWFontWithSize(14));
    m_deleteBtn->setGeometry(rowWidth - 36, controlTop + 1, 24, 24);
    // In a dialog a push button is auto-default unless told otherwise, and Return could then
    // remove the row.
    m_deleteBtn->setAutoDefault(false);

    m_tableCtrl = QVFilterSelectionList::make();
    m_tableCtrl->setDelegate(this);

    // Needs all controls above to exist, as it shows, hides and fills them. The signals are
    // connected after it.
    prepareViewForFilterType();

    connect(m_typeBtn, &QComboBox::activated, this, &QVFilterConditionViewController::typeBtnChanged);
    connect(m_timeBtn, &QComboBox::activated, this, &QVFilterConditionViewController::timeBtnChanged);
    connect(m_deleteBtn, &QPushButton::clicked, this, &QVFilterConditionViewController::deleteBtnClicked);
}

// The popup manager is shared, so the popup is closed only if it shows this row's list; one opened
// by another row stays. This runs while m_tableCtrl still exists, before the members are
// destroyed.
QVFilterConditionViewController::~QVFilterConditionViewController()
{
    QVDropWindowManager &popups = QVDropWindowManager::sharedInstance();
    if (m_tableCtrl && popups.currentViewController() == m_tableCtrl->viewController())
        popups.dismissPopupWindow();
}

// Offers the types that no other row uses, plus the row's own, which is usually in
// m_addedConditions too. With gaps in the list an index is not a type: for type 4 with 0 taken
// elsewhere, type 4 sits at index 3. Hence the type is kept as item data and looked up with
// findData().
void QVFilterConditionViewController::initTypeBtn()
{
    m_filling = true;
    m_typeBtn->clear();
    for (qint32 type = 0; type < QVFilterConditionTypeCount; ++type) {
        if (type != m_type && m_addedConditions.contains(type))
            continue;
        m_typeBtn->addItem(typeTitle(type), type);
    }
    m_typeBtn->setCurrentIndex(m_typeBtn->findData(m_type));
    m_filling = false;
}

// Rows do not know of each other, so the types in use must be handed in again whenever a row is
// added, removed or changes its type.
void QVFilterConditionViewController::updateTypeMenu(const QList<qint32> &addedConditions)
{
    m_addedConditions = addedConditions;
    initTypeBtn();
}

// Moves the left edge by fieldOffset and keeps the right edge in place. The width checks keep a
// repeated call from moving it again, which relies on fieldOffset being the difference between the
// wide and the narrow width.
void QVFilterConditionViewController::resizeInputField(bool expand)
{
    QRect frame = m_inputField->geometry();
    if (expand) {
        if (frame.width() >= wideFieldWidth)
            return;
        frame.adjust(-fieldOffset, 0, 0, 0);
    } else {
        if (frame.width() == narrowFieldWidth)
            return;
        frame.adjust(fieldOffset, 0, 0, 0);
    }
    m_inputField->setGeometry(frame);
}

void QVFilterConditionViewController::showRangeControls(bool shown)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_toLabel, m_startField, m_endField, m_dLabel, m_tLabel})
        control->setVisible(shown);
}

void QVFilterConditionViewController::showValueText()
{
    m_inputField->setText(joinedTexts(m_selectedItems));
    // The start of the value, not its end.
    m_inputField->setCursorPosition(0);
}

// Sets the visibility of every control that differs between the three kinds of row, since the row
// may have been of another kind before. For dates, the stored value must be read before
// takeDateChoice() replaces m_selectedItems.
void QVFilterConditionViewController::prepareViewForFilterType()
{
    initTypeBtn();
    showRangeControls(false);
    if (isDateType(m_type)) {
        m_filling = true;
        m_timeBtn->clear();
        for (const QString &token : dateTokens())
            m_timeBtn->addItem(dateTokenTitle(token), token);
        m_timeBtn->setCurrentIndex(0);
        const QString stored = m_selectedItems.isEmpty() ? QString() : m_selectedItems.first().value;
        // A range such as "-3:5" is no item of the popup: the popup gets the range token, and "-3"
        // and "5" go into the two fields, from which writeTo() puts them together again.
        if (isDayRange(stored)) {
            m_timeBtn->setCurrentIndex(m_timeBtn->findData(dayRangeToken()));
            const QStringList parts = stored.split(QLatin1Char(':'));
            m_startField->setText(parts.value(0));
            m_endField->setText(parts.value(1));
            showRangeControls(true);
        } else if (!stored.isEmpty()) {
            int index = m_timeBtn->findData(stored);
            if (index < 0) {
                // A token this version does not know stays as it was stored.
                m_timeBtn->addItem(unknownText(m_type, stored), stored);
                index = m_timeBtn->count() - 1;
            }
            m_timeBtn->setCurrentIndex(index);
        }
        m_filling = false;
        m_label->show();
        m_timeBtn->show();
        m_includeBtn->hide();
        m_inputField->hide();
        resizeInputField(true);
        // The row holds what its popup shows, "today" for an untouched row included.
        takeDateChoice();
    } else if (isContactType(m_type)) {
        m_filling = true;
        m_includeBtn->clear();
        m_includeBtn->addItem(QVLocalizedString("filter_condition_include"));
        m_includeBtn->addItem(QVLocalizedString("filter_condition_exclude"));
        // Index 0 means include; writeTo() reads the flag back from this index, so the two items
        // must keep their order.
        m_includeBtn->setCurrentIndex(m_isInclude ? 0 : 1);
        m_filling = false;
        resizeInputField(false);
        m_inputField->show();
        m_includeBtn->show();
        m_label->hide();
        m_timeBtn->hide();
        showValueText();
    } else {
        m_label->show();
        m_inputField->show();
        m_timeBtn->hide();
        m_includeBtn->hide();
        resizeInputField(true);
        showValueText();
    }
}

// For a day range this stores just the token "days_from_now"; the numbers stay in the two fields
// until writeTo() reads them.
void QVFilterConditionViewController::takeDateChoice()
{
    const int index = m_timeBtn->currentIndex();
    const QString token = m_timeBtn->itemData(index).toString();
    m_selectedItems = {{m_timeBtn->itemText(index), token}};
}

// Selected entries that the source does not know are added at the end, so that the list can show
// them as selected and the user can take them out.
QVFilterChoices QVFilterConditionViewController::listChoices() const
{
    QVFilterChoices choices = choicesForType(m_type, m_source);
    for (const QVFilterChoice &entry : m_selectedItems) {
        const bool known = std::any_of(choices.begin(), choices.end(),
                                       [&](const QVFilterChoice &choice) { return choice.value == entry.value; });
        if (!known)
            choices.append(entry);
    }
    return choices;
}

void QVFilterConditionViewController::openSelectionList()
{
    if (isDateType(m_type))
        return;
    const QVFilterChoices choices = listChoices();
    m_tableCtrl->setItems(choices);
    m_tableCtrl->setSelectedItems(m_selectedItems);
    m_tableCtrl->reload();
    QWidget *listView = m_tableCtrl->viewController()->view();
    // Three choices give 3 * 28 + 5 = 89 pixels; from nine on (257) the height is held at 250. The
    // cast gives std::min two arguments of one type.
    const int height = std::min(int(choices.size()) * listRowHeight + 5, listMaxHeight);
    listView->resize(isContactType(m_type) ? 318 : 209, height);
    QVDropWindowManager::sharedInstance().popupViewController(m_tableCtrl->viewController(), m_inputField,
                                                              QVDropWindowManager::AlignLeft);
}

// The field does not take typed text; the attempt to enter it opens the list instead.
void QVFilterConditionViewController::textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *)
{
    openSelectionList();
}

// The new selection replaces the old one as a whole, so an entry stays in the row only if the list
// reports it again.
void QVFilterConditionViewController::filterSelectionDidChange(QVFilterSelectionList *, const QVFilterChoices &selected)
{
    m_selectedItems = selected;
    showValueText();
}

void QVFilterConditionViewController::typeBtnChanged(int index)
{
    // m_filling marks changes made by the code while it refills a popup, which must not count as
    // the user's choice.
    if (m_filling || index < 0)
        return;
    const qint32 type = m_typeBtn->itemData(index).toInt();
    // Picking the current type again returns early, as going on would clear the row's value.
    if (type == m_type)
        return;
    QVDropWindowManager &popups = QVDropWindowManager::sharedInstance();
    // An open list still offers the old type's choices, and a pick from it would put them into the
    // new type.
    if (popups.currentViewController() == m_tableCtrl->viewController())
        popups.dismissPopupWindow();
    m_type = type;
    // The values of one type mean nothing for another, so everything is emptied before the
    // controls are prepared. The delegate is told last, when the row already has its new type and
    // value.
    m_selectedItems.clear();
    m_inputField->clear();
    m_startField->clear();
    m_endField->clear();
    prepareViewForFilterType();
    if (m_delegate)
        m_delegate->conditionRowDidChangeType(this, m_type);
}

void QVFilterConditionViewController::timeBtnChanged(int index)
{
    if (m_filling || index < 0)
        return;
    const bool range = m_timeBtn->itemData(index).toString() == dayRangeToken();
    showRangeControls(range);
    // Picking the range starts with two empty fields, also when the range was chosen before; until
    // both hold numbers, writeTo() stores an empty date.
    if (range) {
        m_startField->clear();
        m_endField->clear();
    }
    takeDateChoice();
}

void QVFilterConditionViewController::deleteBtnClicked()
{
    // Closes whatever popup is open, whichever row it belongs to, unlike the destructor.
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
    view()->hide();
    // Takes the widget out of the sheet, whose destruction then no longer deletes it. Keep the
    // delegate call last, as nothing after it may count on the row still being there.
    view()->setParent(nullptr);
    if (m_delegate)
        m_delegate->conditionRowDidRemove(this);
}

// Touches just the part of the row's own type, so several rows can write into one condition in
// turn. Parts without a row are left as they are, and clearing them is up to the caller.
void QVFilterConditionViewController::writeTo(FilterCondition &condition) const
{
    if (isDateType(m_type)) {
        const QString token = m_selectedItems.isEmpty() ? QString() : m_selectedItems.first().value;
        if (token == dayRangeToken()) {
            // Fields "-3" and "5" store "-3:5"; if either is empty or not a whole number, the date
            // is stored as empty rather than as the bare token.
            setStoredDate(condition, m_type, dayRange(m_startField->text(), m_endField->text()).value_or(QString()));
        } else {
            setStoredDate(condition, m_type, token);
        }
        return;
    }
    // The include flag matters to contact rows alone. In a row that has not been one, the popup is
    // empty with index -1, and writeEntries() ignores the resulting false.
    writeEntries(m_type, m_selectedItems, m_includeBtn->currentIndex() == 0, condition);
}
