#pragma once

#include "KWObject.h"
#include "QVDate.h"

#include <QVariant>
#include <memory>

// One scheduled in-app notification: a kind that the centre's delegate interprets, any data for
// the delegate and the date it is due. Records are shared: the centre keeps the pointer it was
// given and hands the same pointer to the delegate.
class KWNotification : public KWObject
{
public:
    // The kinds the application schedules.
    enum Type : qint32 {
        TypeDailyPlanPrompt = 1,
        TypeDailyReviewPrompt = 2,
        TypeNoonRefresh = 3,
        TypeMidnightRefresh = 4,
    };

    KWNotification() = default;
    KWNotification(qint32 notificationType, const QVDate &deliveryDate, const QVariant &userData = {})
        : m_notificationType(notificationType), m_userData(userData), m_deliveryDate(deliveryDate) {}

    qint32 notificationType() const { return m_notificationType; }
    void setNotificationType(qint32 type) { m_notificationType = type; }
    QVariant userData() const { return m_userData; }
    void setUserData(const QVariant &data) { m_userData = data; }
    QVDate deliveryDate() const { return m_deliveryDate; }
    void setDeliveryDate(const QVDate &date) { m_deliveryDate = date; }

private:
    qint32 m_notificationType = 0;
    QVariant m_userData;
    QVDate m_deliveryDate;
};

using KWNotificationPtr = std::shared_ptr<KWNotification>;
