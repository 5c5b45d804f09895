/*
 * Lays a quick-add line and a collapsible guide over the box page's list and drives both. Typed
 * lines end in `smartAddTextViewDidEndEditing`, which saves a task or, when empty, advances the
 * guide. Showing and hiding the guide are chains of two animations run through `runAnimation`,
 * each completion starting the next step and the last one settling the document's height. The
 * list's top is derived from which guide views are hidden, so views must be shown or hidden before
 * `listTopForGuide` is asked. Process hands the tasks, sorted by creation, to a pane pushed on the
 * navigation controller.
 */
#include "QVInboxContentViewController.h"

#include "KWCellButton.h"
#include "KWImage.h"
#include "KWNavigationController.h"
#include "KWScrollView.h"
#include "KWView.h"
#include "KXWrapTextField.h"
#include "QVBizTask.h"
#include "QVDBGuideTip.h"
#include "QVDatabase.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVPropertyList.h"
#include "QVTableData.h"
#include "QVTaskProcessingPane.h"
#include "QVUtils.h"
#include "QVWindowContentFactory.h"
#include "KWFont.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"
#include "SmartAddWindowController.h"
#include "Task.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <algorithm>

namespace {
std::shared_ptr<QVPropertyList> settings()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
}

KWCellButton *imageButton(const QString &name, const QRect &frame, QWidget *parent)
{
    auto *button = new KWCellButton(parent);
    button->setButtonImage(KWImage::imageNamed(name + QStringLiteral("-ori")));
    button->setAlternateImage(KWImage::imageNamed(name + QStringLiteral("-sel")));
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(frame);
    // Starts hidden, as do the guide's text fields; `showGuide` brings them up together.
    button->hide();
    return button;
}

KXWrapTextField *guideField(const QRect &frame, QWidget *parent)
{
    auto *field = new KXWrapTextField(parent);
    field->setGeometry(frame);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->hide();
    return field;
}

// The opacity of a view that fades (made once per view).
QGraphicsOpacityEffect *opacityOf(QWidget *view)
{
    // Reusing the effect matters because a widget owns its effect and deletes the old one when
    // another is set, which would take away the target of a fade still running on it.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect()))
        return effect;
    auto *effect = new QGraphicsOpacityEffect(view);
    view->setGraphicsEffect(effect);
    return effect;
}
} // namespace

QVInboxContentViewController::QVInboxContentViewController(const QRect &frame, const BoxPtr &box,
                                                           const QVListItemSource *source)
    : QVBoxContentViewController(frame, box, source)
    , m_clock([] { return QVDate::now(); })
{
    m_smartAddTextView = new QVSmartAddTextView(QRect(10, 10, frame.width() - 20, quickAddHeight), documentView());
    m_smartAddTextView->setViewDelegate(this);
    m_smartAddTextView->show();
    loadGuideViews();

    if (const std::shared_ptr<QVDatabase> database = QVDatabase::current())
        m_guides = database->dbGuideTip().findAllTitles();
    // One closing line is added in either case, so the list is never empty: three stored titles
    // give indexes 0 to 3, no titles give just the empty tip at index 0.
    m_guides.append(QVLocalizedString(m_guides.isEmpty() ? lskey_guide_empty_tip : lskey_guide_no_more_themes));
    m_currentGuideIndex = -1;

    // The list told the box page of its content while this page was still being made.
    tableViewCtrl()->resizeTableView();
    adjustContentSize();
}

QVInboxContentViewController::~QVInboxContentViewController()
{
    // The text view is a child of the document view and may still exist when this destructor runs;
    // without this it would keep a delegate pointer to a destroyed page.
    if (m_smartAddTextView)
        m_smartAddTextView->setViewDelegate(nullptr);
}

void QVInboxContentViewController::setClock(Clock clock)
{
    // An empty function falls back to the real time, so `m_clock` can be called without a check.
    m_clock = clock ? std::move(clock) : Clock([] { return QVDate::now(); });
    tableViewCtrl()->resizeTableView();
}

QVDate QVInboxContentViewController::now() const
{
    return m_clock();
}

// ---- Views ----

int QVInboxContentViewController::quickAddBottom() const
{
    // QRect's `bottom()` is the last row inside the rectangle, hence the 1: a line at y 10 with
    // height 37 has `bottom()` 46 and ends at 47, the same value as the fallback.
    return m_smartAddTextView ? m_smartAddTextView->geometry().bottom() + 1 : 10 + quickAddHeight;
}

// The width the header's views share: the document's, less the scroller that lies over its
// right edge while the list is long enough to scroll, so that the line and the guide's button
// end left of it, as the list does.
int QVInboxContentViewController::headerWidth() const
{
    return documentView()->width() - scrollView()->scrollerCoverWidth();
}

void QVInboxContentViewController::loadGuideViews()
{
    const int b = quickAddBottom();
    const int width = headerWidth();
    // The label leaves 40 at the right for the settings button: at a width of 400 it spans 70 to
    // 360, and the button 370 to 390.
    m_guideLabel = guideField(QRect(70, b + 9, width - 70 - 40, 20), documentView());
    m_settingsButton = imageButton(QStringLiteral("icon-collect-guidesetting"), QRect(width - 10 - 20, b + 8, 20, 20),
                                   documentView());
    connect(m_settingsButton, &QAbstractButton::clicked, this, &QVInboxContentViewController::settingsClicked);
    const std::shared_ptr<QVPropertyList> store = settings();
    // Once the tip was closed for good, its label and close button are not created and both
    // pointers stay null, which is why later code tests them.
    if (store && store->boolForKey(QVKeyInboxCollectGuideTipClosed))
        return;
    const KWTextAttributes style = QVMacAttributesHelper::inboxGuideTipAttribute();
    const QString tip = QVLocalizedString(lskey_guide_tip);
    const QSizeF size = style.size(tip, KWFont11());
    const int guideBottom = m_guideLabel->geometry().bottom() + 1;
    m_guideTipLabel = guideField(QRect(70, guideBottom + 4, qCeil(size.width()) + 4, 20), documentView());
    styleLabel(m_guideTipLabel, style);
    m_guideTipLabel->setText(tip);
    m_closeTipButton = imageButton(QStringLiteral("icon-collect-tipdelete"),
                                   QRect(m_guideTipLabel->geometry().right() + 1 + 10, guideBottom + 4, 14, 14),
                                   documentView());
    connect(m_closeTipButton, &QAbstractButton::clicked, this, &QVInboxContentViewController::closeTipClicked);
}

void QVInboxContentViewController::placeGuideViews()
{
    const int width = headerWidth();
    // Only views that depend on the width are placed again. The tip and its close button keep
    // their place, as it follows from fixed heights and the tip's own text.
    if (m_smartAddTextView)
        m_smartAddTextView->setGeometry(10, 10, width - 20, quickAddHeight);
    const int b = quickAddBottom();
    if (m_guideLabel)
        m_guideLabel->setGeometry(70, b + 9, width - 70 - 40, 20);
    if (m_settingsButton)
        m_settingsButton->move(width - 10 - 20, b + 8);
}

int QVInboxContentViewController::listTopForGuide() const
{
    // The lowest view shown decides. With the line ending at 47, the tip spans 80 to 100 and gives
    // 120; the guide label alone ends at 76 and gives 96; with neither the list starts at 83.
    // `isHidden` is used since it tells what was asked of the view, even while the page itself is
    // not on screen.
    if (m_guideTipLabel && !m_guideTipLabel->isHidden())
        return m_guideTipLabel->geometry().bottom() + 1 + 20;
    if (m_guideLabel && !m_guideLabel->isHidden())
        return m_guideLabel->geometry().bottom() + 1 + 20;
    return quickAddBottom() + 36;
}

bool QVInboxContentViewController::tipOn() const
{
    const std::shared_ptr<QVPropertyList> store = settings();
    // With no settings store the tip counts as still wanted.
    return !store || !store->boolForKey(QVKeyInboxCollectGuideTipClosed);
}

void QVInboxContentViewController::adjustContentSize()
{
    // The list's top is computed from these geometries, so they have to be current before the base
    // page lays out.
    placeGuideViews();
    QVBoxContentViewController::adjustContentSize();
}

void QVInboxContentViewController::windowDidResize()
{
    adjustContentSize();
}

// ---- Animations ----

void QVInboxContentViewController::runAnimation(QAbstractAnimation *animation,
                                                std::function<void(QVInboxContentViewController &)> done)
{
    // A step still running ends first, with its own completion.
    for (int i = 0; i < 8 && m_animation && m_animation->state() == QAbstractAnimation::Running; ++i)
        m_animation->setCurrentTime(m_animation->totalDuration());
    // Not owned by the page: the page may go while it runs, and the completion then does nothing.
    const QPointer<QVInboxContentViewController> page(this);
    // The animation is the connection's context object, so the connection ends with it, and the
    // weak page pointer is tested before `done` runs.
    connect(animation, &QAbstractAnimation::finished, animation, [page, done = std::move(done)] {
        if (page && page->view())
            done(*page);
    });
    // Kept so that the next call can push it to its end. Doing so may run a completion that starts
    // a follow-up, which then takes this slot; the loop above therefore goes round again, at most
    // eight times, instead of finishing just one animation.
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QAbstractAnimation *QVInboxContentViewController::moveListAnimation(int y)
{
    auto *group = new QParallelAnimationGroup;
    QWidget *list = tableViewCtrl()->view();
    auto *move = new QPropertyAnimation(list, "pos", group);
    move->setDuration(stepMilliseconds);
    // No start value is set, so the move begins wherever the list is when the animation starts.
    move->setEndValue(QPoint(list->x(), y));
    if (!searchButton()->isHidden()) {
        auto *button = new QPropertyAnimation(searchButton(), "pos", group);
        button->setDuration(stepMilliseconds);
        // The search button aims at 10 below the list's final bottom, so the two travel together.
        button->setEndValue(QPoint(searchButton()->x(), y + list->height() + 10));
    }
    return group;
}

QAbstractAnimation *QVInboxContentViewController::fadeAnimation(QWidget *view, double to)
{
    auto *fade = new QPropertyAnimation(opacityOf(view), "opacity");
    fade->setDuration(stepMilliseconds);
    fade->setEndValue(to);
    return fade;
}

// ---- The guide ----

void QVInboxContentViewController::showNextGuide()
{
    // At the last entry nothing changes: the closing line stays up however often an empty line is
    // entered.
    if (m_currentGuideIndex + 1 >= m_guides.size())
        return;
    ++m_currentGuideIndex;
    styleLabel(m_guideLabel, QVMacAttributesHelper::inboxGuideAttribute());
    m_guideLabel->setText(m_guides.at(m_currentGuideIndex));
    // The slide and fade run only when the guide was hidden; otherwise just the text changes.
    if (m_guideLabel->isHidden())
        showGuide();
}

void QVInboxContentViewController::showGuide()
{
    // Both tests are needed: the label may never have been made, or it exists but the user has
    // closed the tip since.
    const bool tip = tipOn() && m_guideTipLabel;
    QList<QWidget *> views{m_guideLabel, m_settingsButton};
    if (tip)
        views << m_guideTipLabel << m_closeTipButton;
    for (QWidget *view : views) {
        // Shown at opacity 0, the views already count for `listTopForGuide` below but stay unseen
        // until the list has made room and the fades begin.
        opacityOf(view)->setOpacity(0);
        view->show();
    }
    const int y = listTopForGuide();
    QAbstractAnimation *slide = moveListAnimation(y);
    QWidget *list = tableViewCtrl()->view();
    int bottom = y + list->height();
    if (!searchButton()->isHidden())
        bottom = y + list->height() + 10 + searchButton()->height();
    // While the board is up, its bottom and not the list's sets the height needed.
    if (!whiteboardView()->isHidden()) {
        whiteboardView()->move(originOfWhiteboardView());
        bottom = whiteboardView()->geometry().bottom() + 1;
    }
    // The document only grows here, before the slide, so that the list isn't cut off on its way
    // down; `settleDocumentHeight` sets the final height once the fades are done.
    documentView()->resize(documentView()->width(), qMax(documentView()->height(), bottom + 10));
    // Weak pointers, because a view could be destroyed between now and the end of the slide.
    const QList<QPointer<QWidget>> faded(views.cbegin(), views.cend());
    runAnimation(slide, [faded](QVInboxContentViewController &page) {
        auto *fades = new QParallelAnimationGroup;
        for (QWidget *view : faded) {
            if (view)
                fades->addAnimation(page.fadeAnimation(view, 1.0));
        }
        page.runAnimation(fades, [](QVInboxContentViewController &page) {
            page.settleDocumentHeight();
            Q_EMIT page.guideAnimationFinished();
        });
    });
}

void QVInboxContentViewController::hideGuide()
{
    QList<QWidget *> views{m_guideLabel, m_settingsButton};
    if (m_guideTipLabel)
        views << m_guideTipLabel << m_closeTipButton;
    auto *fades = new QParallelAnimationGroup;
    for (QWidget *view : views)
        fades->addAnimation(fadeAnimation(view, 0.0));
    // Reset at once, so the next opening starts from the first guide again.
    m_currentGuideIndex = -1;
    const QList<QPointer<QWidget>> faded(views.cbegin(), views.cend());
    runAnimation(fades, [faded](QVInboxContentViewController &page) {
        for (QWidget *view : faded) {
            if (view)
                view->hide();
        }
        // The list moves up only after the texts have faded and been hidden. The target is 83, the
        // same top that `listTopForGuide` gives with no guide view shown.
        page.runAnimation(page.moveListAnimation(page.quickAddBottom() + 36), [](QVInboxContentViewController &page) {
            page.settleDocumentHeight();
            Q_EMIT page.guideAnimationFinished();
        });
    });
}

void QVInboxContentViewController::hideTips()
{
    if (m_guideTipLabel)
        m_guideTipLabel->hide();
    if (m_closeTipButton)
        m_closeTipButton->hide();
    // The tip must be hidden before this line, as the target depends on it: with the guide label
    // still up, the list goes from 120 to 96.
    runAnimation(moveListAnimation(listTopForGuide()), [](QVInboxContentViewController &page) {
        page.settleDocumentHeight();
        Q_EMIT page.guideAnimationFinished();
    });
}

void QVInboxContentViewController::closeTipClicked()
{
    if (const std::shared_ptr<QVPropertyList> store = settings()) {
        // Stored as well as hidden: `tipOn` then keeps the tip out of later openings on this page,
        // and a page made afterwards doesn't build it.
        store->setBool(true, QVKeyInboxCollectGuideTipClosed);
        store->synchronize();
    }
    hideTips();
}

void QVInboxContentViewController::settingsClicked()
{
    Q_EMIT preferencesRequested(3);
}

// ---- The empty board ----

void QVInboxContentViewController::quorvaTableDidBecomeEmpty(QuorvaTableViewController *)
{
    // Read once, so that the recorded time, the hour test and the one-hour comparison below all
    // use the same moment.
    const QVDate now = m_clock();
    QVUtils::setInboxEmpty(now);
    showWhiteboard();
    whiteboardView()->move(originOfWhiteboardView());
    const int top = qRound(topOfWhiteboardViewFirstRow());
    const int width = whiteboardView()->width();
    bool early = now.isBeforeHour14();
    const std::shared_ptr<QVPropertyList> store = settings();
    const QVDate emptied = store ? store->dateForKey(QVKeyClearTimeStampInbox) : QVDate();
    // A stamp from within the last 3600 seconds turns the early wording off, even before 14:00. At
    // 10000 a stamp of 6401 does so, while one of exactly 6400 does not; an unset stamp is skipped
    // by the validity test.
    if (emptied.isValid() && emptied.timeIntervalSince1970() > now.timeIntervalSince1970() - 3600)
        early = false;
    const KWTextAttributes style = QVMacAttributesHelper::collectionWhiteboardViewTextAttribute();
    const QFontMetrics metrics(style.fontOr(KWFont12()));
    const int h1 = metrics.height();
    QLabel *title = addBoardText(QVLocalizedString(early ? lskey_empty_inbox_msg_title_before14
                                                         : lskey_empty_inbox_msg_title_after14),
                                 QRect(0, top, width, h1), false);
    title->setObjectName(QStringLiteral("boardTitle"));
    int y = top + h1;
    if (early) {
        y += 8;
        const QString subtitleText = QVLocalizedString(lskey_empty_inbox_msg_subtitle_before14);
        const int sw = metrics.horizontalAdvance(subtitleText);
        const int sh = metrics.height();
        // Centred with 10 to spare: on a board 400 wide, a text of 90 gets a label of 100 at x
        // 150, and the icon follows at x 250.
        QLabel *subtitle = addBoardText(subtitleText, QRect((width - (sw + 10)) / 2, y, sw + 10, sh), false);
        subtitle->setObjectName(QStringLiteral("boardSubtitle"));
        const QPixmap image = KWImage::imageNamed(QStringLiteral("icon-inbox-centertip-guide"));
        auto *icon = new QLabel(whiteboardView());
        icon->setObjectName(QStringLiteral("boardIcon"));
        icon->setPixmap(image);
        icon->setGeometry(subtitle->geometry().right() + 1, subtitle->y() + 3, image.width(), image.height());
        icon->show();
        y += sh;
    }
    // `y` has grown with each text added, so the board ends right under the last one, and the
    // document 10 below the board.
    whiteboardView()->resize(width, y);
    documentView()->resize(documentView()->width(), whiteboardView()->geometry().bottom() + 1 + 10);
}

void QVInboxContentViewController::quorvaTableFilled(QuorvaTableViewController *)
{
    QVUtils::setInboxFilled();
    hideWhiteboard();
    // The board had set the document's height; with the list back, the layout has to be worked out
    // again.
    adjustContentSize();
}

// ---- Bars ----

QStringList QVInboxContentViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    if (toolbarIdentifier != QVToolbarIdentifierBottom)
        return {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar};
    QStringList items{QVToolbarItemIdentifierNew};
    // Process is offered only while the loaded list has items.
    if (tableViewCtrl()->tableData().numberOfItems() > 0)
        items << QVToolbarItemIdentifierProcess;
    return items;
}

std::optional<int> QVInboxContentViewController::toolbarStateOfButton(const QString &)
{
    return 1;
}

bool QVInboxContentViewController::toolbarAnswers(QVToolbarAction action) const
{
    // Process is handled by this class, so it is claimed here; other actions are left to the box
    // page's answer.
    return action == QVToolbarAction::ClickProcess || QVBoxContentViewController::toolbarAnswers(action);
}

namespace {
// The loaded tasks of the list (before the tag filter), oldest first.
QList<TaskPtr> tasksOldestFirst(const QVTableData &model)
{
    QList<TaskPtr> tasks;
    for (const QVObjectPtr &item : model.items()) {
        if (item && item->isTask())
            tasks << std::static_pointer_cast<Task>(item);
    }
    // Stable, so tasks created at the same moment keep the order they have in the list.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskPtr &a, const TaskPtr &b) {
        return a->created().timeIntervalSince1970() < b->created().timeIntervalSince1970();
    });
    return tasks;
}
} // namespace

QStringList QVInboxContentViewController::processingTaskIds() const
{
    QStringList ids;
    // Uses the same ordering as `toolbarDidClickProcessButton`, so the first id belongs to the
    // task the pane opens with.
    for (const TaskPtr &task : tasksOldestFirst(tableViewCtrl()->tableData()))
        ids << task->representedId();
    return ids;
}

void QVInboxContentViewController::toolbarDidClickProcessButton(QWidget *)
{
    const QList<TaskPtr> tasks = tasksOldestFirst(tableViewCtrl()->tableData());
    if (tasks.isEmpty() || !navigationController())
        return;
    KWViewControllerPtr pane = QVWindowContentFactory::current().makeTaskPane(
        tasks.first(), QRect(QPoint(), view()->size()), this, box());
    if (!pane)
        return;
    // The factory returns a general view controller; only one that is also a processing pane gets
    // the ids and the mode, and it gets them before it is pushed.
    if (auto *processing = dynamic_cast<QVTaskProcessingPane *>(pane.get())) {
        processing->setOnProcessingTaskIds(processingTaskIds());
        processing->setOnPrcessingMode(true);
    }
    navigationController()->pushViewController(pane, false);
}

// ---- Quick add ----

void QVInboxContentViewController::smartAddTextViewDidEndEditing(const QString &text)
{
    if (text.isEmpty()) {
        // An empty line never opens the guide; while the guide is hidden it has no effect.
        if (m_guideLabel && !m_guideLabel->isHidden())
            showNextGuide();
        return;
    }
    SmartAddWindowController maker(false);
    const TaskPtr task = maker.getTaskFromInput(text);
    if (!task) {
        QVLogError(QStringLiteral("Failed check: task"));
        return;
    }
    // A refused save keeps the typed line for another try, and the user is told.
    if (!QVBizTask::sharedInstance().saveWithCheck(task, this) && m_smartAddTextView)
        m_smartAddTextView->putBackUnsavedLine(text);
}

void QVInboxContentViewController::smartAddTextViewDidClickImageButton()
{
    // The button toggles the guide. Since `hideGuide` resets the index to -1, opening goes through
    // `showNextGuide`, which moves to index 0 and shows the views.
    if (m_guideLabel->isHidden())
        showNextGuide();
    else
        hideGuide();
}
