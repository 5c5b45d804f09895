// The gallery's sections of text inputs, time inputs, token fields, lists, popups and tables.

#include "KitGallery.h"

#include "KWClickableTextView.h"
#include "KWColor.h"
#include "KWFirstResponderTextField.h"
#include "KWHoverAndClickTextView.h"
#include "KWNavigationController.h"
#include "KWRoundLabel.h"
#include "KWTableView.h"
#include "KWTakeEventsSecureTextField.h"
#include "KWViewController.h"
#include "KXLocalAttachmentTextView.h"
#include "KXMoveableWindow.h"
#include "KXTextFieldRefuseFirstResponder.h"
#include "KXTextView.h"
#include "KXTokenField.h"
#include "KXWrapTextField.h"
#include "QVEstimatedTimeView.h"
#include "QVSelectionCellView.h"
#include "QVSelectionRowView.h"
#include "QVSelectionViewController.h"
#include "QVTextField.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCursor>

namespace {

// A sample of fixed size whose children sit where they are put.
QWidget *board(int width, int height)
{
    // Without a layout nothing moves the children, but nothing works out a size either, so the
    // fixed size is what reserves the room in the section. Children must fit inside it, or they
    // are clipped.
    auto *sample = new QWidget;
    sample->setFixedSize(width, height);
    return sample;
}

// Makes a model of one column with a row for each name, in the order given. The model owns its
// items, and the parent, here the view that shows it, deletes the model.
QStandardItemModel *namesModel(QObject *parent, const QStringList &names)
{
    auto *model = new QStandardItemModel(parent);
    for (const QString &name : names)
        model->appendRow(new QStandardItem(name));
    return model;
}

} // namespace

// Adds four sections. Each control gets its board as parent and a place by coordinates, so no
// layout is involved and the board deletes it.
void KitGallery::addTextInputs()
{
    QWidget *times = board(270, 40);
    auto *estimate = new QVEstimatedTimeView(QRect(0, 6, 120, 24), times);
    // The limits are set before the values, so 2 hours and 5 minutes are entered against a range
    // that holds them.
    estimate->setMaxHour(8);
    estimate->setMaxMinute(59);
    estimate->setHour(2);
    estimate->setMinute(5);
    auto *spent = new QVEstimatedTimeView(QRect(130, 6, 130, 24), times);
    spent->setMaxHour(99);
    spent->setMaxMinute(59);
    spent->setHour(12);
    addSection(QStringLiteral("QVEstimatedTimeView, QVNumberInputView"), times);

    QWidget *fields = board(260, 150);
    auto *plain = new KWFirstResponderTextField(fields);
    plain->setGeometry(0, 0, 250, 24);
    plain->setFieldPlaceholderString(QStringLiteral("KWFirstResponderTextField placeholder"));
    auto *rounded = new QVTextField(fields);
    rounded->setGeometry(0, 30, 250, 24);
    rounded->setBorderRadius(4);
    rounded->setText(QStringLiteral("QVTextField, radius 4"));
    auto *refusing = new KXTextFieldRefuseFirstResponder(fields);
    refusing->setGeometry(0, 60, 250, 22);
    refusing->setText(QStringLiteral("Tomorrow (never edits)"));
    auto *takeEvents = new KWTakeEventsTextField(fields);
    takeEvents->setGeometry(0, 88, 250, 22);
    takeEvents->setText(QStringLiteral("KWTakeEventsTextField"));
    auto *secure = new KWTakeEventsSecureTextField(fields);
    secure->setGeometry(0, 116, 250, 22);
    secure->setText(QStringLiteral("password"));
    addSection(QStringLiteral("KWFirstResponderTextField, QVTextField (KWTextFieldCell), "
                              "KXTextFieldRefuseFirstResponder, KWTakeEventsTextField, KWTakeEventsSecureTextField"),
               fields);

    QWidget *labels = board(260, 70);
    auto *wrap = new KXWrapTextField(labels);
    wrap->setWordWrap(true);
    wrap->setGeometry(0, 0, 180, 40);
    wrap->setText(QStringLiteral("KXWrapTextField: a text that wraps to the width it is given"));
    // The wrapped height depends on the width, so wrapping, the width of 180 and the text all come
    // first. The height of 40 is provisional, and this call replaces it with the measured size.
    wrap->resize(wrap->intrinsicContentSize());
    // The parent keeps both labels, so no pointers are held. Only a position is passed, not a
    // size.
    new KWRoundLabel(QStringLiteral("12"), QPoint(190, 4), labels);
    new KWRoundLabel(QString(), QPoint(230, 4), labels);
    addSection(QStringLiteral("KXWrapTextField, KWRoundLabel"), labels);

    QWidget *views = board(260, 170);
    auto *attachment = new KXLocalAttachmentTextView(views);
    attachment->setGeometry(0, 0, 125, 80);
    // The default QColor is invalid and the two optionals are empty, so only the text and its
    // offset of 4 by 4 are specified.
    attachment->setPlaceholder({QStringLiteral("Drop files here"), QColor(), std::nullopt, std::nullopt, QPointF(4, 4)});
    auto *bordered = new KXTextView(views);
    bordered->setGeometry(133, 0, 125, 80);
    bordered->setPlaceholder({QStringLiteral("Add a comment"), QColor(), std::nullopt, std::nullopt, QPointF(4, 4)});
    auto *dotted = new KWHoverAndClickTextView(views);
    dotted->setGeometry(0, 88, 125, 80);
    dotted->setIsDotBorder(true);
    dotted->setPlainText(QStringLiteral("Dotted border: click anywhere"));
    auto *clickable = new KWClickableTextView(views);
    clickable->setGeometry(133, 88, 125, 80);
    clickable->setPlainText(QStringLiteral("Read the note, then see more"));
    QTextCursor cursor(clickable->document());
    // Positions count characters from 0: "see more" starts at 20 and ends before 28, the end of
    // the text. Changing the sentence means changing both numbers.
    cursor.setPosition(20);
    // KeepAnchor leaves the other end at 20, so this selects the range; a plain move would select
    // nothing and the format would miss the words.
    cursor.setPosition(28, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    // This property marks the characters as clickable; the colour and underline below only change
    // how they look.
    link.setProperty(KWClickableTextView::ClickableFlag, true);
    link.setForeground(KWColorFromRGB(0x3989C3));
    link.setFontUnderline(true);
    // Merging changes only the properties set in link and keeps the rest of the text's format.
    cursor.mergeCharFormat(link);
    addSection(QStringLiteral("KXLocalAttachmentTextView, KXTextView, KWHoverAndClickTextView, KWClickableTextView"),
               views);
}

void KitGallery::addListsAndPopups()
{
    QWidget *tokens = board(260, 150);
    auto *field = new KXTokenField(tokens);
    field->setGeometry(0, 0, 250, 20);
    field->setTokens({QStringLiteral("home"), QStringLiteral("errands"), QStringLiteral("a longer tag"),
                      QStringLiteral("phone"), QStringLiteral("weekend")});
    // The completion list as it hangs under a field: one row selected, one under the pointer.
    auto *list = new QTableView(tokens);
    // Starts 4 pixels below the field, at 20 + 4 = 24. The height is 3 * 22 + 2 = 68: three rows
    // of the section size set below, plus 2 pixels to spare for the frame. A new name in the list
    // needs a larger factor here.
    list->setGeometry(0, field->height() + 4, 132, 3 * 22 + 2);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    list->setShowGrid(false);
    // The model has to be set before the column width and the selection: without it there is no
    // column to size, and the selection model comes with it.
    list->setModel(namesModel(list, {QStringLiteral("Home"), QStringLiteral("Office"), QStringLiteral("Errands")}));
    list->setColumnWidth(0, 112);
    auto *rows = new QVSelectionRowView(list);
    // A view does not take ownership of its delegate, so the list is also passed to the delegate
    // when it is created.
    list->setItemDelegate(rows);
    // Row 1 counts from 0, so "Office" is selected.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    rows->highlightBgColorForKeySelection(2);
    addSection(QStringLiteral("KXTokenField, KXTokenFieldController's list, QVSelectionRowView"), tokens);

    // The selection list in a popup window as QVDropWindowManager shows it (here embedded).
    QWidget *popup = board(170, 110);
    auto *window = new KXMoveableWindow(popup, Qt::Widget);
    auto *selection = new QVSelectionViewController;
    selection->setParent(window);
    selection->setSelectionItems({QStringLiteral("Import all"), QStringLiteral("Import new"), QStringLiteral("Skip")});
    // The window takes its size from the list's view, so this follows setSelectionItems. With the
    // view moved to 0, 0 below, the two cover each other exactly.
    window->setGeometry(4, 4, selection->view()->width(), selection->view()->height());
    window->enableStyle();
    // Parenting the controller does not place its view, so the view is put into the window
    // separately.
    selection->view()->setParent(window);
    selection->view()->move(0, 0);
    auto *cell = new QVSelectionCellView(popup);
    cell->setGeometry(136, 8, 24, 24);
    // The check mark is a child of the cell and covers its full 24 by 24 pixels; setSelectImage
    // then tells the cell which widget is its mark.
    auto *check = new QLabel(QStringLiteral("\u2713"), cell);
    check->setGeometry(0, 0, 24, 24);
    cell->setSelectImage(check);
    addSection(QStringLiteral("QVDropWindowManager popup, QVSelectionViewController, QVSelectionCellView"), popup);

    QWidget *tables = board(260, 110);
    auto *table = new KWTableView(tables);
    table->setGeometry(0, 0, 250, 104);
    table->setModel(namesModel(table, {QStringLiteral("Pay the rent"), QStringLiteral("Buy milk"),
                                       QStringLiteral("Fix the bike"), QStringLiteral("Call mum")}));
    // The model has a single column, so the last section is also the only one and fills the
    // table's width.
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Needs the model set above; row 1 is "Buy milk".
    table->selectRow(1);
    addSection(QStringLiteral("KWTableView (KWMenuPopUp for its menus)"), tables);
}
