#pragma once

#include "KWTextAttributes.h"

#include <QColor>
#include <optional>

// The table of text styles of the interface: one entry per text element (a sidebar title, a task
// row's title, a button caption, a placeholder, a notice line), named after it and after its state
// (Ori normal, Sel selected or pressed, Hover under the pointer, Disabled, Due a count with overdue
// tasks, Completed a finished subtask). Every call builds a new value; nothing is kept between
// calls, so a caller may change what it got.
//
// Shadows lie one point below the text (offset (0, -1), y up) unless an entry says otherwise.
class QVMacAttributesHelper
{
public:
    QVMacAttributesHelper() = delete;

    // A task row's title: one line clipped at its end, or (oneLine false) wrapped by words with
    // a line spacing of 5.
    static KWTextAttributes titleAttribute(bool oneLine);
    // The start, due and priority texts in the colour the caller worked out; without a colour
    // (an invalid one or none) the entry leaves the colour to the control.
    static KWTextAttributes startAtAttributeWithColor(const std::optional<QColor> &color);
    static KWTextAttributes dueToAttributeWithColor(const std::optional<QColor> &color);
    static KWTextAttributes editWindowPriorityAttributeWithColor(const std::optional<QColor> &color);
    // The text of an empty list, in "Comic Sans MS" where that font is installed and in the
    // platform's informal (cursive) family, or else its general font, where it is not.
    static KWTextAttributes collectionWhiteboardViewTextAttribute();

    static KWTextAttributes leftMenuBoxTitleAttribute();
    static KWTextAttributes leftMenuBoxTitleSelAttribute();
    static KWTextAttributes leftMenuTaskCountAttribute();
    static KWTextAttributes leftMenuTaskCountDueAttribute();
    static KWTextAttributes leftMenuTaskCountSelAttribute();
    static KWTextAttributes leftMenuExpandBoxTitleAttribute();
    static KWTextAttributes leftMenuExpandBoxSelTitleAttribute();
    static KWTextAttributes leftMenuGroupTitleAttribute();
    static KWTextAttributes windowTopTaskCountAttribute();
    static KWTextAttributes bottomToolbarButtonsTextAttrbiute();
    static KWTextAttributes bottomToolbarButtonsShowOneOrAllTextAttribute();
    static KWTextAttributes bottomToolbarButtonsShowOneOrAllSelTextAttribute();
    static KWTextAttributes bottomToolbarEstimatedAttribute();
    static KWTextAttributes noticeBadgeAttribute();
    static KWTextAttributes groupNameAttribute();
    static KWTextAttributes groupNameItemCountAttribute();
    static KWTextAttributes taskProjectContextAttribute();
    static KWTextAttributes projectContextAttribute();
    static KWTextAttributes taskCountInProjectBarAttribute();
    static KWTextAttributes sentAttribute();
    static KWTextAttributes inboxGuideAttribute();
    static KWTextAttributes inboxGuideTipAttribute();
    static KWTextAttributes statusListLabelAttribute();
    static KWTextAttributes statusListBtnAttribute();
    static KWTextAttributes sendToNicknameOriAttribute();
    static KWTextAttributes sendToNicknameSelAttribute();
    static KWTextAttributes sendToLinkAttribute();
    static KWTextAttributes sendViewAutoCompleteAttribute();
    static KWTextAttributes taskDetailViewAttributesTextAttribute();
    static KWTextAttributes taskDetailViewTagAttribute();
    static KWTextAttributes imageButtonTitleOriAttribute();
    static KWTextAttributes imageButtonTitleSelAttribute();
    static KWTextAttributes addCommentOriAttribute();
    static KWTextAttributes addCommentSelAttribute();
    static KWTextAttributes subtaskTitleAttribute();
    static KWTextAttributes subtaskTitleCompletedAttribute();
    static KWTextAttributes popoverSubtaskTitleAttribute();
    static KWTextAttributes popoverSubtaskTitleCompletedAttribute();
    static KWTextAttributes commentViewTimeAttribute();
    static KWTextAttributes commentViewUserinfoAttribute();
    static KWTextAttributes commentViewPostAttribute();
    static KWTextAttributes popoverRemindersAttribute();
    static KWTextAttributes audioTotalTimeAttribute();
    static KWTextAttributes audioLeftTimeAttribute();
    static KWTextAttributes editWindowPlaceholderAttribute();
    static KWTextAttributes editWindowShowMoreBtnAttribute();
    static KWTextAttributes editWindowAutoCompleteBtnAttribute();
    static KWTextAttributes editWindowBtnTitleAttribute();
    static KWTextAttributes noticeContactAttribute();
    static KWTextAttributes noticeTimeAttribute();
    static KWTextAttributes noticeApplyAttribute();
    static KWTextAttributes noticeContentAttribute();
    static KWTextAttributes noticeContentHoverAttribute();
    static KWTextAttributes noticeDeleteContentAttribute();
    static KWTextAttributes noticeDeleteContentHoverAttribute();
    static KWTextAttributes noticeTitleAttribute();
    static KWTextAttributes noticeTitleHoverAttribute();
    static KWTextAttributes noticeSystemTitleAttribute();
    static KWTextAttributes noticeBtnAttribute();
    static KWTextAttributes noticeReminderPrefixAttribute();
    static KWTextAttributes noticeReminderTitleAttribute();
    static KWTextAttributes noticeTaskTitleAttribute();
    static KWTextAttributes noticeEmptyLabelAttribute();
    static KWTextAttributes loginBtnTitleAttribute();
    static KWTextAttributes loginBtnDisabledTitleAttribute();
    static KWTextAttributes openIDBtnTitleAttribute();
    static KWTextAttributes loginWindowPlaceholderAttribute();
    static KWTextAttributes serverLabelAttribute();
    static KWTextAttributes dailyPlanTitleAttribute();
    static KWTextAttributes dailyPlanSubtitleAttribute();
    static KWTextAttributes dailyPlanTopBarButtonTitleAttribute();
    static KWTextAttributes dailyPlanTimePermitsButtonTitleAttribute();
    static KWTextAttributes dailyPlanTodayTitleAttribute();
    static KWTextAttributes dailyPlanEstimiatedTimeTitleAttribute();
    static KWTextAttributes dailyPlanAlertTitleAttributes();
    static KWTextAttributes dailyPlanAlertStartNowAttributs();
    static KWTextAttributes dailyPlanAlertNoMorePromptAttributs();
    static KWTextAttributes dailyPerformanceTipAttribute();
    static KWTextAttributes dailyPerformanceErrorTipAttribute();
    static KWTextAttributes planAndReviewSettingsTitleAttribute();
    static KWTextAttributes planAndReviewSettingsSubtitleAttribute();
    static KWTextAttributes planAndReviewSettingsFieldNameAttribute();
    static KWTextAttributes planAndReviewSettingsCheckButtonTitleAttribute();
    static KWTextAttributes preferencesAlignCenterAttribute();
    static KWTextAttributes preferencesAlignRightAttribute();
    static KWTextAttributes preferencesAlignLeftAttribute();
    static KWTextAttributes preferencesAvatarTipOriAttribute();
    static KWTextAttributes preferencesAvatarTipSelAttribute();
    static KWTextAttributes preferencesPlanReviewTimeAttribute();
    static KWTextAttributes preferencesPlanReviewTimeDisableAttribute();
    static KWTextAttributes preferencesGuideThemesTipDetailAttribute();
    static KWTextAttributes preferencesImportButtonAttribute();
    static KWTextAttributes syncSuccessAttribute();
    static KWTextAttributes syncFailedAttribute();
};
