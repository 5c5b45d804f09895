#pragma once

#include "QVDate.h"
#include "QVLog.h"

#include <QString>
#include <functional>
#include <optional>

class QVObject;

// Writes a row and appends its pending operation in one QVOperationTransaction: true when both
// succeeded and the transaction committed; otherwise the transaction is rolled back, so the row
// is not left without its operation. Either step that fails logs its own reason.
bool QVStoreWithOperation(const std::function<bool()> &write, const std::function<bool()> &append);

// Appends the operation of a change through `append`. A state operation (complete, reopen, trash,
// restore, …) uploads the state alone: when the change also gave the item a new position
// (`positionBefore`, the stored row's, differs from the item's), an update follows it, so that the
// service holds that position under the number the row gets.
bool QVAppendWithPosition(const std::function<bool(qint32 opType)> &append, qint32 opType,
                          std::optional<qint64> positionBefore, qint64 position);

// What a save stamps on the caller's object of a new item (uuid, created, position), recorded
// before the stamping. After a failed store, restore() puts it back, so that a retry is again a
// new item (a create, not an update of a row that was never stored).
class QVNewItemStamps
{
public:
    explicit QVNewItemStamps(QVObject &item);
    void restore() const;

private:
    QVObject &m_item;
    QString m_uuid;
    QVDate m_created;
    qint64 m_position = 0;
};

// Logs the failed check `text` as a process error when `ok` is false; answers `ok`.
#define QVRuleCheck(ok, text) \
    QVLogCheck(static_cast<bool>(ok), QVLogCheckForm::ProcessError, (text), __FILE__, __LINE__, Q_FUNC_INFO)

// True for an item in the trash, deleted or archived: one that a live item no longer belongs to.
bool QVIsTrashedDeletedOrArchived(const QVObject &item);
