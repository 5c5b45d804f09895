/*
 * Works out which elements a list row or group header consists of and where each one goes, without
 * painting. Task, project and goal rows gather groups of elements that have a size but no place
 * yet; one cursor then runs right from the left edge through the leading group, and for tasks and
 * projects another runs left from the right edge through the trailing group. The gap between them
 * goes to the title, then its icons, then the clipped title panel. Frames are in row coordinates,
 * and the order of the elements matters because hit testing reads it backwards.
 */
#include "QVListCellLayouts.h"

#include "QVDefines.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVStringFormat.h"
#include "QVTextMeasurer.h"

#include <algorithm>
#include <optional>

using Kind = QVCellElementKind;

// Answers the first element of the kind in layout order, or null. The pointer leads into the
// layout's own vector, so it is good only while the layout lives and its elements are not added to
// or removed.
const QVCellElement *QVCellLayout::find(QVCellElementKind kind) const
{
    for (const QVCellElement &element : elements)
        if (element.kind == kind)
            return &element;
    return nullptr;
}

QVCellElementKind QVCellLayout::hitTest(const QPointF &point) const
{
    // The later element lies above: look from the end, so the fold button wins over the
    // header's click area.
    for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
        // Kinds not listed here, such as the title or the avatar, are passed over and never hide a
        // button beneath them.
        switch (it->kind) {
        case Kind::CheckBox:
        case Kind::SubtaskButton:
        case Kind::TodayButton:
        case Kind::FoldButton:
        case Kind::FoldClickArea:
            // A disabled element does not end the search either: an archived item's check box is
            // skipped, and the click counts as None unless an enabled element also lies there.
            if (it->enabled && it->frame.width() > 0 && it->frame.contains(point))
                return it->kind;
            break;
        default:
            break;
        }
    }
    return Kind::None;
}

namespace {

// The frame starts at the origin; the placing functions move it later and keep its size.
QVCellElement sized(Kind kind, qreal width, qreal height)
{
    QVCellElement element;
    element.kind = kind;
    element.frame = QRectF(0, 0, width, height);
    return element;
}

// Both images are the same, so swapping them changes nothing. Elements with two looks, the check
// box and the Today button, set their pair themselves.
QVCellElement image(Kind kind, qreal width, qreal height, const QString &name)
{
    QVCellElement element = sized(kind, width, height);
    element.image = name;
    element.alternateImage = name;
    return element;
}

// A one-line label as wide as its text plus 4 (plus `extra`).
QVCellElement label(Kind kind, const QString &text, const KWTextAttributes &style, qreal height,
                    const QVTextMeasurer &measurer, qreal extra = 0)
{
    // A text 40 wide gives a label of 44; with the due label's extra 20 it is 64.
    QVCellElement element = sized(kind, measurer.width(text, style) + 4 + extra, height);
    element.text = text;
    element.style = style;
    return element;
}

// Text of spaces alone counts as blank, so it yields no label and no gap in the leading group.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The completion check box of a task, project or goal row; none for a trashed item. An archived
// item's box shows the archived image and takes no click.
std::optional<QVCellElement> checkBox(bool trashed, bool archived, bool completed, bool disableCheckBox)
{
    // Callers add nothing for an empty result, so the rest of the leading group moves left into
    // the place of the box.
    if (trashed)
        return std::nullopt;
    QVCellElement box = sized(Kind::CheckBox, 18, 18);
    // Archived is tested first: an item both archived and completed shows the archived image.
    if (archived) {
        box.image = box.alternateImage = QStringLiteral("icon-taskbar-checkbox-archived");
    } else if (completed) {
        box.image = QStringLiteral("icon-taskbar-checkbox-completed");
        box.alternateImage = QStringLiteral("icon-taskbar-checkbox-ori");
    } else {
        box.image = QStringLiteral("icon-taskbar-checkbox-ori");
        box.alternateImage = QStringLiteral("icon-taskbar-checkbox-sel");
    }
    // Either flag blocks clicks, but only disableCheckBox dims the box; an archived box stays
    // fully opaque.
    box.enabled = !archived && !disableCheckBox;
    box.opacity = disableCheckBox ? 0.5 : 1.0;
    return box;
}

void centre(QVCellElement &element)
{
    // Only the top changes, so this may run before or after the horizontal placing. The height
    // must already be final.
    element.frame.moveTop((QVListRowHeight - element.frame.height()) / 2);
}

// Places the leading group from `left`, each 10 after the one before; answers the new cursor.
qreal placeLeading(QVector<QVCellElement> &group, qreal left)
{
    // A check box 18 wide placed at 16 ends at 34, and the next element starts at 44. The cursor
    // handed back already includes the gap, and for an empty group it is `left` unchanged.
    for (QVCellElement &element : group) {
        element.frame.moveLeft(left);
        centre(element);
        left += element.frame.width() + 10;
    }
    return left;
}

// Places the trailing group from `right` leftwards, last element first; answers the new cursor.
// The due label touches its neighbours; the rest keep 10 apart. The rightmost element sits 5
// further in unless it is the due label; a project's task-count badge always sits 10 in. An empty
// group leaves 10 of margin.
qreal placeTrailing(QVector<QVCellElement> &group, qreal right)
{
    if (group.isEmpty())
        return right - 10;
    // With `right` at 597 and a separator of 2, a due label of 64 and an avatar of 30, the avatar
    // spans 562 to 592, the due label 498 to 562 and the separator 496 to 498; the answer is 486.
    for (int i = group.size() - 1; i >= 0; --i) {
        QVCellElement &q = group[i];
        const bool isDue = q.kind == Kind::DueLabel;
        qreal edge = right;
        // The badge is tested before the rightmost rule, so its inset is 10 and not 5 or 15.
        if (q.kind == Kind::TaskCountBadge)
            edge = right - 10;
        else if (i == group.size() - 1 && !isDue)
            edge = right - 5;
        q.frame.moveRight(edge);
        centre(q);
        // The gap is decided while placing the element on its right, so the left neighbour has to
        // be checked too; otherwise the due label would stand 10 away from the avatar or button
        // after it.
        const bool nextToDue = isDue || (i > 0 && group[i - 1].kind == Kind::DueLabel);
        right = edge - (nextToDue ? q.frame.width() : q.frame.width() + 10);
    }
    return right;
}

// The title's natural width (text + 4) and its room, and the icons that follow it: the title at
// L, at most as wide as its text and never wider than the room left by the icons; an empty title
// takes no room (the icons follow the leading group). Moves the cursor `left` past them and
// takes their room from `space`.
void placeTitleAndIcons(QVector<QVCellElement> &out, const QString &title, qreal titleTextWidth, qreal &left,
                        qreal &space, QVector<QVCellElement> &icons)
{
    // The icons' room is set aside first, so a long title shrinks instead of pushing them into the
    // trailing group. With a space of 300 and two icons of 20, 60 is reserved and the title gets
    // at most 240.
    qreal iconRoom = 0;
    for (const QVCellElement &icon : icons)
        iconRoom += icon.frame.width() + 10;
    const qreal titleRoom = space - iconRoom;
    if (!title.isEmpty()) {
        QVCellElement label;
        label.kind = Kind::Title;
        label.text = title;
        label.style = QVMacAttributesHelper::titleAttribute(true);
        // The text width must be measured with the same title style that is set here. When the
        // icons leave no room the width is held at 0, but the title element is still added and
        // still takes its gap of 10.
        label.frame = QRectF(left, 0, std::max<qreal>(0, std::min(titleTextWidth + 4, titleRoom)), 18);
        centre(label);
        out.append(label);
        left = label.frame.right() + 10;
        space -= label.frame.width() + 10;
    }
    for (QVCellElement &icon : icons) {
        icon.frame.moveLeft(left);
        centre(icon);
        out.append(icon);
        left += icon.frame.width() + 10;
        // The space may end below zero: a title of 240 and two icons of 20 use 310 of 300, because
        // the last gap is counted as well. placeTitlePanel copes with that.
        space -= icon.frame.width() + 10;
    }
}

// The title panel at `left`, `space` wide (none below 10); its labels from its left edge, each 10
// after the one before, clipped by it.
void placeTitlePanel(QVector<QVCellElement> &out, QVector<QVCellElement> &labels, qreal left, qreal space)
{
    QVCellElement panel;
    panel.kind = Kind::TitlePanel;
    // The panel element is added even when it has no width, so a search for it succeeds in each
    // layout that comes through here. A space of exactly 10, or a negative one, gives width 0.
    panel.frame = space > 10 ? QRectF(left, 0, space, QVListRowHeight) : QRectF(left, 0, 0, QVListRowHeight);
    out.append(panel);
    qreal x = panel.frame.left();
    for (QVCellElement &label : labels) {
        label.frame.moveLeft(x);
        centre(label);
        // Labels keep their full width and are not squeezed; whatever runs past the panel's edge
        // is left to the clip.
        label.clip = panel.frame;
        out.append(label);
        x += label.frame.width() + 10;
    }
}

} // namespace

// Either condition alone hides the context: a page of one context, or groups by context, where it
// would be the same for each row around it.
bool QVListCellLayout::showContext(qint32 boxType, qint64 groupBy)
{
    return boxType != QVRowList::OneContext && groupBy != QVRowList::ByContext;
}

bool QVListCellLayout::showProject(qint32 boxType, qint64 groupBy)
{
    return boxType != QVRowList::OneProject && groupBy != QVRowList::ByProject;
}

// Unlike the two tests above, this one joins with "or": the contact is hidden only when the
// Waiting list is grouped by contact. Waiting grouped otherwise shows it, and so does another list
// grouped by contact.
bool QVListCellLayout::showContact(qint32 boxType, qint64 groupBy)
{
    return boxType != QVRowList::Waiting || groupBy != QVRowList::ByContact;
}

// Grouping matters only for Tomorrow; the other four lists show the icon however they are grouped.
bool QVListCellLayout::showProjectIcon(qint32 boxType, qint64 groupBy)
{
    return boxType == QVRowList::Scheduled || boxType == QVRowList::Completed || boxType == QVRowList::Trash
           || boxType == QVRowList::Filter || (boxType == QVRowList::Tomorrow && groupBy != QVRowList::ByProject);
}

// Elements go out in the order strip, leading group, title, icons, panel, panel labels, trailing
// group. Without showDetail just the check box and the title can remain, since each other group
// stays empty and the strip and panel are skipped.
QVCellLayout QVListCellLayout::taskRow(const QVTaskRowData &task, const QVRowOptions &options,
                                       const QVTextMeasurer &measurer)
{
    const bool contact = showContact(options.boxType, options.groupBy);
    QVCellLayout layout;
    QVector<QVCellElement> &out = layout.elements;

    if (options.showDetail) {
        QVCellElement strip;
        strip.kind = Kind::PriorityStrip;
        // The strip is 2 shorter where the card's bottom left corner is rounded. It runs down the
        // left edge, so just the two left corners are passed on, and its radius is 1 smaller
        // because it starts 1 in from the edge.
        const bool roundsBottom = options.cornerStyle == QVCorner::All || (options.cornerStyle & QVCorner::BottomLeft);
        strip.frame = QRectF(1, 0, 5, roundsBottom ? 33 : 35);
        strip.corners = options.cornerStyle & (QVCorner::TopLeft | QVCorner::BottomLeft);
        strip.radius = options.cornerRadius - 1;
        strip.fill = QVDefines::priorityColor(task.priority);
        out.append(strip);
    }

    // Leading group: check box; with detail the sent badge, repeat icon and start label.
    QVector<QVCellElement> leading;
    if (auto box = checkBox(task.trashed, task.archived, task.completed, options.disableCheckBox))
        leading.append(*box);
    if (options.showDetail) {
        // The badge shares its contact test with the avatar below, so a Waiting list grouped by
        // contact drops both.
        if (task.sent && contact) {
            QVCellElement badge = label(Kind::SentBadge, QVLocalizedString("SENT"), QVMacAttributesHelper::sentAttribute(),
                                        14, measurer, 6);
            badge.fill = QColor(0x7C, 0xA3, 0xBF);
            badge.alignment = Qt::AlignCenter;
            leading.append(badge);
        }
        if (task.repeating)
            leading.append(image(Kind::RepeatIcon, 20, 20, QStringLiteral("icon-taskbar-repeat")));
        // A repeating task shows its start only once completed or sent.
        const bool startShown = !task.trashed && (task.completed || task.sent || !task.repeating);
        // A trashed task shows no start at all, even when completed; a repeating one still open
        // and unsent shows only its repeat icon.
        if (startShown && !isBlank(task.startText))
            leading.append(label(Kind::StartLabel, task.startText,
                                 QVMacAttributesHelper::startAtAttributeWithColor(task.startColor), 16, measurer));
    }

    // Icons after the title.
    QVector<QVCellElement> icons;
    if (options.showDetail) {
        if (task.hasNotes)
            icons.append(image(Kind::NotesIcon, 20, 20, QStringLiteral("icon-taskbar-description")));
        if (task.hasAudio)
            icons.append(image(Kind::AudioIcon, 20, 20, QStringLiteral("icon-taskbar-audio")));
    }

    // Labels of the title panel.
    QVector<QVCellElement> panelLabels;
    if (options.showDetail) {
        const KWTextAttributes style = QVMacAttributesHelper::taskProjectContextAttribute();
        // A trashed task loses its context label but keeps its project label.
        if (showContext(options.boxType, options.groupBy) && !task.contextName.isEmpty() && !task.trashed)
            panelLabels.append(label(Kind::ContextLabel, QStringLiteral("@") + task.contextName, style, 16, measurer));
        if (showProject(options.boxType, options.groupBy) && !task.projectTitle.isEmpty())
            panelLabels.append(label(Kind::ProjectLabel, QStringLiteral("#") + task.projectTitle, style, 16, measurer));
    }

    // Trailing group, left to right: separator, due label, subtask button, avatar, Today button.
    QVector<QVCellElement> trailing;
    if (options.showDetail) {
        // The trash test looks at the list's type here, not at the task's trashed flag.
        const bool dueShown = !task.completed && !task.archived && options.boxType != QVRowList::Trash
                              && !task.dueText.isEmpty();
        if (dueShown) {
            // The separator comes only together with a due label. The label's extra 20 is spread
            // to both sides by its centred alignment.
            trailing.append(image(Kind::Separator, 2, 26, QStringLiteral("icon-taskbar-dashedline")));
            QVCellElement due = label(Kind::DueLabel, task.dueText,
                                      QVMacAttributesHelper::dueToAttributeWithColor(task.dueColor), 16, measurer, 20);
            due.alignment = Qt::AlignCenter;
            trailing.append(due);
        }
        if (task.hasSubtasks) {
            QVCellElement subtasks = image(Kind::SubtaskButton, 26, 26, QStringLiteral("icon-taskbar-subtask"));
            trailing.append(subtasks);
        }
        if (contact && task.hasContact) {
            QVCellElement avatar = sized(Kind::Avatar, 30, 30);
            avatar.text = task.avatarInitial;
            // QVListCellDelegate::helpEvent shows this text while the pointer is over the avatar's
            // frame.
            avatar.toolTip = task.contactName;
            trailing.append(avatar);
        }
        if (options.showTodayButton) {
            QVCellElement today = sized(Kind::TodayButton, 16, 16);
            // The alternate image is that of the opposite state, what the row would show after the
            // day is switched.
            today.image = task.startsToday ? QStringLiteral("icon-taskbar-today") : QStringLiteral("icon-taskbar-nottoday");
            today.alternateImage = task.startsToday ? QStringLiteral("icon-taskbar-nottoday")
                                                    : QStringLiteral("icon-taskbar-today");
            trailing.append(today);
        }
    }

    // The wider start of 16 leaves room for the priority strip, which ends at 6.
    qreal left = placeLeading(leading, options.showDetail ? 16 : 10);
    out += leading;

    // With no trailing elements the usable width ends 13 before the table's edge: 3 here and the
    // margin of 10 for an empty group.
    const qreal right = placeTrailing(trailing, options.tableWidth - 3);

    // On a narrow table this can be negative; the title and panel widths are held at 0 further on.
    qreal space = right - left;
    const qreal titleWidth = measurer.width(task.title, QVMacAttributesHelper::titleAttribute(true));
    placeTitleAndIcons(out, task.title, titleWidth, left, space, icons);
    if (options.showDetail)
        placeTitlePanel(out, panelLabels, left, space);
    // Added last, so hitTest meets the trailing buttons first where a narrow table makes the
    // groups overlap.
    out += trailing;
    return layout;
}

// Follows the same steps as taskRow, but always in full detail: there is no priority strip, and
// the leading group always starts at 16.
QVCellLayout QVListCellLayout::projectRow(const QVProjectRowData &project, const QVRowOptions &options,
                                          const QVTextMeasurer &measurer)
{
    QVCellLayout layout;
    QVector<QVCellElement> &out = layout.elements;

    QVector<QVCellElement> leading;
    // The disabling option is not consulted here, so a project's box refuses clicks only when
    // archived.
    if (auto box = checkBox(project.trashed, project.archived, project.completed, false))
        leading.append(*box);
    if (showProjectIcon(options.boxType, options.groupBy))
        leading.append(image(Kind::ProjectIcon, 14, 18, QStringLiteral("icon-projectbar-project")));
    // Unlike a task's, the start text depends only on the trashed flag and on not being blank.
    if (!project.trashed && !isBlank(project.startText))
        leading.append(label(Kind::StartLabel, project.startText,
                             QVMacAttributesHelper::startAtAttributeWithColor(project.startColor), 16, measurer));

    QVector<QVCellElement> icons;
    if (project.hasNotes)
        icons.append(image(Kind::NotesIcon, 20, 20, QStringLiteral("icon-taskbar-description")));

    QVector<QVCellElement> panelLabels;
    if (showContext(options.boxType, options.groupBy) && !project.contextTitle.isEmpty() && !project.trashed)
        panelLabels.append(label(Kind::ContextLabel, QStringLiteral("@") + project.contextTitle,
                                 QVMacAttributesHelper::taskProjectContextAttribute(), 16, measurer));

    // Trailing group, left to right: separator, due label, open-task badge.
    QVector<QVCellElement> trailing;
    const bool dueShown = !project.completed && !project.archived && options.boxType != QVRowList::Trash
                          && !project.dueText.isEmpty();
    if (dueShown) {
        trailing.append(image(Kind::Separator, 2, 26, QStringLiteral("icon-taskbar-dashedline")));
        QVCellElement due = label(Kind::DueLabel, project.dueText,
                                  QVMacAttributesHelper::dueToAttributeWithColor(project.dueColor), 16, measurer, 20);
        due.alignment = Qt::AlignCenter;
        trailing.append(due);
    }
    // A count of 0 gives no badge. An archived project that is not completed keeps its badge,
    // though it loses its due label.
    if (!project.completed && !project.trashed && project.openTaskCount > 0) {
        QVCellElement badge = image(Kind::TaskCountBadge, 32, 17, QStringLiteral("bg-projectbar-num"));
        badge.text = QString::number(project.openTaskCount);
        badge.style = QVMacAttributesHelper::taskCountInProjectBarAttribute();
        badge.alignment = Qt::AlignCenter;
        badge.enabled = false;
        trailing.append(badge);
    }

    qreal left = placeLeading(leading, 16);
    out += leading;

    const qreal right = placeTrailing(trailing, options.tableWidth - 3);

    qreal space = right - left;
    placeTitleAndIcons(out, project.title,
                       measurer.width(project.title, QVMacAttributesHelper::titleAttribute(true)), left, space, icons);
    placeTitlePanel(out, panelLabels, left, space);
    out += trailing;
    return layout;
}

// A goal row has no trailing group and no title panel, so the title and icons share everything up
// to the right margin.
QVCellLayout QVListCellLayout::goalRow(const QVGoalRowData &goal, const QVRowOptions &options,
                                       const QVTextMeasurer &measurer)
{
    QVCellLayout layout;
    QVector<QVCellElement> leading;
    if (auto box = checkBox(goal.trashed, goal.archived, goal.completed, false))
        leading.append(*box);
    // The icon is left out in the Goals list and marks goals in any other list.
    if (options.boxType != QVRowList::Goals)
        leading.append(image(Kind::GoalIcon, 16, 16, QStringLiteral("icon-goalbar-goal")));
    // The completion text borrows the StartLabel kind, so a search for that kind in a goal row
    // finds the completion text.
    if (goal.completed && !goal.trashed && !isBlank(goal.completedText))
        leading.append(label(Kind::StartLabel, goal.completedText,
                             QVMacAttributesHelper::startAtAttributeWithColor(QColor(0x9D, 0xB0, 0xC2)), 16, measurer));
    QVector<QVCellElement> icons;
    if (goal.hasNotes)
        icons.append(image(Kind::NotesIcon, 20, 20, QStringLiteral("icon-taskbar-description")));

    qreal left = placeLeading(leading, 16);
    layout.elements += leading;
    // 13 equals the 3 and the empty-group margin of 10 that a task row without trailing elements
    // ends up with.
    qreal space = options.tableWidth - 13 - left;
    placeTitleAndIcons(layout.elements, goal.title,
                       measurer.width(goal.title, QVMacAttributesHelper::titleAttribute(true)), left, space, icons);
    return layout;
}

QString QVListCellLayout::groupHeaderText(const QVGroupHeaderData &header)
{
    if (!header.folded && !header.forceItemCount)
        return header.title;
    // The suffix must follow the unchanged title, because groupHeader cuts it off again by the
    // title's length.
    return header.title + QVStringWithFormat(QVLocalizedString("enspaced_parentheses_formatter"), {header.itemCount});
}

QVCellLayout QVListCellLayout::groupHeader(const QVGroupHeaderData &header, qreal width,
                                           const QVTextMeasurer &measurer)
{
    QVCellLayout layout;
    // The area spans from 12 to `width`; below a width of 12 it is held at 0. It is added before
    // the fold button, whose frame ends at 12, so the button wins on the shared edge.
    QVCellElement area = sized(Kind::FoldClickArea, std::max<qreal>(0, width - 12), 24);
    area.frame.moveLeft(12);
    layout.elements.append(area);

    QVCellElement fold = sized(Kind::FoldButton, 12, 12);
    fold.frame.moveTopLeft(QPointF(0, 8));
    fold.image = header.folded ? QStringLiteral("icon-folded") : QStringLiteral("icon-unfolded");
    fold.alternateImage = fold.image;
    layout.elements.append(fold);

    // The name in the group style; the count suffix in its own.
    QVCellElement title = sized(Kind::Title, std::max<qreal>(0, width - 17), 17);
    title.frame.moveTopLeft(QPointF(17, 7));
    title.text = header.title;
    title.style = QVMacAttributesHelper::groupNameAttribute();
    layout.elements.append(title);
    const QString full = groupHeaderText(header);
    // A longer text means a count was added; an unfolded header without forceItemCount gets no
    // ItemCount element.
    if (full.size() > header.title.size()) {
        // The copy keeps the title's top, height and right edge, and only the left edge moves. At
        // a width of 217 the title spans 17 to 217, and a name 80 wide puts the count at 97 to
        // 217. A name wider than the title frame leaves the count no width.
        QVCellElement count = title;
        count.kind = Kind::ItemCount;
        const qreal nameWidth = std::min(measurer.width(header.title, title.style), title.frame.width());
        count.frame.setLeft(title.frame.left() + nameWidth);
        count.text = full.mid(header.title.size());
        count.style = QVMacAttributesHelper::groupNameItemCountAttribute();
        layout.elements.append(count);
    }
    return layout;
}

// Uses none of the shared placing: a context row is a title at a fixed spot, and an empty title
// gives a layout with no elements.
QVCellLayout QVListCellLayout::contextRow(const QVContextRowData &context, qreal tableWidth,
                                          const QVTextMeasurer &measurer)
{
    QVCellLayout layout;
    if (context.title.isEmpty())
        return layout;
    const KWTextAttributes style = QVMacAttributesHelper::titleAttribute(true);
    const qreal textWidth = measurer.width(context.title, style);
    // In a table 300 wide, a text of 100 gets a frame of 104, while one of 300 or more gets
    // exactly 300.
    QVCellElement title = sized(Kind::Title, textWidth < tableWidth ? textWidth + 4 : tableWidth, 20);
    title.frame.moveTopLeft(QPointF(20, 8));
    title.text = context.title;
    title.style = style;
    layout.elements.append(title);
    return layout;
}
