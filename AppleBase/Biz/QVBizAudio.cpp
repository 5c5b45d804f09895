/*
 * Saves a new audio note: it checks the input, stamps uuid and dates on the caller's object,
 * writes row and create operation as one unit, and takes the stamps back if that fails.
 */
#include "QVBizAudio.h"

#include "QVDBAudio.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

QVBizAudio &QVBizAudio::sharedInstance()
{
    static QVBizAudio *const instance = new QVBizAudio;
    return *instance;
}

bool QVBizAudio::saveAudio(const AudioPtr &audio)
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // The order matters: || stops at the first failed check, so a null audio is refused before its
    // uuid is read.
    if (!QVRuleCheck(audio, "audio") || !QVRuleCheck(audio->uuid().isNull(), "audio.uuid == nil")
        || !QVRuleCheck(db, "db != nil"))
        return false;
    // Built before the setters run, because restore() relies on it after a failed store.
    const QVNewItemStamps stamps(*audio);
    audio->setUuid(createUUID());
    audio->setCreated(now);
    audio->setUpdated(now);
    bool bRetCode = QVStoreWithOperation([&] { return db->dbAudio().save(audio, false); },
                                         [&] { return QVOperation::appendOpOfAudio(*audio, OpTypeCreate); });
    if (!QVLogProcessError(bRetCode)) {
        stamps.restore();
        return false;
    }
    return true;
}
