/*
 * Finds the character under a point by asking the document layout for the nearest caret position
 * and then checking the characters on both sides of it against their drawn extent. The check is
 * needed because a caret position alone does not tell which neighbour the point is on.
 */
#include "QVTextHitTest.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

int QVCharacterIndexAt(const QTextEdit *view, const QPointF &viewportPoint)
{
    const QTextDocument *document = view->document();
    const QPointF point =
        viewportPoint + QPointF(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    const int position = document->documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0)
        return -1;
    const QTextBlock block = document->findBlock(position);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return -1;
    const QPointF local = point - document->documentLayout()->blockBoundingRect(block).topLeft();
    const int inBlock = position - block.position();
    // The hit position is the caret place nearest the point: the character is on either side of it.
    for (int candidate : {inBlock, inBlock - 1}) {
        // A block's length counts its paragraph separator, which is not a drawn character: "abc"
        // has length 4, so 0 to 2 are accepted.
        if (candidate < 0 || candidate >= block.length() - 1)
            continue;
        const QTextLine line = layout->lineForTextPosition(candidate);
        if (!line.isValid() || local.y() < line.y() || local.y() >= line.y() + line.height())
            continue;
        const qreal left = line.cursorToX(candidate);
        const qreal right = line.cursorToX(candidate + 1);
        // In right-to-left text the next caret place lies to the left, hence the ordering of the
        // two edges. The right edge is excluded, so a shared edge belongs to one character.
        if (local.x() >= qMin(left, right) && local.x() < qMax(left, right))
            return block.position() + candidate;
    }
    return -1;
}
