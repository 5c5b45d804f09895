#pragma once

#include "QVOperation.h"

#include <QByteArray>
#include <QString>
#include <optional>

#include <nlohmann/json_fwd.hpp>

struct QVSyncRequest;

// The upload sent last, kept in the sync information (QVKeyUploadAwaitingAnswer) from just before
// its request goes out. When its answer never comes (the connection dropped, the program killed
// in between) the service may have applied it all the same: the row still holds its former
// sequence number and the operation is still queued, and the next pull brings that version back
// with a number above the row's. A pulled copy that holds exactly what the request set is that
// echo, and the applier takes it as the lost answer (the row takes its number, the operation
// leaves the log, the changes queued since stay) rather than as another computer's newer version,
// which would cancel them.
//
// What the request set: for a whole object (create, update) every field but the number, compared
// by digest; for a state record the state's stamp (or its absence) and the change time, both the
// record's "timestamp". Only the operation still in the log is recognised.
//
// The record names its operation by the random token written into the operation's row when it was
// logged, beside the row's number. The number comes back: after an answered operation has left the
// log a later one may take it, and a store that loses writes (a damaged write-ahead frame, a file
// put back from a copy) numbers again from where it was. The token never does: a later operation
// under the same number is not the one sent, and while the sent one is still queued the record
// holds, whatever else the store went through (a table made anew pulls from the start: the echo
// among the pulled copies is still this upload's). A record written before operations had tokens
// names none: it is matched by the rest against a row logged without token. A record whose
// operation has left the log has nothing left to tell and is forgotten after each reply and at the
// end of each pass; a log that cannot be read (the store closed meanwhile) forgets nothing.
class QVUnansweredUpload
{
public:
    // Records the stored `operation` as sent with `request` (nothing for a request whose echo
    // cannot be told, such as a contact's create record). False when the record cannot be written.
    static bool noteSent(const QVOperation &operation, const QVSyncRequest &request);
    // The record; none when there is none or it cannot be read.
    static std::optional<QVUnansweredUpload> load();
    // Forgets the record when the log was read and its operation is no longer there (answered,
    // refused, or lost with the store's writes); a record of an operation still queued, or of a
    // log that cannot be read, stays.
    static void forgetSettled();
    // Forgets the record whatever it names. False when it cannot be written.
    static bool forget();

    const QVOperation &operation() const { return m_operation; }
    // Whether the downloaded `copy` (wire form) of the item (item type, uuid or a review's date,
    // repeat number of a task) is the version this upload made, while its operation is queued.
    bool isEchoedBy(qint32 itemType, const QString &uuid, const QString &extraId, const nlohmann::json &copy) const;

private:
    QVOperation m_operation;
    QByteArray m_expected;   // JSON: {"digest": text} or {"fields": {key: value}}
};
