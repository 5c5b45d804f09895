/*
 * Builds and runs the trigger editor: a scrolled column of rows, each holding one cell, above a
 * strip of buttons. The triggers are in m_themes, and reloadTableData throws the rows away and
 * builds them anew from it. Cells report typing through the delegate methods, and it is the end of
 * an edit that writes text to the store. The actions that add, remove, import or re-read triggers
 * therefore call endEditing first, except followStore, which carries a running edit across the
 * rebuild. In m_selectedRow, -1 means no selection.
 */
#include "QVGuideSettingView.h"

#include "KWButton.h"
#include "KWColor.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWButtonCell.h"
#include "QVDropWindowManager.h"
#include "QVGuideRowView.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVStringHelpers.h"
#include "QVStyledLabel.h"
#include "QVTitleBarControls.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Ten rows of 24 take 240, which leaves 20 pixels free below them; eleven take 264 and the list
// starts to scroll.
constexpr int listHeight = 260;
constexpr int importExportWidth = 82;
constexpr int importExportHeight = 20;

KWButton *importExportButton(QWidget *parent, const QString &name)
{
    auto *button = new KWButton(parent);
    button->setObjectName(name);
    button->setBorderCornerRadius(2);
    button->setBackgroundColor(KWColorFromRGBA(0xFFFFFF, 0.1f));
    button->setSelectionBackgroundColor(KWColorFromRGBA(0x000000, 0.05f));
    button->setBorderColor(KWColorFromRGB(0xB9B9B9));
    button->setBottomShadowColor(KWColorClear());
    button->setSelectionBottomShadowColor(KWColorClear());
    button->resize(importExportWidth, importExportHeight);
    return button;
}

} // namespace

// The order matters: loadSubviews places buttons by width(), so the size is set before it, and it
// fills the rows and button states from m_themes, so the triggers must be loaded by then.
QVGuideSettingView::QVGuideSettingView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("guideSettingView"));
    sizeToFit();
    m_themes.reload();
    loadSubviews();
}

QVGuideSettingView::~QVGuideSettingView()
{
    // A pending end of an edit must not reach a half-destroyed editor.
    for (QVGuideRowView *row : std::as_const(m_rows))
        if (auto *cell = row->findChild<QVGuideCellView *>())
            cell->setViewDelegate(nullptr);
    // The popup was handed a bare pointer to a controller this view owns, so it is closed before
    // the controller goes. A popup showing another controller stays open.
    if (m_selectionViewController && QVDropWindowManager::sharedInstance().currentViewController() == m_selectionViewController.get())
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
}

void QVGuideSettingView::sizeToFit()
{
    resize(500, 290);
    if (m_scrollView)
        m_scrollView->setGeometry(1, 1, 498, listHeight);
}

void QVGuideSettingView::loadSubviews()
{
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("guideScrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_tableView = new QWidget;
    m_tableView->setObjectName(QStringLiteral("guideTableView"));
    m_tableView->setAutoFillBackground(true);
    QPalette palette = m_tableView->palette();
    palette.setColor(QPalette::Window, KWColorWhite());
    m_tableView->setPalette(palette);
    m_scrollView->setWidget(m_tableView);
    m_tableView->installEventFilter(this);
    m_scrollView->setGeometry(1, 1, 498, listHeight);

    auto imageButton = [this](const QString &name, const QString &image, int x) {
        auto *button = new QVTitleBarImageButton(this);
        button->setObjectName(name);
        button->setImages(KWImage::imageNamed(image + QStringLiteral("-ori"), devicePixelRatioF()),
                          KWImage::imageNamed(image + QStringLiteral("-sel"), devicePixelRatioF()));
        button->setCursor(Qt::ArrowCursor);
        button->setGeometry(x, 262, 34, 26);
        return button;
    };
    m_addButton = imageButton(QStringLiteral("addButton"), QStringLiteral("btn-preferences-trigger-add"), 1);
    connect(m_addButton, &QAbstractButton::clicked, this, &QVGuideSettingView::addTheme);
    // right() is x + width - 1, here 34, so the remove button starts at 36. The free column at 35
    // takes the divider that paintEvent draws.
    m_removeButton = imageButton(QStringLiteral("removeButton"), QStringLiteral("btn-preferences-trigger-delete"),
                                 m_addButton->geometry().right() + 1 + 1);
    m_removeButton->setEnabled(false);
    connect(m_removeButton, &QAbstractButton::clicked, this, &QVGuideSettingView::removeTheme);

    m_exportButton = importExportButton(this, QStringLiteral("exportButton"));
    m_exportButton->move(width() - 4 - importExportWidth, listHeight + 1 + 4);
    connect(m_exportButton, &QAbstractButton::clicked, this, &QVGuideSettingView::exportGuideThemes);
    m_importButton = importExportButton(this, QStringLiteral("importButton"));
    m_importButton->move(m_exportButton->x() - 10 - importExportWidth, listHeight + 1 + 4);
    connect(m_importButton, &QAbstractButton::clicked, this, &QVGuideSettingView::importGuideThemes);
    refreshExportButtonState();
    refreshImportButton();

    m_separator = new QWidget(this);
    m_separator->setObjectName(QStringLiteral("guideSeparator"));
    m_separator->setAttribute(Qt::WA_StyledBackground);
    m_separator->setStyleSheet(QStringLiteral("background: rgba(204, 204, 204, 153);"));
    m_separator->setGeometry(0, listHeight + 1, width(), 1);

    QTimer::singleShot(10, this, &QVGuideSettingView::reloadTableData);
    reloadTableData();
}

int QVGuideSettingView::numberOfRows() const
{
    return qMax<int>(m_themes.count(), minimumRows);
}

// Null for a row outside the table, so callers may pass m_selectedRow while it is -1.
QVGuideCellView *QVGuideSettingView::cellAtRow(int row) const
{
    QVGuideRowView *view = rowView(row);
    return view ? view->findChild<QVGuideCellView *>() : nullptr;
}

// Rebuilds the rows instead of updating them in place. The selection stays if its index still
// names a trigger. An edit under way does not survive this, which is why followStore saves its
// text and caret beforehand.
void QVGuideSettingView::reloadTableData()
{
    // An edit under way ends (and is stored) before its row goes.
    endEditing();
    for (QVGuideRowView *row : std::as_const(m_rows)) {
        if (auto *cell = row->findChild<QVGuideCellView *>())
            cell->setViewDelegate(nullptr);
        // A press on a placeholder gets here from that row's own signal, through selectRow and
        // addTheme, so the row cannot be deleted on the spot. It is hidden so that it does not
        // show among the new rows meanwhile.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // Counted after endEditing, which may have dropped a blank new trigger.
    const int rows = numberOfRows();
    const int width = m_scrollView->width();
    const qsizetype count = m_themes.count();
    const bool scrolls = rows * QVGuideRowView::rowHeight > listHeight;
    const int rowWidth = scrolls ? width - m_scrollView->verticalScrollBar()->sizeHint().width() : width;
    // The white table reaches the bottom of the list area below the last row.
    m_tableView->resize(rowWidth, qMax(rows * QVGuideRowView::rowHeight, listHeight));
    if (m_selectedRow >= count)
        m_selectedRow = -1;
    for (int r = 0; r < rows; ++r) {
        auto *row = new QVGuideRowView(r, m_tableView);
        row->setGeometry(0, r * QVGuideRowView::rowHeight, rowWidth, QVGuideRowView::rowHeight);
        auto *cell = new QVGuideCellView(r, row);
        cell->setGeometry(row->rect());
        cell->setViewDelegate(this);
        if (r < count) {
            const GuideTipPtr &guide = m_themes.themes().at(r);
            row->setDrawSelectionBackground(!guide->content().isEmpty());
            cell->setIndex(QString::number(r + 1));
            cell->setGuide(guide);
        }
        if (r == m_selectedRow) {
            row->setSelected(true);
            cell->onSelected();
        }
        connect(row, &QVGuideRowView::pressed, this, &QVGuideSettingView::selectRow);
        connect(row, &QVGuideRowView::doubleClicked, this, &QVGuideSettingView::doubleClickAtRow);
        row->show();
        m_rows.append(row);
    }
    // Enabled while there are triggers, selected or not; callers that want another state set it
    // after this call.
    m_removeButton->setEnabled(count > 0);
}

// The delay lets the calling cell return before its row is replaced. The timer is tied to this
// view and does nothing once the view is gone.
void QVGuideSettingView::deferReload()
{
    QTimer::singleShot(10, this, &QVGuideSettingView::reloadTableData);
}

// Ending an edit leads back into guideCellViewDidEndEditingGuide while the loop still walks
// m_rows, so that callback must not rebuild the rows directly; it uses deferReload.
void QVGuideSettingView::endEditing()
{
    for (QVGuideRowView *row : std::as_const(m_rows))
        if (QVGuideCellView *cell = row->findChild<QVGuideCellView *>(); cell && cell->isEditing())
            cell->endEditing();
}

// endEditing has to come before the reload: the end of an edit finds its trigger in m_themes by
// pointer, and once other objects are there the typed text would match nothing and be lost.
void QVGuideSettingView::reloadFromStore()
{
    endEditing();
    m_themes.reload();
    m_selectedRow = -1;
    reloadTableData();
    refreshImportButton();
    refreshExportButtonState();
}

QVGuideCellView *QVGuideSettingView::editingCell() const
{
    for (QVGuideRowView *row : std::as_const(m_rows))
        if (QVGuideCellView *cell = row->findChild<QVGuideCellView *>(); cell && cell->isEditing())
            return cell;
    return nullptr;
}

// Saves what the rebuild would destroy, reloads, then puts it back at the new positions. If a sync
// places one more trigger ahead of the edited row 1, reloadKeeping answers 2 and the edit resumes
// in row 2.
void QVGuideSettingView::followStore()
{
    const GuideTipPtr selected = m_selectedRow >= 0 && m_selectedRow < m_themes.count() ? m_themes.themes().at(m_selectedRow) : nullptr;
    QVGuideCellView *editing = editingCell();
    const GuideTipPtr edited = editing ? editing->guide() : nullptr;
    const QString typed = editing ? editing->textField()->text() : QString();
    const int caret = editing ? editing->textField()->cursorPosition() : 0;
    // The edit goes on in the row rebuilt for its trigger: the old row's end of it is not heard.
    if (editing)
        editing->setViewDelegate(nullptr);
    const qsizetype editedRow = m_themes.reloadKeeping(edited);
    m_selectedRow = -1;
    // The pointer matches the kept trigger, which may have no uuid yet; others can come back from
    // the store as separate objects and are matched by uuid. Blank uuids are not compared, since
    // they identify nothing.
    if (selected)
        for (qsizetype i = 0; i < m_themes.count(); ++i)
            if (m_themes.themes().at(i) == selected || (!isBlank(selected->uuid()) && m_themes.themes().at(i)->uuid() == selected->uuid()))
                m_selectedRow = int(i);
    reloadTableData();
    // editedRow is -1 when nothing was being edited, and cellAtRow then gives null. The text goes
    // in before the edit starts because guideCellViewDidBeginEditingGuide takes the content from
    // the field.
    if (QVGuideCellView *cell = cellAtRow(int(editedRow))) {
        cell->textField()->setText(typed);
        cell->makeForEditing();
        // In a window that is not active the focus comes only when it is again: the edit is
        // under way all the same, so that hiding the pane ends and stores it.
        if (!cell->isEditing())
            cell->frTextFieldDidBecomeFirstResponder(cell->textField());
        cell->textField()->setCursorPosition(caret);
    } else {
        m_guideInEditing = false;
        m_guideContentInEditing.clear();
    }
    refreshImportButton();
    refreshExportButtonState();
}

void QVGuideSettingView::viewDidAppear()
{
    if (m_themes.count() == 0)
        addTheme();
}

// Appends an unsaved trigger, selects its row and opens it for typing; the trigger is not stored
// until that edit ends with text. If a blank new one is already open, nothing is added.
void QVGuideSettingView::addTheme()
{
    if (m_guideInEditing && m_guideContentInEditing.isEmpty() && m_themes.hasNewTheme())
        return;
    endEditing();
    // Taken after endEditing, which can shorten the list: a new trigger of only spaces at index 3
    // is dropped there, and the next one gets index 3 again.
    const int index = int(m_themes.appendNewTheme());
    if (m_selectedRow >= 0)
        if (QVGuideCellView *cell = cellAtRow(m_selectedRow))
            cell->onDeselected();
    // Set before the rebuild so that reloadTableData marks the new row as selected. Scrolling and
    // editing need the new row and cell, so they come after it.
    m_selectedRow = index;
    reloadTableData();
    m_scrollView->ensureWidgetVisible(rowView(index), 0, 0);
    m_removeButton->setEnabled(true);
    if (QVGuideCellView *cell = cellAtRow(index))
        cell->makeForEditing();
    refreshImportButton();
}

void QVGuideSettingView::removeTheme()
{
    const int row = m_selectedRow;
    if (row < 0 || row >= m_themes.count())
        return;
    // This may itself drop a blank new trigger. If that was index 3 in a list of 4, remove(3) is
    // out of range and answers false, and the deferred rebuild takes the row away.
    endEditing();
    if (!m_themes.remove(row))
        return;
    m_selectedRow = -1;
    reloadTableData();
    // Has to follow reloadTableData, which enables the button while triggers remain.
    m_removeButton->setEnabled(false);
    refreshExportButtonState();
    refreshImportButton();
}

// Selects a trigger's row, or starts a new trigger for a row past the last. With 3 triggers, a
// press on row 7 becomes selectRow(3), and 3 being the count leads to addTheme.
void QVGuideSettingView::selectRow(int row)
{
    const int count = int(m_themes.count());
    if (QVGuideCellView *cell = cellAtRow(m_selectedRow))
        cell->onDeselected();
    // The new, unsaved trigger and the placeholders after it cannot be chosen.
    if (m_themes.hasNewTheme() && row + 1 >= count)
        return;
    if (row > count) {
        selectRow(count);
        return;
    }
    if (QVGuideRowView *old = rowView(m_selectedRow))
        old->setSelected(false);
    m_selectedRow = row;
    // With ten or more triggers, row == count has no widget: the lookups give null and addTheme
    // below still runs.
    if (QVGuideRowView *view = rowView(row))
        view->setSelected(true);
    if (QVGuideCellView *cell = cellAtRow(row); cell && row < count)
        cell->onSelected();
    m_removeButton->setEnabled(row < count);
    if (row == count)
        addTheme();
}

bool QVGuideSettingView::eventFilter(QObject *watched, QEvent *event)
{
    // A press on a row reaches the table too (the row passes it on): only one below the rows counts.
    if (watched == m_tableView && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // Ten rows end at y 240 in a table 260 high, so a press at 245 counts. From eleven rows
        // on, the table ends with its last row and has no such strip.
        if (press->button() == Qt::LeftButton && press->position().y() >= numberOfRows() * QVGuideRowView::rowHeight)
            selectRow(int(m_themes.count()));
    }
    return QWidget::eventFilter(watched, event);
}

void QVGuideSettingView::doubleClickAtRow(int row)
{
    if (row == m_selectedRow && row < m_themes.count())
        if (QVGuideCellView *cell = cellAtRow(row))
            cell->makeForEditing();
}

// From here to the end of the edit m_guideContentInEditing mirrors the field; addTheme and
// refreshExportButtonState use it to tell a blank edit from one with text.
void QVGuideSettingView::guideCellViewDidBeginEditingGuide(QVGuideCellView *cell, const GuideTipPtr &)
{
    m_guideInEditing = true;
    m_guideContentInEditing = cell->textField()->text();
    if (QVGuideRowView *row = rowView(cell->row()))
        row->setInEditing(true);
}

void QVGuideSettingView::guideCellViewDidChangeGuideContent(QVGuideCellView *, const QString &text)
{
    m_guideContentInEditing = text;
    refreshExportButtonState();
}

// Stores the text of a finished edit and brings the row in line with the outcome. The flags are
// cleared before the early return, so an edit whose trigger has left the list still counts as
// over.
void QVGuideSettingView::guideCellViewDidEndEditingGuide(QVGuideCellView *cell, const GuideTipPtr &guide, const QString &text)
{
    m_guideInEditing = false;
    m_guideContentInEditing.clear();
    const qsizetype index = m_themes.themes().indexOf(guide);
    if (!guide || index < 0)
        return;
    switch (m_themes.endEditing(index, text)) {
    // The list has lost an entry or was reloaded, so the rows no longer fit it.
    case QVGuideThemeList::EditResult::Dropped:
    case QVGuideThemeList::EditResult::Stale:
        // The row that ends its edit is not rebuilt under its own feet.
        deferReload();
        refreshImportButton();
        break;
    case QVGuideThemeList::EditResult::Saved:
    case QVGuideThemeList::EditResult::Unchanged:
    case QVGuideThemeList::EditResult::Failed: {
        // endEditing may have put a newly read object at this index. Unless the cell gets it,
        // indexOf would not find the trigger at the next edit and that text would not be stored.
        const GuideTipPtr shown = m_themes.themes().at(index);
        cell->setGuide(shown);
        if (QVGuideRowView *row = rowView(cell->row())) {
            row->setInEditing(false);
            row->setDrawSelectionBackground(true);
            if (row->isSelected() && !shown->content().isEmpty())
                cell->onSelected();
        }
        break;
    }
    }
    refreshExportButtonState();
}

// Lays the title out anew because the arrow depends on the count: with triggers present, a press
// opens the mode list instead of the file dialog. The labels let the mouse through so that the
// button gets the press.
void QVGuideSettingView::refreshImportButton()
{
    // Direct children only: deleting one takes its own children along, and those must not come up
    // in the loop again.
    for (QWidget *child : m_importButton->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto *label = new QVStyledLabel(m_importButton);
    label->setObjectName(QStringLiteral("importTitle"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(QVLocalizedString("import"), QVMacAttributesHelper::preferencesImportButtonAttribute());
    label->sizeToFit();
    const int buttonWidth = m_importButton->width();
    const int top = (m_importButton->height() - label->height()) / 2 - 1;
    if (m_themes.count() == 0) {
        label->move((buttonWidth - label->width()) / 2 + 1, top);
    } else {
        auto *image = new QLabel(m_importButton);
        image->setObjectName(QStringLiteral("importUnfold"));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QPixmap pixmap = KWImage::imageNamed(QStringLiteral("icon-preferences-trigger-import-unfold"), devicePixelRatioF());
        image->setPixmap(pixmap);
        const QSize size = pixmap.deviceIndependentSize().toSize();
        image->setGeometry(buttonWidth - 5 - size.width(), (m_importButton->height() - size.height()) / 2, size.width(), size.height());
        image->show();
        // The title is centred in what the arrow and a gap of 4 leave. In a button 82 wide, a
        // title of 40 beside an arrow of 8 starts at (82 - 8 - 4 - 40) / 2 + 1 = 16; without the
        // arrow it starts at 22.
        label->move((buttonWidth - size.width() - 4 - label->width()) / 2 + 1, top);
    }
    label->show();
}

// Look and enabled state are worked out apart: a lone trigger being edited with an empty field
// makes the button look inactive, yet it stays enabled because the count is 1.
void QVGuideSettingView::refreshExportButtonState()
{
    const qsizetype count = m_themes.count();
    m_exportInactive = count == 0 || (count == 1 && m_guideInEditing && m_guideContentInEditing.isEmpty());
    KWTextAttributes title = QVMacAttributesHelper::preferencesImportButtonAttribute();
    if (m_exportInactive) {
        m_exportButton->setBorderColor(KWColorFromRGB(0xCCCCCC));
        title.foregroundColor = KWColorFromRGBA(0x000000, 0.4f);
    } else {
        m_exportButton->setBorderColor(KWColorFromRGB(0xB9B9B9));
    }
    m_exportButton->setAttributedTitle(QVLocalizedString("export"), title);
    m_exportButton->setEnabled(count > 0);
    m_exportButton->update();
}

void QVGuideSettingView::importGuideThemes()
{
    // Ending the edit can drop a lone blank trigger, so the count is checked after it. With none
    // left there is nothing to replace, and the dialog opens in append mode.
    endEditing();
    if (m_themes.count() == 0) {
        openPanelWithAppendThemes(true);
        return;
    }
    if (!m_selectionViewController) {
        m_selectionViewController = std::make_unique<QVSelectionViewController>();
        const QStringList titles{QVLocalizedString("append_themes"), QVLocalizedString("replace_themes")};
        m_selectionViewController->setSelectionItems(titles);
        // Wide enough for the longer title (the list's own width suits short ones).
        const QFontMetrics metrics(KWFont::systemFontOfSize(13));
        int widest = 0;
        for (const QString &title : titles)
            widest = qMax(widest, metrics.horizontalAdvance(title));
        QWidget *list = m_selectionViewController->view();
        const int width = qMax(list->width(), widest + 2 * 8 + 2 * 8);
        list->resize(width, list->height());
        for (QAbstractButton *button : m_selectionViewController->buttons()) {
            button->resize(width - 4, button->height());
            // The title is laid out for the width the button has when it is set.
            if (auto *entry = qobject_cast<KWImageButton *>(button))
                entry->setAttributedTitle(entry->cell()->title(), entry->cell()->titleAttributes());
        }
        m_selectionViewController->setViewDelegate(this);
    }
    QVDropWindowManager::sharedInstance().popupViewController(m_selectionViewController.get(), m_importButton,
                                                             QVDropWindowManager::AlignLeft);
}

// Index 0 is the append title, the first one handed to setSelectionItems; another index means
// replace.
void QVGuideSettingView::selectionViewControllerDidSelectionAtIndex(QVSelectionViewController *, qint64 index)
{
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
    // The dialog opens once the popup's own click has ended.
    QTimer::singleShot(0, this, [this, append = index == 0] { openPanelWithAppendThemes(append); });
}

void QVGuideSettingView::openPanelWithAppendThemes(bool append)
{
    const QString path = QFileDialog::getOpenFileName(window());
    if (path.isEmpty())
        return;
    importFromFile(path, append);
}

// The table is rebuilt whatever the result, because a failed import may also have reloaded
// m_themes, and the old cells would then hold triggers that are no longer in it.
bool QVGuideSettingView::importFromFile(const QString &path, bool append)
{
    endEditing();
    const bool imported = m_themes.importFile(path, append) == QVGuideThemeList::ImportResult::Imported;
    m_selectedRow = -1;
    reloadTableData();
    tellImport(imported);
    refreshImportButton();
    refreshExportButtonState();
    return imported;
}

void QVGuideSettingView::tellImport(bool imported)
{
    if (QVGuideSettingViewDelegate *delegate = m_viewDelegate.get()) {
        if (imported)
            delegate->guideSettingImportGuidesSuccessed(this);
        else
            delegate->guideSettingImportGuidesFailed(this);
    }
}

void QVGuideSettingView::exportGuideThemes()
{
    // Stores the typed text before the dialog opens; exportToFile ends edits too, for callers that
    // come to it directly.
    endEditing();
    const QString path = QFileDialog::getSaveFileName(window());
    if (path.isEmpty())
        return;
    exportToFile(path);
}

bool QVGuideSettingView::exportToFile(const QString &path)
{
    endEditing();
    return m_themes.exportFile(path);
}

// Half-pixel coordinates put a line one pixel wide on a single pixel row or column. At a height of
// 290 the frame ends in row 288, which leaves row 289 for the translucent white line.
void QVGuideSettingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal w = width();
    const qreal h = height();
    painter.fillRect(rect(), KWColorFromRGB(0xEDEDED));
    painter.setPen(KWColorFromRGB(0xCCCCCC));
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 2));
    painter.drawLine(QPointF(0, listHeight + 1.5), QPointF(w - 1, listHeight + 1.5));
    painter.setPen(KWColorFromRGBA(0xFFFFFF, 0.6f));
    painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    painter.setPen(KWColorFromRGB(0xD8D8D8));
    for (QAbstractButton *button : {m_addButton, m_removeButton}) {
        if (!button)
            continue;
        const QRect frame = button->geometry();
        // The column right after the button: 1 + 34 = 35 for add, 36 + 34 = 70 for remove.
        const qreal x = frame.x() + frame.width() + 0.5;
        painter.drawLine(QPointF(x, frame.y() + 0.5), QPointF(x, frame.y() + frame.height()));
    }
}
