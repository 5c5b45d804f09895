#pragma once

#include "Filter.h"
#include "KWDelegatePointer.h"
#include "QVFilterConditionViewController.h"
#include "QVItemEditorWindowDelegate.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet in which the user makes a saved filter or changes one: its name, one condition row
// per kind of condition in use (at most nine, each kind once), the grouping and the sort order.
// The window grows and shrinks by one row's 45 pixels, its top edge kept. Save builds the
// condition from the rows onto a fresh copy of the stored filter (or a new filter) and stores it
// through the filter rules; the opener's filter object is never changed. A saved filter goes to
// the editor delegate with EditTypeCreated or EditTypeChanged, then the sheet closes. Cancel (or
// Escape) stores nothing.
class QVFilterEditWindowController : public QDialog, public QVFilterConditionViewControllerDelegate
{
    Q_OBJECT
public:
    static constexpr qsizetype maxNameLength = 30;

    // `source` gives the rows' choices; by default the signed-in user's lists.
    explicit QVFilterEditWindowController(QWidget *parent = nullptr,
                                          const QVFilterChoiceSource &source = QVFilterChoiceSource::fromStore());
    ~QVFilterEditWindowController() override;

    // The filter to edit; one without uuid is a new filter. Set once, before the sheet is shown.
    void setFilter(const FilterPtr &filter);
    FilterPtr filter() const { return m_filter; }
    void setEditorDelegate(QVFilterEditorDelegate *delegate) { m_editorDelegate.set(delegate); }

    // 1 to 30 UTF-16 units.
    static bool validateBoxNameLength(const QString &trimmedName);

    // Adds a row of the first kind no row uses; nothing with nine rows.
    void addBtnClicked();
    void saveBtnClicked();
    void closeSheet();

    const QList<QVFilterConditionViewController *> &rows() const { return m_boxConditionViewCtrls; }
    const QList<qint32> &addedConditions() const { return m_addedConditions; }

    QLineEdit *nameField() const { return m_nameField; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QComboBox *groupbyBtn() const { return m_groupbyBtn; }
    QComboBox *sortbyBtn() const { return m_sortbyBtn; }
    QComboBox *ascBtn() const { return m_ascBtn; }
    QPushButton *addConditionBtn() const { return m_addConditionBtn; }
    QPushButton *saveBtn() const { return m_saveBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    QFrame *conditionBox() const { return m_conditionBox; }
    QWidget *btnPanel() const { return m_btnPanel; }

    // QVFilterConditionViewControllerDelegate
    void conditionRowDidRemove(QVFilterConditionViewController *row) override;
    void conditionRowDidChangeType(QVFilterConditionViewController *row, qint32 type) override;

protected:
    bool event(QEvent *event) override;

private:
    void addBoxCondition(qint32 type, const QVFilterChoices &entries, bool include);
    void updateRows();
    void layoutSheet();
    void controlTextDidChange(const QString &text);
    void selectStoredGrouping(const QString &groupBy);
    void selectStoredOrder(const QString &orderBy);

    QVFilterChoiceSource m_source;
    QList<qint32> m_addedConditions;
    QList<QVFilterConditionViewController *> m_boxConditionViewCtrls;
    QFrame *m_conditionBox = nullptr;
    QPushButton *m_addConditionBtn = nullptr;
    QWidget *m_btnPanel = nullptr;
    QComboBox *m_groupbyBtn = nullptr;
    QComboBox *m_sortbyBtn = nullptr;
    QComboBox *m_ascBtn = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_descLabel = nullptr;
    QLabel *m_groupbyLabel = nullptr;
    QLabel *m_sortbyLabel = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QLineEdit *m_nameField = nullptr;
    QFrame *m_aboveLine = nullptr;
    QFrame *m_belowLine = nullptr;
    FilterPtr m_filter;
    KWDelegatePointer<QVFilterEditorDelegate> m_editorDelegate;
};
