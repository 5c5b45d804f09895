/*
 * Defines the toolbar identifiers and the behaviour a page inherits when it overrides nothing but
 * its list of items. The questions answer nullopt, toolbarAnswers() denies each action, and the
 * click and edit operations have empty bodies. To receive a click, a page therefore overrides two
 * methods: the operation itself and toolbarAnswers().
 */
#include "QVToolbarDelegate.h"

// Every identifier holds its own name.
#define QV_TOOLBAR_IDENTIFIER(name) const QString name = QStringLiteral(#name)
// Expands to const QString QVToolbarIdentifierTop = QStringLiteral("QVToolbarIdentifierTop"), so
// renaming an identifier changes its string as well. A const at namespace scope is private to its
// file unless declared extern before, which the header does; a new identifier needs its
// declaration there.
QV_TOOLBAR_IDENTIFIER(QVToolbarIdentifierTop);
QV_TOOLBAR_IDENTIFIER(QVToolbarIdentifierBottom);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierNew);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierAdd);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierEdit);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierSetToday);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierSetNow);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierTrash);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierSend);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierTagFilter);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierGroupby);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierProcess);
// The small "i" in "Itemidentifier" is part of the string too, so a literal spelled with a capital
// would not compare equal.
QV_TOOLBAR_IDENTIFIER(QVToolbarItemidentifierProcessNext);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemidentifierSeplineTashProcessNext);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemidentifierShowOne);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemidentifierShowAll);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemidentifierOneAllView);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierTitleLabel);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierSubTitleLabel);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierPathbar);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierDone);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierBack);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierEstimatedTime);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierSpentTime);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierTopBarPrevButton);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierTopBarNextButton);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierBottomBarPrevButton);
QV_TOOLBAR_IDENTIFIER(QVToolbarItemIdentifierBottomBarNextButton);
#undef QV_TOOLBAR_IDENTIFIER

std::optional<int> QVToolbarDelegate::toolbarStateOfButton(const QString &)
{
    // Not the same as an answer of 0, which means off.
    return std::nullopt;
}

std::optional<bool> QVToolbarDelegate::toolbarEnabledOfButton(const QString &)
{
    // An optional holding false still tests true, so a caller must check for an answer first and
    // then read its value.
    return std::nullopt;
}

std::optional<double> QVToolbarDelegate::toolbarAlphaOfButton(const QString &)
{
    return std::nullopt;
}

std::optional<bool> QVToolbarDelegate::toolbarShouldHideBottombar()
{
    return std::nullopt;
}

std::optional<bool> QVToolbarDelegate::toolbarNeedRefreshField(const QString &)
{
    return std::nullopt;
}

std::optional<QVAttributedString> QVToolbarDelegate::toolbarAttributedStringOfField(const QString &)
{
    return std::nullopt;
}

std::optional<qint64> QVToolbarDelegate::toolbarValueOfEstimatedTimeView()
{
    return std::nullopt;
}

std::optional<qint64> QVToolbarDelegate::toolbarValueOfSpentTimeView()
{
    return std::nullopt;
}

bool QVToolbarDelegate::toolbarAnswers(QVToolbarAction) const
{
    // An override should pass the actions it doesn't know on to its base class, or a page derived
    // from another page stops answering what that one handles.
    return false;
}

// Since these bodies are empty rather than pure virtual, a page method with a slightly different
// signature compiles and is simply not called; marking it override turns that into an error.
void QVToolbarDelegate::toolbarDidClickTodayButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickQuorvaNowButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickTrashButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickEditButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickNewButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickAddButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickGroupButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickTagFilterButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickProcessButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickProcessNextButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickSendButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickShowOneButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickShowAllButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickDoneButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickBackButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickPrevButton(QWidget *) {}
void QVToolbarDelegate::toolbarDidClickNextButton(QWidget *) {}

void QVToolbarDelegate::toolbarSearchFieldDidChange(QWidget *, const QString &) {}
// Hour comes before minute and both are qint64, so swapped arguments compile: 90 minutes arrive as
// 1 and 30.
void QVToolbarDelegate::toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *, qint64, qint64) {}
void QVToolbarDelegate::toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *, qint64, qint64) {}
void QVToolbarDelegate::toolbarEstimatedTimeSaveWithHour(QVEstimatedTimeView *, qint64, qint64) {}
void QVToolbarDelegate::toolbarSpentTimeSaveWithHour(QVEstimatedTimeView *, qint64, qint64) {}
