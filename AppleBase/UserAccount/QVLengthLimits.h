#pragma once

#include <QtGlobal>

// The longest descriptions accepted, in characters as QString counts them (UTF-16 code units).
qint32 lengthLimitTaskDescription();      // task editor, quick add, captured text, task validation
qint32 lengthLimitProjectDescription();   // project validation, task-to-project conversion
qint32 lengthLimitGoalDescription();      // goal editor
