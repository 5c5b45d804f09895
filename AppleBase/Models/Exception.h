#pragma once

#include "KWObject.h"

#include <QString>

// One local error report, a row of zexception: where it was made (the reporting thread as
// "%p(MainThread:%d)"), the area that failed (a category word such as "app", "task",
// "database"), what failed, and optional notes (none = NULL). `pk` is the row's Z_PK, 0 until
// the report is stored. Reports are kept locally and never uploaded.
class Exception : public KWObject
{
public:
    Exception() = default;
    Exception(const QString &resid, const QString &resType, const QString &exception, const QString &notes)
        : m_resid(resid), m_resType(resType), m_exception(exception), m_notes(notes)
    {
    }

    qint64 pk() const { return m_pk; }
    void setPk(qint64 pk) { m_pk = pk; }
    QString resid() const { return m_resid; }
    void setResid(const QString &resid) { m_resid = resid; }
    QString resType() const { return m_resType; }
    void setResType(const QString &resType) { m_resType = resType; }
    QString exception() const { return m_exception; }
    void setException(const QString &exception) { m_exception = exception; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { m_notes = notes; }

private:
    qint64 m_pk = 0;
    QString m_resid;
    QString m_resType;
    QString m_exception;
    QString m_notes;
};
