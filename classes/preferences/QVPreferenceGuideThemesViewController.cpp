/*
 * Builds the pane from top to bottom, placing each part by the geometry of the one before it, and
 * then ties the trigger editor to the pane's life. An event filter on the pane's own view turns
 * show and hide into a reload and an end of editing. The editor reports back through its delegate
 * interface, and both import outcomes meet in setTipTexts, which repaints the tip.
 */
#include "QVPreferenceGuideThemesViewController.h"

#include "KWColor.h"
#include "KWImage.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVPreferenceLayout.h"
#include "QVStyledLabel.h"

#include <QEvent>
#include <QLabel>

namespace {

constexpr int editorLeft = 50;
constexpr int editorTop = 58;

} // namespace

QVPreferenceGuideThemesViewController::QVPreferenceGuideThemesViewController()
{
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("GuideThemesPane"));
    const int paneWidth = QVPreferenceLayout::paneWidth;
    pane->resize(paneWidth, 480);

    m_guideImageView = new QLabel(pane);
    m_guideImageView->setObjectName(QStringLiteral("guideImageView"));
    m_guideImageView->setPixmap(KWImage::imageNamed(QStringLiteral("icon-inbox-centertip-guide"), pane->devicePixelRatioF()));
    m_guideImageView->setGeometry(30, 20, 27, 24);

    m_guideTitle = new QVStyledLabel(pane);
    m_guideTitle->setObjectName(QStringLiteral("guideTitle"));
    m_guideTitle->setText(QVLocalizedString("title_for_importing_guide"), QVMacAttributesHelper::preferencesAlignLeftAttribute());
    m_guideTitle->sizeToFit();
    // QRect::right() is left + width - 1, hence the + 1 here and with bottom() below: 30 + 27 = 57
    // is the image's true edge, and the title starts at 67.
    m_guideTitle->move(m_guideImageView->geometry().right() + 1 + 10, 22);

    m_guideSettingView = new QVGuideSettingView(pane);
    m_guideSettingView->sizeToFit();
    m_guideSettingView->move(editorLeft, editorTop);
    // The import callbacks end in setTipTexts, which uses the two labels created below, so none
    // may arrive before the constructor has made them.
    m_guideSettingView->setViewDelegate(this);

    m_followingTitle = new QVStyledLabel(pane);
    m_followingTitle->setObjectName(QStringLiteral("followingTitle"));
    m_followingDetail = new QLabel(pane);
    m_followingDetail->setObjectName(QStringLiteral("followingDetail"));
    m_followingDetail->setTextFormat(Qt::PlainText);
    m_followingDetail->setWordWrap(true);
    m_followingDetail->setTextInteractionFlags(Qt::NoTextInteraction);
    // The texts come before the moves: the detail's place depends on the title's height, and the
    // pane's height on the detail's.
    setTipTexts(false);
    m_followingTitle->move(38, m_guideSettingView->geometry().bottom() + 1 + 16);
    m_followingDetail->move(38, m_followingTitle->geometry().bottom() + 1 + 16);
    pane->resize(paneWidth, m_followingDetail->geometry().bottom() + 1 + 24);
    pane->installEventFilter(this);
}

// Editing ends here, while this object is still whole, because once this destructor has run the
// delegate methods of this class are gone.
QVPreferenceGuideThemesViewController::~QVPreferenceGuideThemesViewController()
{
    if (m_guideSettingView)
        m_guideSettingView->endEditing();
}

// The wording is the same in both states and only the colour differs, so a later call leaves the
// positions set in the constructor valid.
void QVPreferenceGuideThemesViewController::setTipTexts(bool failed)
{
    m_tipShowsFailure = failed;
    KWTextAttributes style = QVMacAttributesHelper::preferencesGuideThemesTipDetailAttribute();
    if (failed)
        style.foregroundColor = KWColorFromRGB(0xE51111);
    m_followingTitle->setText(QVLocalizedString("title_of_tips_for_importing_guide"), style);
    m_followingTitle->sizeToFit();
    m_followingDetail->setText(QVLocalizedString("tips_for_importing_guide"));
    m_followingDetail->setFont(style.fontOr(m_followingDetail->font()));
    QPalette palette = m_followingDetail->palette();
    palette.setColor(QPalette::WindowText, style.foregroundColor.value_or(KWColorBlack()));
    m_followingDetail->setPalette(palette);
    const int width = QVPreferenceLayout::paneWidth - 70;
    // The height is measured after text and font are set, at width 600 - 70 = 530, and stops at
    // 80: a text needing 48 gets 48, one needing 112 gets 80.
    m_followingDetail->resize(width, qMin(80, m_followingDetail->heightForWidth(width)));
}

bool QVPreferenceGuideThemesViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again (chosen in the tool bar, or the window opened on it): what a sync stored since
    // replaces what the list held.
    if (watched == view() && event->type() == QEvent::Show && !event->spontaneous())
        m_guideSettingView->reloadFromStore();
    // Spontaneous events come from the window system, for instance when the window is minimised;
    // skipping them leaves a row being typed open.
    if (watched == view() && event->type() == QEvent::Hide && !event->spontaneous())
        m_guideSettingView->endEditing();
    return KWViewController::eventFilter(watched, event);
}

void QVPreferenceGuideThemesViewController::viewDidAppear(bool)
{
    m_guideSettingView->viewDidAppear();
}

void QVPreferenceGuideThemesViewController::followStore()
{
    m_guideSettingView->followStore();
}

// The red stays, also across hiding and showing the pane, until an import succeeds.
void QVPreferenceGuideThemesViewController::guideSettingImportGuidesFailed(QVGuideSettingView *)
{
    setTipTexts(true);
}

void QVPreferenceGuideThemesViewController::guideSettingImportGuidesSuccessed(QVGuideSettingView *)
{
    setTipTexts(false);
}
