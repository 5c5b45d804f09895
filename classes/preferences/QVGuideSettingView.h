#pragma once

#include "KWDelegatePointer.h"
#include "QVGuideCellView.h"
#include "QVGuideThemeList.h"
#include "QVSelectionViewController.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class KWButton;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVGuideRowView;
class QVGuideSettingView;

// Hears how an import ended. Both optional.
class QVGuideSettingViewDelegate
{
public:
    virtual ~QVGuideSettingViewDelegate() = default;
    // Refused or failed: neither the list nor the store changed.
    virtual void guideSettingImportGuidesFailed(QVGuideSettingView *view) { Q_UNUSED(view); }
    virtual void guideSettingImportGuidesSuccessed(QVGuideSettingView *view) { Q_UNUSED(view); }
};

// The collection-trigger editor, 500 × 290: the numbered list (at least ten rows; rows past the
// triggers are placeholders, and a click on one starts a new trigger in the first free row), the
// add and remove buttons, and Import (appending or replacing, from a file chosen in a dialog) and
// Export. What it stores goes through QVGuideThemeList.
class QVGuideSettingView : public QWidget,
                           public QVGuideCellViewDelegate,
                           public QVSelectionViewControllerDelegate
{
    Q_OBJECT
public:
    static constexpr int minimumRows = 10;

    explicit QVGuideSettingView(QWidget *parent = nullptr);
    ~QVGuideSettingView() override;

    void sizeToFit();
    // Re-reads the stored triggers (an edit under way ends first).
    void reloadFromStore();
    // Re-reads the stored triggers while an edit may go on (a sync stored others): the row being
    // typed keeps its trigger and its text and stays in edit, the selected trigger stays selected.
    void followStore();
    // Ends an edit under way, which stores its text.
    void endEditing();
    // The pane appeared: an empty list starts its first trigger.
    void viewDidAppear();

    void addTheme();
    void removeTheme();
    // The Import button: the mode list under it, or straight to the file dialog for an empty list.
    void importGuideThemes();
    void exportGuideThemes();
    void openPanelWithAppendThemes(bool append);
    // Imports the file and tells the delegate; answers whether it was imported.
    bool importFromFile(const QString &path, bool append);
    // Ends any edit and writes the list to the file.
    bool exportToFile(const QString &path);

    // Selecting row `row` as a click does (placeholders lead to the first free row).
    void selectRow(int row);
    void doubleClickAtRow(int row);
    int selectedRow() const { return m_selectedRow; }
    int numberOfRows() const;

    void refreshImportButton();
    void refreshExportButtonState();
    void reloadTableData();

    const QVGuideThemeList &themes() const { return m_themes; }
    QList<QVGuideRowView *> rowViews() const { return m_rows; }
    QVGuideCellView *cellAtRow(int row) const;
    QAbstractButton *addButton() const { return m_addButton; }
    QAbstractButton *removeButton() const { return m_removeButton; }
    KWButton *importButton() const { return m_importButton; }
    KWButton *exportButton() const { return m_exportButton; }
    bool exportButtonLooksInactive() const { return m_exportInactive; }
    bool guideInEditing() const { return m_guideInEditing; }
    QScrollArea *scrollView() const { return m_scrollView; }

    QVGuideSettingViewDelegate *viewDelegate() const { return m_viewDelegate.get(); }
    void setViewDelegate(QVGuideSettingViewDelegate *delegate) { m_viewDelegate.set(delegate); }

    void guideCellViewDidBeginEditingGuide(QVGuideCellView *cell, const GuideTipPtr &guide) override;
    void guideCellViewDidChangeGuideContent(QVGuideCellView *cell, const QString &text) override;
    void guideCellViewDidEndEditingGuide(QVGuideCellView *cell, const GuideTipPtr &guide, const QString &text) override;
    void selectionViewControllerDidSelectionAtIndex(QVSelectionViewController *controller, qint64 index) override;

protected:
    // A press on the list below its last row (there is no placeholder row once the triggers fill
    // the rows) starts a new trigger, as a press on a placeholder does.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadSubviews();
    void deferReload();
    QVGuideCellView *editingCell() const;
    void tellImport(bool imported);
    QVGuideRowView *rowView(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr; }

    QVGuideThemeList m_themes;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_tableView = nullptr;
    QList<QVGuideRowView *> m_rows;
    int m_selectedRow = -1;
    QAbstractButton *m_addButton = nullptr;
    QAbstractButton *m_removeButton = nullptr;
    KWButton *m_importButton = nullptr;
    KWButton *m_exportButton = nullptr;
    QWidget *m_separator = nullptr;
    bool m_exportInactive = true;
    std::unique_ptr<QVSelectionViewController> m_selectionViewController;
    KWDelegatePointer<QVGuideSettingViewDelegate> m_viewDelegate;
    bool m_guideInEditing = false;
    QString m_guideContentInEditing;
};
