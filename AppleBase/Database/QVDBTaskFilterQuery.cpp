/*
 * Turns a filter into one SELECT over ZTASK and narrows the result in memory. Status, dates,
 * priorities, contexts, projects and senders become SQL, with outside values bound to "?" marks;
 * assignees and tags are tested on the loaded tasks. Each clause fragment starts with " AND" and
 * adds its values as it is appended, so the order of the arguments must stay the order of the
 * marks in the text. findInFilter runs both stages.
 */
#include "QVDBTaskFilterQuery.h"

#include "QVDatabase.h"

#include "QVFilterUtils.h"
#include "QVSettings.h"
#include "QVStringHelpers.h"

#include <QStringList>

namespace {

// A column with no value: NULL, or one of the blank texts.
QString isBlankTerm(const QString &column)
{
    // The outer parentheses matter: appendMatchNone puts NOT in front, which must negate all three
    // tests, not just the first.
    return QStringLiteral("(%1 IS NULL OR %1 = '' OR %1 = '<null>')").arg(column);
}

// " AND t" for one term, " AND (t1 or t2 …)" for more.
QString anyOf(const QStringList &terms)
{
    // Needs at least one term, since an empty list would give " AND ()", which is not valid SQL.
    // The callers test their lists for emptiness beforehand.
    if (terms.size() == 1)
        return QStringLiteral(" AND ") + terms.first();
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Equality with one of the entries; a blank entry matches a blank column.
void appendMatchAny(QString &clause, QList<QVSQLValue> &arguments, const QString &column, const QStringList &entries)
{
    // For ZCONTEXT_ID with the entries "c1" and a blank one, the clause is " AND (ZCONTEXT_ID = ?
    // or (ZCONTEXT_ID IS NULL OR …))" with "c1" as its single argument. The blank term has no
    // mark, so it must not add a value, or all later values would shift by one.
    QStringList terms;
    for (const QString &entry : entries) {
        if (isJsonStringBlank(entry)) {
            terms << isBlankTerm(column);
        } else {
            terms << column + QStringLiteral(" = ?");
            arguments << entry;
        }
    }
    clause += anyOf(terms);
}

// None of the entries: a NULL column differs from every non-blank entry.
void appendMatchNone(QString &clause, QList<QVSQLValue> &arguments, const QString &column, const QStringList &entries)
{
    QStringList terms;
    for (const QString &entry : entries) {
        if (isJsonStringBlank(entry)) {
            terms << QStringLiteral("NOT ") + isBlankTerm(column);
        } else {
            // In SQL, NULL != 'x' is not true, so without the IS NULL test tasks that have no
            // sender would drop out of an excluding filter.
            terms << QStringLiteral("(%1 IS NULL OR %1 != ?)").arg(column);
            arguments << entry;
        }
    }
    // Joined with "and" because a row must differ from each entry. With "or", excluding senders a
    // and b would exclude nobody, as a value equal to a still differs from b.
    clause += QStringLiteral(" AND (") + terms.join(QStringLiteral(" and ")) + QLatin1Char(')');
}

void appendDateRange(QString &clause, QList<QVSQLValue> &arguments, const QString &column, const QString &token,
                     qint32 weekStartsOn)
{
    // The range includes its start and excludes its end, so adjoining ranges share no moment. Rows
    // without a date fail both comparisons and drop out. QString::arg replaces only %1 and leaves
    // the '%s' of strftime, which stands for seconds since 1970, untouched.
    const QVFilterDateClause date = startAtAndEndAtClause(
        QStringLiteral(" AND %1 >= strftime('%s', ?) and %1 < strftime('%s', ?)").arg(column), token, weekStartsOn);
    clause += date.condition;
    arguments << date.startText << date.endText;
}

} // namespace

QVDBTaskFilterQuery::Statement QVDBTaskFilterQuery::statementForFilter(const Filter &filter)
{
    return statementForCondition(filter.condition().get(), QVSettings::getWeekStartsOn());
}

QVDBTaskFilterQuery::Statement QVDBTaskFilterQuery::statementForCondition(const FilterCondition *condition,
                                                                          qint32 weekStartsOn)
{
    Statement statement;
    QString clause;
    // A reference into the result, so the values appended by the helpers are already in the
    // returned statement.
    QList<QVSQLValue> &arguments = statement.arguments;
    if (condition) {
        // Any status that is neither blank nor "completed" selects the uncompleted tasks; a blank
        // one leaves both kinds in.
        if (!isJsonStringBlank(condition->status()))
            clause += condition->status() == QLatin1String("completed") ? QStringLiteral(" AND ZCOMPLETED IS NOT NULL")
                                                                         : QStringLiteral(" AND ZCOMPLETED IS NULL");
        if (!isJsonStringBlank(condition->startAt()))
            appendDateRange(clause, arguments, QStringLiteral("ZSTARTAT"), condition->startAt(), weekStartsOn);
        if (!isJsonStringBlank(condition->endAt()))
            appendDateRange(clause, arguments, QStringLiteral("ZENDAT"), condition->endAt(), weekStartsOn);

        if (const auto &priorities = condition->priorities(); priorities && !priorities->isEmpty()) {
            // Compared by whole-number value, as the in-memory test does.
            QStringList terms;
            for (const QVariant &entry : *priorities) {
                terms << QStringLiteral("ZPRIORITY = ?");
                arguments << FilterCondition::priorityValue(entry);
            }
            clause += anyOf(terms);
        }
        if (const auto &contexts = condition->contexts(); contexts && !contexts->isEmpty())
            appendMatchAny(clause, arguments, QStringLiteral("ZCONTEXT_ID"), *contexts);
        if (const auto &projects = condition->projects(); projects && !projects->isEmpty())
            appendMatchAny(clause, arguments, QStringLiteral("ZPROJECT_ID"), *projects);
        if (const auto &senders = condition->senders(); senders && !senders->isEmpty()) {
            if (condition->includeSenders())
                appendMatchAny(clause, arguments, QStringLiteral("zsender_email"), *senders);
            else
                appendMatchNone(clause, arguments, QStringLiteral("zsender_email"), *senders);
        }
    }
    // The fixed tests come first so that every fragment can follow with its " AND". They also hold
    // for a null condition, which selects all live tasks in no project or an active one. There is
    // no ORDER BY, so the order of the rows is not promised.
    statement.sql = QStringLiteral("SELECT * FROM ZTASK WHERE ZDELETED IS NULL AND ZARCHIVED IS NULL AND ZTRASHED IS "
                                   "NULL AND ZHIDDEN IS NULL ")
                    + clause
                    + QStringLiteral(" AND (ZPROJECT_ID IS NULL or (ZPROJECT_ID IS NOT NULL AND ZPROJECT_ACTIVE=1))");
    return statement;
}

QList<TaskPtr> QVDBTaskFilterQuery::applyInMemoryTests(const QList<TaskPtr> &tasks, const FilterCondition *condition)
{
    if (!condition)
        return tasks;
    QList<TaskPtr> result;
    const auto &assignees = condition->assignees();
    const auto &tags = condition->tags();
    for (const TaskPtr &task : tasks) {
        if (!task)
            continue;
        // Keeps a task when the match equals the include flag: with the flag true those having one
        // of the assignees stay, with it false those having none. Tags have no such flag and can
        // only include.
        if (assignees && !assignees->isEmpty() && task->haveAssignment(*assignees) != condition->includeAssignees())
            continue;
        if (tags && !tags->isEmpty() && !task->haveTag(*tags))
            continue;
        result << task;
    }
    return result;
}

QList<TaskPtr> QVDBTaskFilterQuery::findInFilter(const Filter &filter)
{
    // The local shared pointer keeps the database object alive until the query has finished.
    // Without a current database the answer is an empty list.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    const Statement statement = statementForFilter(filter);
    return applyInMemoryTests(database->dbTask().queryTasks(statement.sql, statement.arguments),
                              filter.condition().get());
}
