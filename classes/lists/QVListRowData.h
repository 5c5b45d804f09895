#pragma once

#include "QVDate.h"
#include "QVListCellLayouts.h"

class Goal;
class Project;
class Task;

// What a row shows, read from its item for the list it is in: the dates formatted for the list
// (owner type `boxType`, section `group`, group type `groupBy`), the labels, marks and, for a
// task, its assignee's or sender's avatar; for a project its open-task count. Reads the current
// database for the avatar and the count (none without a database).
namespace QVListRowData {
QVTaskRowData taskRow(const Task &task, qint32 boxType, const QString &group, qint64 groupBy);
QVProjectRowData projectRow(const Project &project, qint32 boxType, const QString &group, qint64 groupBy);
QVGoalRowData goalRow(const Goal &goal, qint64 groupBy);
// A completion time: the time of day in a list grouped by completion, else the date and time
// (with the year when it is not this year).
QString completionText(const QVDate &completed, qint64 groupBy);
}
