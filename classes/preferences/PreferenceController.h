#pragma once

#include "GXPrefsWindowController.h"

#include <memory>

class KWViewController;
class QVPreferenceAboutViewController;
class QVPreferenceAccountViewController;
class QVPreferenceGeneralViewController;
class QVPreferenceGuideThemesViewController;
class QVPreferencePlanReviewViewController;
class QVPreferenceSyncViewController;

// The program's preferences window: seven panes in this order, General, Account, plan and review,
// collection trigger, Shortcuts, Sync, About. Choosing the Account, Sync or plan-and-review item
// refreshes that pane first; each show refills the General pane from the stored values; closing
// the window saves the Account, General and plan-and-review panes and refreshes the main window.
//
// One instance per signed-in user (sharedPrefsWindowController); sign-out saves, closes and
// forgets it (saveAndForgetForSignOut) before the user's store closes.
class PreferenceController : public GXPrefsWindowController
{
    Q_OBJECT
public:
    // The panes by view type; any other number opens General.
    enum ViewType : qint32 { General = 0, Account, PlanReview, CollectionTrigger, Shortcuts, Sync, About, ViewTypeCount };

    PreferenceController();
    ~PreferenceController() override;

    // The shared instance, made when there is none.
    static PreferenceController *sharedPrefsWindowController();
    // The shared instance when one lives, else null (nothing is made).
    static PreferenceController *existing();
    // Quit: the open panes' unsaved edits are written (nothing happens without an instance).
    static void saveIfExists();
    // Sign-out: saves the panes, closes the window and forgets the instance, so that the next
    // user gets fresh panes. Runs while the signed-in user's store is still open.
    static void saveAndForgetForSignOut();

    // The label (identifier) of a view type's pane; General for unknown types.
    static QString labelOfViewType(qint32 viewType);

    void showWindow(const QString &identifier = QString()) override;
    void showWindowWithViewType(qint32 viewType);
    // Writes the Account, General and plan-and-review panes' unsaved edits.
    void saveSettings();

    // The identifier last chosen from the tool bar (empty until the first click).
    QString currentItemIdentifier() const { return m_currentItemIdentifier; }
    KWViewController *paneOfViewType(qint32 viewType) const;
    QVPreferenceGeneralViewController *generalViewController() const { return m_general.get(); }
    QVPreferenceAccountViewController *accountViewController() const { return m_account.get(); }
    QVPreferencePlanReviewViewController *planReviewViewController() const { return m_planReview.get(); }
    QVPreferenceGuideThemesViewController *guideThemesViewController() const { return m_guideThemes.get(); }
    QVPreferenceSyncViewController *syncViewController() const { return m_sync.get(); }
    QVPreferenceAboutViewController *aboutViewController() const { return m_about.get(); }

protected:
    void setupToolbar() override;
    void toggleActivePreferenceView(const QString &identifier) override;
    void animationDidEnd() override;
    void windowWillClose() override;

private:
    std::unique_ptr<QVPreferenceAboutViewController> m_about;
    std::unique_ptr<QVPreferenceSyncViewController> m_sync;
    std::unique_ptr<KWViewController> m_shortcuts;
    std::unique_ptr<QVPreferenceAccountViewController> m_account;
    std::unique_ptr<QVPreferenceGeneralViewController> m_general;
    std::unique_ptr<QVPreferencePlanReviewViewController> m_planReview;
    std::unique_ptr<QVPreferenceGuideThemesViewController> m_guideThemes;
    QString m_currentItemIdentifier;
};
