/*
 * Keeps the seven pane controllers and hands their views to the base window, which knows each pane
 * only by its label. Callers use a view type instead: the number picks the row of paneRows and, in
 * paneOfViewType, the controller, and labelOfViewType turns it into the identifier that the base
 * class passes back in its callbacks. Edits are written through saveSettings, which closing the
 * window, quitting and signing out all share. The static methods reach the one shared instance
 * through existing.
 */
#include "PreferenceController.h"

#include "MainWindowController.h"
#include "QVMainWindow.h"
#include "QVChangeBroadcast.h"
#include "QVLocalizedString.h"
#include "QVPreferenceAboutViewController.h"
#include "QVPreferenceAccountViewController.h"
#include "QVPreferenceGeneralViewController.h"
#include "QVPreferenceGuideThemesViewController.h"
#include "QVPreferenceLayout.h"
#include "QVPreferencePlanReviewViewController.h"
#include "QVPreferenceSyncViewController.h"
#include "QVShortcutsPreferencesViewController.h"

#include <QAction>

namespace {

struct PaneRow
{
    const char *labelKey;
    const char *imageName;
};

// The rows must stand in the order of ViewType, because the enum value is the index: type 4,
// Shortcuts, reads the "shortcuts" row. A type added to the enum without a row here would still
// compile and leave null pointers for its label and image.
constexpr PaneRow paneRows[PreferenceController::ViewTypeCount] = {
    {"general", "icon-preferences-tab-general"},
    {"account", "icon-preferences-tab-account"},
    {"plan_and_review", "icon-preferences-tab-planreview"},
    {"collection_trigger", "icon-preferences-tab-trigger"},
    {"shortcuts", "icon-preferences-tab-shortcuts"},
    {"sync", "icon-preferences-tab-sync"},
    {"about", "icon-preferences-tab-about"},
};

// The Shortcuts pane.
std::unique_ptr<KWViewController> makeShortcutsPane()
{
    return std::make_unique<QVShortcutsPreferencesViewController>();
}

} // namespace

PreferenceController::PreferenceController()
    : m_about(std::make_unique<QVPreferenceAboutViewController>())
    , m_sync(std::make_unique<QVPreferenceSyncViewController>())
    , m_shortcuts(makeShortcutsPane())
    , m_account(std::make_unique<QVPreferenceAccountViewController>())
    , m_general(std::make_unique<QVPreferenceGeneralViewController>())
    , m_planReview(std::make_unique<QVPreferencePlanReviewViewController>())
    , m_guideThemes(std::make_unique<QVPreferenceGuideThemesViewController>())
{
}

PreferenceController::~PreferenceController()
{
    // The panes' views sit in the window: they go with their controllers, before the window.
    m_about.reset();
    m_sync.reset();
    m_shortcuts.reset();
    m_account.reset();
    m_general.reset();
    m_planReview.reset();
    m_guideThemes.reset();
}

PreferenceController *PreferenceController::sharedPrefsWindowController()
{
    if (PreferenceController *instance = existing())
        return instance;
    auto *instance = new PreferenceController;
    setSharedInstance(instance);
    return instance;
}

PreferenceController *PreferenceController::existing()
{
    // The cast gives null both when no instance is set and when the one set is of another class.
    return qobject_cast<PreferenceController *>(sharedInstance());
}

void PreferenceController::saveIfExists()
{
    if (PreferenceController *instance = existing())
        instance->saveSettings();
}

void PreferenceController::saveAndForgetForSignOut()
{
    PreferenceController *instance = existing();
    if (!instance)
        return;
    // Saved while the user's store is open; the close that follows finds nothing left to write.
    instance->saveSettings();
    resetSharedPrefsWindowController();
}

QString PreferenceController::labelOfViewType(qint32 viewType)
{
    // The range is checked before the table is read, so -1 or 7 yields the General label.
    // paneOfViewType answers the same numbers with null instead.
    if (viewType < 0 || viewType >= ViewTypeCount)
        viewType = General;
    return QVLocalizedString(paneRows[viewType].labelKey);
}

KWViewController *PreferenceController::paneOfViewType(qint32 viewType) const
{
    switch (viewType) {
    case General:
        return m_general.get();
    case Account:
        return m_account.get();
    case PlanReview:
        return m_planReview.get();
    case CollectionTrigger:
        return m_guideThemes.get();
    case Shortcuts:
        return m_shortcuts.get();
    case Sync:
        return m_sync.get();
    case About:
        return m_about.get();
    default:
        return nullptr;
    }
}

void PreferenceController::setupToolbar()
{
    // The label given here is looked up with the same key as in labelOfViewType, which is what
    // lets a view type be shown and recognised by its string later.
    for (qint32 type = 0; type < ViewTypeCount; ++type)
        addView(paneOfViewType(type)->view(), QVLocalizedString(paneRows[type].labelKey), QString::fromLatin1(paneRows[type].imageName));
}

void PreferenceController::showWindow(const QString &identifier)
{
    // The controls show what is stored now (a sync may have changed it since the last show).
    m_general->refresh();
    GXPrefsWindowController::showWindow(identifier);
}

void PreferenceController::showWindowWithViewType(qint32 viewType)
{
    showWindow(labelOfViewType(viewType));
}

void PreferenceController::toggleActivePreferenceView(const QString &identifier)
{
    // These panes are refreshed before the base class switches to them. The cast is needed because
    // paneOfViewType returns the common controller type, which has no refresh; a pane that is no
    // QVPreferencePane is passed over.
    for (qint32 type : {PlanReview, Sync, Account})
        if (identifier == labelOfViewType(type))
            if (auto *pane = dynamic_cast<QVPreferencePane *>(paneOfViewType(type)))
                pane->refresh();
    GXPrefsWindowController::toggleActivePreferenceView(identifier);
    m_currentItemIdentifier = identifier;
}

void PreferenceController::animationDidEnd()
{
    // The trigger pane hears that it has appeared only once the switch animation is over, and only
    // if it was the item chosen last.
    if (m_currentItemIdentifier == labelOfViewType(CollectionTrigger))
        m_guideThemes->viewDidAppear(true);
}

void PreferenceController::saveSettings()
{
    for (qint32 type : {Account, General, PlanReview})
        if (auto *pane = dynamic_cast<QVPreferencePane *>(paneOfViewType(type)))
            pane->saveSettings();
}

void PreferenceController::windowWillClose()
{
    // The panes write first, so the main window refreshes after the new values are in place. With
    // no main window registered the cast gives null and only the saving happens.
    saveSettings();
    if (auto *main = qobject_cast<MainWindowController *>(QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow)))
        main->refreshCurrentUI();
}
