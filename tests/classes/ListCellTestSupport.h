#pragma once

// Helpers of the list-row tests: a layout as one readable line, and where pictures go.

#include "QVListCellLayouts.h"
#include "QVMacAttributesHelper.h"
#include "QVTextMeasurer.h"
#include "QuorvaTest.h"

#include <QDir>
#include <QImage>
#include <QMetaEnum>
#include <QStringList>

namespace ListCellTest {

// Seven pixels per character, whatever the style.
inline const QVFixedWidthTextMeasurer &sevenPixels()
{
    static const QVFixedWidthTextMeasurer measurer(7);
    return measurer;
}

// A row of a list of owner type `boxType` grouped by `groupBy`, in a table `width` wide.
inline QVRowOptions inList(qint32 boxType = 0, qint64 groupBy = 0, qreal width = 600)
{
    QVRowOptions options;
    options.tableWidth = width;
    options.boxType = boxType;
    options.groupBy = groupBy;
    return options;
}

inline QString kindName(QVCellElementKind kind)
{
    static const char *const names[] = {"None",         "PriorityStrip", "CheckBox",      "SentBadge",
                                        "RepeatIcon",   "StartLabel",    "ProjectIcon",   "GoalIcon",
                                        "Title",        "NotesIcon",     "AudioIcon",     "TitlePanel",
                                        "ContextLabel", "ProjectLabel",  "Separator",     "DueLabel",
                                        "SubtaskButton", "TaskCountBadge", "Avatar",      "TodayButton",
                                        "FoldButton",   "FoldClickArea", "ItemCount"};
    return QString::fromLatin1(names[int(kind)]);
}

// "Kind x,y,w,h | Kind x,y,w,h ..." in drawing order; the priority strip is left out.
inline QString describe(const QVCellLayout &layout)
{
    QStringList parts;
    for (const QVCellElement &element : layout.elements) {
        if (element.kind == QVCellElementKind::PriorityStrip)
            continue;
        const QRectF &f = element.frame;
        parts << QStringLiteral("%1 %2,%3,%4,%5")
                     .arg(kindName(element.kind))
                     .arg(f.x())
                     .arg(f.y())
                     .arg(f.width())
                     .arg(f.height());
    }
    return parts.join(QStringLiteral(" | "));
}

// Saves a picture into QUORVA_SHELL_PNG_DIR (or the test's home) as <name>.png.
inline bool savePng(const QImage &image, const QString &name)
{
    QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
    if (folder.isEmpty())
        folder = QuorvaTest::homeDirectory();
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace ListCellTest
