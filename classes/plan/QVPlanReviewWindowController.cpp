/*
 * Runs a top-level plan, review or performance window: a title bar, a bottom bar and a stack of
 * pages between them. The page on top drives the bars through QVToolbarDelegate:
 * refreshToolbarButtons() hides all items, shows those the page allows and arranges them, and
 * clicks and time changes go back to that page. Edits are passed to the stack's pages, to
 * QVChangeBroadcast or to the step that opened the editor. Closing, keys and resizing arrive
 * through eventFilter(); pagesWillClose() tells the pages once, guarded by m_closed.
 */
#include "QVPlanReviewWindowController.h"

#include "AppDelegate.h"
#include "DailyPerformanceBox.h"
#include "DailyReview.h"
#include "KWColor.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWMaskView.h"
#include "KWView.h"
#include "Project.h"
#include "QVBizDailyReview.h"
#include "QVChangeBroadcast.h"
#include "QVDailyFigures.h"
#include "QVDatabase.h"
#include "QVDropWindowManager.h"
#include "QVEditMessagePost.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVNumberInputView.h"
#include "QVScheduledPrompts.h"
#include "QVToolbarItemStates.h"
#include "QVWindowContentFactory.h"
#include "Task.h"
#include "KWUtilities.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kTimeInputWidth = 128;
constexpr int kTimeGroupHeight = 25;
constexpr int kMaxHours = 8;

// The title bar: #CCCCCC with rounded top corners, a light line above its bottom edge and a
// darker line along its top.
class PlanTitleBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath path;
        // The shape reaches 4 pixels below the widget, so its lower rounded corners are clipped
        // away and only the top ones show.
        path.addRoundedRect(r.adjusted(0, 0, 0, 4), 4, 4);
        painter.fillPath(path, KWColor::colorFromRGB(0xCCCCCC));
        // Off again so that the two one-pixel lines stay sharp: the light one on the top row,
        // inset by 2 for the corners, the dark one on the last row.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(2, 0, r.width() - 4, 1), KWColor::whiteColorWithAlpha(0.4f));
        painter.fillRect(QRectF(0, r.height() - 1, r.width(), 1), KWColor::colorFromRGB(0x969696));
    }
};

// The bottom bar's background with its two top lines.
class PlanBottomBar : public KWView
{
public:
    using KWView::KWView;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KWColor::colorFromRGB(0xDAE0E6));
        painter.fillRect(QRectF(0, 0, width(), 1), KWColor::colorFromRGB(0xAFB2B4));
        painter.fillRect(QRectF(0, 1, width(), 1), KWColor::whiteColorWithAlpha(0.4f));
    }
};

// A borderless button drawn from a normal and a pressed image.
class ImageButton : public QAbstractButton
{
public:
    ImageButton(const QString &normal, const QString &pressed, const QSize &size, QWidget *parent)
        : QAbstractButton(parent)
        , m_normal(KWImage::imageNamed(normal))
        , m_pressed(KWImage::imageNamed(pressed))
    {
        resize(size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!isEnabled())
            painter.setOpacity(0.4);
        // Without a loaded pressed image the normal one stays while the button is down.
        const QPixmap &pixmap = isDown() && !m_pressed.isNull() ? m_pressed : m_normal;
        painter.drawPixmap(rect(), pixmap);
    }

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};

// A label of the time groups: plain text in a style, sized to fit.
QLabel *timeLabel(const QString &text, const KWTextAttributes &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.fontOr(label->font()));
    if (style.foregroundColor) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *style.foregroundColor);
        label->setPalette(palette);
    }
    // Sized only after text and font are set, because makeTimeViews() places the neighbours by
    // this width.
    label->adjustSize();
    return label;
}

QVEstimatedTimeView *timeInput(QWidget *parent, QVEstimatedTimeViewDelegate *delegate)
{
    auto *view = new QVEstimatedTimeView(QRect(0, 0, kTimeInputWidth, kTimeGroupHeight), parent);
    view->setViewDelegate(delegate);
    view->setMaxHour(kMaxHours);
    view->setMaxMinute(59);
    return view;
}

KWImageButton *textButton(const char *key, const KWTextAttributes &style, QWidget *parent)
{
    auto *button = new KWImageButton(QRect(0, 0, 72, 24), parent);
    const QString title = QVLocalizedString(key);
    button->setAttributedTitle(title, style);
    button->setAttributedAlternateTitle(title, style);
    button->setBackgroundImageWithNamed(QStringLiteral("btn-process"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

using Step = QVPlanReviewSteps::Step;

// The steps are the pages the window made through QVPlanReviewSteps; the others are detail pages.
bool isStep(const KWViewController *page, Step step)
{
    // A detail page has no step, and an empty optional never equals a filled one, so it gives
    // false for every step.
    return QVPlanReviewSteps::stepOf(page) == std::optional<Step>(step);
}

} // namespace

QVPlanReviewWindowController *QVPlanReviewWindowController::create(ContentType type, QWidget *mainWindow)
{
    auto *window = new QWidget(nullptr, Qt::Window);
    // Closing only hides the window; whoever takes it down must delete it. The controller is the
    // window's child and goes with it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setObjectName(QStringLiteral("PlanWindow"));
    // Named for what it shows: without a title the window system would give it the program's
    // name, the main window's.
    window->setWindowTitle(QVLocalizedString(type == ContentType::DailyPlan     ? lskey_daily_plan
                                             : type == ContentType::DailyReview ? lskey_daily_review
                                                                                : lskey_my_performance_on));
    auto *controller = new QVPlanReviewWindowController(type, window);
    controller->load(mainWindow);
    return controller;
}

QVPlanReviewWindowController::QVPlanReviewWindowController(ContentType type, QWidget *window)
    : QObject(window)
    , m_contentType(type)
    , m_window(window)
{
}

QVPlanReviewWindowController::~QVPlanReviewWindowController()
{
    // The stack is held by a shared pointer and may outlive this object, so it must not keep
    // calling it.
    if (m_navigationController)
        m_navigationController->setDelegate(nullptr);
}

void QVPlanReviewWindowController::load(QWidget *mainWindow)
{
    QWidget *window = m_window;
    // Installed before the stack exists: resize events from the calls below are ignored until
    // m_navigationController is set.
    window->installEventFilter(this);
    // Exactly over the main window's content: both geometries leave the window manager's frame
    // out, so the same height covers all of it (the bottom bar included).
    if (mainWindow)
        window->setGeometry(QRect(mainWindow->geometry().topLeft(),
                                  QSize(mainWindow->width(), qMax(200, mainWindow->height()))));
    else
        window->resize(860, 620);
    // Takes effect at once, growing a smaller window, so it must come before the bars read the
    // size: a main window 500 wide gives bars 560 wide.
    window->setMinimumSize(560, 400);

    m_titleBar = new PlanTitleBar(window);
    m_titleBar->setGeometry(0, 0, window->width(), titleBarHeight);
    // Chosen once by the window's type. layoutBars() later reuses the bar's own height, so it does
    // not change with the page on top.
    const int barHeight = m_contentType == ContentType::DailyReview ? reviewBottomBarHeight : bottomBarHeight;
    m_bottomBar = new PlanBottomBar(window);
    m_bottomBar->setGeometry(0, window->height() - barHeight, window->width(), barHeight);

    makeTitleBarItems();
    makeBottomBarItems();
    makeTimeViews();
    // Maps the identifiers a page names to the widgets made above, so the make functions must have
    // run. An item missing here cannot be shown by any page and would not be hidden when pages
    // change.
    m_toolbarItemDict = {
        {QVToolbarItemIdentifierTitleLabel, m_titleLabel},
        {QVToolbarItemIdentifierSubTitleLabel, m_subTitleLabel},
        {QVToolbarItemIdentifierDone, m_doneButton},
        {QVToolbarItemIdentifierBack, m_backButton},
        {QVToolbarItemIdentifierTopBarPrevButton, m_topPrevButton},
        {QVToolbarItemIdentifierTopBarNextButton, m_topNextButton},
        {QVToolbarItemIdentifierEstimatedTime, m_estimatedView},
        {QVToolbarItemIdentifierSpentTime, m_spentView},
        {QVToolbarItemIdentifierTrash, m_trashButton},
        {QVToolbarItemIdentifierSend, m_sendButton},
        {QVToolbarItemIdentifierBottomBarPrevButton, m_bottomPrevButton},
        {QVToolbarItemIdentifierBottomBarNextButton, m_bottomNextButton},
    };
    for (QWidget *item : std::as_const(m_toolbarItemDict))
        item->hide();
    m_bottomBar->hide();

    m_contentPanel = new QWidget(window);
    m_contentPanel->setGeometry(0, titleBarHeight, window->width(), window->height() - titleBarHeight);

    if (m_contentType == ContentType::DailyReview) {
        // Only a review window has these shortcuts. They start disabled, and setHotKeys() turns
        // them on while the window is active.
        m_prevShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), window);
        m_nextShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), window);
        for (QShortcut *shortcut : {m_prevShortcut, m_nextShortcut}) {
            shortcut->setContext(Qt::WindowShortcut);
            shortcut->setEnabled(false);
        }
        connect(m_prevShortcut, &QShortcut::activated, this, &QVPlanReviewWindowController::prevButtonClicked);
        connect(m_nextShortcut, &QShortcut::activated, this, &QVPlanReviewWindowController::nextButtonClicked);
    }
    // Quitting closes no window: the pages still hear that theirs goes, to save what waits.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QVPlanReviewWindowController::pagesWillClose);

    const QVChangeBroadcast::Slot slot = m_contentType == ContentType::DailyPlan     ? QVChangeBroadcast::PlanWindow
                                         : m_contentType == ContentType::DailyReview ? QVChangeBroadcast::ReviewWindow
                                                                                     : QVChangeBroadcast::PerformanceWindow;
    QVChangeBroadcast::shared().setWindowController(slot, this);

    // The step is the root of the stack, which never pops it.
    const KWViewControllerPtr first = makeFirstPage();
    // The delegate is set after the stack already has its root, so the calls below do for the
    // first page what the navigation callbacks do for later ones: fill the bars, then fit the
    // panel. Only then is the page told that it appeared, at its final size.
    m_navigationController = std::make_shared<KWNavigationController>(QRect(QPoint(), m_contentPanel->size()), first);
    m_navigationController->setDelegate(this);
    m_navigationController->view()->setParent(m_contentPanel);
    m_navigationController->view()->show();
    // The content panel was created after the bar and at first covers its strip, so the bar has to
    // be lifted above it.
    m_bottomBar->raise();
    refreshToolbarButtons(first.get());
    fitContentPanel(first.get());
    first->viewDidAppear(false);
}

void QVPlanReviewWindowController::makeTitleBarItems()
{
    const int w = m_titleBar->width();
    const int h = titleBarHeight;
    // Rich text, because applyItems() hands these labels HTML.
    for (QLabel **label : {&m_titleLabel, &m_subTitleLabel}) {
        *label = new QLabel(m_titleBar);
        (*label)->setTextFormat(Qt::RichText);
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setGeometry(28, 10, w - 56, 18);
    }
    const KWTextAttributes style = QVMacAttributesHelper::dailyPlanTopBarButtonTitleAttribute();
    m_doneButton = textButton(lskey_done, style, m_titleBar);
    m_doneButton->move(w - 82, (h - 24) / 2);
    connect(m_doneButton, &QAbstractButton::clicked, this, &QVPlanReviewWindowController::doneButtonClicked);
    m_backButton = textButton(lskey_back, style, m_titleBar);
    m_backButton->move(10, (h - 24) / 2);
    connect(m_backButton, &QAbstractButton::clicked, this, &QVPlanReviewWindowController::backButtonClicked);
    m_topPrevButton = new ImageButton(QStringLiteral("icon-dailyperformance-pre-ori"),
                                      QStringLiteral("icon-dailyperformance-pre-sel"), QSize(11, 15), m_titleBar);
    m_topNextButton = new ImageButton(QStringLiteral("icon-dailyperformance-next-ori"),
                                      QStringLiteral("icon-dailyperformance-next-sel"), QSize(11, 15), m_titleBar);
    // The cast gives connect() the class that declares clicked().
    connect(static_cast<QAbstractButton *>(m_topPrevButton), &QAbstractButton::clicked, this,
            &QVPlanReviewWindowController::prevButtonClicked);
    connect(static_cast<QAbstractButton *>(m_topNextButton), &QAbstractButton::clicked, this,
            &QVPlanReviewWindowController::nextButtonClicked);
}

void QVPlanReviewWindowController::makeBottomBarItems()
{
    m_bottomPrevButton = new ImageButton(QStringLiteral("icon-dailyreview-pre-ori"),
                                         QStringLiteral("icon-dailyreview-pre-sel"), QSize(48, 48), m_bottomBar);
    m_bottomNextButton = new ImageButton(QStringLiteral("icon-dailyreview-next-ori"),
                                         QStringLiteral("icon-dailyreview-next-sel"), QSize(48, 48), m_bottomBar);
    connect(static_cast<QAbstractButton *>(m_bottomPrevButton), &QAbstractButton::clicked, this,
            &QVPlanReviewWindowController::prevButtonClicked);
    connect(static_cast<QAbstractButton *>(m_bottomNextButton), &QAbstractButton::clicked, this,
            &QVPlanReviewWindowController::nextButtonClicked);
    const KWTextAttributes style = QVMacAttributesHelper::bottomToolbarButtonsTextAttrbiute();
    m_sendButton = textButton(lskey_send, style, m_bottomBar);
    m_sendButton->setExtendHorizontalBlank(20);
    m_sendButton->resize(100, 28);
    m_sendButton->widthToFit();
    connect(m_sendButton, &QAbstractButton::clicked, this, &QVPlanReviewWindowController::sendTaskBtnClicked);
    // Left at x = 0 on purpose of placement: arrangeBottomBar() takes that as not yet placed.
    m_trashButton = textButton(lskey_delete, style, m_bottomBar);
    m_trashButton->widthToFit();
    connect(m_trashButton, &QAbstractButton::clicked, this, &QVPlanReviewWindowController::trashButtonClicked);
}

// Makes two groups that are shown and centred as wholes. The first is a label with the estimate
// input; the second shows the estimate again, grey and locked, before the spent input. Only the
// two editable inputs have this window as their delegate, so the locked one reports nothing.
void QVPlanReviewWindowController::makeTimeViews()
{
    const KWTextAttributes style = QVMacAttributesHelper::bottomToolbarEstimatedAttribute();
    KWTextAttributes grey = style;
    grey.foregroundColor = KWColor::colorFromRGB(0x707070);

    m_estimatedView = new QWidget(m_bottomBar);
    QLabel *estimatedLabel = timeLabel(QVLocalizedString(lskey_estimated_colon), style, m_estimatedView);
    m_estimatedTimeView = timeInput(m_estimatedView, this);
    m_estimatedTimeView->move(estimatedLabel->width() + 1, 0);
    estimatedLabel->move(0, (kTimeGroupHeight - estimatedLabel->height()) / 2);
    m_estimatedView->resize(estimatedLabel->width() + kTimeInputWidth + 1, kTimeGroupHeight);

    m_spentView = new QWidget(m_bottomBar);
    QLabel *greyLabel = timeLabel(QVLocalizedString(lskey_estimated_colon), grey, m_spentView);
    greyLabel->move(0, (kTimeGroupHeight - greyLabel->height()) / 2 + 1);
    m_disabledEstimatedView = timeInput(m_spentView, nullptr);
    m_disabledEstimatedView->setEnable(false);
    m_disabledEstimatedView->setDrawBackgroundColor(false);
    m_disabledEstimatedView->setBordered(false);
    m_disabledEstimatedView->setTextAttributes(grey);
    m_disabledEstimatedView->setEnabled(false);
    m_disabledEstimatedView->move(greyLabel->width() - 20, 0);
    QLabel *spentLabel = timeLabel(QVLocalizedString(lskey_spent_with_colon), style, m_spentView);
    // right() is the last pixel inside, hence the + 1 before the gap of 25. With a grey label 70
    // wide the locked input covers 50 to 177, and this label starts at 203.
    spentLabel->move(m_disabledEstimatedView->geometry().right() + 1 + 25,
                     (kTimeGroupHeight - spentLabel->height()) / 2 + 1);
    m_spentTimeView = timeInput(m_spentView, this);
    m_spentTimeView->move(spentLabel->geometry().right() + 1 + 1, 0);
    // The group's width must be exact, since arrangeBottomBar() centres it and sets the review's
    // arrows by it.
    m_spentView->resize(m_spentTimeView->geometry().right() + 1, kTimeGroupHeight);
}

KWViewControllerPtr QVPlanReviewWindowController::makeFirstPage()
{
    QVPlanReviewSteps::Args args;
    args.host = this;
    args.frame = QRect(QPoint(), m_contentPanel->size());
    KWViewControllerPtr page;
    switch (m_contentType) {
    case ContentType::DailyPlan:
        page = QVPlanReviewSteps::make(QVPlanReviewSteps::Step::DailyPlan, args);
        break;
    case ContentType::DailyReview:
        m_trashButton->move(m_trashButton->x(), (reviewBottomBarHeight - m_trashButton->height()) / 2);
        page = QVPlanReviewSteps::make(QVPlanReviewSteps::Step::DailyReview, args);
        break;
    case ContentType::DailyPerformance: {
        // Today's record, its tasks read as they are now (the stored snapshots may be older than
        // the last changes of the day); a day without one gets it computed from today's items and
        // stored.
        const QVDate today = QVDate::now();
        const QString key = QVDailyFigures::performanceDateString(today);
        DailyReviewPtr record;
        // Without a database the record stays null as well, and so takes the computing path below.
        if (const auto db = QVDatabase::current())
            record = QVDailyFigures::reviewOfTodayAsItIs(db->dbDailyReview().findByDateString(key), today);
        if (!record) {
            QList<QVObjectPtr> items;
            for (const auto &task : QVDailyFigures::loadReviewingItemsAtToday())
                items.append(task);
            record = QVDailyFigures::performanceFromReviewingItems(items, today);
            // When nothing could be computed nothing is stored, and the page is made with a null
            // record.
            if (record)
                QVBizDailyReview::sharedInstance().save(record);
        }
        args.record = record;
        page = QVPlanReviewSteps::make(QVPlanReviewSteps::Step::DailyPerformance, args);
        break;
    }
    }
    return page;
}

// ---- Bars ----

QVToolbarDelegate *QVPlanReviewWindowController::topPage() const
{
    // Null until the stack is made, and for a top page that is not a QVToolbarDelegate, so callers
    // have to check it.
    return m_navigationController ? dynamic_cast<QVToolbarDelegate *>(m_navigationController->topViewController())
                                  : nullptr;
}

void QVPlanReviewWindowController::refreshToolbarButtons(KWViewController *page)
{
    auto *delegate = dynamic_cast<QVToolbarDelegate *>(page);
    if (!delegate)
        return;
    // Everything is hidden first, since a page names only the items it wants; those of the page
    // before would otherwise stay.
    for (QWidget *view : std::as_const(m_toolbarItemDict))
        view->hide();
    applyItems(delegate->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop), delegate);
    // Runs after applyItems(), because the places depend on the new title's width and on which
    // buttons are hidden.
    arrangeTitleBar(page);
    // Only an explicit false shows the bar; no answer counts as hiding it. fitContentPanel() makes
    // the same test, so panel and bar agree.
    if (delegate->toolbarShouldHideBottombar() == std::optional<bool>(false)) {
        applyItems(delegate->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), delegate);
        arrangeBottomBar(page);
        m_bottomBar->show();
    } else {
        m_bottomBar->hide();
    }
}

// Shows each named item and fills it from the page; identifiers not in the map are skipped. Where
// the page gives no answer the defaults are state 1, enabled, alpha 1.0 and 0 minutes. The two
// time groups are plain containers, so they are told apart by identifier before the button and
// label casts.
void QVPlanReviewWindowController::applyItems(const QStringList &identifiers, QVToolbarDelegate *page)
{
    for (const QString &identifier : identifiers) {
        QWidget *view = m_toolbarItemDict.value(identifier);
        if (!view)
            continue;
        view->show();
        if (identifier == QVToolbarItemIdentifierEstimatedTime) {
            QVToolbarItemStates::showMinutes(m_estimatedTimeView, page->toolbarValueOfEstimatedTimeView().value_or(0),
                                             kMaxHours);
        } else if (identifier == QVToolbarItemIdentifierSpentTime) {
            const qint64 estimated = page->toolbarValueOfEstimatedTimeView().value_or(0);
            const qint64 spent = page->toolbarValueOfSpentTimeView().value_or(0);
            // Until time has been spent the estimate is offered instead: 90 estimated and 0 spent
            // shows 90, while 30 spent shows 30.
            QVToolbarItemStates::showMinutes(m_spentTimeView, spent ? spent : estimated, kMaxHours);
            QVToolbarItemStates::showMinutes(m_disabledEstimatedView, estimated, kMaxHours);
            // Puts the keyboard focus into the spent input each time the bar is refreshed with it.
            m_spentTimeView->makeForFirstResponder();
        } else if (auto *button = qobject_cast<QAbstractButton *>(view)) {
            QVToolbarItemStates::setButtonState(button, page->toolbarStateOfButton(identifier).value_or(1));
            button->setEnabled(page->toolbarEnabledOfButton(identifier).value_or(true));
            QVToolbarItemStates::setAlpha(button, page->toolbarAlphaOfButton(identifier).value_or(1.0));
        } else if (auto *label = qobject_cast<QLabel *>(view)) {
            if (const std::optional<QVAttributedString> text = page->toolbarAttributedStringOfField(identifier)) {
                label->setText(text->toHtml());
                // Keeps the text without markup beside the HTML, readable as a property.
                label->setProperty("qvPlainText", text->text());
            } else {
                label->clear();
                label->setProperty("qvPlainText", QVariant());
                // The label was shown above like any named item; without text it is hidden again.
                label->hide();
            }
        }
    }
}

void QVPlanReviewWindowController::arrangeTitleBar(KWViewController *page)
{
    const int w = m_titleBar->width();
    const int h = m_titleBar->height();
    // Puts back the full-width title, because the performance branch below shrinks and moves it.
    m_titleLabel->setGeometry(28, 10, w - 56, 18);
    m_doneButton->move(w - 82, (h - 24) / 2);
    if (isStep(page, Step::DailyReview)) {
        // Sets the arrows 30 pixels clear of the text itself, not of the wide label. With w = 860
        // and a text 200 wide, the previous arrow ends at 300 and the next one starts at 560.
        const int t = int(std::ceil(m_titleLabel->sizeHint().width()));
        const int y = (h - m_topPrevButton->height()) / 2;
        m_topPrevButton->move((w - t) / 2 - 30 - m_topPrevButton->width(), y);
        m_topNextButton->move((w + t) / 2 + 30, y);
    } else if (isStep(page, Step::DailyPerformance)) {
        m_titleLabel->adjustSize();
        m_subTitleLabel->adjustSize();
        const QList<QWidget *> order = isLanguageEnglish()
                                           ? QList<QWidget *>{m_subTitleLabel, m_topPrevButton, m_titleLabel, m_topNextButton}
                                           : QList<QWidget *>{m_topPrevButton, m_titleLabel, m_topNextButton, m_subTitleLabel};
        // Three gaps of 12 between four items. Widths of 100, 11, 200 and 11 make 358, so in a bar
        // 860 wide the row starts at x = 251.
        int total = 36;
        for (QWidget *item : order)
            total += item->width();
        int x = (w - total) / 2;
        for (QWidget *item : order) {
            // Asks isHidden() and not isVisible(): load() comes here before the window is shown,
            // when no child counts as visible yet. A skipped button takes neither place nor gap.
            if (item->isHidden() && qobject_cast<QAbstractButton *>(item))
                continue;
            const bool label = qobject_cast<QLabel *>(item);
            item->move(x, (h - item->height()) / 2 + (label ? 1 : 0));
            x += item->width() + 12;
        }
    }
}

void QVPlanReviewWindowController::arrangeBottomBar(KWViewController *page)
{
    const int w = m_bottomBar->width();
    const int h = m_bottomBar->height();
    m_sendButton->move(w - 10 - m_sendButton->width(), (h - m_sendButton->height()) / 2);
    m_estimatedView->move((w - m_estimatedView->width()) / 2, (h - kTimeGroupHeight) / 2);
    m_spentView->move((w - m_spentView->width()) / 2, (h - kTimeGroupHeight) / 2);
    // Placed once only. That is enough, because its x does not depend on the width and the bar's
    // height is fixed.
    if (m_trashButton->x() == 0)
        m_trashButton->move(10, (h - m_trashButton->height()) / 2);
    if (!isStep(page, Step::DailyReview))
        return;
    // The arrows stand 70 pixels either side of the spent group: with w = 860 and s = 300 the
    // previous one ends at 210 and the next one starts at 650.
    const int s = m_spentView->width();
    const int y = (h - m_bottomNextButton->height()) / 2;
    m_bottomPrevButton->move((w - s) / 2 - 70 - m_bottomPrevButton->width(), y);
    m_bottomNextButton->move((w + s) / 2 + 70, y);
}

// Gives the panel the space below the title bar, less the bottom bar when the page wants it, and
// resizes the stack's view to match. Needs the stack, so load() calls it only once that is made.
void QVPlanReviewWindowController::fitContentPanel(KWViewController *page)
{
    auto *delegate = dynamic_cast<QVToolbarDelegate *>(page);
    const bool bottom = delegate && delegate->toolbarShouldHideBottombar() == std::optional<bool>(false);
    const int height = m_window->height() - titleBarHeight - (bottom ? m_bottomBar->height() : 0);
    m_contentPanel->setGeometry(0, titleBarHeight, m_window->width(), height);
    m_navigationController->view()->setGeometry(QRect(QPoint(), m_contentPanel->size()));
}

// The bars get their new width first, since the items are arranged by it. The page hears of the
// resize last, when the panel has its final size.
void QVPlanReviewWindowController::layoutBars()
{
    const int w = m_window->width();
    m_titleBar->setGeometry(0, 0, w, titleBarHeight);
    m_bottomBar->setGeometry(0, m_window->height() - m_bottomBar->height(), w, m_bottomBar->height());
    KWViewController *page = m_navigationController->topViewController();
    fitContentPanel(page);
    refreshToolbarButtons(page);
    if (page)
        page->windowDidResize();
}

// ---- Navigation ----

void QVPlanReviewWindowController::navigationControllerWillShowViewController(KWNavigationController *,
                                                                             KWViewController *page, bool)
{
    // The frame's close button stays (window managers may not let it go); while a detail page
    // is on top, closing is refused instead.
    refreshToolbarButtons(page);
}

void QVPlanReviewWindowController::navigationControllerDidShowViewController(KWNavigationController *,
                                                                            KWViewController *page, bool)
{
    // The bars were changed before the page was shown; the panel follows here, giving up or taking
    // back the bottom bar's strip.
    fitContentPanel(page);
}

// ---- Clicks ----

void QVPlanReviewWindowController::forwardClick(QVToolbarAction action, void (QVToolbarDelegate::*operation)(QWidget *),
                                                QWidget *sender)
{
    // The click goes only to the page on top, and only if it says it answers this action;
    // otherwise it is dropped.
    QVToolbarDelegate *page = topPage();
    if (page && page->toolbarAnswers(action))
        (page->*operation)(sender);
}

void QVPlanReviewWindowController::doneButtonClicked()
{
    forwardClick(QVToolbarAction::ClickDone, &QVToolbarDelegate::toolbarDidClickDoneButton, m_doneButton);
    // The window closes whether or not the page answered the click. The page has been called by
    // then, so it can finish its work first.
    closeWindow();
}

void QVPlanReviewWindowController::closeWindow()
{
    // The work waits for the event loop, so a page or button that asked for it is not destroyed
    // inside its own call. If the window goes first, the timer is dropped with it, and the guarded
    // pointer covers the controller.
    QPointer<QVPlanReviewWindowController> self(this);
    QTimer::singleShot(0, m_window, [self] {
        if (!self)
            return;
        // An installed handler comes first, then the application; hiding and deleting the window
        // here is the last resort. Hiding sends no close event, so in that branch the pages are
        // not asked, but the Hide case of eventFilter() still tells them.
        if (self->m_closeHandler) {
            self->m_closeHandler();
        } else if (AppDelegate *app = AppDelegate::sharedQuorvaApp()) {
            app->scheduledPrompts().closeDailyPlanWindow();
        } else if (self->m_window) {
            self->m_window->hide();
            self->m_window->deleteLater();
        }
    });
}

void QVPlanReviewWindowController::backButtonClicked()
{
    m_navigationController->popViewControllerAnimated(false);
}

void QVPlanReviewWindowController::trashButtonClicked()
{
    forwardClick(QVToolbarAction::ClickTrash, &QVToolbarDelegate::toolbarDidClickTrashButton, m_trashButton);
}

void QVPlanReviewWindowController::sendTaskBtnClicked()
{
    forwardClick(QVToolbarAction::ClickSend, &QVToolbarDelegate::toolbarDidClickSendButton, m_sendButton);
}

// True when the review has pushed its performance page. The previous and next actions are then
// ignored. In a window opened for the performance itself this is false, so its arrows work.
bool QVPlanReviewWindowController::performanceOnTopOfReview() const
{
    return m_contentType == ContentType::DailyReview
           && isStep(m_navigationController->topViewController(), Step::DailyPerformance);
}

void QVPlanReviewWindowController::prevButtonClicked()
{
    if (performanceOnTopOfReview())
        return;
    // The sender is the clicked arrow, but null when a shortcut called this, as QShortcut is no
    // widget. A page's handler must accept both.
    forwardClick(QVToolbarAction::ClickPrev, &QVToolbarDelegate::toolbarDidClickPrevButton,
                 qobject_cast<QWidget *>(sender()));
}

void QVPlanReviewWindowController::nextButtonClicked()
{
    if (performanceOnTopOfReview())
        return;
    forwardClick(QVToolbarAction::ClickNext, &QVToolbarDelegate::toolbarDidClickNextButton,
                 qobject_cast<QWidget *>(sender()));
}

// ---- Time inputs ----

void QVPlanReviewWindowController::estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64, qint64)
{
    QVToolbarDelegate *page = topPage();
    if (!page)
        return;
    // The view that calls tells which value changed. Hour and minute are read from it afresh; the
    // arguments are not used.
    if (view == m_estimatedTimeView && page->toolbarAnswers(QVToolbarAction::EstimatedTimeChanged))
        page->toolbarEstimatedTimeChangedHourTo(view, view->hour(), view->minute());
    else if (view == m_spentTimeView && page->toolbarAnswers(QVToolbarAction::SpentTimeChanged))
        page->toolbarSpentTimeChangedHourTo(view, view->hour(), view->minute());
}

void QVPlanReviewWindowController::estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view)
{
    // Leaving the input counts as a change, so a page can be told the same value twice.
    estimatedTimeViewChangeToHour(view, view->hour(), view->minute());
}

// ---- Editor and mask ----

void QVPlanReviewWindowController::showEditorForItem(const QVObjectPtr &item)
{
    showEditorForItemFrom(item, nullptr);
}

// Opens one editor at a time. The new one is made before the old one is put away, so if the
// factory makes none, the open editor, its opener and the mask stay as they are.
void QVPlanReviewWindowController::showEditorForItemFrom(const QVObjectPtr &item, QVItemEditorWindowDelegate *opener)
{
    if (!item || !item->isTask())
        return;
    QWidget *editor = QVWindowContentFactory::current().makeEditor(item, m_window, QVEditorDelegates{this});
    if (!editor)
        return;
    if (QWidget *previous = m_taskEditor) {
        // Cleared before hiding, so that a resign reported by the old editor no longer matches and
        // cannot reach the new opener or clear the new editor's fields.
        m_taskEditor = nullptr;
        previous->hide();
        previous->deleteLater();
    }
    m_taskEditor = editor;
    // Only an opener whose going can be seen is told; otherwise the window hears the editor.
    m_editorOpenerObject = dynamic_cast<QObject *>(opener);
    m_editorOpener = m_editorOpenerObject ? opener : nullptr;
    // Must be a window before it is moved, since the place below is in screen coordinates and
    // opacity works only on windows.
    if (!editor->isWindow())
        editor->setWindowFlag(Qt::Window, true);
    const QRect frame = m_window->geometry();
    // Centred over this window: with a window 860 by 620 at (100, 50), an editor of 400 by 300
    // goes to (330, 210).
    editor->move(frame.x() + (frame.width() - editor->width()) / 2, frame.y() + (frame.height() - editor->height()) / 2);
    // Transparent before show(), so it does not flash. The animation has no start value and begins
    // from this 0; as the editor's child it goes with it.
    editor->setWindowOpacity(0);
    auto *fade = new QPropertyAnimation(editor, "windowOpacity", editor);
    fade->setDuration(300);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    editor->show();

    // Made at the first editor and then reused; its size is taken again each time, as the window
    // may have been resized.
    if (!m_maskView) {
        m_maskView = new KWMaskView(m_window);
        m_maskView->setObjectName(QStringLiteral("PlanWindowMask"));
        m_maskView->setBackgroundColor(KWColor::blackColorWithAlpha(0.1f));
        m_maskView->setAttribute(Qt::WA_StyledBackground, false);
    }
    m_maskView->setGeometry(QRect(QPoint(), m_window->size()));
    m_maskView->show();
    m_maskView->raise();
    // Changing the day is blocked while the editor is open; editorWindowDidResign() allows it
    // again.
    m_topPrevButton->setEnabled(false);
    m_topNextButton->setEnabled(false);
}

// Gives the opener only for the editor now open and only while the opener's object exists.
// m_editorOpener is a plain pointer, so it should be reached through this check.
QVItemEditorWindowDelegate *QVPlanReviewWindowController::editorOpener(QWidget *editor) const
{
    return editor && editor == m_taskEditor && m_editorOpenerObject ? m_editorOpener : nullptr;
}

void QVPlanReviewWindowController::editorWindowDidResign(QWidget *editor)
{
    // Told before the fields below are cleared, because editorOpener() reads them.
    if (QVItemEditorWindowDelegate *opener = editorOpener(editor))
        opener->editorWindowDidResign(editor);
    // A late report from an editor already replaced must leave the current editor and its opener
    // in place.
    if (editor == m_taskEditor) {
        m_taskEditor = nullptr;
        m_editorOpener = nullptr;
        m_editorOpenerObject = nullptr;
    }
    m_topPrevButton->setEnabled(true);
    m_topNextButton->setEnabled(true);
    if (m_maskView)
        m_maskView->hide();
}

void QVPlanReviewWindowController::editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType)
{
    QVItemEditorWindowDelegate *opener = editorOpener(editor);
    // Only tasks go to the opener. Anything else the editor saved falls through to the window,
    // even when an opener is set.
    if (opener && item && item->isTask()) {
        // The opener re-places the task and reports it back through editTarget(); what the
        // editor made on the way (a project, a context) the window passes on itself.
        opener->editorDidEditItem(editor, item, editType);
        refreshToolbarButtons(m_navigationController->topViewController());
        return;
    }
    // This window's own pages first, then the other windows; this controller is passed along as
    // the source.
    didUpdateItem(item);
    QVChangeBroadcast::shared().itemChangedInWindowController(item, this);
}

// ---- Changes ----

void QVPlanReviewWindowController::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType)
{
    // Unlike an edit saved in the editor, this one is not passed to the window's own pages, only
    // to the broadcast.
    QVChangeBroadcast::shared().itemChangedInWindowController(task, this);
}

void QVPlanReviewWindowController::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType)
{
    QVChangeBroadcast::shared().itemChangedInWindowController(project, this);
}

// Pages covered by another are told too, so they are up to date when the user goes back. The bars
// follow, as they may show values of the changed item.
void QVPlanReviewWindowController::didUpdateItem(const QVObjectPtr &item)
{
    for (const KWViewControllerPtr &page : m_navigationController->viewControllers())
        if (auto *receiver = dynamic_cast<QVItemUpdateDelegate *>(page.get()))
            receiver->didUpdateItem(item);
    refreshToolbarButtons(m_navigationController->topViewController());
}

void QVPlanReviewWindowController::refreshAfterSync()
{
    // A page may push or pop while it refreshes: walk a copy of the stack.
    const QList<KWViewControllerPtr> pages = m_navigationController->viewControllers();
    for (const KWViewControllerPtr &page : pages)
        if (auto *receiver = dynamic_cast<QVItemUpdateDelegate *>(page.get()))
            receiver->refresh();
    // The top page is looked up again, since the refresh may have changed the stack.
    refreshToolbarButtons(m_navigationController->topViewController());
}

// ---- Closing and keys ----

bool QVPlanReviewWindowController::pagesShouldClose()
{
    // The call stands left of the && below, so it runs even when the answer is already no.
    bool close = true;
    // Every page is asked, also after one refused.
    for (const KWViewControllerPtr &page : m_navigationController->viewControllers())
        close = page->windowShouldClose() && close;
    return close;
}

// Reached from the close event, from the hide that follows it and from quitting, yet each page
// must hear it once. m_closed is set before the pages are called, so a page that sets off another
// of these does not start a second round.
void QVPlanReviewWindowController::pagesWillClose()
{
    if (m_closed || !m_navigationController)
        return;
    m_closed = true;
    setHotKeys(false);
    for (const KWViewControllerPtr &page : m_navigationController->viewControllers())
        page->windowWillClose();
}

void QVPlanReviewWindowController::setHotKeys(bool on)
{
    // Turning on works only with shortcuts, thus in a review window, and not after closing. Both
    // are made together, so testing one is enough.
    on = on && m_prevShortcut && !m_closed;
    if (on == m_hotKeysOn)
        return;
    m_hotKeysOn = on;
    if (m_prevShortcut) {
        m_prevShortcut->setEnabled(on);
        m_nextShortcut->setEnabled(on);
    }
}

// Returns true when the key was used up, which stops it in eventFilter().
bool QVPlanReviewWindowController::closeKeyPressed(const QKeyEvent &key)
{
    // A held key counts once: otherwise a long Escape would go back from a detail page and then
    // close the window as well.
    if (key.isAutoRepeat())
        return false;
    if (key.key() == Qt::Key_W && key.modifiers() == Qt::ControlModifier) {
        // Goes through the close event and can be refused there. With a detail page on top the key
        // is used up but the window stays.
        m_window->close();
        return true;
    }
    if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier
        || QVDropWindowManager::sharedInstance().escapeClosesPopup())
        return false;
    // A page opened from a step (a task pane) goes back to it first, as its Back does.
    if (!QVPlanReviewSteps::stepOf(m_navigationController->topViewController()))
        backButtonClicked();
    else
        m_window->close();
    return true;
}

bool QVPlanReviewWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            // A detail page on top refuses at once, without asking the pages. After
            // pagesWillClose() has run, closing goes through unasked, because the pages have
            // already been told it is final.
            if (!m_closed && (!QVPlanReviewSteps::stepOf(m_navigationController->topViewController()) || !pagesShouldClose())) {
                event->ignore();
                return true;
            }
            pagesWillClose();
            break;
        case QEvent::Hide:
            // The shell takes the window down by hiding it; a minimised window is hidden by the
            // system (spontaneous) and is not going.
            if (!event->spontaneous() && !m_window->isMinimized())
                pagesWillClose();
            break;
        case QEvent::Resize:
            // Also skips the resizes made while load() is still building the window.
            if (m_navigationController)
                layoutBars();
            break;
        case QEvent::WindowActivate:
            setHotKeys(true);
            break;
        case QEvent::WindowDeactivate:
            setHotKeys(false);
            break;
        // Comes here for presses that no child widget has accepted.
        case QEvent::MouseButtonPress:
            // A click beside the time inputs ends the typing in a digit field.
            if (qobject_cast<QVNumberInputView *>(QApplication::focusWidget()))
                QApplication::focusWidget()->clearFocus();
            break;
        // Sees the keys the focused widget left unhandled, so a field that uses Escape itself
        // keeps it.
        case QEvent::KeyPress:
            if (closeKeyPressed(*static_cast<QKeyEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
