/*
 * Keeps one JSON record of the last upload in the sync information and tells whether a downloaded
 * copy is that upload coming back. noteSent builds the record from the operation and the request
 * body, load turns it back into an operation plus the raw JSON, and isEchoedBy compares a copy
 * with both. All of them share the one stored key, so a new record replaces the former one.
 * forgetSettled drops it once the log no longer holds the operation.
 */
#include "QVUnansweredUpload.h"

#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyList.h"
#include "QVSyncRequest.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The field a state record stamps, and whether it sets it (the reverse operations clear it).
struct StateStamp {
    const char *key;
    bool set;
};

std::optional<StateStamp> stateStampOf(qint32 opType)
{
    switch (opType) {
    case OpTypeComplete: return StateStamp{"completed", true};
    case OpTypeUncomplete: return StateStamp{"completed", false};
    case OpTypeTrash: return StateStamp{"trashed", true};
    case OpTypeUntrash: return StateStamp{"trashed", false};
    case OpTypeArchive: return StateStamp{"archived", true};
    case OpTypeHide: return StateStamp{"hidden", true};
    case OpTypeRead: return StateStamp{"read", true};
    default: return std::nullopt;
    }
}

// Hide counts here and in stateStampOf: with a "timestamp" in the body noteSent records its stamp,
// without one it falls back to the digest.
bool isWholeObject(qint32 opType)
{
    return opType == OpTypeCreate || opType == OpTypeUpdate || opType == OpTypeHide;
}

// Every field of an object but its sequence number, as one digest.
std::string digestOf(json object)
{
    // The object is a copy, so the caller's keeps its number. nlohmann's json sorts its keys, so
    // the order in which the fields arrived does not change the digest.
    object.erase("usn");
    const std::string text = object.dump();
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

// A date field as the wire holds it: a missing or null one (or 0) is no date.
json dateValue(const json &object, const char *key)
{
    const auto it = object.find(key);
    // Missing, null, 0 and 0.0 all become the same 0, so a cleared stamp sent as 0 equals a copy
    // that lacks the field.
    if (it == object.end() || it->is_null() || (it->is_number() && it->get<double>() == 0))
        return json(0);
    return *it;
}

std::shared_ptr<QVPropertyList> syncInfo()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
}

} // namespace

bool QVUnansweredUpload::noteSent(const QVOperation &operation, const QVSyncRequest &request)
{
    // True here means that there was nothing to record; the record of an earlier upload stays in
    // place.
    if (operation.localId() == 0 || request.kind != QVSyncRequest::Kind::Json)
        return true;
    const json body = request.body();
    if (!body.is_object())
        return true;
    json expected;
    const std::optional<StateStamp> stamp = stateStampOf(operation.opType());
    const auto timestamp = body.find("timestamp");
    if (timestamp != body.end() && stamp) {
        // With timestamp 700, a complete expects completed 700 and updated 700, an uncomplete
        // completed 0 and updated 700.
        expected["fields"] = {{stamp->key, stamp->set ? *timestamp : json(0)}, {"updated", *timestamp}};
    } else if (isWholeObject(operation.opType())) {
        expected["digest"] = digestOf(body);
    } else {
        return true;
    }
    const QString token = QVOperation::tokenOf(operation);
    // Nothing is written without a token, since the number alone could later name another
    // operation.
    if (token.isEmpty())
        return false;
    expected["operation"] = {{"id", operation.localId()},
                             {"token", token.toStdString()},
                             {"item_type", operation.itemType()},
                             {"op_type", operation.opType()},
                             {"item_id", operation.uuid().toStdString()},
                             {"extra_id", operation.extraId().isNull() ? json(nullptr) : json(operation.extraId().toStdString())}};
    const auto store = syncInfo();
    if (!store)
        return false;
    store->setString(QString::fromStdString(expected.dump()), QVKeyUploadAwaitingAnswer);
    return QVLogCheckError(store->synchronize());
}

std::optional<QVUnansweredUpload> QVUnansweredUpload::load()
{
    const auto store = syncInfo();
    const QString text = store ? store->stringForKey(QVKeyUploadAwaitingAnswer) : QString();
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // With exceptions off, broken text parses to a discarded value, which is no object, so it ends
    // as no record.
    const json record = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const auto op = record.is_object() ? record.find("operation") : record.end();
    if (op == record.end() || !op->is_object())
        return std::nullopt;
    QVUnansweredUpload upload;
    // at() and get() throw on a missing key or a wrong type; such a record counts as none rather
    // than as a half-filled operation.
    try {
        upload.m_operation.setLocalId(op->at("id").get<qint64>());
        // A record of an earlier version names no token: it is matched as that version matched
        // it, against a row logged without token.
        const auto token = op->find("token");
        if (token != op->end() && token->is_string())
            upload.m_operation.setToken(QString::fromStdString(token->get<std::string>()));
        upload.m_operation.setItemType(op->at("item_type").get<qint32>());
        upload.m_operation.setOpType(op->at("op_type").get<qint32>());
        upload.m_operation.setUuid(QString::fromStdString(op->at("item_id").get<std::string>()));
        const json &extra = op->at("extra_id");
        upload.m_operation.setExtraId(extra.is_string() ? QString::fromStdString(extra.get<std::string>()) : QString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // The whole record is kept, not just the expected part; isEchoedBy picks "digest" or "fields"
    // out of it.
    upload.m_expected = bytes;
    return upload;
}

void QVUnansweredUpload::forgetSettled()
{
    const auto store = syncInfo();
    if (!store || store->stringForKey(QVKeyUploadAwaitingAnswer).isEmpty())
        return;
    // A record that load cannot read gives nothing here and is forgotten too, as no copy could be
    // matched with it.
    const std::optional<QVUnansweredUpload> recorded = load();
    // Only a log read without its operation settles it: a log that cannot be read (the store
    // closed by a sign-out while the answer was on its way) tells nothing.
    if (recorded && QVOperation::isStillQueued(recorded->m_operation) != std::optional(false))
        return;
    forget();
}

bool QVUnansweredUpload::forget()
{
    const auto store = syncInfo();
    if (!store)
        return false;
    if (store->stringForKey(QVKeyUploadAwaitingAnswer).isEmpty())
        return true;
    store->removeObjectForKey(QVKeyUploadAwaitingAnswer);
    return QVLogCheckError(store->synchronize());
}

bool QVUnansweredUpload::isEchoedBy(qint32 itemType, const QString &uuid, const QString &extraId,
                                    const json &copy) const
{
    // A null and an empty extra id count as the same here; otherwise the two must be equal.
    if (itemType != m_operation.itemType() || uuid != m_operation.uuid()
        || extraId.isEmpty() != m_operation.extraId().isEmpty()
        || (!extraId.isEmpty() && extraId != m_operation.extraId()) || !copy.is_object())
        return false;
    const json record = json::parse(m_expected.constData(), m_expected.constData() + m_expected.size(), nullptr, false);
    if (!record.is_object())
        return false;
    bool matches = false;
    if (const auto digest = record.find("digest"); digest != record.end()) {
        matches = digest->is_string() && digest->get<std::string>() == digestOf(copy);
    } else if (const auto fields = record.find("fields"); fields != record.end() && fields->is_object()) {
        matches = true;
        // Only the recorded keys count, other fields of the copy may differ. Against completed 700
        // and updated 700, a copy with updated 800 is a later change and no echo.
        for (auto it = fields->begin(); it != fields->end(); ++it)
            matches = matches && dateValue(copy, it.key().c_str()) == dateValue(*fields, it.key().c_str());
    }
    // An unreadable log means no echo here, while forgetSettled keeps the record in that case.
    return matches && QVOperation::isStillQueued(m_operation).value_or(false);
}
