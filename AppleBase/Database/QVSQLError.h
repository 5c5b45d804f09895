#pragma once

#include <QString>

// The failure of one statement: SQLite's result code and message. A code above 0 means SQLite
// itself reported the error; 0 or below marks a failure found before SQLite ran anything (a
// parameter without a value, no connection), which is logged but never stored as a report.
struct QVSQLError
{
    int code = 0;
    QString message;

    bool isSet() const { return code != 0 || !message.isNull(); }
    bool isSQLiteError() const { return code > 0; }
};
