/*
 * Stacks a page's header, input line, list and background panel by absolute coordinates and keeps
 * them in step when heights or the window's width change. loadView() makes the widgets in a fixed
 * order, as each position is read from what lies above. Later, headerBottom() is the reference
 * from which updatedView(), refreshTaskListBackground() and adjustContentSize() place the rest.
 * The panel has to be sized before adjustContentSize(), which takes the document's height from the
 * panel's bottom edge.
 */
#include "QVOwnerContentViewController.h"

#include "KWCellButton.h"
#include "KWNavigationController.h"
#include "KWView.h"
#include "QVBizTask.h"
#include "QVListItemSource.h"
#include "QVPageLeave.h"
#include "QVLog.h"
#include "QVStoreListItemSource.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextDocument>
#include <QtMath>

namespace {

// One styled line, drawn from the text's own runs (never read as markup).
class StyledLine final : public QWidget
{
public:
    StyledLine(const QVAttributedString &text, QWidget *parent)
        : QWidget(parent)
    {
        text.applyTo(&m_document);
        // A document's default margin would be added to textSize() and would push the text off the
        // label's edge.
        m_document.setDocumentMargin(0);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Rounded up so that a fraction of a pixel is not cut off: an ideal width of 80.2 gives 81.
    QSize textSize() const { return QSize(qCeil(m_document.idealWidth()), qCeil(m_document.size().height())); }
    QString text() const { return m_document.toPlainText(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setClipRect(rect());
        m_document.drawContents(&painter, QRectF(rect()));
    }

private:
    QTextDocument m_document;
};

} // namespace

// A null source means the shared store. The pointer is kept but not owned, so a source passed in
// has to outlive the page.
QVOwnerContentViewController::QVOwnerContentViewController(const QRect &frame, const QVListItemSource *source)
    : QVContentViewController(frame, source)
    , m_source(source ? source : &QVStoreListItemSource::shared())
{
}

void QVOwnerContentViewController::loadView()
{
    if (m_loaded)
        return;
    // Set before the building starts, so a nested call made while the content is built does not
    // build it twice.
    m_loaded = true;
    // The base page sized its empty list while it was being made: the board is this page's call.
    hideWhiteboard();
    const int width = documentView()->width();
    tableViewCtrl()->view()->resize(width - 42, tableViewCtrl()->view()->height());
    buildLabelLine();
    m_header = makeHeader();
    m_header->setGeometry(10, hasLabelLine() ? labelBand : 10, width - 20, 0);
    m_header->show();
    resetHeader();

    // Read only after resetHeader(), because the header was placed with height 0. With a bottom
    // edge of 108 the input goes to 149 and the panel to 138, so the panel starts 11 above the
    // input.
    const int top = headerBottom();
    m_input = new QVTaskInputView(QRect(21, top + 41, width - 42, inputHeight), documentView());
    m_input->setViewDelegate(this);
    m_input->setPlaceholderString(inputPlaceholder());
    m_input->show();
    m_panel = new QVTaskListBackgroundView(
        QRect(10, top + 30, width - 20, inputHeight + tableViewCtrl()->view()->height() + 23), documentView());
    m_panel->show();
    // The panel frames the input and the list from behind them.
    m_panel->lower();
    m_input->setVisible(!isClosed());
    // The list comes first, then the panel measured from the list's height, then the document
    // measured from the panel.
    loadList();
    refreshTaskListBackground();
    adjustContentSize();
    // The window's bars asked before the list was loaded (a pushed page loads as it appears).
    refreshToolbarOfTopPage();
}

int QVOwnerContentViewController::headerBottom() const
{
    return m_header ? m_header->y() + m_header->height() : 10;
}

void QVOwnerContentViewController::placeHeader()
{
    if (m_header)
        m_header->move(10, hasLabelLine() ? labelBand : 10);
}

// An open page with a list 200 high gets a panel of 200 + 23 + 37 = 260, or 280 with the list gap;
// a closed one gets 223. The gap counts only when the list has a height.
void QVOwnerContentViewController::refreshTaskListBackground()
{
    if (!m_panel)
        return;
    const int list = tableViewCtrl()->view()->height();
    const bool closed = isClosed();
    m_panel->setVisible(!m_gone && !(list == 0 && closed));
    int height = list + 23;
    if (!closed)
        height += inputHeight + (list > 0 && listGap() ? 20 : 0);
    m_panel->setGeometry(10, headerBottom() + 30, documentView()->width() - 20, height);
}

void QVOwnerContentViewController::updatedView(QWidget *view)
{
    if (!view || view != m_header || !m_input)
        return;
    m_input->move(m_input->x(), headerBottom() + 41);
    m_panel->move(m_panel->x(), headerBottom() + 30);
}

// The list, header, input and panel take the document's width: the list and the input 21 in from
// either side, the header and the panel 10. A header of a new width lays itself out again.
void QVOwnerContentViewController::fitWidth(bool refreshHeaderAlways)
{
    const int width = documentView()->width();
    QWidget *list = tableViewCtrl()->view();
    if (list->width() != width - 42) {
        list->resize(width - 42, list->height());
        tableViewCtrl()->resizeTableView();
    }
    // A window resize passes true and so refreshes the header even at an unchanged width. Once the
    // owner is gone the hidden header is left alone.
    if (m_header && !m_gone && (refreshHeaderAlways || m_header->width() != width - 20)) {
        m_header->resize(width - 20, m_header->height());
        refreshHeader();
    }
    m_input->resize(width - 42, m_input->height());
    m_panel->resize(width - 20, m_panel->height());
}

void QVOwnerContentViewController::adjustContentSize()
{
    if (!m_loaded)
        return;
    fitWidth(false);
    QWidget *list = tableViewCtrl()->view();
    const int width = documentView()->width();
    int y = headerBottom() + 41;
    // A closed page has no visible input, so the list moves up into its place. With the header
    // ending at 108 the list starts at 149, otherwise at 186, or 206 with the gap.
    if (!isClosed())
        y = m_input->y() + m_input->height() + (listGap() ? 20 : 0);
    list->move(21, y);
    const int bottom = m_panel->y() + m_panel->height();
    // isHidden() reads the board's own flag, so the choice also holds while the page is not on
    // screen.
    if (whiteboardView()->isHidden()) {
        documentView()->resize(width, bottom + 20);
    } else {
        whiteboardView()->move(originOfWhiteboardView());
        documentView()->resize(width, whiteboardView()->y() + whiteboardView()->height() + 10);
    }
}

void QVOwnerContentViewController::quorvaTableDidChangeHeight(QuorvaTableViewController *table, double from,
                                                             double to)
{
    QVContentViewController::quorvaTableDidChangeHeight(table, from, to);
    if (!m_panel || !table)
        return;
    const int list = table->view()->height();
    const bool closed = isClosed();
    int height = m_panel->height();
    // Going to or from an empty list changes more than the rows, since the gap comes or goes with
    // them, so these cases are computed afresh. Otherwise the difference is enough: from 200 to
    // 240 adds 40.
    if (to == 0)
        height = closed ? 0 : inputHeight + 23;
    else if (from == 0)
        height = closed ? list + 23 : inputHeight + list + 23 + (listGap() ? 20 : 0);
    else if (from != to)
        height += qRound(to - from);
    m_panel->resize(m_panel->width(), height);
}

// Shifts the input and the list by the difference and lengthens the document by it: a header
// growing from 60 to 84 moves them down 24.
void QVOwnerContentViewController::headerDidChangeHeight(int from, int to)
{
    const int d = to - from;
    if (d == 0 || !m_input)
        return;
    m_input->move(m_input->x(), m_input->y() + d);
    QWidget *list = tableViewCtrl()->view();
    list->move(list->x(), list->y() + d);
    documentView()->resize(documentView()->width(), documentView()->height() + d);
}

void QVOwnerContentViewController::viewWillAppear(bool animated)
{
    loadView();
    QVContentViewController::viewWillAppear(animated);
}

void QVOwnerContentViewController::windowDidResize()
{
    if (!m_loaded)
        return;
    // Widths go first, because a new width can change the heights that the next two calls measure.
    fitWidth(true);
    refreshTaskListBackground();
    adjustContentSize();
}

void QVOwnerContentViewController::makeInputFieldToFirstResponder()
{
    if (m_input)
        m_input->makeToFirstResponder();
}

void QVOwnerContentViewController::popPage(std::function<void()> after)
{
    // When the page may not leave, `after` is not run either.
    if (!mayLeave())
        return;
    QVPopPageLater(this, std::move(after));
}

void QVOwnerContentViewController::ownerGone()
{
    KWNavigationController *stack = navigationController();
    const bool below = mayLeave() && stack && !stack->viewControllers().isEmpty()
                       && stack->viewControllers().first().get() != this;
    if (below) {
        popPage();
        return;
    }
    // Nothing to leave to: an empty page.
    m_gone = true;
    for (QWidget *child : documentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != whiteboardView() && child != searchButton())
            child->hide();
    }
    hideWhiteboard();
    documentView()->resize(documentView()->width(), 0);
}

// The label is 5 wider than its text unless maxWidth is smaller; a negative maxWidth sets no
// limit. Text 100 by 16 gives a label 105 wide at y = (48 - 16) / 2 = 16.
QWidget *QVOwnerContentViewController::addLabel(const QVAttributedString &text, int x, int maxWidth)
{
    auto *label = new StyledLine(text, documentView());
    const QSize size = label->textSize();
    int width = size.width() + 5;
    if (maxWidth >= 0)
        width = qMin(width, maxWidth);
    label->setGeometry(x, (labelBand - size.height()) / 2, qMax(0, width), size.height());
    label->show();
    return label;
}

void QVOwnerContentViewController::taskInputViewDidInputString(QVTaskInputView *view, const QString &text)
{
    if (text.isEmpty())
        return;
    const TaskPtr task = taskFromInputLine(view, text, false);
    if (!task)
        return;
    // The owner is set before the save, so the task is checked and stored with it.
    giveOwner(task);
    // A refused save keeps the typed line for another try, and the user is told.
    if (!QVBizTask::sharedInstance().saveWithCheck(task, this) && view)
        view->putBackUnsavedLine(text);
}
