#pragma once

#include "KWViewController.h"
#include "KXTextFieldRefuseFirstResponder.h"
#include "QVFilterConditionValues.h"
#include "QVFilterSelectionList.h"

#include <QPointer>
#include <QRect>

class FilterCondition;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVFilterConditionViewController;

// What a condition row tells its sheet.
class QVFilterConditionViewControllerDelegate
{
public:
    virtual ~QVFilterConditionViewControllerDelegate() = default;
    // The row's view has already left the sheet.
    virtual void conditionRowDidRemove(QVFilterConditionViewController *row) = 0;
    virtual void conditionRowDidChangeType(QVFilterConditionViewController *row, qint32 type) = 0;
};

// One condition line of the filter sheet, 45 high: a type popup, then what the type needs, and a
// delete button. List rows (status, priority, context, project, tags) show "is" and a value
// field that opens a check list; date rows (start, deadline) a popup of date choices, the last
// of which ("days_from_now") adds two day fields; contact rows (from, to) an include/exclude
// popup and the value field. The value is a list of entries, each its shown text and its stored
// value; a date row's value is always what its popup shows.
class QVFilterConditionViewController : public KWViewController,
                                        public KXTextFieldRefuseFirstResponderDelegate,
                                        public QVFilterSelectionListDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 45;
    static constexpr int rowWidth = 480;
    static constexpr int wideFieldWidth = 293;
    static constexpr int narrowFieldWidth = 210;
    static constexpr int fieldOffset = 83;

    // `entries` is the stored value of a row opened for a stored filter (for a date row one entry
    // whose value is the token or the day range "first:last"). `source` gives the lists' choices.
    QVFilterConditionViewController(qint32 type, const QList<qint32> &addedConditions, bool isInclude,
                                    const QVFilterChoiceSource &source, const QVFilterChoices &entries = {});
    ~QVFilterConditionViewController() override;

    // A caption of the sheet and its rows: the font's pixel size, a white shadow one pixel down.
    static QLabel *shadowedCaption(QWidget *parent, const QRect &frame, int pixelSize, float shadowAlpha);

    qint32 type() const { return m_type; }
    bool isInclude() const { return m_isInclude; }
    QVFilterChoices selectedItems() const { return m_selectedItems; }
    void setDelegate(QVFilterConditionViewControllerDelegate *delegate) { m_delegate = delegate; }

    // The sheet's list of row types changed: the type popup offers the types no other row uses.
    void updateTypeMenu(const QList<qint32> &addedConditions);
    // Writes this row's part into the condition.
    void writeTo(FilterCondition &condition) const;

    // The choices its check list offers: the type's choices plus any entry of the value they do
    // not know (so that it can be unticked).
    QVFilterChoices listChoices() const;
    // Opens the check list under the value field (a click or Return in it).
    void openSelectionList();

    void typeBtnChanged(int index);
    void timeBtnChanged(int index);
    void deleteBtnClicked();

    QComboBox *typeBtn() const { return m_typeBtn; }
    QComboBox *includeBtn() const { return m_includeBtn; }
    QComboBox *timeBtn() const { return m_timeBtn; }
    QLabel *label() const { return m_label; }
    KXTextFieldRefuseFirstResponder *inputField() const { return m_inputField; }
    QLineEdit *startField() const { return m_startField; }
    QLineEdit *endField() const { return m_endField; }
    QPushButton *deleteBtn() const { return m_deleteBtn; }
    QVFilterSelectionList *selectionList() const { return m_tableCtrl.get(); }

    // KXTextFieldRefuseFirstResponderDelegate
    void textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *field) override;
    // QVFilterSelectionListDelegate
    void filterSelectionDidChange(QVFilterSelectionList *list, const QVFilterChoices &selected) override;

private:
    void prepareViewForFilterType();
    void initTypeBtn();
    void resizeInputField(bool expand);
    void showRangeControls(bool shown);
    void showValueText();
    void takeDateChoice();

    qint32 m_type;
    QList<qint32> m_addedConditions;
    bool m_isInclude;
    QVFilterChoiceSource m_source;
    QVFilterChoices m_selectedItems;
    QVFilterConditionViewControllerDelegate *m_delegate = nullptr;
    bool m_filling = false;

    QComboBox *m_typeBtn = nullptr;
    QComboBox *m_includeBtn = nullptr;
    QComboBox *m_timeBtn = nullptr;
    QLabel *m_label = nullptr;
    KXTextFieldRefuseFirstResponder *m_inputField = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    QLabel *m_dLabel = nullptr;
    QLabel *m_tLabel = nullptr;
    QLabel *m_toLabel = nullptr;
    QLineEdit *m_startField = nullptr;
    QLineEdit *m_endField = nullptr;
    std::unique_ptr<QVFilterSelectionList> m_tableCtrl;
};
