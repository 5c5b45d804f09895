#pragma once

#include "KWTextAttributes.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

class QVTextMeasurer;

// Pure layouts of the rows of the task lists: given a row's data, the table's width, the row's
// options and a text measurer, every element's frame (in row coordinates, y down, one row 36
// high), text, style and image, and the spots a click can hit. The painters (QVListCellPainters.h)
// draw from them; nothing here draws or keeps state.

// Corner bits of a row within its section's card: top-left, top-right, bottom-left, bottom-right.
namespace QVCorner {
constexpr qint64 TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8;
constexpr qint64 Top = 3, Bottom = 12, All = 15;
}

constexpr qreal QVListRowHeight = 36;

enum class QVCellElementKind {
    None,
    PriorityStrip,
    CheckBox,
    SentBadge,
    RepeatIcon,
    StartLabel,
    ProjectIcon,
    GoalIcon,
    Title,
    NotesIcon,
    AudioIcon,
    TitlePanel,
    ContextLabel,
    ProjectLabel,
    Separator,
    DueLabel,
    SubtaskButton,
    TaskCountBadge,
    Avatar,
    TodayButton,
    FoldButton,
    FoldClickArea,
    ItemCount,
};

struct QVCellElement
{
    QVCellElementKind kind = QVCellElementKind::None;
    QRectF frame;
    QString text;
    KWTextAttributes style;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString image;            // normal image by name
    QString alternateImage;   // image while pressed or checked
    QColor fill;              // background (sent badge, priority strip)
    qint64 corners = 0;       // priority strip: rounded corners (QVCorner bits)
    qreal radius = 0;
    bool enabled = true;      // a disabled spot takes no click
    qreal opacity = 1.0;
    QRectF clip;              // label inside the title panel: the panel's frame (may be empty)
    QString toolTip;
};

struct QVCellLayout
{
    QVector<QVCellElement> elements;

    const QVCellElement *find(QVCellElementKind kind) const;
    bool has(QVCellElementKind kind) const { return find(kind) != nullptr; }
    // The clickable spot under `point` (row coordinates): the check box, subtask button, Today
    // button, fold button or header click area, when enabled; None elsewhere.
    QVCellElementKind hitTest(const QPointF &point) const;
};

// List owner types and group types the rows look at.
namespace QVRowList {
constexpr qint32 Scheduled = 6, Tomorrow = 4, Waiting = 8, Completed = 9, Trash = 10, OneProject = 11, Filter = 13,
                 Goals = 15, OneContext = 16;
constexpr qint64 ByProject = 2, ByContext = 3, ByCompletion = 7, ByContact = 11;
}

// Where and how a row is shown: its list and its place in its section's card.
struct QVRowOptions
{
    qreal tableWidth = 0;
    qint32 boxType = 0;       // the list's owner type
    qint64 groupBy = 0;       // the list's group type
    bool showDetail = true;   // off in processing mode and in the status-bar list
    bool showTodayButton = false;
    bool disableCheckBox = false;
    qint64 cornerStyle = 0;
    qreal cornerRadius = 3.0;
};

// What a task row shows, with its dates already formatted for its list (QVTaskRowData.h makes
// it from a task). The layout decides what is shown.
struct QVTaskRowData
{
    QString title;
    bool trashed = false;
    bool archived = false;
    bool completed = false;
    bool repeating = false;
    bool sent = false;          // has an assignment
    QString startText;          // completion, sent or start date; blank for none
    QColor startColor;
    QString dueText;            // empty for none (no date, completed, archived, ...)
    QColor dueColor;
    QString contextName;
    QString projectTitle;
    bool hasNotes = false;
    bool hasAudio = false;
    bool hasSubtasks = false;
    bool hasContact = false;    // an assignee or sender was found
    QString avatarInitial;      // upper-case initial, drawn when there is no picture
    QImage avatarImage;
    QString contactName;        // the avatar's tool tip
    bool startsToday = false;
    qint64 priority = 0;
};

struct QVProjectRowData
{
    QString title;
    bool trashed = false;
    bool archived = false;
    bool completed = false;
    QString startText;          // completion or start date; blank for none
    QColor startColor;
    QString dueText;
    QColor dueColor;
    QString contextTitle;
    bool hasNotes = false;      // notes text or linked notes
    qint64 openTaskCount = 0;
};

struct QVGoalRowData
{
    QString title;
    bool trashed = false;
    bool archived = false;
    bool completed = false;
    QString completedText;      // the completion time; blank for none
    bool hasNotes = false;
};

// A section header: its name, the number of its items (0 when nobody answers) and its fold state.
struct QVGroupHeaderData
{
    QString title;
    qint64 itemCount = 0;
    bool folded = false;
    bool forceItemCount = false;   // one item per group: the count shows while unfolded too
};

struct QVContextRowData
{
    QString title;
};

namespace QVListCellLayout {
// Which labels and badges a row shows in its list.
bool showContext(qint32 boxType, qint64 groupBy);
bool showProject(qint32 boxType, qint64 groupBy);
bool showContact(qint32 boxType, qint64 groupBy);
bool showProjectIcon(qint32 boxType, qint64 groupBy);

QVCellLayout taskRow(const QVTaskRowData &task, const QVRowOptions &options, const QVTextMeasurer &measurer);
QVCellLayout projectRow(const QVProjectRowData &project, const QVRowOptions &options,
                        const QVTextMeasurer &measurer);
QVCellLayout goalRow(const QVGoalRowData &goal, const QVRowOptions &options, const QVTextMeasurer &measurer);
QVCellLayout groupHeader(const QVGroupHeaderData &header, qreal width, const QVTextMeasurer &measurer);
QVCellLayout contextRow(const QVContextRowData &context, qreal tableWidth, const QVTextMeasurer &measurer);

// The header's text: the name, with " (n)" after it while folded or when the count is forced.
QString groupHeaderText(const QVGroupHeaderData &header);
}
