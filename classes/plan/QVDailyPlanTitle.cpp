/*
 * Turns two minute counts into styled title text. One decision, left or arranged, drives both the
 * wording and the colour, so the two cannot disagree. The heading and the phrase each keep their
 * own character format in the joined result.
 */
#include "QVDailyPlanTitle.h"

#include "KWColor.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVStringFormat.h"

namespace QVDailyPlanTitle {

Phrase phraseOf(qint64 workMinutes, qint64 totalMinutes)
{
    // With 480 working minutes, a total of 450 gives 30 left, while 510 gives 510 arranged, not 30
    // over. An exact fit counts as left, with 0 minutes.
    const qint64 left = workMinutes - totalMinutes;
    return left >= 0 ? Phrase{true, left} : Phrase{false, totalMinutes};
}

QString phraseText(qint64 workMinutes, qint64 totalMinutes, bool english)
{
    const Phrase phrase = phraseOf(workMinutes, totalMinutes);
    const qint64 v = phrase.minutes;
    const qint64 h = v / 60;
    const qint64 m = v % 60;
    if (english) {
        const QString suffix = phrase.left ? QStringLiteral(" left") : QStringLiteral(" arranged");
        // Tests the minutes, not h: 60 to 119 read "hour", 120 and up "hours". This piece carries
        // the two leading spaces; the minutes piece has none.
        const QString hours = QStringLiteral("  %@ hour") + (v >= 120 ? QStringLiteral("s") : QString());
        const QString mins = QStringLiteral("%@ min") + (m >= 2 ? QStringLiteral("s") : QString());
        // Must come before the test for whole hours, since 0 minutes also has m == 0 and would
        // read "0 hour".
        if (v < 60)
            return QVStringWithFormat(QStringLiteral("  ") + mins + suffix, {m});
        if (m == 0)
            return QVStringWithFormat(hours + suffix, {h});
        return QVStringWithFormat(hours + QStringLiteral(" ") + mins + suffix, {h, m});
    }
    if (v < 60)
        return QVStringWithFormat(QVLocalizedString(phrase.left ? lskey_topbar_daily_plan_n_minutes_left_formatter
                                                                : lskey_topbar_daily_plan_n_minutes_arranged_formatter),
                                  {m});
    if (m == 0)
        return QVStringWithFormat(QVLocalizedString(phrase.left ? lskey_topbar_daily_plan_n_hours_left_formatter
                                                                : lskey_topbar_daily_plan_n_hours_arranged_formatter),
                                  {h});
    // The arguments go in as hours, then minutes: 90 gives 1 and 30.
    return QVStringWithFormat(QVLocalizedString(phrase.left ? lskey_topbar_daily_plan_n_hours_n_minutes_left_formatter
                                                            : lskey_topbar_daily_plan_n_hours_n_minutes_arranged_formatter),
                              {h, m});
}

QColor phraseColour(qint64 workMinutes, qint64 totalMinutes)
{
    return KWColor::colorFromRGB(phraseOf(workMinutes, totalMinutes).left ? 0x777777 : 0xBB5001);
}

QVAttributedString title(qint64 workMinutes, qint64 totalMinutes, bool english)
{
    const QString phrase = phraseText(workMinutes, totalMinutes, english);
    QVAttributedString text(QVLocalizedString(lskey_topbar_daily_plan_title),
                            QVMacAttributesHelper::dailyPlanTitleAttribute().charFormat());
    // The colour is set on a local copy, before its character format is taken.
    KWTextAttributes style = QVMacAttributesHelper::dailyPlanSubtitleAttribute();
    style.foregroundColor = phraseColour(workMinutes, totalMinutes);
    text.append(phrase, style.charFormat());
    return text;
}

} // namespace QVDailyPlanTitle
