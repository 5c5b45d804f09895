/*
 * Stands in for the windows that would ask, tell or suggest, and turns each call into a line of
 * text that tests can compare. The presenter makes itself the installed one on construction and
 * installs null on destruction, so two of them should not overlap. The observer and the alert view
 * work in the same way: they only append to lists, which the test reads afterwards.
 */
#include "QuorvaTestAlerts.h"

#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "Task.h"

#include <QApplication>

namespace QuorvaTest {

namespace {

QString edit(const char *kind, const QString &title, EditType editType)
{
    // The edit type is written as its number, so a task "Buy" edited with type 3 gives "task Buy
    // 3".
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kind), title).arg(qint32(editType));
}

} // namespace

RecordingAlertPresenter::RecordingAlertPresenter(QList<qint64> answers) : m_answers(std::move(answers))
{
    QVAlertPresenter::install(this);
}

RecordingAlertPresenter::~RecordingAlertPresenter()
{
    QVAlertPresenter::install(nullptr);
}

qint64 RecordingAlertPresenter::ask(qint64 tag, qint64 count, const QString &name)
{
    m_askedNames << (name.isNull() ? QStringLiteral("") : name);
    // A count of 0 is left out: tag 7 gives "ask 7", and with a count of 3 it gives "ask 7 3".
    m_shown << (count ? QStringLiteral("ask %1 %2").arg(tag).arg(count) : QStringLiteral("ask %1").arg(tag));
    return m_answers.isEmpty() ? qint64(QVAlertAnswerCancel) : m_answers.takeFirst();
}

void RecordingAlertPresenter::tell(const QString &message)
{
    m_shown << QStringLiteral("tell %1").arg(message);
}

void RecordingAlertPresenter::suggest(qint64 tag, std::function<void()> accepted)
{
    m_shown << QStringLiteral("suggest %1").arg(tag);
    m_suggestions << std::move(accepted);
}

bool RecordingAlertPresenter::acceptSuggestion(qsizetype index)
{
    if (index < 0 || index >= m_suggestions.size() || !m_suggestions[index])
        return false;
    // The slot is emptied before the call, so a suggestion runs at most once even if its callback
    // comes back here. The other indexes stay as they were.
    const std::function<void()> accepted = std::exchange(m_suggestions[index], nullptr);
    accepted();
    return true;
}

void RecordingObserver::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    edits << edit("task", task->title(), editType);
}

void RecordingObserver::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    edits << edit("project", project->title(), editType);
}

void RecordingObserver::actorDidEditContext(void *, const std::shared_ptr<Context> &context, EditType editType)
{
    edits << edit("context", context->title(), editType);
}

void RecordingObserver::actorDidEditFilter(void *, const std::shared_ptr<Filter> &filter, EditType editType)
{
    edits << edit("filter", filter->title(), editType);
}

void RecordingObserver::actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType editType)
{
    edits << edit("goal", goal->title(), editType);
}

QStringList &RecordingAlertView::messages()
{
    static QStringList shown;
    return shown;
}

void RecordingAlertView::present()
{
    messages().append(message());
    closeWithoutAnswer();
}

QMessageBox *visibleMessageBox()
{
    // A hidden box can still be among the top-level widgets, hence the visibility test.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace QuorvaTest
