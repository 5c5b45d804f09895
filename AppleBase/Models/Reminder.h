#pragma once

#include "QVObject.h"

class Reminder;
using ReminderPtr = std::shared_ptr<Reminder>;

// When and how the user is reminded of a task. The mode says how ("popup": a notification on this
// machine, "email"); the view says how the time is meant ("absolute": a fixed moment, "relative":
// an offset from the task's start, kept as the resulting moment and moved with the start). `sent`
// is a delivery flag exchanged with the service and only carried here. A reminder's dictionary
// form never holds "usn", "completed" or "trashed".
class Reminder : public QVObject
{
public:
    static constexpr QLatin1String ModePopup{"popup"};
    static constexpr QLatin1String ModeEmail{"email"};
    static constexpr QLatin1String ViewAbsolute{"absolute"};
    static constexpr QLatin1String ViewRelative{"relative"};

    Reminder() = default;

    // A popup reminder, not sent, with no view and no time.
    static ReminderPtr initWithDefault();

    bool initWithDictionay(const nlohmann::json &dict) override;
    nlohmann::json toDictionary() const override;

    // A new reminder with the same sent flag, view, time and mode; the uuid, the base times and
    // representedTaskId are not copied.
    ReminderPtr copy() const;

    // The JSON text of the dictionary form.
    QString description() const override;

    bool isRelative() const;
    bool isAbsolute() const;
    bool isPopupMode() const;
    bool isEmailMode() const;
    void setAbsoluteReminder();
    void setRelativeReminder();

    bool sent() const { return m_sent; }
    void setSent(bool sent) { m_sent = sent; }
    QString mode() const { return m_mode; }
    void setMode(const QString &mode) { m_mode = mode; }
    QString view() const { return m_view; }
    void setView(const QString &view) { m_view = view; }
    QVDate time() const { return m_time; }
    void setTime(const QVDate &time) { m_time = time; }
    // The representedId of the task the reminder was taken from; filled by the reminder schedule,
    // never in the dictionary form.
    QString representedTaskId() const { return m_representedTaskId; }
    void setRepresentedTaskId(const QString &id) { m_representedTaskId = id; }

    bool isReminder() const override { return true; }

private:
    bool m_sent = false;
    QString m_mode;
    QString m_view;
    QVDate m_time;
    QString m_representedTaskId;
};
