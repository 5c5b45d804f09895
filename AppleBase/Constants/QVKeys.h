#pragma once

#include <QString>

// Named keys of the settings and remembered state, and the values stored under them. Each key
// holds its own name as its text (QVKeyDailyPlanNoMorePromptToday keeps its historical spelling).
// Where each key lives: "defaults" is the user-defaults domain of the computer (QVUserDefaults),
// "account", "settings" and "sync info" the per-user property-list stores of type 0, 1 and 2.

// User defaults.
inline const QString QVKeyLastLoginID = QStringLiteral("QVKeyLastLoginID");             // text: user id of the last sign-in
inline const QString QVKeyLastLoginEmail = QStringLiteral("QVKeyLastLoginEmail");       // text: e-mail of the last sign-in
inline const QString QVKeyAppLastVersion = QStringLiteral("QVKeyAppLastVersion");       // text: short version of the last launch
inline const QString QVKeyUpgradeMarkV40 = QStringLiteral("QVKeyUpgradeMarkV40");       // bool: the previous version's data was migrated
inline const QString QVKeyDeviceTokenForPush = QStringLiteral("QVKeyDeviceTokenForPush");
inline const QString QVKeyDeviceTokenForPushUploaded = QStringLiteral("QVKeyDeviceTokenForPushUploaded");

// Sync information store.
inline const QString QVKeyServerSelected = QStringLiteral("QVKeyServerSelected");       // text: QVStrServerName…
inline const QString QVKeyLocalMaxUSN = QStringLiteral("QVKeyLocalMaxUSN");             // unsigned 64-bit
inline const QString QVKeyLocalMaxNoticeUSN = QStringLiteral("QVKeyLocalMaxNoticeUSN"); // unsigned
// Text (JSON): the upload sent last, until its answer comes (QVUnansweredUpload).
inline const QString QVKeyUploadAwaitingAnswer = QStringLiteral("QVKeyUploadAwaitingAnswer");

// Settings store.
inline const QString QVKeyTaskEmailUniqueId = QStringLiteral("QVKeyTaskEmailUniqueId");
inline const QString QVKeyLastTimezoneAlertDate = QStringLiteral("QVKeyLastTimezoneAlertDate");
inline const QString QVKeyLastProjectActivateCheckDate = QStringLiteral("QVKeyLastProjectActivateCheckDate");
inline const QString QVKeyLastMovingDueTasksToTodayCheckDate = QStringLiteral("QVKeyLastMovingDueTasksToTodayCheckDate");
inline const QString QVKeyClearTimeStampInbox = QStringLiteral("QVKeyClearTimeStampInbox");
inline const QString QVKeyAutoSyncNetWorkCondition = QStringLiteral("QVKeyAutoSyncNetWorkCondition");
inline const QString QVKeyAppBadgeOption = QStringLiteral("QVKeyAppBadgeOption");       // integer bit mask, 4 when absent
inline const QString QVKeyDueSoonOption = QStringLiteral("QVKeyDueSoonOption");         // 32-bit 0-5, 0 when absent
inline const QString QVKeyFrequentContacts = QStringLiteral("QVKeyFrequentContacts");
inline const QString QVKeyPlanReviewSettingAlertDone = QStringLiteral("QVKeyPlanReviewSettingAlertDone");
inline const QString QVKeyDailyPlanLastAlertTime = QStringLiteral("QVKeyDailyPlanLastAlertTime");
inline const QString QVKeyDailyPlanNoMorePromptToday = QStringLiteral("QVKEyDailyPlanNoMorePromptToday");
inline const QString QVKeyDailyReviewLastAlertTime = QStringLiteral("QVKeyDailyReviewLastAlertTime");
inline const QString QVKeyDailyReviewNoMorePromptToday = QStringLiteral("QVKeyDailyReviewNoMorePromptToday");
inline const QString QVKeyDailyReviewLastReviewingTasks = QStringLiteral("QVKeyDailyReviewLastReviewingTasks");
inline const QString QVKeyAlertWhenDeactiveProject = QStringLiteral("QVKeyAlertWhenDeactiveProject");
inline const QString QVKeyAlertWhenCommentsLost = QStringLiteral("QVKeyAlertWhenCommentsLost");
inline const QString QVKeyInboxCollectGuideTipClosed = QStringLiteral("QVKeyInboxCollectGuideTipClosed");
inline const QString QVKeyShowOneOrAllItems = QStringLiteral("QVKeyShowOneOrAllItems");

// Pasteboard: the key of the dragged entity's uuid in its pasteboard property list.
inline const QString QVKeyObjectUUID = QStringLiteral("QVKeyObjectUUID");

// Values.
inline const QString QVStrTimeFormat24 = QStringLiteral("24-hour time");
inline const QString QVStrTimeFormat12 = QStringLiteral("12-hour time");
inline const QString QVStrWeekStartSaturday = QStringLiteral("Saturday");
inline const QString QVStrWeekStartSunday = QStringLiteral("Sunday");
inline const QString QVStrWeekStartMonday = QStringLiteral("Monday");
inline const QString QVStrGenderMale = QStringLiteral("male");
inline const QString QVStrGenderFemale = QStringLiteral("female");
inline const QString QVStrServerNameInternational = QStringLiteral("international_server");
inline const QString QVStrServerNameMainlandChina = QStringLiteral("mainlandchina_server");
inline const QString QVStrSyncUnderNetworkWifi = QStringLiteral("wifi");
inline const QString QVStrSyncUnderNetworkAny = QStringLiteral("any");
inline const QString QVStrShowItemsOptionOne = QStringLiteral("one");
inline const QString QVStrShowItemsOptionAll = QStringLiteral("all");
inline const QString QVStrKeychainServiceName = QStringLiteral("Quorva");   // keychain service of the account's items
