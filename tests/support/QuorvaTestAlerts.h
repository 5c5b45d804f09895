#pragma once

#include "KWAlertView.h"
#include "QVAlertPresenter.h"
#include "QVItemEditDelegate.h"

#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <functional>

// Answering the rule services' alerts without a window, and hearing what they report.
namespace QuorvaTest {

// Installed as the alert presenter while it lives (the previous default comes back after). Modal
// questions are answered from a queue (cancel once it is empty); every question, message and
// suggestion is recorded; a suggestion is taken by accepting it.
class RecordingAlertPresenter final : public QVAlertPresenter
{
public:
    explicit RecordingAlertPresenter(QList<qint64> answers = {});
    ~RecordingAlertPresenter() override;
    RecordingAlertPresenter(const RecordingAlertPresenter &) = delete;
    RecordingAlertPresenter &operator=(const RecordingAlertPresenter &) = delete;

    qint64 ask(qint64 tag, qint64 count, const QString &name = QString()) override;
    void tell(const QString &message) override;
    void suggest(qint64 tag, std::function<void()> accepted) override;

    // What was shown, in order: "ask <tag>" ("ask <tag> <count>" when a count was given),
    // "tell <message>", "suggest <tag>".
    QStringList shown() const { return m_shown; }
    // The name each question was about, in the order asked ("" when it named nothing).
    QStringList askedNames() const { return m_askedNames; }
    // Takes the suggestion with that index (in the order made); false when there is none.
    bool acceptSuggestion(qsizetype index);

private:
    QList<qint64> m_answers;
    QStringList m_shown;
    QStringList m_askedNames;
    QList<std::function<void()>> m_suggestions;
};

// Records every edit reported to it as "<kind> <title> <edit type>", kind being task, project,
// context, filter or goal.
class RecordingObserver final : public QVItemEditDelegate
{
public:
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override;
    void actorDidEditFilter(void *actor, const std::shared_ptr<Filter> &filter, EditType editType) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;

    QStringList edits;
};

// The kit's alerts without a window (QVAlertUtils::setAlertViewClass<RecordingAlertView>()):
// each alert shown records its message and closes without an answer.
class RecordingAlertView : public KWAlertView
{
public:
    // Every message shown, in order; tests clear it.
    static QStringList &messages();

protected:
    void present() override;
};

// The message box on the screen (an alert shown), if any.
QMessageBox *visibleMessageBox();

} // namespace QuorvaTest
