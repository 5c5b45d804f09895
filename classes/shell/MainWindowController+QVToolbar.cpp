// The main window's bars: the items of the title bar and the bottom bar that the top page drives
// through QVToolbarDelegate, the toolbar table, the refresh, and the forwarding of clicks and time
// edits to the top page. Every item is placed by QVBarLayout frames (y down), never by Qt layouts.

#include "MainWindowController.h"

#include "AppDelegate.h"

#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFlip.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWTitleYOffsetButtonCell.h"
#include "KWView.h"
#include "QVBarLayout.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVMainWindow.h"
#include "QVPathBar.h"
#include "QVTitleBarControls.h"
#include "QVToolbarItemStates.h"
#include "PreferenceController.h"
#include "QVMenuActions.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {
// Size of each image button of the bottom bar. makeIconButton leaves the size to the caller, so
// these two apply when loadBottomBarButtons places a button, and the button's y there is half of
// what the height leaves of the bar.
constexpr qreal kIconButtonWidth = 32;
constexpr qreal kIconButtonHeight = 26;
// Used twice: as the path bar's own maximum width and as the cap in PathbarFitter::fit(). Both
// must agree, or the frame and the widget would want different widths.
constexpr qreal kPathbarMaxWidth = 300;
constexpr qreal kTimeInputWidth = 128;
constexpr qreal kTimeGroupHeight = 25;
// The editable estimate and its read-only copy in the spent group are both shown with this limit,
// so the same number of minutes reads the same in either group. Spent time has its own, larger
// limit.
constexpr int kEstimatedMaxHours = 8;
constexpr int kSpentMaxHours = 99;
// Name of the dynamic property that toolbarStateOfButton reads. It is taken from
// QVToolbarItemStates rather than spelled out again, so that reader and helpers cannot drift
// apart.
const char *const kStateProperty = QVToolbarItemStates::stateProperty;

QPixmap image(const QString &name)
{
    return KWImage::imageNamed(name);
}

using QVToolbarItemStates::setAlpha;
using QVToolbarItemStates::setButtonState;
using QVToolbarItemStates::showMinutes;

// A one-line text drawn with its attributes (shadow included), sized to fit.
class BarTextLabel : public QWidget
{
public:
    BarTextLabel(const QString &text, const KWTextAttributes &attributes, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_attributes(attributes)
    {
        // The label takes no mouse events, so a click on the text goes to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString text() const { return m_text; }
    QSizeF fittingSize() const
    {
        // Measured with the widget's current font and rounded up, because widget geometry is whole
        // pixels: a text of 61.2 by 14.5 gets 62 by 15, where rounding down would clip its last
        // column and row.
        const QSizeF size = m_attributes.size(m_text, font());
        return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_attributes.draw(painter, rect(), m_text);
    }

private:
    QString m_text;
    KWTextAttributes m_attributes;
};

// The Show one / Show all segments: the title 1 pt up, a filled rounded background while on.
class SegmentCell : public KWTitleYOffsetButtonCell
{
public:
    // Frames here have y down, so a negative offset moves the title up.
    SegmentCell() { setTitleYOffset(-1); }
    void drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView) override
    {
        // Being on takes precedence over being pressed: a segment that is on keeps the darker fill
        // while the mouse is down, and one that is off shows the lighter fill only during the
        // press. Off and not pressed, nothing is filled and the group's background shows. In a
        // frame of 100 by 26 the fill covers 98 by 24.
        if (state() == 1 || isHighlighted()) {
            QPainterPath path;
            path.addRoundedRect(frame.adjusted(1, 1, -1, -1), 3, 3);
            painter.fillPath(path, KWColor::colorFromRGB(state() == 1 ? 0x7F8E9B : 0xB9C3CC));
        }
        // Drawn after the fill so that the title lies on top of it.
        drawInteriorWithFrame(painter, frame, controlView);
    }
};

// The cell of an image button of the bottom bar: its image faded while the button is disabled.
class IconCell : public KWButtonCell
{
public:
    void drawImage(QPainter &painter, const QPixmap &image, const QRectF &frame, QWidget *controlView) override
    {
        // The painter belongs to the caller. Saving and restoring keeps the faded opacity from
        // leaking into whatever is drawn next.
        painter.save();
        if (!isEnabled())
            painter.setOpacity(0.45);
        // The image is as large as the button: centred, not inset as a cell's image beside a title.
        const QSizeF size = image.deviceIndependentSize();
        // The whole button is used when there is one, and the frame passed in only without a view.
        // The size is in device-independent points, so a 64 by 52 pixmap of ratio 2 counts as 32
        // by 26 and, centred on (16, 13) in a 32 by 26 button, starts at (0, 0).
        const QRectF bounds = controlView ? QRectF(controlView->rect()) : frame;
        KWButtonCell::drawImage(painter, image,
                                QRectF(bounds.center() - QPointF(size.width(), size.height()) / 2, size), controlView);
        painter.restore();
    }
};

// A button of the bottom bar drawn by its images: `base`-ori normally, `base`-sel while pressed
// (or, for an on/off button, `base`-on while on).
KWCellButton *makeIconButton(const QString &objectName, const QString &base, bool onOff, const QString &toolTip)
{
    // Created without a parent, place or action: the caller has to put the button in a bar and
    // connect it.
    auto *button = new KWCellButton(nullptr, std::make_unique<IconCell>());
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setButtonImage(image(base + QStringLiteral("-ori")));
    // The two kinds differ in when the alternate image shows. An on/off button keeps its state
    // after the click and needs the "-on" picture; a momentary one falls back on release and needs
    // "-sel". An image set without its "-on" or "-sel" partner has nothing to show in that state.
    if (onOff) {
        button->setButtonType(KWButtonCell::SwitchButton);
        button->setAlternateImage(image(base + QStringLiteral("-on")));
    } else {
        button->setButtonType(KWButtonCell::MomentaryChangeButton);
        button->setAlternateImage(image(base + QStringLiteral("-sel")));
    }
    return button;
}

// Keeps the path bar as wide as its items, up to its maximum width.
// Keeps the count title in the top bar clear of the search control at the title bar's right end:
// centred as the design has it while there is room, moved left when its text would reach the
// search button or the open field (a narrow window, the field opening). It looks again whenever
// the search control, the top bar or the title's text change, once their layout has settled.
class TitleClearOfSearch : public QObject
{
public:
    static constexpr qreal gap = 10;

    // Being a child of the title, the object goes away with it and needs no owner. The bar and the
    // search controls may go earlier, which is why they are held by QPointer and checked before
    // use.
    TitleClearOfSearch(QLabel *title, QWidget *topBar, const QList<QWidget *> &search)
        : QObject(title)
        , m_title(title)
        , m_topBar(topBar)
        , m_search(search.cbegin(), search.cend())
    {
        title->installEventFilter(this);
        topBar->installEventFilter(this);
        for (QWidget *control : search)
            control->installEventFilter(this);
    }
    // Works out the frame from scratch on each call, starting at the centre, so the title returns
    // to the middle as soon as there is room again. It can be called directly, as buildBars does,
    // or through the queued call of eventFilter.
    void place()
    {
        // Cleared before the early return, so that a later event can queue a new placement
        // whatever happens in this one.
        m_pending = false;
        if (!m_title || !m_topBar)
            return;
        QVBarLayout *layout = QVBarLayout::of(m_topBar);
        const qreal width = layout->holderSize().width();
        QRectF frame((width - 200) / 2, 0, 200, 22);
        // With no control to avoid, this stays at the largest value, the comparison below fails
        // and the title remains centred.
        qreal searchLeft = std::numeric_limits<qreal>::max();
        for (const QPointer<QWidget> &control : m_search) {
            // isVisible() also looks at the ancestors, so no control counts while the window is
            // not shown; the Show event then brings another placement. Subtracting the top bar's x
            // turns the control's x into the bar's coordinates, which holds as long as both have
            // the same parent.
            if (control && control->isVisible() && control->width() > 0)
                searchLeft = qMin(searchLeft, qreal(control->x() - m_topBar->x()));
        }
        // It is the text that must stay clear, not the 200-point frame around it. In a bar 600
        // wide the frame starts at 200 with its centre at 300; a text 120 wide ends at 360. With
        // the search control at 340 the limit is 330, so the frame moves by -30 to x 170. With the
        // control at 100 the move would be -270, and qMax stops it at -200, which is x 0. A text
        // wider than the frame counts as 200.
        const qreal textRight = frame.center().x() + qMin<qreal>(frame.width(), m_title->sizeHint().width()) / 2;
        if (textRight > searchLeft - gap)
            frame.translate(qMax(-frame.x(), searchLeft - gap - textRight), 0);
        // The frame is set only when it differs, which spares the bar a needless layout round
        // after each event.
        if (layout->frame(m_title) != frame)
            layout->setFrame(m_title, frame);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new text asks the top bar (the title's parent) to lay out again.
        const QEvent::Type type = event->type();
        // The title's own Move, Resize and Hide are left out because place() moves the title
        // itself: reacting to them would queue one placement after another. For the top bar and
        // the search controls they do count, since each can change the room that is left.
        const bool changed = type == QEvent::LayoutRequest || type == QEvent::Show
                             || (watched != m_title && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Hide));
        // The flag folds a burst of events into one placement. The queued call runs after the
        // current events are handled, when the widgets have their new geometry, and it is dropped
        // if this object is destroyed first.
        if (changed && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QLabel> m_title;
    QPointer<QWidget> m_topBar;
    QList<QPointer<QWidget>> m_search;
    bool m_pending = false;
};

// The path bar's width rule. The bar is placed by a frame, so a changed size hint would not resize
// it by itself; this object listens for the bar's layout requests and lost children and writes the
// new width into the layout. It is a child of the path bar and lives as long as the bar does.
class PathbarFitter : public QObject
{
public:
    PathbarFitter(QVPathBar *pathbar, QVBarLayout *layout)
        : QObject(pathbar)
        , m_pathbar(pathbar)
        , m_layout(layout)
    {
        pathbar->installEventFilter(this);
    }
    // Changes only the width and leaves position and height as placed. Size hints of 220 and 340
    // give 220 and 300; a bar without items gets 0, whatever its hint says, so that it covers
    // nothing of the title bar.
    void fit()
    {
        if (!m_layout)
            return;
        QRectF frame = m_layout->frame(m_pathbar);
        const qreal width = m_pathbar->count() ? qMin<qreal>(m_pathbar->sizeHint().width(), kPathbarMaxWidth) : 0;
        // Ends the cycle: setting a frame can lead to further layout requests, and the next call
        // then finds the width already right.
        if (frame.width() == width)
            return;
        frame.setWidth(width);
        m_layout->setFrame(m_pathbar, frame);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Fitting happens at once, not queued, and the event is passed on afterwards, so the path
        // bar still handles it itself.
        if (watched == m_pathbar && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildRemoved))
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QVPathBar *m_pathbar;
    QPointer<QVBarLayout> m_layout;
};
} // namespace

// For a checkable button the check mark decides, because a click flips it without touching the
// stored property: one with a stored 1 that the user has just switched off gives 0. A stored -1
// survives only while the button is unchecked. Other buttons give the stored value. No button, or
// none stored on a button that is not checkable, gives 1, the same default arrangeToolbarItems
// uses.
int MainWindowController::toolbarStateOfButton(const QWidget *button)
{
    if (!button)
        return 1;
    const auto *control = qobject_cast<const QAbstractButton *>(button);
    const int state = button->property(kStateProperty).isValid() ? button->property(kStateProperty).toInt() : 1;
    if (control && control->isCheckable())
        return control->isChecked() ? 1 : (state == -1 ? -1 : 0);
    return state;
}

// The window build's steps for the bars, in the build's order.
void MainWindowController::buildBars()
{
    // The bars get the window's width before the window is first laid out, so that the items are
    // placed for the width the window opens with.
    const int width = m_mainWindow->width();
    m_mainView->resize(m_mainWindow->size());
    m_titleBar->resize(width, QVTitleBar::barHeight);
    m_btmToolBar->resize(width, bottomBarHeight);

    loadBottomBarButtons();
    const qreal barWidth = m_btmToolBar->width();
    QVBarLayout *bottom = QVBarLayout::of(m_btmToolBar);
    // Distances from the buttons' right edges to the bar's right end as first placed, here 46 and
    // 100. arrangeToolbarItems moves both buttons and later subtracts these from the bar's width
    // at that time, so the places remain right after the window is resized.
    m_tagFilterRightOriginalX = float(barWidth - bottom->frame(m_btnFilter).right());
    m_trashButtonRightOriginalX = float(barWidth - bottom->frame(m_btnTrash).right());

    presentPathbar();
    presentTopBtmView();
    // The notices popover, the search field, the notices button and the account button.
    m_titleBarControls = new QVTitleBarControls(this);
    // New notices are announced as a desktop notification (or our own panel).
    QObject::connect(m_titleBarControls, &QVTitleBarControls::newNoticesAnnounced, m_titleBarControls,
                     [](const QString &title, const QString &message) {
                         if (AppDelegate *app = AppDelegate::sharedQuorvaApp())
                             app->raiseNotificationImmediately(title, message);
                     });
    // The account button opens the Account pane of the preferences.
    QObject::connect(m_titleBarControls, &QVTitleBarControls::accountPreferencesRequested, m_titleBarControls,
                     [] { QVMenuActions::shared().showPreferences(PreferenceController::Account); });
    (new TitleClearOfSearch(m_titleLabel, m_topBtmView,
                            {m_titleBarControls->searchBtn(), m_titleBarControls->searchField()}))
        ->place();
    presentTopDivider();
    presentBottomDivider();
    initProcessButton();
    initProcessNextButton();
    initSendButton();
    initBottomSepLines();
    initShowOneOrAllButtons();
    initEstimatedView();
    initSpentView();
    initToolbarItemsDict();
    // Every item waits hidden for the first page that says what the bars show: shown as built,
    // the created items lie on top of one another (the time groups over Show one / Show all,
    // Process, Process next and Send at one place) and their clicks reach no page.
    for (QWidget *view : std::as_const(m_toolbarItemDict))
        view->hide();
}

// The bottom bar's own buttons, with their images, places and actions: New and Add under the
// sidebar; Today, do-it-now and Edit at the content's left; Trash, the tag filter and group-by
// keeping their distance to the right edge; the Show one / Show all group in the middle.
void MainWindowController::loadBottomBarButtons()
{
    // Items at the left have fixed x values in steps of 36, which leaves 4 points between buttons
    // 32 wide. Those at the right are reckoned from the bar's width: in a bar of 900, trash covers
    // 768 to 800, the filter 822 to 854 and group-by 858 to 890.
    QVBarLayout *bar = QVBarLayout::of(m_btmToolBar);
    const qreal b = m_btmToolBar->width();
    const qreal y = (bottomBarHeight - kIconButtonHeight) / 2;
    // Creates, places and connects one button in a single step. The field is taken by reference
    // because it is still unset when the call is made. A null tip key gives an empty tool tip.
    const auto icon = [&](KWCellButton *&field, const QString &name, const QString &base, bool onOff,
                          const char *tipKey, qreal x, unsigned resizing, void (MainWindowController::*action)()) {
        field = makeIconButton(name, base, onOff, tipKey ? QVLocalizedString(tipKey) : QString());
        bar->place(field, QRectF(x, y, kIconButtonWidth, kIconButtonHeight), resizing);
        connect(field, &QAbstractButton::clicked, this, action);
    };
    // A flexible left margin takes up the change in width when the bar is resized, so the distance
    // to the right edge stays the same.
    const unsigned right = QVBarLayout::FlexibleLeftMargin;
    icon(m_btnNewTask, QStringLiteral("btnNewTask"), QStringLiteral("btn-btmbar-new"), false, lskey_new_task, 10,
         QVBarLayout::Fixed, &MainWindowController::newTaskButtonClicked);
    icon(m_btnAdd, QStringLiteral("btnAdd"), QStringLiteral("btn-btmbar-add"), false, lskey_add, 46, QVBarLayout::Fixed,
         &MainWindowController::addButtonClicked);
    icon(m_btnToday, QStringLiteral("btnToday"), QStringLiteral("btn-btmbar-today"), true, lskey_today,
         sidebarWidth + 11, QVBarLayout::Fixed, &MainWindowController::toggleToday);
    icon(m_btnQuorvaNow, QStringLiteral("btnQuorvaNow"), QStringLiteral("btn-btmbar-now"), true, lskey_quorva_now,
         sidebarWidth + 47, QVBarLayout::Fixed, &MainWindowController::toggleQuorvaNow);
    icon(m_btnEdit, QStringLiteral("btnEdit"), QStringLiteral("btn-btmbar-edit"), false, lskey_edit,
         sidebarWidth + 83, QVBarLayout::Fixed, &MainWindowController::editTask);
    icon(m_btnTrash, QStringLiteral("btnTrash"), QStringLiteral("btn-btmbar-trash"), false, lskey_trash,
         b - 100 - kIconButtonWidth, right, &MainWindowController::trashTask);
    icon(m_btnFilter, QStringLiteral("btnFilter"), QStringLiteral("btn-btmbar-tagfilter"), false, lskey_tags,
         b - 46 - kIconButtonWidth, right, &MainWindowController::tagfilterBtnClicked);
    icon(m_btnGroupBy, QStringLiteral("btnGroupBy"), QStringLiteral("btn-btmbar-groupby"), false, nullptr,
         b - 10 - kIconButtonWidth, right, &MainWindowController::groupbyBtnClicked);

    // The x of 0 is provisional; initShowOneOrAllButtons centres the group later. Its 200 points
    // are filled exactly by the two segments of 100.
    m_oneallView = new KWView;
    m_oneallView->setObjectName(QStringLiteral("oneallView"));
    m_oneallView->setBackgroundColor(KWColor::colorFromRGB(0xCCD4DB));
    m_oneallView->setRoundCorner(true);
    bar->place(m_oneallView, QRectF(0, 0, 200, 26), QVBarLayout::FlexibleLeftMargin | QVBarLayout::FlexibleRightMargin);
    QVBarLayout *group = QVBarLayout::of(m_oneallView);
    // The segments get no titles here; initShowOneOrAllButtons sets them. Each is a switch of its
    // own, and it is showOne and showAll that keep exactly one of them on.
    const auto segment = [&](KWCellButton *&field, const QString &name, qreal x, void (MainWindowController::*action)()) {
        field = new KWCellButton(nullptr, std::make_unique<SegmentCell>());
        field->setObjectName(name);
        field->setButtonType(KWButtonCell::SwitchButton);
        field->setCursor(Qt::PointingHandCursor);
        group->place(field, QRectF(x, 0, 100, 26));
        connect(field, &QAbstractButton::clicked, this, action);
    };
    segment(m_btnShowOne, QStringLiteral("btnShowOne"), 0, &MainWindowController::showOne);
    segment(m_btnShowAll, QStringLiteral("btnShowAll"), 100, &MainWindowController::showAll);
}

// The bar is placed with width 0, and the fitter then widens it to the items it already has.
// Fitting must come after placing, because fit() starts from the frame the layout holds.
void MainWindowController::presentPathbar()
{
    QVBarLayout *top = QVBarLayout::of(m_titleBar);
    m_pathbar->setMaximumWidth(int(kPathbarMaxWidth));
    m_pathbar->setFixedHeight(28);
    m_pathbar->setAutoFillBackground(false);
    top->place(m_pathbar, QRectF(181, 4, 0, 28));
    (new PathbarFitter(m_pathbar, top))->fit();
}

// Creates the view that carries the title label, so it has to run before anything that uses either
// of them. The view starts at x 179 and the path bar at 181, so the two overlap.
void MainWindowController::presentTopBtmView()
{
    const qreal w = m_mainWindow->width();
    m_topBtmView = new QWidget;
    m_topBtmView->setObjectName(QStringLiteral("topBtmView"));
    // Its place is given with y up from the title bar's bottom edge.
    QVBarLayout::of(m_titleBar)->place(m_topBtmView, KWFlip::rect(QRectF(179, 5, w - 179, 22), QVTitleBar::barHeight),
                                       QVBarLayout::FlexibleWidth | QVBarLayout::FlexibleRightMargin);
    // The path bar lies under this view's left end: it stays in front so that its items take
    // their clicks.
    m_pathbar->raise();
    initTitleLabel();

    // The bottom bar's top edge: a grey line with a light one under it.
    QVBarLayout *bottom = QVBarLayout::of(m_btmToolBar);
    // Both lines take the bar's full width with a flexible width, so they go on reaching from end
    // to end when the window grows.
    const qreal bw = m_btmToolBar->width();
    auto *edge = new KWView;
    edge->setBackgroundColor(KWColor::colorFromRGB(0xAFB2B4));
    bottom->place(edge, QRectF(0, 0, bw, 1), QVBarLayout::FlexibleWidth);
    auto *light = new KWView;
    light->setBackgroundColor(KWColor::whiteColorWithAlpha(0.4f));
    bottom->place(light, QRectF(0, 1, bw, 1), QVBarLayout::FlexibleWidth);
    m_btmToolBar->setBackgroundColor(KWColor::colorFromRGB(0xDAE0E6));
}

// Needs m_topBtmView, whose width it centres in. The frame is the same 200 by 22 that
// TitleClearOfSearch::place() starts from, and a change to one has to be made in the other.
void MainWindowController::initTitleLabel()
{
    if (m_titleLabel)
        return;
    m_titleLabel = new QLabel;
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Set explicitly because arrangeToolbarItems hands over HTML from toHtml(); the label then
    // need not guess the format from the text.
    m_titleLabel->setTextFormat(Qt::RichText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_titleLabel->setAttribute(Qt::WA_TranslucentBackground);
    const qreal width = m_topBtmView->width();
    QVBarLayout::of(m_topBtmView)->place(m_titleLabel, QRectF((width - 200) / 2, 0, 200, 22),
                                         QVBarLayout::FlexibleLeftMargin | QVBarLayout::FlexibleRightMargin);
    // Stays hidden until a page that lists the title supplies a text for it.
    m_titleLabel->hide();
}

void MainWindowController::presentTopDivider()
{
    auto *divider = new QLabel;
    divider->setObjectName(QStringLiteral("divider-topbar"));
    divider->setPixmap(image(QStringLiteral("divider-topbar")));
    divider->setScaledContents(true);
    QVBarLayout::of(m_titleBar)->place(divider, QRectF(sidebarWidth, 1, 2, 34));
    // The spinner is positioned directly and not through the bar's layout. It covers x 155 to 171
    // and so ends 10 points before the path bar; raising it keeps it in front of its siblings,
    // including those added before this call.
    m_spin->move(155, 10);
    m_spin->resize(16, 16);
    m_spin->raise();
}

// Uses the same x, sidebarWidth, as the divider of the title bar, so that the two mark one and the
// same boundary. A change of x has to be made in both.
void MainWindowController::presentBottomDivider()
{
    // In the bottom bar, which fills the bottom 39 points of the window's content.
    auto *divider = new QLabel;
    divider->setObjectName(QStringLiteral("divider-btmbar"));
    divider->setPixmap(image(QStringLiteral("divider-btmbar")));
    divider->setScaledContents(true);
    QVBarLayout::of(m_btmToolBar)->place(divider, QRectF(sidebarWidth, 0, 2, bottomBarHeight));
}

// Common part of Process, Process next and Send. Title and alternate title share one style, so the
// text looks the same while pressed. The 100-point width is only a start: the caller finishes the
// button and then calls placeAtRightEnd, which fits it.
KWImageButton *MainWindowController::makeBottomTextButton(const char *titleKey, void (MainWindowController::*action)())
{
    auto *button = new KWImageButton(QRect(0, 0, 100, 28));
    const QString title = QVLocalizedString(titleKey);
    const KWTextAttributes style = QVMacAttributesHelper::bottomToolbarButtonsTextAttrbiute();
    button->setAttributedTitle(title, style);
    button->setAttributedAlternateTitle(title, style);
    button->setBackgroundImageWithNamed(QStringLiteral("btn-process"));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QAbstractButton::clicked, this, action);
    return button;
}

namespace {
// Sizes a created bottom-bar button to fit, centres it and puts its right edge 10 points from
// the bar's right end, where it stays.
void placeAtRightEnd(QVBarLayout *bar, KWImageButton *button)
{
    // Fitting comes first because the x follows from the final width: in a bar of 900, a button
    // fitted to 120 starts at 770 and ends at 890. The flexible left margin then holds the 10
    // points at the right when the bar is resized.
    button->widthToFit();
    QRectF frame(0, 0, button->width(), button->height());
    frame = QVBarLayout::centredVertically(QVBarLayout::withRight(frame, bar->holder()->width() - 10),
                                           bar->holder()->height());
    bar->place(button, frame, QVBarLayout::FlexibleLeftMargin);
}
} // namespace

void MainWindowController::initProcessButton()
{
    if (m_btnProcess)
        return;
    m_btnProcess = makeBottomTextButton(lskey_process, &MainWindowController::processTasksInInBox);
    m_btnProcess->setObjectName(QStringLiteral("btnProcess"));
    // The images are set before placeAtRightEnd, so the button is complete when its width is
    // fitted. The same picture serves both states, so the icon does not change on a press.
    m_btnProcess->setImage(image(QStringLiteral("icon-onprocessbtn")));
    m_btnProcess->setAlternateImage(image(QStringLiteral("icon-onprocessbtn")));
    placeAtRightEnd(QVBarLayout::of(m_btmToolBar), m_btnProcess);
}

// Shares its place at the right end with Process and Send, so a page should list only one of the
// three. Its frame also matters to others: arrangeToolbarItems places the dashed line, and through
// it the trash button, from this button's left edge.
void MainWindowController::initProcessNextButton()
{
    if (m_btnProcessNext)
        return;
    m_btnProcessNext = makeBottomTextButton(lskey_process_next, &MainWindowController::processNextTaskInInbox);
    m_btnProcessNext->setObjectName(QStringLiteral("btnProcessNext"));
    placeAtRightEnd(QVBarLayout::of(m_btmToolBar), m_btnProcessNext);
}

void MainWindowController::initSendButton()
{
    if (m_btnSend)
        return;
    m_btnSend = makeBottomTextButton(lskey_send, &MainWindowController::sendTaskBtnClicked);
    m_btnSend->setObjectName(QStringLiteral("btnSend"));
    // The extra blank has to be set before the button is fitted and placed, or its width would
    // come too late for the computed x.
    m_btnSend->setExtendHorizontalBlank(20);
    placeAtRightEnd(QVBarLayout::of(m_btmToolBar), m_btnSend);
}

void MainWindowController::initBottomSepLines()
{
    if (m_seplineTrashProcessNext)
        return;
    m_seplineTrashProcessNext = new QLabel;
    m_seplineTrashProcessNext->setObjectName(QStringLiteral("seplineTrashProcessNext"));
    m_seplineTrashProcessNext->setPixmap(image(QStringLiteral("icon-btmbar-dashedline")));
    m_seplineTrashProcessNext->setScaledContents(true);
    QVBarLayout *bar = QVBarLayout::of(m_btmToolBar);
    // The x of 0 is a placeholder. arrangeToolbarItems puts the line beside Process next when a
    // page lists that button together with trash.
    bar->place(m_seplineTrashProcessNext, QVBarLayout::centredVertically(QRectF(0, 0, 2, 26), bottomBarHeight),
               QVBarLayout::FlexibleLeftMargin);
}

// Needs the segments and their group from loadBottomBarButtons. Each segment gets the same word
// twice, in the normal style and in the style for being on, so only the look changes with the
// state. The group is centred on the whole bar, the part under the sidebar included.
void MainWindowController::initShowOneOrAllButtons()
{
    const KWTextAttributes ori = QVMacAttributesHelper::bottomToolbarButtonsShowOneOrAllTextAttribute();
    const KWTextAttributes sel = QVMacAttributesHelper::bottomToolbarButtonsShowOneOrAllSelTextAttribute();
    m_btnShowOne->setAttributedTitle(QVLocalizedString(lskey_one_btn), ori);
    m_btnShowOne->setAttributedAlternateTitle(QVLocalizedString(lskey_one_btn), sel);
    m_btnShowAll->setAttributedTitle(QVLocalizedString(lskey_all_btn), ori);
    m_btnShowAll->setAttributedAlternateTitle(QVLocalizedString(lskey_all_btn), sel);
    // In the middle of the bar.
    QVBarLayout::of(m_btmToolBar)->setCentre(m_oneallView, m_btmToolBar->width() / 2.0, bottomBarHeight / 2.0);
}

// Builds the label and the time input as one group, so that the table shows or hides them
// together. With a label 62 wide the input starts at 63 and the group is 191 wide; in a bar of 900
// its x is 354.5, cut to 354 so that the group starts on a whole point.
void MainWindowController::initEstimatedView()
{
    const KWTextAttributes style = QVMacAttributesHelper::bottomToolbarEstimatedAttribute();
    auto *label = new BarTextLabel(QVLocalizedString(lskey_estimated_colon), style, nullptr);
    const QSizeF labelSize = label->fittingSize();
    m_estimatedTimeView = new QVEstimatedTimeView(QRect(0, 0, int(kTimeInputWidth), int(kTimeGroupHeight)));
    m_estimatedTimeView->setObjectName(QStringLiteral("estimatedTimeView"));
    // Makes this controller the receiver of the edits, which reach the page through
    // estimatedTimeViewChangeToHour and estimatedTimeViewResignFirstResponder.
    m_estimatedTimeView->setViewDelegate(this);

    const qreal groupWidth = float(labelSize.width() + kTimeInputWidth + 1);
    const qreal b = m_btmToolBar->width();
    m_estimatedView = new KWView;
    m_estimatedView->setObjectName(QStringLiteral("estimatedView"));
    QVBarLayout::of(m_btmToolBar)->place(
        m_estimatedView,
        QRectF(std::trunc((b - groupWidth) / 2), std::trunc((bottomBarHeight - kTimeGroupHeight) / 2), groupWidth,
               kTimeGroupHeight),
        QVBarLayout::FlexibleLeftMargin | QVBarLayout::FlexibleRightMargin);
    QVBarLayout *group = QVBarLayout::of(m_estimatedView);
    group->place(label, QVBarLayout::centredVertically(QRectF(QPointF(0, 0), labelSize), kTimeGroupHeight));
    group->place(m_estimatedTimeView, QRectF(labelSize.width() + 1, 0, kTimeInputWidth, kTimeGroupHeight));
}

// Four parts in a row: estimate label, read-only estimate, spent label, spent input. The x values
// build on each other. With labels 62 and 80 wide, the read-only view starts at 42, the second
// label at 42 + 128 + 25 = 195 and the input at 275 + 1 = 276, which makes the group 404 wide. A
// longer translation of either label shifts what follows it.
void MainWindowController::initSpentView()
{
    KWTextAttributes grey = QVMacAttributesHelper::bottomToolbarEstimatedAttribute();
    grey.foregroundColor = KWColor::colorFromRGB(0x707070);
    const KWTextAttributes style = QVMacAttributesHelper::bottomToolbarEstimatedAttribute();

    auto *label1 = new BarTextLabel(QVLocalizedString(lskey_estimated_colon), grey, nullptr);
    const QSizeF label1Size = label1->fittingSize();
    // Only displays the estimate: it is disabled and gets no delegate, so it reports no edits. It
    // overlaps the end of its label by 20 points, and its background and border are switched off.
    m_disabledEstimatedView = new QVEstimatedTimeView(QRect(0, 0, int(kTimeInputWidth), int(kTimeGroupHeight)));
    m_disabledEstimatedView->setObjectName(QStringLiteral("disabledEstimatedView"));
    m_disabledEstimatedView->setDrawBackgroundColor(false);
    m_disabledEstimatedView->setBordered(false);
    m_disabledEstimatedView->setEnable(false);
    m_disabledEstimatedView->setTextAttributes(grey);
    const qreal disabledX = label1Size.width() - 20;

    auto *label2 = new BarTextLabel(QVLocalizedString(lskey_spent_with_colon), style, nullptr);
    const QSizeF label2Size = label2->fittingSize();
    const qreal label2X = disabledX + kTimeInputWidth + 25;
    m_spentTimeView = new QVEstimatedTimeView(QRect(0, 0, int(kTimeInputWidth), int(kTimeGroupHeight)));
    m_spentTimeView->setObjectName(QStringLiteral("spentTimeView"));
    m_spentTimeView->setViewDelegate(this);
    const qreal spentX = std::trunc(label2X + label2Size.width()) + 1;

    const qreal groupWidth = float(spentX + kTimeInputWidth);
    const qreal b = m_btmToolBar->width();
    m_spentView = new KWView;
    m_spentView->setObjectName(QStringLiteral("spentView"));
    QVBarLayout::of(m_btmToolBar)->place(
        m_spentView,
        QRectF(std::trunc((b - groupWidth) / 2), std::trunc((bottomBarHeight - kTimeGroupHeight) / 2), groupWidth,
               kTimeGroupHeight),
        QVBarLayout::FlexibleLeftMargin | QVBarLayout::FlexibleRightMargin);
    QVBarLayout *group = QVBarLayout::of(m_spentView);
    group->place(label2, QRectF(label2X, (kTimeGroupHeight - label2Size.height()) / 2 + 1, label2Size.width(),
                                label2Size.height()));
    group->place(m_spentTimeView, QRectF(spentX, 0, kTimeInputWidth, kTimeGroupHeight));
    group->place(label1, QRectF(0, (kTimeGroupHeight - label1Size.height()) / 2 + 1, label1Size.width(),
                                label1Size.height()));
    group->place(m_disabledEstimatedView, QRectF(disabledX, 0, kTimeInputWidth, kTimeGroupHeight));
}

// Maps the identifiers that pages use to the widgets. Whatever is in the table is hidden at each
// refresh and shown only if listed. The group view and its two segments are separate entries, so a
// page has to list all three: a segment hidden by itself stays hidden when its parent is shown.
// The labels and inputs of the time groups are not in the table and follow their group.
void MainWindowController::initToolbarItemsDict()
{
    m_toolbarItemDict = {
        {QVToolbarItemIdentifierNew, m_btnNewTask},
        {QVToolbarItemIdentifierAdd, m_btnAdd},
        {QVToolbarItemIdentifierEdit, m_btnEdit},
        {QVToolbarItemIdentifierSetNow, m_btnQuorvaNow},
        {QVToolbarItemIdentifierSetToday, m_btnToday},
        {QVToolbarItemIdentifierTagFilter, m_btnFilter},
        {QVToolbarItemIdentifierGroupby, m_btnGroupBy},
        {QVToolbarItemIdentifierProcess, m_btnProcess},
        {QVToolbarItemIdentifierTrash, m_btnTrash},
        {QVToolbarItemIdentifierSend, m_btnSend},
        {QVToolbarItemidentifierProcessNext, m_btnProcessNext},
        {QVToolbarItemidentifierSeplineTashProcessNext, m_seplineTrashProcessNext},
        {QVToolbarItemidentifierShowOne, m_btnShowOne},
        {QVToolbarItemidentifierShowAll, m_btnShowAll},
        {QVToolbarItemidentifierOneAllView, m_oneallView},
        {QVToolbarItemIdentifierSpentTime, m_spentView},
        {QVToolbarItemIdentifierEstimatedTime, m_estimatedView},
        {QVToolbarItemIdentifierTitleLabel, m_titleLabel},
        {QVToolbarItemIdentifierPathbar, m_pathbar},
    };
}

// Brings the bars into line with the given page. Everything is hidden first, so an item of the
// previous page that this one does not list disappears without being named. A page that is no
// QVToolbarDelegate, or a null one, leaves the bars as they are.
void MainWindowController::refreshToobarButtonsForViewController(KWViewController *page)
{
    auto *delegate = dynamic_cast<QVToolbarDelegate *>(page);
    if (!delegate)
        return;
    for (QWidget *view : std::as_const(m_toolbarItemDict))
        view->hide();
    arrangeToolbarItems(delegate->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), delegate);
    arrangeToolbarItems(delegate->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop), delegate);
}

// Shows the listed items and asks the page for the state of each. An identifier missing from the
// table is skipped. The places of filter and trash depend on which other identifiers are in the
// same list, not on their order, so contains() is asked about the whole list.
void MainWindowController::arrangeToolbarItems(const QStringList &identifiers, QVToolbarDelegate *page)
{
    QVBarLayout *bottom = QVBarLayout::of(m_btmToolBar);
    const qreal b = m_btmToolBar->width();
    for (const QString &identifier : identifiers) {
        QWidget *view = m_toolbarItemDict.value(identifier);
        if (!view)
            continue;
        view->show();
        if (auto *button = qobject_cast<QAbstractButton *>(view)) {
            // What the page leaves open gets a default: state 1, enabled, fully opaque. The
            // defaults are applied as well, so no setting of the previous page lingers on a
            // button.
            const int state = page->toolbarStateOfButton(identifier).value_or(1);
            setButtonState(button, state);
            button->setEnabled(page->toolbarEnabledOfButton(identifier).value_or(true));
            setAlpha(button, page->toolbarAlphaOfButton(identifier).value_or(1.0));
            // Beside group-by the filter goes to its original place; in a bar of 900 its right
            // edge is at 854. Without group-by, which the refresh has hidden, it takes over that
            // button's frame, 858 to 890, so that no gap remains at the end.
            if (identifier == QVToolbarItemIdentifierTagFilter) {
                if (identifiers.contains(QVToolbarItemIdentifierGroupby))
                    bottom->setRight(m_btnFilter, b - m_tagFilterRightOriginalX);
                else
                    bottom->setFrame(m_btnFilter, bottom->frame(m_btnGroupBy));
                // State -1 is shown by swapping the normal image, and any other state puts the
                // plain one back. It is chosen anew on each refresh because the button is shared
                // by all pages.
                m_btnFilter->setButtonImage(image(state == -1 ? QStringLiteral("btn-btmbar-tagfilter-on")
                                                              : QStringLiteral("btn-btmbar-tagfilter-ori")));
                m_btnFilter->setAlternateImage(image(QStringLiteral("btn-btmbar-tagfilter-sel")));
            } else if (identifier == QVToolbarItemIdentifierTrash) {
                // The line has to move before trash, whose place is read from it. With Process
                // next starting at 770, the line's right edge goes to 750 and, being 2 wide, it
                // starts at 748; trash then ends at 732. With no line listed, trash returns to its
                // original distance from the right end.
                if (identifiers.contains(QVToolbarItemidentifierProcessNext))
                    bottom->setRight(m_seplineTrashProcessNext, bottom->frame(m_btnProcessNext).x() - 20);
                if (identifiers.contains(QVToolbarItemidentifierSeplineTashProcessNext))
                    bottom->setRight(m_btnTrash, bottom->frame(m_seplineTrashProcessNext).x() - 16);
                else
                    bottom->setRight(m_btnTrash, b - m_trashButtonRightOriginalX);
            }
        } else if (view == m_titleLabel) {
            if (!page->toolbarNeedRefreshField(identifier).value_or(true))
                return;
            // The label was already shown above like any other item, so a page without a text has
            // to hide it again, or the text of an earlier page would remain visible.
            if (const std::optional<QVAttributedString> text = page->toolbarAttributedStringOfField(identifier)) {
                m_titleLabel->setText(text->toHtml());
                m_titleLabel->show();
            } else {
                m_titleLabel->hide();
            }
        }
        // The time groups are plain views, not buttons, so their values are set here. A page that
        // gives none gets 0, which clears what the previous page had put in the inputs.
        if (identifier == QVToolbarItemIdentifierEstimatedTime) {
            showMinutes(m_estimatedTimeView, page->toolbarValueOfEstimatedTimeView().value_or(0), kEstimatedMaxHours);
        } else if (identifier == QVToolbarItemIdentifierSpentTime) {
            // The spent group needs both values, since it shows the estimate next to the time
            // spent.
            const qint64 estimated = page->toolbarValueOfEstimatedTimeView().value_or(0);
            const qint64 spent = page->toolbarValueOfSpentTimeView().value_or(0);
            showMinutes(m_spentTimeView, spent, kSpentMaxHours);
            showMinutes(m_disabledEstimatedView, estimated, kEstimatedMaxHours);
        }
    }
}

// The top page when it drives the bars (none while the window is being taken down).
QVToolbarDelegate *MainWindowController::toolbarPage() const
{
    return m_rightViewNavigationCtrl ? dynamic_cast<QVToolbarDelegate *>(topViewController()) : nullptr;
}

// Common path of the button clicks. The page is looked up at the time of the click, so it is the
// one now on top that gets it. A page is called only if it says it answers the action; otherwise,
// or with no page, the click has no effect beyond what the handler itself did.
void MainWindowController::forwardClick(QVToolbarAction action, void (QVToolbarDelegate::*operation)(QWidget *),
                                        QWidget *sender)
{
    QVToolbarDelegate *page = toolbarPage();
    if (page && page->toolbarAnswers(action))
        (page->*operation)(sender);
}

// This and the other click handlers name an action, the matching delegate method and the button
// that is passed as sender. Action and method must belong together, because forwardClick tests the
// one and calls the other.
void MainWindowController::newTaskButtonClicked()
{
    forwardClick(QVToolbarAction::ClickNew, &QVToolbarDelegate::toolbarDidClickNewButton, m_btnNewTask);
}

void MainWindowController::addButtonClicked()
{
    forwardClick(QVToolbarAction::ClickAdd, &QVToolbarDelegate::toolbarDidClickAddButton, m_btnAdd);
}

void MainWindowController::editTask()
{
    forwardClick(QVToolbarAction::ClickEdit, &QVToolbarDelegate::toolbarDidClickEditButton, m_btnEdit);
}

// Runs after the click has changed the button, so toolbarStateOfButton already gives the new
// state: switching do-it-now off sets Today to 0 too. The buttons are adjusted before the page is
// called, so the page sees the new states and has the last word on them.
void MainWindowController::toggleQuorvaNow()
{
    m_btnToday->show();
    if (toolbarStateOfButton(m_btnQuorvaNow) == 0)
        setButtonState(m_btnToday, 0);
    forwardClick(QVToolbarAction::ClickQuorvaNow, &QVToolbarDelegate::toolbarDidClickQuorvaNowButton, m_btnQuorvaNow);
}

void MainWindowController::toggleToday()
{
    m_btnQuorvaNow->show();
    setButtonState(m_btnQuorvaNow, 1);
    forwardClick(QVToolbarAction::ClickToday, &QVToolbarDelegate::toolbarDidClickTodayButton, m_btnToday);
}

void MainWindowController::trashTask()
{
    forwardClick(QVToolbarAction::ClickTrash, &QVToolbarDelegate::toolbarDidClickTrashButton, m_btnTrash);
}

void MainWindowController::tagfilterBtnClicked()
{
    forwardClick(QVToolbarAction::ClickTagFilter, &QVToolbarDelegate::toolbarDidClickTagFilterButton, m_btnFilter);
}

void MainWindowController::groupbyBtnClicked()
{
    forwardClick(QVToolbarAction::ClickGroup, &QVToolbarDelegate::toolbarDidClickGroupButton, m_btnGroupBy);
}

// Sets both segments instead of relying on the click. A click on the segment that is already on
// would switch it off and leave none selected; setting it to 1 again prevents that. showAll does
// the same the other way round.
void MainWindowController::showOne()
{
    setButtonState(m_btnShowOne, 1);
    setButtonState(m_btnShowAll, 0);
    forwardClick(QVToolbarAction::ClickShowOne, &QVToolbarDelegate::toolbarDidClickShowOneButton, m_btnShowOne);
}

void MainWindowController::showAll()
{
    setButtonState(m_btnShowAll, 1);
    setButtonState(m_btnShowOne, 0);
    forwardClick(QVToolbarAction::ClickShowAll, &QVToolbarDelegate::toolbarDidClickShowAllButton, m_btnShowAll);
}

void MainWindowController::processTasksInInBox()
{
    forwardClick(QVToolbarAction::ClickProcess, &QVToolbarDelegate::toolbarDidClickProcessButton, m_btnProcess);
}

void MainWindowController::processNextTaskInInbox()
{
    forwardClick(QVToolbarAction::ClickProcessNext, &QVToolbarDelegate::toolbarDidClickProcessNextButton,
                 m_btnProcessNext);
}

void MainWindowController::sendTaskBtnClicked()
{
    forwardClick(QVToolbarAction::ClickSend, &QVToolbarDelegate::toolbarDidClickSendButton, m_btnSend);
}

// The hour and minute passed in are ignored and read from the view, so the page gets what the view
// holds now. Comparing the view tells which of the two inputs changed; any other view is ignored.
void MainWindowController::estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64, qint64)
{
    QVToolbarDelegate *page = toolbarPage();
    if (!page || !view)
        return;
    if (view == m_estimatedTimeView && page->toolbarAnswers(QVToolbarAction::EstimatedTimeChanged))
        page->toolbarEstimatedTimeChangedHourTo(view, view->hour(), view->minute());
    else if (view == m_spentTimeView && page->toolbarAnswers(QVToolbarAction::SpentTimeChanged))
        page->toolbarSpentTimeChangedHourTo(view, view->hour(), view->minute());
}

// Called when an input loses the focus, and the point at which the page is asked to save; changes
// during editing go through estimatedTimeViewChangeToHour instead. Each of the two has its own
// action, so a page may answer saving without following every change.
void MainWindowController::estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view)
{
    QVToolbarDelegate *page = toolbarPage();
    if (!page || !view)
        return;
    if (view == m_estimatedTimeView && page->toolbarAnswers(QVToolbarAction::EstimatedTimeSave))
        page->toolbarEstimatedTimeSaveWithHour(view, view->hour(), view->minute());
    else if (view == m_spentTimeView && page->toolbarAnswers(QVToolbarAction::SpentTimeSave))
        page->toolbarSpentTimeSaveWithHour(view, view->hour(), view->minute());
}

// Acts like a click on the last component of the path bar: with three components that is index 2.
// An empty bar does nothing, since the index would be -1.
void MainWindowController::pathbarUpLevel()
{
    if (m_pathbar->count() > 0)
        pathbarDidClickPathComponent(m_pathbar->pageAt(m_pathbar->count() - 1));
}
