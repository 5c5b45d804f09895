#pragma once

#include "KWViewController.h"
#include "QVGuideSettingView.h"

class QLabel;
class QVStyledLabel;

// The Collection Triggers pane of the preferences: a title with its image, the trigger editor,
// and the file-format tip under it, which turns red while the last import failed. Whenever the
// pane is shown it re-reads the stored triggers (a sync may have changed them); hidden (another
// pane chosen, the window closed) or destroyed (sign-out), it ends an edit under way, which stores it.
class QVPreferenceGuideThemesViewController : public KWViewController, public QVGuideSettingViewDelegate
{
    Q_OBJECT
public:
    QVPreferenceGuideThemesViewController();
    ~QVPreferenceGuideThemesViewController() override;

    void viewDidAppear(bool animated) override;
    // A sync stored other triggers: the list shows them, a row being typed keeps its text.
    void followStore();

    QVGuideSettingView *guideSettingView() const { return m_guideSettingView; }
    QVStyledLabel *guideTitle() const { return m_guideTitle; }
    QVStyledLabel *followingTitle() const { return m_followingTitle; }
    QLabel *followingDetail() const { return m_followingDetail; }
    // Whether the file-format tip is shown in red.
    bool tipShowsFailure() const { return m_tipShowsFailure; }

    void guideSettingImportGuidesFailed(QVGuideSettingView *view) override;
    void guideSettingImportGuidesSuccessed(QVGuideSettingView *view) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTipTexts(bool failed);

    QLabel *m_guideImageView = nullptr;
    QVStyledLabel *m_guideTitle = nullptr;
    QVGuideSettingView *m_guideSettingView = nullptr;
    QVStyledLabel *m_followingTitle = nullptr;
    QLabel *m_followingDetail = nullptr;
    bool m_tipShowsFailure = false;
};
