/*
 * Chooses the texts for empty lists and decides whether to warn that the account and the computer
 * are in different time zones. The empty-list functions map a list kind and box type to a
 * localization key, with a null key standing for no text. For the warning, both zones are written
 * in the same "GMT" form, compared as text, and put into a localized message. The date of the last
 * warning in the settings store is the only state that is kept.
 */
#include "QVUtils.h"

#include "QVDate.h"
#include "QVEnums.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"

#include <QTimeZone>

#include <cmath>

namespace {

// Kinds and box types without a title of their own share the general "empty_msg_title"; a box type
// missing from the switch drops through to it. Only search results have no title.
const char *emptyTitleKey(qint32 listKind, qint32 boxType)
{
    if (listKind == QVUtils::ListKindBox) {
        switch (boxType) {
        case QVBoxTypeCompleted: return "empty_msg_title_completed";
        case QVBoxTypeTrash: return "empty_msg_title_trashed";
        case QVBoxTypeProjects: return "empty_msg_title_projects";
        case QVBoxTypeGoals: return "empty_goals_title";
        default: break;
        }
    }
    if (listKind == QVUtils::ListKindProjects)
        return "empty_msg_title_projects";
    if (listKind == QVUtils::ListKindSearchResults)
        return nullptr;
    return "empty_msg_title";
}

// There is no general message to fall back on, unlike for titles: a kind or box type not listed
// gives nullptr, which the caller turns into an empty text.
const char *emptyMessageKey(qint32 listKind, qint32 boxType)
{
    switch (listKind) {
    case QVUtils::ListKindBox:
        switch (boxType) {
        case QVBoxTypeInbox: return "empty_inbox";
        case QVBoxTypeToday: return "empty_today";
        case QVBoxTypeTomorrow: return "empty_tomorrow";
        case QVBoxTypeNext: return "empty_next";
        case QVBoxTypeScheduled: return "empty_scheduled";
        case QVBoxTypeSomeday: return "empty_someday";
        case QVBoxTypeWaiting: return "empty_waiting";
        case QVBoxTypeCompleted: return "empty_completed";
        case QVBoxTypeTrash: return "empty_trash";
        case QVBoxTypeUser: return "empty_custom";
        case QVBoxTypeGoals: return "empty_goals";
        case QVBoxTypeFilters: return "empty_filters";
        default: return nullptr;
        }
    case QVUtils::ListKindFilter: return "empty_custom";
    case QVUtils::ListKindProject: return "empty_project";
    case QVUtils::ListKindProjects: return "empty_projects";
    case QVUtils::ListKindContext: return "empty_context";
    case QVUtils::ListKindGoal: return "empty_goal";
    case QVUtils::ListKindContexts: return "empty_contexts";
    case QVUtils::ListKindGoals: return "empty_goals";
    case QVUtils::ListKindSearchResults: return "no_results";
    default: return nullptr;
    }
}

} // namespace

QString QVUtils::emptyTitleForList(qint32 listKind, qint32 boxType, bool everHasTask)
{
    Q_UNUSED(everHasTask);
    const char *key = emptyTitleKey(listKind, boxType);
    // The literal makes the result empty but not null, so a caller has to test isEmpty() rather
    // than isNull().
    return key ? QVLocalizedString(key) : QStringLiteral("");
}

QString QVUtils::emptyMessageForList(qint32 listKind, qint32 boxType)
{
    const char *key = emptyMessageKey(listKind, boxType);
    return key ? QVLocalizedString(key) : QStringLiteral("");
}

QString QVUtils::zoneTextForOffset(double offsetHours)
{
    const int hours = int(offsetHours);   // toward zero
    // The remainder has the sign of the offset, hence fabs. For -3.5 the hours are -3, the
    // remainder -0.5 and the minutes 30, which gives "GMT-3:30". A fraction of a minute is
    // dropped.
    const int minutes = int(std::fabs(offsetHours - hours) * 60.0);
    // A zone less than an hour west of Greenwich keeps its sign even though its hours are 0.
    const QString sign = (offsetHours < 0) ? QStringLiteral("-") : QStringLiteral("+");
    // The sign is already in the text, so the hours are added without theirs.
    const QString hoursText = sign + QString::number(std::abs(hours));
    if (minutes == 0)
        return QStringLiteral("GMT%1:00").arg(hoursText);
    return QStringLiteral("GMT%1:%2").arg(hoursText, QString::number(minutes));
}

QString QVUtils::accountZoneText(const QString &timezoneText, double offsetHours)
{
    // Each search starts at the previous hit, so the sign, ":" and ")" must appear in that order.
    // In "(GMT+08:00) Beijing" they are at 4, 7 and 10, which makes the hours "+08" and the
    // minutes "00". A "+" anywhere in the text is preferred over an earlier "-".
    qsizetype signAt = timezoneText.indexOf(QLatin1Char('+'));
    if (signAt < 0)
        signAt = timezoneText.indexOf(QLatin1Char('-'));
    const qsizetype colonAt = signAt < 0 ? -1 : timezoneText.indexOf(QLatin1Char(':'), signAt);
    const qsizetype closeAt = colonAt < 0 ? -1 : timezoneText.indexOf(QLatin1Char(')'), colonAt);
    bool ok = false;
    const double hours =
        colonAt < 0 ? 0.0 : timezoneText.mid(signAt, colonAt - signAt).trimmed().toDouble(&ok);
    // ok stays false when no colon was found, so this one test covers missing parts as well as
    // hours that are not a number.
    if (!ok || closeAt < 0)
        return zoneTextForOffset(offsetHours);
    const QString minutes = timezoneText.mid(colonAt + 1, closeAt - colonAt - 1);
    // The "+" flag writes the sign for positive hours too, and ".0" leaves out decimals, so 8
    // becomes "+8". The minutes are copied as text and keep their leading zero, which matches the
    // ":00" of zoneTextForOffset.
    return QVStringWithFormat(QStringLiteral("GMT%+2.0f:%@"), {QVariant(hours), QVariant(minutes)});
}

// Runs through a series of reasons to stay silent, each returning a null text, and touches the
// settings store only once the zones are known to differ. A call that gives a warning also records
// it, so calling again on the same day returns null.
QString QVUtils::checkTimeZoneConsistent()
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    const QString userTimezone = account.userTimezone();
    if (isEmptyString(userTimezone) || userTimezone.trimmed().isEmpty())
        return QString();
    if (userTimezone == QString::fromUtf8(QTimeZone::systemTimeZoneId()))
        return QString();

    const float localOffset = QVDate::localTimeZoneOffset();
    // The account's offset is narrowed to float so that both sides are compared at the same
    // precision.
    if (float(account.offset()) == localOffset)
        return QString();

    const QString accountText = accountZoneText(userTimezone, account.offset());
    const QString localText = zoneTextForOffset(localOffset);
    // The account's text comes from its zone name where that can be read, not from its offset, so
    // the two texts may agree even though the offsets differ. A warning naming the same zone twice
    // would tell the user nothing.
    if (accountText == localText)
        return QString();

    std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (!settings)
        return QString();
    const QVDate today = QVDate::today();
    const QVDate lastAlert = settings->dateForKey(QVKeyLastTimezoneAlertDate);
    // A recorded date of today, or a later one, suppresses the warning; no valid date counts as
    // never warned.
    if (lastAlert.isValid() && !QVDate::isBefore(lastAlert, today))
        return QString();

    // The account's zone is the first argument and the computer's the second; translations with
    // unnumbered placeholders depend on this order.
    const QString text = QVStringWithFormat(QVLocalizedString("timezone_inconsistent"),
                                            {QVariant(accountText), QVariant(localText)});
    // The date has to be set before synchronize() so that the write includes it.
    settings->setDate(today, QVKeyLastTimezoneAlertDate);
    settings->synchronize();
    return text;
}
