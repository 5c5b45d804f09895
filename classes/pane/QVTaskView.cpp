/*
 * Shows one task as a scrolling card: a panel of chips, the detail part, a bar of buttons, and
 * below them either the comments or the send-to panel. The first resetTask builds these parts;
 * later calls feed the new task to the same ones. Positions come from one place, updatedView,
 * which each part's height report and each status change reaches, and which also sizes the
 * document inside the scroll area. The comments and the send-to panel share one slot, with
 * m_commentsOpen remembering whether the comments come back when the panel closes. User actions go
 * on to a delegate that may be absent, while a new width runs the whole stack again through
 * layOutParts.
 */
#include "QVTaskView.h"

#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "KWCellButton.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWView.h"
#include "Project.h"
#include "QVBizTaskConvert.h"
#include "QVDBTaskComment.h"
#include "QVDatabase.h"
#include "QVDateCalendar.h"
#include "QVDropWindowManager.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVPropertyList.h"
#include "QVSettings.h"
#include "QVStringFormat.h"
#include "QVStyledLabel.h"
#include "QVUtils.h"
#include "Reminder.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimeZone>
#include <QtMath>

namespace {

// Chips share this height, so flowChips can count rows without measuring them. A tag chip is 18
// high and is set one pixel lower to sit in the middle.
constexpr int kChipHeight = 20;

QLabel *imageView(const QString &name, QWidget *parent)
{
    auto *view = new QLabel(parent);
    const QPixmap image = KWImage::imageNamed(name);
    view->setPixmap(image);
    view->resize(image.deviceIndependentSize().toSize());
    return view;
}

} // namespace

// ---- Pure helpers ----

QVTaskView::ChipFlow QVTaskView::flowChips(const QList<ChipSize> &chips, int panelWidth)
{
    // Fills rows from left to right, where `room` is what is left of the row. It starts at 0, so
    // the first chip opens a row. In a panel of 300, chips of 100, 80 and 120 land at x 2, 118 and
    // 2: after the first, room is 300 - 100 - 18 = 182, after the second 84, and 120 no longer
    // fits. The height is then 20 + 30 = 50.
    ChipFlow flow;
    int height = 0;
    // One row above the panel, so that the first step of 20 brings the first row to y 0.
    int top = -kChipHeight;
    int room = 0;
    for (const ChipSize &chip : chips) {
        int left;
        // A chip wider than the panel still gets a row of its own: room turns negative, so the
        // chip after it starts another row.
        if (chip.width > room) {
            // The first row adds only its own height; later rows also add the gap of 10 above
            // them.
            const int step = height == 0 ? kChipHeight : kChipHeight + 10;
            height += step;
            top += step;
            left = 2;
            room = panelWidth - chip.width;
        } else {
            left = panelWidth - room;
            room -= chip.width;
        }
        flow.places.append(QPoint(left, chip.tag ? top + 1 : top));
        // The gap to the next chip is taken off after placing, so a chip that exactly fills the
        // row still fits.
        room -= 18;
    }
    flow.height = height;
    return flow;
}

QPixmap QVTaskView::tomorrowImage(int dayOfMonth, bool selected)
{
    // A small calendar leaf with the day's number, drawn at twice the size for sharp screens.
    constexpr qreal ratio = 2;
    // 28 by 28 real pixels. With the device pixel ratio set before the painter starts, the drawing
    // below counts in 14 by 14 units.
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = selected ? QColor(Qt::white) : KWColor::colorFromRGB(0x6F7880);
    QPainterPath leaf;
    leaf.addRoundedRect(QRectF(1, 1.5, 12, 11.5), 2, 2);
    painter.setPen(QPen(ink, 1.1));
    painter.drawPath(leaf);
    painter.fillRect(QRectF(1.5, 2, 11, 2.5), ink);
    QFont font = KWFont::boldSystemFontOfSize(7.5);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(1, 4.5, 12, 8.5), Qt::AlignCenter, QString::number(dayOfMonth));
    return pixmap;
}

// ---- Creation ----

QVTaskView::QVTaskView(const QRect &frame, QWidget *parent)
    : KWScrollView(frame, false, parent), m_clock([] { return QVDate::now(); })
{
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // The document is sized by hand in updatedView; a resizable widget would be stretched by the
    // scroll area instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = viewport()->palette();
    palette.setBrush(QPalette::Window, QBrush(KWImage::imageNamed(QStringLiteral("bg-center"))));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    m_documentView = new KWView(QRect(0, 0, frame.width(), frame.height()), true);
    m_documentView->setAutoFillBackground(false);
    // The document is made without a parent; from here the scroll area owns it, and with it the
    // parts placed in it.
    setWidget(m_documentView);
    // Fires once per arming: dateChanged arms it again, as the time to the next midnight has to be
    // worked out anew.
    m_midnightTimer.setSingleShot(true);
    connect(&m_midnightTimer, &QTimer::timeout, this, &QVTaskView::dateChanged);
}

QVTaskView::~QVTaskView() = default;

void QVTaskView::setClock(Clock clock)
{
    // m_clock is called without a test elsewhere, so an empty function is replaced by the real
    // time here.
    m_clock = clock ? std::move(clock) : Clock([] { return QVDate::now(); });
}

int QVTaskView::cardWidth() const
{
    // The scroller lies over the right of the card: the parts keep their margin from its left
    // edge, so nothing at their right (the Edit button, the card's edge) goes under it.
    return width() - scrollerCoverWidth();
}

QAbstractButton *QVTaskView::button(ButtonTag tag) const
{
    // Add a comment is kept outside m_buttonBarButtons because that list is laid out from the
    // right edge, while this button stays at the left.
    if (tag == AddCommentTag)
        return m_addCommentButton;
    for (KWImageButton *button : m_buttonBarButtons)
        if (button->property("tag").toInt() == tag)
            return button;
    // Null until loadButtonBar has run. Callers that use the result unchecked rely on the bar
    // being there.
    return nullptr;
}

bool QVTaskView::isSendToHidden() const
{
    return !m_sendToView || m_sendToView->isHidden();
}

QVBoxType QVTaskView::boxType() const
{
    return m_task ? m_task->getBoxType(false) : QVBoxTypeNone;
}

// ---- Feeding ----

void QVTaskView::resetTask(const TaskPtr &task)
{
    // A null task leaves the card showing what it had.
    if (!task)
        return;
    // The detail view doubles as the sign that the parts exist: it is missing only before the
    // first task.
    if (!m_detailView) {
        m_task = task;
        loadSubviews();
        return;
    }
    // Both answers must be taken before m_task is replaced, since they compare the new task with
    // the old one and read the panel as the user left it.
    const bool same = m_task && m_task->isEqual(task.get());
    const bool keepComments = same && m_commentView && !m_commentView->isHidden();
    m_task = task;
    m_selectedContact.reset();
    reloadAttributeViews();
    arrangeAttributeViews();
    updatedView(Part::Chips);
    m_detailView->resetTask(task);
    updatedView(Part::Detail);
    const QVBoxType box = boxType();
    loadComments(box != QVBoxTypeTrash, keepComments);
    // Only a reload of the same task, neither completed nor in the trash, keeps the send-to panel
    // and its auto-complete choice. Any other task starts with the panel closed and auto-complete
    // on. loadComments may already have closed the panel by showing comments.
    if (!(same && box != QVBoxTypeCompleted && box != QVBoxTypeTrash)) {
        m_autoCompleteSentTask = true;
        m_sendToView->hide();
    }
    m_sendToView->resetContact(validContacts(), m_autoCompleteSentTask);
    refreshButtonsStatus();
}

void QVTaskView::loadSubviews()
{
    // The order counts: each part is placed from the bottom of the one before, and showing
    // comments needs the bar's buttons to exist.
    loadAttributeViews();
    const int w = cardWidth() - 20;

    // The chip panel starts at y 14, so one row of chips puts the detail at 14 + 20 + 14 = 48;
    // without chips it starts at 10.
    const int detailTop = m_attributePanel->isHidden() ? 10 : m_attributePanel->y() + m_attributePanel->height() + 14;
    m_contentHeight = detailTop;
    m_detailView = QVTaskCardParts::current().makeDetailView(QRect(10, detailTop, w, 0), m_documentView);
    m_detailView->setViewDelegate(this, this);
    m_detailView->setHideDragging(m_parentObj && (m_parentObj->isDailyPlanBox() || m_parentObj->isDailyReviewBox()));
    m_detailView->show();
    // This already reports a height to the card while the bar, comments and send-to panel are
    // still null, which is why updatedView tests each of them.
    m_detailView->resetTask(m_task);

    loadButtonBar();

    const int detailBottom = m_detailView->y() + m_detailView->height();
    const int barBottom = m_buttonBar->y() + m_buttonBar->height();
    const bool trashed = !m_task->trashed().isNull();
    // A trashed task shows no bar, so its comments move up to 40 below the detail instead of 20 +
    // 28 + 20 = 68.
    m_commentView = QVTaskCardParts::current().makeCommentView(
        QRect(10, trashed ? detailBottom + 40 : barBottom + 20, w, 0), m_documentView);
    m_commentView->setViewDelegate(this);
    m_commentView->hide();
    loadComments(true, false);

    m_sendToView = new QVSendToView(QRect(10, barBottom + 20, w, 0), m_documentView);
    m_sendToView->setViewDelegate(this);
    m_sendToView->hide();
    if (QAbstractButton *sendTo = button(SendToTag)) {
        const QRect frame = sendTo->geometry();
        // The arrow points at the middle of Send to. The bar lies at x 0, so x holds for the
        // document too; y is 0 + 28 + 20 = 48, the panel's top measured from the bar.
        // QRect::center rounds down to a whole pixel, hence the half added.
        m_sendToView->setShowArrow(true, QPointF(frame.center().x() + 0.5, frame.y() + frame.height() + 20));
    }
    m_sendToView->resetContact(validContacts(), true);
    m_autoCompleteSentTask = true;

    refreshButtonsStatus();
    armMidnightTimer();
}

// Loads the comments of this task and repeat number, then opens or closes their view. `keepOpen`
// keeps an empty view open, so that a reload does not close a view the user has just opened.
// Without `showIfAny`, as for the trash, it closes whatever was found.
void QVTaskView::loadComments(bool showIfAny, bool keepOpen)
{
    QList<TaskCommentPtr> comments;
    // Without a database the list stays empty and the view is still reset, so comments of the
    // previous task do not remain.
    if (const std::shared_ptr<QVDatabase> db = QVDatabase::current())
        comments = db->dbComment().findByTaskId(m_task->uuid(), m_task->repeatNo());
    m_commentView->resetComments(comments, m_task);
    if (showIfAny && (!comments.isEmpty() || keepOpen)) {
        showCommentView(false);
    } else {
        m_commentsOpen = false;
        m_commentView->hide();
        if (m_addCommentButton)
            m_addCommentButton->show();
        updatedView(Part::Comment);
    }
}

// ---- Chips ----

void QVTaskView::loadAttributeViews()
{
    reloadAttributeViews();
    arrangeAttributeViews();
}

// Makes the chips for m_task in display order but leaves them without a parent or place;
// arrangeAttributeViews must follow to adopt, place and show them.
void QVTaskView::reloadAttributeViews()
{
    for (QWidget *view : std::as_const(m_attributeViews)) {
        // deleteLater waits for the event loop, so the old chips are hidden first or they would
        // show through the new ones.
        view->hide();
        view->deleteLater();
    }
    m_attributeViews.clear();
    // The reminder chip was among the views just dropped, and showReminders must not hang its
    // popup on it.
    m_reminderView = nullptr;
    const Task &task = *m_task;
    // Each chip is named after its kind, for tests and accessibility.
    const auto add = [this](QWidget *view, const char *kind) {
        // The makers return null when there is nothing to show, so callers need not test.
        if (!view)
            return;
        view->setObjectName(QLatin1String(kind));
        m_attributeViews.append(view);
    };
    if (task.priority() != 0)
        add(viewForPriority(), "priority");
    // A completed, trashed or assigned task is asked for a time text even without dates, and shows
    // that text rather than its repeat rule. Other tasks need a start or end date, and a repeater
    // then replaces the time.
    const bool settled = !task.completed().isNull() || !task.trashed().isNull() || task.hasAssignment();
    if (settled)
        add(viewForTime(), "time");
    else if (!task.startAt().isNull() || !task.endAt().isNull())
        add(task.hasRepeater() ? viewForRepeater() : viewForTime(), task.hasRepeater() ? "repeat" : "time");
    // In this mode only the priority, time and sender chips remain.
    if (!m_onPrcessingMode) {
        if (!task.contextTitle().isEmpty())
            add(textChip(QStringLiteral("@") + task.contextTitle(), true), "context");
        if (!task.goalTitle().isEmpty())
            add(imageTextChip(QStringLiteral("icon-taskbar-goal"), task.goalTitle(), 1, 3), "goal");
        const QString project = task.projectTitle();
        if (!project.isEmpty())
            add(textChip(QStringLiteral("#") + project, true), "project");
        for (const QString &tag : task.tags()) {
            auto *chip = new KWImageButton(QRect(0, 0, 64, 18));
            chip->setAttributedTitle(tag, QVMacAttributesHelper::taskDetailViewTagAttribute());
            chip->setThreePartBackgroundImages(QStringLiteral("bg-toptag-left"), QStringLiteral("bg-toptag-mid"),
                                               QStringLiteral("bg-toptag-right"));
            chip->setHighlightedThreePartBackgroundImages(QStringLiteral("bg-toptag-left"), QStringLiteral("bg-toptag-mid"),
                                                          QStringLiteral("bg-toptag-right"));
            chip->widthToFit();
            // arrangeAttributeViews finds tag chips by this property to give them their one pixel
            // offset.
            chip->setProperty("tag", TagChipTag);
            chip->setFocusPolicy(Qt::NoFocus);
            add(chip, "tag");
        }
        // A stored list may be there and empty: no reminder, no chip.
        if (task.hasReminders() && !task.reminders().isEmpty())
            add(viewForReminders(), "reminders");
        if (task.hasAssignment())
            add(imageTextChip(QStringLiteral("icon-taskbar-to"),
                              QVStringWithFormat(QVLocalizedString("to_as_send_formatter"),
                                                 {QVBizTaskConvert::assigneeNameOfTask(m_task)}),
                              5),
                "assignee");
    }
    if (task.hasSender())
        add(imageTextChip(QStringLiteral("icon-taskbar-from"),
                          QVLocalizedString("from_as_recv") + QVBizTaskConvert::senderNameOfTask(m_task), 5),
            "sender");
}

void QVTaskView::arrangeAttributeViews()
{
    if (!m_attributePanel) {
        m_attributePanel = new KWView(QRect(10, 0, cardWidth() - 20, 0), true, m_documentView);
        m_attributePanel->setAcceptDrops(false);
    }
    QList<ChipSize> sizes;
    for (QWidget *view : std::as_const(m_attributeViews))
        sizes.append({view->width(), view->property("tag").toInt() == TagChipTag});
    // The panel's width has to be current before this call, so layOutParts resizes the panel
    // first.
    const ChipFlow flow = flowChips(sizes, m_attributePanel->width());
    for (int i = 0; i < m_attributeViews.size(); ++i) {
        QWidget *view = m_attributeViews[i];
        view->setParent(m_attributePanel);
        view->move(flow.places[i]);
        view->show();
    }
    m_attributePanel->setGeometry(m_attributePanel->x(), 14, m_attributePanel->width(), flow.height);
    // Hiding the empty panel matters beyond looks: updatedView starts the detail at 10 rather than
    // below the panel when it is hidden.
    m_attributePanel->setVisible(!m_attributeViews.isEmpty());
}

QWidget *QVTaskView::textChip(const QString &text, bool capped)
{
    auto *label = new QVStyledLabel;
    label->setText(text, QVMacAttributesHelper::taskDetailViewAttributesTextAttribute());
    // Rounded up with a little spare, so that a fractional text width does not cut the last
    // letter.
    const int width = qCeil(label->textSize().width()) + 5;
    label->resize(capped ? qMin(width, cardWidth() - 20) : width, kChipHeight);
    return label;
}

QWidget *QVTaskView::imageTextChip(const QString &image, const QString &text, int gap, int imageTop)
{
    auto *chip = new QWidget;
    QLabel *icon = imageView(image, chip);
    // A negative `imageTop` centres the icon in a 20 by 20 box; otherwise the icon keeps its own
    // size and sits at that y.
    if (imageTop < 0) {
        icon->resize(20, 20);
        icon->setAlignment(Qt::AlignCenter);
        imageTop = 0;
    }
    icon->move(0, imageTop);
    auto *label = new QVStyledLabel(chip);
    label->setText(text, QVMacAttributesHelper::taskDetailViewAttributesTextAttribute());
    const int textWidth = qCeil(label->textSize().width());
    label->setGeometry(icon->width() + gap, 0, textWidth, kChipHeight);
    // The chip is capped at the panel's width and the label gives up the excess. With an icon of
    // 20, a gap of 5, text of 400 and a card of 320, the chip is 300 wide and the label 275.
    const int width = qMin(icon->width() + textWidth + gap, cardWidth() - 20);
    label->resize(qMax(0, width - label->x()), kChipHeight);
    chip->resize(width, kChipHeight);
    return chip;
}

QWidget *QVTaskView::viewForPriority()
{
    static const char *const names[] = {"", "icon-viewpage-priority-low", "icon-viewpage-priority-mid",
                                        "icon-viewpage-priority-high"};
    const qint64 priority = m_task->priority();
    // The priority is the index into `names`, so it has to be checked before use; a value outside
    // 1 to 3 gives no chip.
    if (priority < 1 || priority > 3)
        return nullptr;
    QLabel *view = imageView(QLatin1String(names[priority]), nullptr);
    view->resize(20, 20);
    return view;
}

QWidget *QVTaskView::viewForTime()
{
    const Task &task = *m_task;
    const bool tomorrowHidden = QVGlobalData::sharedInstance().isTomorrowHidden();
    const QVBoxType box = task.getBoxType(tomorrowHidden);
    if (box != QVBoxTypeWaiting && box != QVBoxTypeCompleted && box != QVBoxTypeTrash && task.startAt().isNull()
        && task.endAt().isNull())
        return nullptr;
    // The wording of the time depends on the kind of list the task is seen in. Projects, goals,
    // contexts and filters are tested first, then a box gives its own type; without a parent, or
    // with one of another kind, it stays 1.
    qint32 listKind = 1;
    if (m_parentObj) {
        if (m_parentObj->isProject())
            listKind = QVBoxTypeProjectList;
        else if (m_parentObj->isGoal())
            listKind = QVBoxTypeGoalList;
        else if (m_parentObj->isContext())
            listKind = QVBoxTypeContextList;
        else if (m_parentObj->isFilter())
            listKind = QVBoxTypeFilterList;
        else if (const auto *owner = dynamic_cast<const ::Box *>(m_parentObj.get()))
            listKind = owner->type();
    }
    const QString text = QVUtils::formatTimeInfoOfTask(task, listKind).text();
    if (text.isEmpty())
        return nullptr;
    return textChip(text, false);
}

QWidget *QVTaskView::viewForRepeater()
{
    return imageTextChip(QStringLiteral("icon-taskbar-repeat"),
                         QVUtils::formatRepeater(m_task->legacyRepeater(), true), 5);
}

QWidget *QVTaskView::viewForReminders()
{
    const QList<ReminderPtr> reminders = m_task->reminders();
    const KWTextAttributes style = QVMacAttributesHelper::taskDetailViewAttributesTextAttribute();
    // The caller has made sure the list is not empty. A single reminder is written out in full: an
    // absolute one as its date and time, a relative one as its distance from the task's start. Its
    // chip opens no list, so m_reminderView stays null.
    if (reminders.size() == 1) {
        const ReminderPtr &reminder = reminders.first();
        QString when;
        if (reminder->isAbsolute())
            when = reminder->time().stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute());
        else
            when = QVDate::timeIntervalToFmtString(-QVDateCalendarSecondsBetween(m_task->startAt(), reminder->time()));
        const QString title = QVLocalizedString("reminder_with_colon") + when;
        auto *chip = new KWCellButton;
        chip->setButtonType(KWButtonCell::MomentaryChangeButton);
        chip->setAttributedTitle(title, style);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->resize(qMin(qCeil(style.size(title).width()) + 5, cardWidth() - 20), kChipHeight);
        return chip;
    }
    auto *container = new QWidget;
    const QString title = QVStringWithFormat(QVLocalizedString("n_reminders_formatter"), {qint64(reminders.size())});
    auto *titleButton = new KWCellButton(container);
    titleButton->setButtonType(KWButtonCell::MomentaryChangeButton);
    titleButton->setAttributedTitle(title, style);
    titleButton->setFocusPolicy(Qt::NoFocus);
    titleButton->setGeometry(0, 0, qMin(qCeil(style.size(title).width()) + 5, cardWidth() - 20), kChipHeight);
    auto *arrow = new KWCellButton(container);
    arrow->setButtonType(KWButtonCell::MomentaryChangeButton);
    arrow->setButtonImage(KWImage::imageNamed(QStringLiteral("icon-topreminder-arrow-ori")));
    arrow->setAlternateImage(KWImage::imageNamed(QStringLiteral("icon-topreminder-arrow-sel")));
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setGeometry(titleButton->width() + 4, 2, 16, 16);
    connect(titleButton, &QAbstractButton::clicked, this, &QVTaskView::showReminders);
    connect(arrow, &QAbstractButton::clicked, this, &QVTaskView::showReminders);
    container->resize(arrow->x() + arrow->width(), kChipHeight);
    // Remembered as the anchor of the popup, until the next reload of the chips.
    m_reminderView = container;
    return container;
}

void QVTaskView::showReminders()
{
    if (!m_reminderView)
        return;
    // The list is made on first use and kept. It is filled again at each opening, so it shows the
    // reminders of the task now on the card.
    if (!m_remindersList)
        m_remindersList = QVTaskCardParts::current().makeRemindersList();
    if (!m_remindersList)
        return;
    m_remindersList->setReminders(m_task->reminders(), m_task);
    QVDropWindowManager::sharedInstance().popupViewController(m_remindersList->viewController(), m_reminderView,
                                                              QVDropWindowManager::AlignCenter,
                                                              KWColor::whiteColorWithAlpha(0.96f), 4, false);
}

// ---- The button bar ----

KWImageButton *QVTaskView::makeBarButton(ButtonTag tag, const QString &titleKey, const QString &imageBase)
{
    auto *button = new KWImageButton(QRect(0, 0, 48, 28), m_buttonBar);
    // Stored as a plain int because button() and refreshButtonsStatus find buttons by this number,
    // not by pointer.
    button->setProperty("tag", int(tag));
    button->setFocusPolicy(Qt::NoFocus);
    if (tag == TomorrowTag) {
        // Drawn rather than loaded, so m_tomorrowDay has to be set before this button is made.
        button->setImage(tomorrowImage(m_tomorrowDay, false));
        button->setAlternateImage(tomorrowImage(m_tomorrowDay, true));
    } else {
        button->setImage(KWImage::imageNamed(imageBase + QStringLiteral("-ori")));
        button->setAlternateImage(KWImage::imageNamed(imageBase + QStringLiteral("-sel")));
    }
    const QString title = QVLocalizedString(titleKey);
    button->setAttributedTitle(title, QVMacAttributesHelper::imageButtonTitleOriAttribute());
    button->setAttributedAlternateTitle(title, QVMacAttributesHelper::imageButtonTitleSelAttribute());
    button->setDefaultBackgroundImage();
    // Comes last, since the width depends on the picture, title and background set above.
    button->widthToFit();
    return button;
}

void QVTaskView::loadButtonBar()
{
    const int detailBottom = m_detailView->y() + m_detailView->height();
    m_buttonBar = new QWidget(m_documentView);
    m_buttonBar->setGeometry(0, detailBottom + 20, cardWidth() - 10, 28);
    m_tomorrowDay = int(m_clock().toDateTime().addDays(1).date().day());

    KWImageButton *edit = makeBarButton(EditTag, QStringLiteral("edit"), QStringLiteral("icon-viewpage-edit"));
    KWImageButton *sendTo = makeBarButton(SendToTag, QStringLiteral("send_to"), QStringLiteral("icon-viewpage-sendto"));
    // A switch keeps its checked state, which sendToClicked reads to tell opening from closing.
    sendTo->setButtonType(KWButtonCell::SwitchButton);
    KWImageButton *convert = makeBarButton(ConvertTag, QStringLiteral("convert_to_project"),
                                           QStringLiteral("icon-viewpage-convert"));
    KWImageButton *tomorrow = makeBarButton(TomorrowTag, QStringLiteral("tomorrow"), QString());
    // Listed from right to left: the first one takes the right edge. In a bar of 400, an Edit
    // button of 60 goes to x 340, and the next button ends at 328.
    m_buttonBarButtons = {edit, sendTo, convert, tomorrow};

    int right = m_buttonBar->width();
    for (KWImageButton *button : std::as_const(m_buttonBarButtons)) {
        button->move(right - button->width(), 0);
        right = button->x() - 12;
    }

    const bool trashed = !m_task->trashed().isNull();
    edit->setEnabled(!trashed);
    convert->setEnabled(!trashed);

    m_addCommentButton = new KWCellButton(m_buttonBar);
    m_addCommentButton->setProperty("tag", int(AddCommentTag));
    m_addCommentButton->setButtonType(KWButtonCell::MomentaryChangeButton);
    const QString title = QVLocalizedString("add_a_comment");
    m_addCommentButton->setAttributedTitle(title, QVMacAttributesHelper::addCommentOriAttribute());
    m_addCommentButton->setAttributedAlternateTitle(title, QVMacAttributesHelper::addCommentSelAttribute());
    m_addCommentButton->setFocusPolicy(Qt::NoFocus);
    m_addCommentButton->setCursor(Qt::PointingHandCursor);
    m_addCommentButton->setGeometry(6, 0, qCeil(QVMacAttributesHelper::addCommentOriAttribute().size(title).width()) + 4, 28);
    m_addCommentButton->setEnabled(!trashed);

    // Each forwarding action hands the delegate the card and the button; the delegate may be gone.
    connect(edit, &QAbstractButton::clicked, this, [this, edit] {
        if (auto *delegate = viewDelegate())
            delegate->taskViewDidClickEditButton(this, edit);
    });
    connect(convert, &QAbstractButton::clicked, this, [this, convert] {
        if (auto *delegate = viewDelegate())
            delegate->taskViewDidClickConvertButton(this, convert);
    });
    connect(tomorrow, &QAbstractButton::clicked, this, [this, tomorrow] {
        if (auto *delegate = viewDelegate())
            delegate->taskViewDidClickTomorrowButton(this, tomorrow);
    });
    connect(sendTo, &QAbstractButton::clicked, this, &QVTaskView::sendToClicked);
    connect(m_addCommentButton, &QAbstractButton::clicked, this, [this] { showCommentView(true); });
    m_buttonBar->show();
    refreshButtonsStatus();
}

bool QVTaskView::isBarHidden() const
{
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // window is not yet shown and would spoil the first layout.
    return !m_buttonBar || m_buttonBar->isHidden();
}

// Brings the buttons and the bar in line with the task and the open panel, closes the gaps hidden
// buttons leave, then lets updatedView move what lies below. Call it after a change to any of
// these.
void QVTaskView::refreshButtonsStatus()
{
    if (!m_buttonBar || !m_task)
        return;
    const Task &task = *m_task;
    const bool completed = !task.completed().isNull();
    const bool repeating = task.hasRepeater();
    const bool trashed = !task.trashed().isNull();
    QAbstractButton *sendTo = button(SendToTag);
    sendTo->setHidden(completed || repeating);
    sendTo->setEnabled(!trashed);
    // setChecked does not emit clicked, so this follows the panel without running sendToClicked.
    sendTo->setChecked(m_sendToView && !m_sendToView->isHidden());
    button(ConvertTag)->setHidden(completed || repeating || task.hasAssignment());
    // While the send-to panel covers open comments, Add a comment stays away: closing the panel
    // brings the comments back.
    if (m_addCommentButton)
        m_addCommentButton->setHidden(m_commentsOpen);
    const bool review = m_parentObj && m_parentObj->isDailyReviewBox();
    // Tomorrow is offered only for a task of the Today box seen from the daily review.
    button(TomorrowTag)->setHidden(!(boxType() == QVBoxTypeToday && review));
    refreshTomorrowImage();

    // The same value as the bar's own width, so hidden buttons take no space and the visible ones
    // stay against the right edge.
    int right = cardWidth() - 10;
    for (KWImageButton *button : std::as_const(m_buttonBarButtons)) {
        if (button->isHidden())
            continue;
        button->move(right - button->width(), 0);
        right = button->x() - 12;
    }
    m_buttonBar->setHidden(trashed || !task.archived().isNull() || !task.deleted().isNull());
    updatedView(Part::Bar);
}

void QVTaskView::refreshTomorrowImage()
{
    const int day = int(m_clock().toDateTime().addDays(1).date().day());
    auto *tomorrow = static_cast<KWImageButton *>(button(TomorrowTag));
    // The drawing is redone only when the day has changed. It is 14 by 14 for any day, so
    // dateChanged needs no new layout of the bar.
    if (!tomorrow || day == m_tomorrowDay)
        return;
    m_tomorrowDay = day;
    tomorrow->setImage(tomorrowImage(day, false));
    tomorrow->setAlternateImage(tomorrowImage(day, true));
    tomorrow->widthToFit();
}

void QVTaskView::dateChanged()
{
    refreshTomorrowImage();
    armMidnightTimer();
}

void QVTaskView::armMidnightTimer()
{
    const QDateTime now = m_clock().toDateTime();
    // Midnight in the time zone of the clock's value, found by date rather than by adding 24
    // hours, as a day with a clock change is shorter or longer.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeZone());
    // A second past midnight, so the new day has surely begun.
    m_midnightTimer.start(int(qBound<qint64>(1000, now.msecsTo(midnight) + 1000, qint64(24 * 3600 + 1) * 1000)));
}

// ---- Stacking ----

void QVTaskView::updatedView(Part part)
{
    // Moves everything below `part`, which has just changed, then fits the document to the lowest
    // part. Positions are read from the widgets, so a part must have its new height before this is
    // called.
    if (!m_detailView)
        return;
    const auto bottomOf = [](const QWidget *view) { return view->y() + view->height(); };
    const auto placeBelowBar = [&] {
        // The same rule as in showCommentView; the two must agree, or the comments would jump on
        // the next update.
        const int top = isBarHidden() ? bottomOf(m_detailView) + 40 : bottomOf(m_buttonBar) + 20;
        if (m_commentView)
            m_commentView->move(m_commentView->x(), top);
        if (m_sendToView)
            m_sendToView->move(m_sendToView->x(), top);
    };
    switch (part) {
    case Part::Chips:
        m_detailView->move(m_detailView->x(), m_attributePanel && !m_attributePanel->isHidden()
                                                  ? bottomOf(m_attributePanel) + 14
                                                  : 10);
        // The detail has moved with the chips, so all that hangs below it has to move too.
        [[fallthrough]];
    case Part::Detail:
        if (m_buttonBar)
            m_buttonBar->move(m_buttonBar->x(), bottomOf(m_detailView) + 20);
        if (part == Part::Chips && isBarHidden()) {
            if (m_commentView)
                m_commentView->move(m_commentView->x(), bottomOf(m_detailView) + 40);
        } else {
            placeBelowBar();
        }
        break;
    case Part::Bar:
        placeBelowBar();
        break;
    case Part::Comment:
    case Part::SendTo:
        // Nothing lies below these two, so only the document's height has to follow.
        break;
    }
    // The comments win over the send-to panel. With neither shown the bar ends the card: a detail
    // ending at 300 puts the bar at 320 to 348, so the content is 358 high.
    QWidget *last = m_buttonBar;
    if (m_commentView && !m_commentView->isHidden())
        last = m_commentView;
    else if (m_sendToView && !m_sendToView->isHidden())
        last = m_sendToView;
    if (!last)
        last = m_detailView;
    m_contentHeight = bottomOf(last) + 10;
    // At least as tall as the viewport, so the document fills it when the task is short.
    m_documentView->resize(cardWidth(), qMax(m_contentHeight, viewport()->height()));
}

// ---- Send to and comments ----

void QVTaskView::sendToClicked()
{
    QAbstractButton *sendTo = button(SendToTag);
    // Qt has already flipped the switch when clicked arrives, so checked means the panel is to
    // open.
    if (sendTo->isChecked()) {
        // Hides the comments but leaves m_commentsOpen alone, so that closing the panel brings
        // them back.
        m_commentView->hide();
        m_sendToView->move(m_sendToView->x(), m_buttonBar->y() + m_buttonBar->height() + 20);
        m_sendToView->show();
        updatedView(Part::SendTo);
        // After updatedView, because the scroll range depends on the new height of the document.
        scrollToShowPanel();
    } else {
        m_sendToView->hide();
        if (m_commentsOpen)
            showCommentView(false);
        else
            updatedView(Part::SendTo);
    }
    if (auto *delegate = viewDelegate())
        delegate->taskViewDidClickSendToButton(this, sendTo);
}

void QVTaskView::scrollToShowPanel()
{
    const int detailBottom = m_detailView->y() + m_detailView->height();
    // The span from the detail's end to the panel's end. For a detail ending at 300 and a panel of
    // 200 from 368, it is 268. A viewport of 400 holds that, so the card scrolls to its end, 578 -
    // 400 = 178; one of 250 does not, so the scroll stops at 300 with the bar at the top.
    const int d = m_sendToView->y() + m_sendToView->height() - detailBottom;
    const int visible = viewport()->height();
    const int y = d > visible ? detailBottom : m_documentView->height() - visible;
    verticalScrollBar()->setValue(qMax(0, y));
}

// Opens the comments in place of the send-to panel. It needs the bar and the comment view to
// exist. `byButton` marks a click by the user; reloads and sendToClicked pass false, so they
// neither take the focus nor report twice.
void QVTaskView::showCommentView(bool byButton)
{
    m_commentsOpen = true;
    m_addCommentButton->hide();
    const bool trashed = !m_task->trashed().isNull();
    const int top = trashed || isBarHidden() ? m_detailView->y() + m_detailView->height() + 40
                                             : m_buttonBar->y() + m_buttonBar->height() + 20;
    m_commentView->move(m_commentView->x(), top);
    m_commentView->show();
    QAbstractButton *sendTo = button(SendToTag);
    sendTo->setChecked(false);
    if (m_sendToView)
        m_sendToView->hide();
    updatedView(Part::Comment);
    if (byButton) {
        m_commentView->makeToFirstResponder();
        if (auto *delegate = viewDelegate())
            delegate->taskViewDidClickSendToButton(this, sendTo);
    }
}

// The contacts to offer for sending: the frequent ones in their stored order, then the rest,
// without the first assignee and the sender. With contacts a, b, c, d, frequent "c,b" and assignee
// b, the result is c, a, d.
QList<ContactPtr> QVTaskView::validContacts() const
{
    QStringList frequent;
    if (const auto settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)) {
        const QString stored = settings->stringForKey(QVKeyFrequentContacts);
        if (!stored.isEmpty())
            frequent = stored.split(QLatin1Char(','));
    }
    QList<ContactPtr> remaining = QVGlobalData::sharedInstance().contacts();
    QList<ContactPtr> result;
    for (const QString &email : std::as_const(frequent)) {
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            if (remaining[i] && remaining[i]->email() == email) {
                // Taking the contact out of `remaining` keeps it from appearing twice when the
                // rest is appended. An address without a contact is passed over.
                result.append(remaining.takeAt(i));
                break;
            }
        }
    }
    result.append(remaining);
    const auto removeFirstWithEmail = [&result](const QString &email) {
        if (email.isEmpty())
            return;
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (result[i] && result[i]->email() == email) {
                result.removeAt(i);
                return;
            }
        }
    };
    if (m_task->hasAssignment() && m_task->assignment() && !m_task->assignment()->items().isEmpty())
        removeFirstWithEmail(m_task->assignment()->items().first()->email());
    removeFirstWithEmail(m_task->senderEmail());
    return result;
}

// ---- Reports of the parts ----

void QVTaskView::taskDetailViewDidChangeHeight(QVTaskDetailPart *, int, int)
{
    // The reported heights are not needed: updatedView reads the part's geometry.
    updatedView(Part::Detail);
}

void QVTaskView::commentViewDidChangeHeight(QVTaskCommentPart *, int, int)
{
    if (!m_commentView || m_commentView->isHidden())
        return;
    updatedView(Part::Comment);
    // While a comment is being typed its view is the last part, so scrolling to the end keeps the
    // growing editor in sight.
    if (m_commentView->isEditing())
        verticalScrollBar()->setValue(qMax(0, m_documentView->height() - viewport()->height()));
}

void QVTaskView::sendToViewChangeHeight(QVSendToView *, int, int)
{
    if (m_sendToView && !m_sendToView->isHidden())
        updatedView(Part::SendTo);
}

void QVTaskView::sendToViewDidSelectContact(QVSendToView *, const ContactPtr &contact)
{
    // Kept until resetTask clears it, so a contact chosen for one task is not carried to the next.
    m_selectedContact = contact;
    if (auto *delegate = viewDelegate())
        delegate->taskViewDidSelectContact(this, contact);
}

void QVTaskView::sendToViewDidSetAutoComplete(QVSendToView *, bool autoComplete)
{
    // Remembered so that resetTask can hand the choice back when the same open task is loaded
    // again.
    m_autoCompleteSentTask = autoComplete;
}

void QVTaskView::sendToViewSearchResultChanged(QVSendToView *)
{
    if (auto *delegate = viewDelegate())
        delegate->taskViewSendToSearchResultChanged(this);
}

void QVTaskView::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    // The card is the edit observer of its detail part; it passes the report on with its own
    // delegate, so the part need not know who listens.
    QVEditMessagePost::postTask(task, editType, viewDelegate(), this);
}

void QVTaskView::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    QVEditMessagePost::postProject(project, editType, viewDelegate(), this);
}

// ---- Resizing ----

void QVTaskView::resizeViewWithSize(const QSize &size)
{
    resize(size);
}

void QVTaskView::resizeEvent(QResizeEvent *event)
{
    KWScrollView::resizeEvent(event);
    // A new height too changes how far the document reaches.
    m_laidOutWidth = -1;
    layOutToWidth();
}

void QVTaskView::scrollerVisibilityChanged()
{
    // During a layout this is left to the loop in layOutToWidth, which compares the widths itself;
    // starting a second layout here would nest them.
    if (!m_layingOut && cardWidth() != m_laidOutWidth)
        layOutToWidth();
}

// Narrowing only makes the parts taller and widening shorter, so a scroller that came or went
// with the new width stays as it is: one more pass at most.
void QVTaskView::layOutToWidth()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    // If the first pass at 400 makes the card tall enough for a scroller that covers 15, cardWidth
    // becomes 385 and the second pass lays out for that.
    for (int pass = 0; pass < 2 && cardWidth() != m_laidOutWidth; ++pass)
        layOutParts();
    m_layingOut = false;
}

void QVTaskView::layOutParts()
{
    // Noted before anything is resized, so that a scroller appearing during this pass leaves a
    // difference for layOutToWidth to see.
    m_laidOutWidth = cardWidth();
    // Before the first task there are no parts, only the empty document to fit.
    if (!m_detailView) {
        m_documentView->resize(cardWidth(), viewport()->height());
        return;
    }
    const int w = cardWidth() - 20;
    m_attributePanel->resize(w, m_attributePanel->height());
    arrangeAttributeViews();
    updatedView(Part::Chips);
    m_detailView->resize(w, m_detailView->height());
    // A new width can wrap the text differently, so the part has to work out its height before the
    // parts below are placed.
    m_detailView->refresh();
    updatedView(Part::Detail);
    m_commentView->resize(w, m_commentView->height());
    m_commentView->refresh();
    m_sendToView->resize(w, m_sendToView->height());
    m_buttonBar->resize(cardWidth() - 10, m_buttonBar->height());
    // Comes before the arrow is set, because it moves Send to to its place in the new width.
    refreshButtonsStatus();
    if (QAbstractButton *sendTo = button(SendToTag)) {
        const QRect frame = sendTo->geometry();
        m_sendToView->setShowArrow(true, QPointF(frame.center().x() + 0.5, frame.y() + frame.height() + 20));
    }
    m_sendToView->refresh();
    updatedView(Part::SendTo);
}
