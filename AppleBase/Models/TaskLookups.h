#pragma once

#include <QString>
#include <QtGlobal>

// The read-only look-ups a task makes in the signed-in user's database: the names of its
// context and goal, its stored manual position, and whether it has subtasks or audio notes, read
// through QVEntityLookups. Each answers none or 0 without a query while no database is open and
// for an empty uuid. Values are always bound, never pasted into statement text.
//
// A repeat number names a master row when it is empty (none or ""), and matches rows whose
// zrepeatno is NULL or ''.

// The name of the context with that uuid, live or deleted; the first row wins.
QString taskContextNameById(const QString &contextId);
// The title of the goal with that uuid; none unless exactly one row has that uuid.
QString taskGoalNameById(const QString &goalId);
// The stored position of the task row; 0 when there is no such row.
qint64 taskStoredPosition(const QString &uuid, const QString &repeatNo);
// Live subtasks of the task row.
qint64 taskSubtaskCount(const QString &uuid, const QString &repeatNo);
// Audio notes of the task row.
qint64 taskAudioCount(const QString &uuid, const QString &repeatNo);
