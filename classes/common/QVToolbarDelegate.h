#pragma once

#include "QVAttributedString.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class QVEstimatedTimeView;
class QWidget;

// The names of a window's two bars and of the items a host may show in them. Each holds its own
// name; identifiers are compared by value, so a page may answer with equal strings.
extern const QString QVToolbarIdentifierTop;      // the title-bar row
extern const QString QVToolbarIdentifierBottom;   // the bottom bar

extern const QString QVToolbarItemIdentifierNew;
extern const QString QVToolbarItemIdentifierAdd;
extern const QString QVToolbarItemIdentifierEdit;
extern const QString QVToolbarItemIdentifierSetToday;
extern const QString QVToolbarItemIdentifierSetNow;
extern const QString QVToolbarItemIdentifierTrash;
extern const QString QVToolbarItemIdentifierSend;
extern const QString QVToolbarItemIdentifierTagFilter;
extern const QString QVToolbarItemIdentifierGroupby;
extern const QString QVToolbarItemIdentifierProcess;
extern const QString QVToolbarItemidentifierProcessNext;
extern const QString QVToolbarItemidentifierSeplineTashProcessNext;
extern const QString QVToolbarItemidentifierShowOne;
extern const QString QVToolbarItemidentifierShowAll;
extern const QString QVToolbarItemidentifierOneAllView;
extern const QString QVToolbarItemIdentifierTitleLabel;
extern const QString QVToolbarItemIdentifierSubTitleLabel;
extern const QString QVToolbarItemIdentifierPathbar;
extern const QString QVToolbarItemIdentifierDone;
extern const QString QVToolbarItemIdentifierBack;
extern const QString QVToolbarItemIdentifierEstimatedTime;
extern const QString QVToolbarItemIdentifierSpentTime;
extern const QString QVToolbarItemIdentifierTopBarPrevButton;
extern const QString QVToolbarItemIdentifierTopBarNextButton;
extern const QString QVToolbarItemIdentifierBottomBarPrevButton;
extern const QString QVToolbarItemIdentifierBottomBarNextButton;

// The operations of QVToolbarDelegate that a host sends without asking for a value: clicks and
// edits. A page names those it answers in toolbarAnswers; a host sends no other.
enum class QVToolbarAction {
    ClickToday,
    ClickQuorvaNow,
    ClickTrash,
    ClickEdit,
    ClickNew,
    ClickAdd,
    ClickGroup,
    ClickTagFilter,
    ClickProcess,
    ClickProcessNext,
    ClickSend,
    ClickShowOne,
    ClickShowAll,
    ClickDone,
    ClickBack,
    ClickPrev,
    ClickNext,
    SearchFieldDidChange,
    EstimatedTimeChanged,
    SpentTimeChanged,
    EstimatedTimeSave,
    SpentTimeSave,
};

// What a page on top of a window's page stack tells that window's bars (the host): which items
// each bar shows, in which state and with which text, and what it does with their clicks and
// edits. Pages are KWViewController subclasses that also derive from this interface; a host finds
// it on its top page with dynamic_cast, and a page without it leaves the bars as they are.
//
// Only the list of items is required. Every question after it answers none when the page does not
// answer it, and the host then uses its default (state 1, enabled, alpha 1.0, no text, 0
// minutes); none stays apart from an empty or zero answer. The click and edit operations do
// nothing here; the host sends one only when toolbarAnswers names it.
class QVToolbarDelegate
{
public:
    virtual ~QVToolbarDelegate() = default;

    // The items of the bar `toolbarIdentifier` to show (QVToolbarIdentifierTop or ...Bottom).
    virtual QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) = 0;

    // 1 on, 0 off, -1 mixed.
    virtual std::optional<int> toolbarStateOfButton(const QString &itemIdentifier);
    virtual std::optional<bool> toolbarEnabledOfButton(const QString &itemIdentifier);
    virtual std::optional<double> toolbarAlphaOfButton(const QString &itemIdentifier);
    // Asked by the plan and review window only.
    virtual std::optional<bool> toolbarShouldHideBottombar();
    // No keeps the field's text and ends the arrangement of its bar at that field.
    virtual std::optional<bool> toolbarNeedRefreshField(const QString &itemIdentifier);
    // The text of a field; none also stands for "no text".
    virtual std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier);
    // Minutes.
    virtual std::optional<qint64> toolbarValueOfEstimatedTimeView();
    virtual std::optional<qint64> toolbarValueOfSpentTimeView();

    // Whether the page answers a click or edit operation.
    virtual bool toolbarAnswers(QVToolbarAction action) const;

    // Clicks, with the clicked button.
    virtual void toolbarDidClickTodayButton(QWidget *sender);
    virtual void toolbarDidClickQuorvaNowButton(QWidget *sender);
    virtual void toolbarDidClickTrashButton(QWidget *sender);
    virtual void toolbarDidClickEditButton(QWidget *sender);
    virtual void toolbarDidClickNewButton(QWidget *sender);
    virtual void toolbarDidClickAddButton(QWidget *sender);
    virtual void toolbarDidClickGroupButton(QWidget *sender);
    virtual void toolbarDidClickTagFilterButton(QWidget *sender);
    virtual void toolbarDidClickProcessButton(QWidget *sender);
    virtual void toolbarDidClickProcessNextButton(QWidget *sender);
    virtual void toolbarDidClickSendButton(QWidget *sender);
    virtual void toolbarDidClickShowOneButton(QWidget *sender);
    virtual void toolbarDidClickShowAllButton(QWidget *sender);
    virtual void toolbarDidClickDoneButton(QWidget *sender);
    virtual void toolbarDidClickBackButton(QWidget *sender);
    virtual void toolbarDidClickPrevButton(QWidget *sender);
    virtual void toolbarDidClickNextButton(QWidget *sender);

    // The title-bar search field's text, trimmed at both ends.
    virtual void toolbarSearchFieldDidChange(QWidget *searchField, const QString &text);

    // Hours and minutes as the input holds them at the moment of the edit: on every change, and
    // (main window) when the input is left with Return or Tab, where the page saves the value.
    virtual void toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *input, qint64 hour, qint64 minute);
    virtual void toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *input, qint64 hour, qint64 minute);
    virtual void toolbarEstimatedTimeSaveWithHour(QVEstimatedTimeView *input, qint64 hour, qint64 minute);
    virtual void toolbarSpentTimeSaveWithHour(QVEstimatedTimeView *input, qint64 hour, qint64 minute);
};
