#pragma once

#include "QVDBTableAccess.h"

#include <nlohmann/json_fwd.hpp>

class Exception;

// The table of local error reports (zexception). It only ever inserts: no existence test, no
// update, no reading back. Unlike the other tables it stores no report of its own failure; its
// failed checks are logged, and the report they would make is dropped (see QVReportLog).
class QVDBException
{
public:
    // Inserts the report as a new row and sets its pk; false, after a "db != nil" or "bRetCode"
    // process error, without a connection or when the insert fails.
    bool save(Exception &exception) const;
    // zresid, zrestype, zexception and ZNOTES; an absent value is an explicit null.
    nlohmann::json sqlParametersDictionaryOfException(const Exception &exception) const;

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBException"), QStringLiteral("zexception"), QStringLiteral("Z_PK"),
                            QStringLiteral("exception")};
};
