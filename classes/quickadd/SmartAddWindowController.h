#pragma once

#include "QVObject.h"

#include <QObject>
#include "QVSmartAddCompletion.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTableView;
class QTableWidget;
class QWidget;
class Task;

// The quick-add window: one typed line becomes a stored task. The line goes through the
// quick-add parser; the project, context and tags it names are found or created; the task is
// stored through the task rules and announced (taskAdded); a label says where it went, for
// 1.2 s. Return adds and keeps the window open for the next line, Shift+Return adds and closes
// it 0.3 s later. A help panel right under the field lists the markers and the date forms.
//
// Built without a window it serves callers that add a line without one. Before anything is
// stored it checks that a user is signed in with an open store (setSessionCheck); otherwise the
// line stays and loginRequired is emitted. Main thread only.
class SmartAddWindowController : public QObject
{
    Q_OBJECT
public:
    static constexpr int labelHideMilliseconds = 1200;
    static constexpr int closeDelayMilliseconds = 300;
    static constexpr int helpPanelHeight = 185;
    // The result line under the field, there only while it shows a result: the window grows by
    // it downwards and gives it back when the result goes.
    static constexpr int resultLineHeight = 26;
    static constexpr int titleLengthLimit = 254;      // a longer title is cut, the whole kept as notes
    static constexpr int cutTitleLength = 50;
    static constexpr int tagTitleLimit = 30;
    static constexpr int attributeInbox = 1;
    static constexpr int attributeNext = 2;
    static constexpr int attributePlan = 3;

    explicit SmartAddWindowController(bool withWindow = true, QObject *parent = nullptr);
    ~SmartAddWindowController() override;

    QWidget *window() const { return m_window.data(); }
    QLineEdit *inputTextField() const { return m_inputTextField; }
    QLabel *saveInfoLabel() const { return m_saveInfoLabel; }
    QPushButton *helpButton() const { return m_helpButton; }
    QTableWidget *shortCutsTable() const { return m_shortCutsTable; }
    QTableWidget *dateFormatsTable() const { return m_dateFormatsTable; }
    QWidget *helpPanel() const { return m_helpPanel; }
    QString saveInfo() const { return m_saveInfo; }
    bool isShowHelp() const { return m_isShowHelp; }
    // The completion list of the markers (the kit's completion panel, under the caret).
    QWidget *tableViewWindow() const { return m_tableViewWindow; }
    QTableView *tableView() const { return m_tableView; }
    QStringList completionList() const { return m_list; }
    // The names offered (by default those of the store and today's date words, read at every change).
    void setCompletionNames(std::function<QVSmartAddCompletion::Names()> names) { m_completionNames = std::move(names); }

    // Builds, stores and announces one task; true when a task was stored. The field is emptied
    // only then; on a failed save the line stays and the label shows the failure. With a window,
    // a task that lands in Today in an inactive project offers the project's activation.
    bool addNewTaskWithString(const QString &text);
    // The task of a line, not yet stored (null: nothing to add, or a date conflict with the named
    // project, which the label then shows). Finds or creates the project, context and tags by
    // their trimmed names (QVSmartTaskData::withNamesTrimmed).
    std::shared_ptr<Task> getTaskFromInput(const QString &text);
    // Creates the tags whose names are not known yet (titles trimmed, cut to 30 characters).
    void saveNewTags(const QStringList &names);

    void showSaveInfoLabel();
    void hideSaveInfoLabel();
    void closeWindow();
    void helpButtonPressed();
    // Return in the input field, with or without Shift: always handled.
    bool insertNewline(bool shiftHeld);

    // Whether a user is signed in with an open store (the default asks the account and the
    // database). Tests and the application delegate may replace it.
    void setSessionCheck(std::function<bool()> check) { m_sessionCheck = std::move(check); }
    // How the delayed calls (hiding the label, closing the window) are run: a single-shot timer
    // unless replaced (tests run them when they choose).
    using DelayedCall = std::function<void(int milliseconds, std::function<void()> call)>;
    void setDelayedCall(DelayedCall delayedCall) { m_delayedCall = std::move(delayedCall); }

Q_SIGNALS:
    void taskAdded(const std::shared_ptr<Task> &task);
    void loginRequired();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void controlTextDidChange();
    void analyzeCurrentInputProperty(const QString &textUpToCaret);
    void toggleListTable(bool hide);
    void selectRow(int row);
    bool doCompletionKey(int key);
    void runLater(int milliseconds, std::function<void()> call);
    // Shows or takes away the result line, the window's top edge kept.
    void setResultLineShown(bool shown);
    QString projectIdForName(const QString &name, const std::shared_ptr<Task> &task, bool *conflict);

    QPointer<QWidget> m_window;
    QLineEdit *m_inputTextField = nullptr;
    QLabel *m_saveInfoLabel = nullptr;
    QWidget *m_resultLine = nullptr;
    QPushButton *m_helpButton = nullptr;
    QTableWidget *m_shortCutsTable = nullptr;
    QTableWidget *m_dateFormatsTable = nullptr;
    QWidget *m_helpPanel = nullptr;
    QString m_saveInfo;
    bool m_isShowHelp = false;
    bool m_saveFailed = false;
    std::function<bool()> m_sessionCheck;
    QWidget *m_tableViewWindow = nullptr;
    QTableView *m_tableView = nullptr;
    QStringListModel *m_listModel = nullptr;
    QStringList m_list;
    int m_propertyLocation = 0;
    bool m_completePosting = false;   // guards against a nested analysis of our own change
    bool m_selectKeptLine = false;    // shown again: select a kept line once the window is active
    std::function<QVSmartAddCompletion::Names()> m_completionNames;
    DelayedCall m_delayedCall;
};
