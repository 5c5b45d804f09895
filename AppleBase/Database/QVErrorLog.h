#pragma once

#include "KWObject.h"
#include "QVDate.h"

#include <QList>
#include <QString>

// The outcome of the last sync pass, one row of zerror. A clean pass leaves one marker row of
// kind 0 with its time; a failed upload leaves one row per failing item (kind, item id, extra id)
// with the service's error code. Kinds: 0 success marker, 1 box, 2 task, 3 project, 4 context,
// 5 tag, 6 comment, 7 contact, 9 subtask, 10 notice, 11 daily review, 12 filter, 13 goal,
// 14 account, 15 avatar, 16 guide tip, 17 audio note, 18 pull, 19 calendar sync.
// The class operations report failures only through their results; they log nothing.
class QVErrorLog : public KWObject
{
public:
    // Records a clean pass: the marker row gets the current time and every item row goes.
    static bool logSuccess();
    // Records or refreshes the failure of one item; an empty extra id is stored as NULL. False
    // for an empty item id.
    static bool logItem(const QString &itemId, const QString &extraId, qint32 itemType, const QString &errorCode);
    // Every row, newest first; empty when the query fails.
    static QList<QVErrorLog> findAll();

    qint64 pk() const { return m_pk; }
    void setPk(qint64 pk) { m_pk = pk; }
    qint32 itemType() const { return m_itemType; }
    void setItemType(qint32 itemType) { m_itemType = itemType; }
    QString itemRemoteId() const { return m_itemRemoteId; }
    void setItemRemoteId(const QString &itemRemoteId) { m_itemRemoteId = itemRemoteId; }
    QString itemExtraId() const { return m_itemExtraId; }
    void setItemExtraId(const QString &itemExtraId) { m_itemExtraId = itemExtraId; }
    QString errorCode() const { return m_errorCode; }
    void setErrorCode(const QString &errorCode) { m_errorCode = errorCode; }
    QVDate created() const { return m_created; }
    void setCreated(const QVDate &created) { m_created = created; }

private:
    qint64 m_pk = 0;
    qint32 m_itemType = 0;
    QString m_itemRemoteId;
    QString m_itemExtraId;
    QString m_errorCode;
    QVDate m_created;
};
