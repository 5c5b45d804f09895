// The sidebar's painting: where the counts go, the selection and hover of both row looks, which
// rows hover, the overdue count's colour, the fold buttons, and a picture of a whole sidebar.

#include "ShellTestFixture.h"

#include "KWImage.h"
#include "KWView.h"
#include "QVLeftMenuCellViews.h"
#include "QVLeftMenuItem.h"
#include "QVLeftMenuOutlineView.h"
#include "QVLeftMenuRoles.h"
#include "QVMacAttributesHelper.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The alpha byte is FF, so an image filled with this value and a pixel grabbed from the opaque
// panel can be compared as whole QRgb values, with no masking.
constexpr QRgb sidebarColor = 0xFFDAE0E6;

// A sidebar row as the sidebar's model gives it.
QStandardItem *menuRow(int type, const QString &title, const QString &image = QString(), bool paddingTop = false,
                       int overdue = 0, int all = 0)
{
    // The caller gets an item without a parent; the model or parent item that it is appended to
    // takes ownership of it.
    auto *item = new QStandardItem(title);
    item->setData(type, QVLeftMenuTypeRole);
    if (!image.isEmpty()) {
        // Each image name becomes a pair, so "icon-leftbox-next" is stored as
        // "icon-leftbox-next-ori" and "icon-leftbox-next-sel". A row made without an image leaves
        // both roles unset instead of storing a bare suffix.
        item->setData(image + QStringLiteral("-ori"), QVLeftMenuImageNameRole);
        item->setData(image + QStringLiteral("-sel"), QVLeftMenuHighlightedImageNameRole);
    }
    item->setData(paddingTop, QVLeftMenuPaddingTopRole);
    item->setData(overdue, QVLeftMenuOverdueCountRole);
    item->setData(all, QVLeftMenuAllCountRole);
    // A paddingTop row is one pixel higher than a plain one, and that extra pixel lies at its top:
    // the geometry tests expect its selection and hover to start one pixel lower. A separator
    // keeps its 6 pixels whatever paddingTop says.
    const int height = type == QVLeftMenuItemSeparator ? 6 : paddingTop ? 27 : 26;
    item->setData(QSize(180, height), Qt::SizeHintRole);
    return item;
}

// Seven pixels a character, 15 high.
QSizeF fixedTextSize(const QString &text)
{
    // A fixed width per character keeps the expected positions in countLayout_data independent of
    // the installed fonts. "12" measures 14 x 15 and "99+" measures 21 x 15.
    return {7.0 * text.size(), 15};
}

// Turns a layout into one line of text, so that a data row can hold the whole expected result and
// a failure prints both layouts in readable form. An empty layout gives an empty string.
QString describe(const QVLeftMenuCountLayout &layout)
{
    QStringList parts;
    const auto frame = [](const QRectF &rect) {
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    for (const QVLeftMenuCountLabel &label : layout.labels) {
        parts << label.text + (label.overdue ? QStringLiteral("(overdue)") : QString()) + QLatin1Char('@') + frame(label.frame);
        // The divider is written only behind a label flagged overdue. A divider without such a
        // label would not appear in the text, which is why countLayout also checks separatorFrame
        // by itself.
        if (label.overdue && layout.separatorFrame)
            parts << QStringLiteral("divider@") + frame(*layout.separatorFrame);
    }
    return parts.join(QStringLiteral(" | "));
}

// Red has to lead both other channels by more than 40. Greys, black and white have equal channels
// and fail, and so do the sidebar's colour (DA, E0, E6) and the selection fill (8B, A8, C2), where
// red is the lowest channel.
bool isReddish(QRgb pixel)
{
    return qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40;
}

} // namespace

// The tests work on three levels: static functions of QVLeftMenuCellViews are checked as plain
// values, rows are painted into an image and read back pixel by pixel, and a real outline view is
// driven with events and grabbed. Qt Test calls each function ending in _data first and then runs
// its partner once per row. Tests that need a view build their own Sidebar, so selection, hover
// and folding don't carry over from one test to the next.
class tst_QVLeftMenuCellViews : public QObject
{
    Q_OBJECT

private:
    // The fixture sidebar: headers, boxes with counts, a separator, an expanded Projects group,
    // a collapsed Contexts group, the Filters group, Completed and Trash.
    struct Sidebar
    {
        KWView panel;
        QStandardItemModel model;
        QVLeftMenuOutlineView *view = nullptr;

        // Builds the whole model before the view sees it. By the size hints the visible rows add
        // up to 14 x 26 + 4 x 27 + 6 x 6 = 508 pixels, which fits in the panel's 560. Rows added
        // here should keep within that height, since rowColor can only read a row that is inside
        // the grabbed picture.
        Sidebar()
        {
            panel.setBackgroundColor(QColor::fromRgb(sidebarColor));
            panel.resize(180, 560);
            auto *layout = new QVBoxLayout(&panel);
            layout->setContentsMargins(0, 0, 0, 0);
            view = new QVLeftMenuOutlineView(&panel);
            layout->addWidget(view);

            QStandardItem *root = model.invisibleRootItem();
            root->appendRow(menuRow(QVLeftMenuItemCollectHeader, QStringLiteral("COLLECT")));
            root->appendRow(menuRow(QVLeftMenuItemInbox, QStringLiteral("Inbox"), QStringLiteral("icon-leftbox-inbox"), true, 0, 150));
            root->appendRow(menuRow(QVLeftMenuItemSeparator, QString()));
            root->appendRow(menuRow(QVLeftMenuItemFocusHeader, QStringLiteral("FOCUS")));
            root->appendRow(menuRow(QVLeftMenuItemToday, QStringLiteral("Today"), QStringLiteral("icon-leftbox-today"), true, 3, 12));
            root->appendRow(menuRow(QVLeftMenuItemNext, QStringLiteral("Next"), QStringLiteral("icon-leftbox-next")));
            root->appendRow(menuRow(QVLeftMenuItemTomorrow, QStringLiteral("Tomorrow"), QStringLiteral("icon-leftbox-tomorrow15")));
            root->appendRow(menuRow(QVLeftMenuItemScheduled, QStringLiteral("Scheduled"), QStringLiteral("icon-leftbox-scheduled")));
            root->appendRow(menuRow(QVLeftMenuItemSomeday, QStringLiteral("Someday"), QStringLiteral("icon-leftbox-someday")));
            root->appendRow(menuRow(QVLeftMenuItemWaiting, QStringLiteral("Waiting"), QStringLiteral("icon-leftbox-waiting"), false, 0, 4));
            root->appendRow(menuRow(QVLeftMenuItemSeparator, QString()));
            // Group children are appended to the group's item, not to the root, which is what
            // makes them foldable. The first child of each group has paddingTop set, the later one
            // does not.
            QStandardItem *projects = menuRow(QVLeftMenuItemProjects, QStringLiteral("PROJECTS"));
            projects->appendRow(menuRow(QVLeftMenuItemProject, QStringLiteral("Garden"), QStringLiteral("icon-leftbox-project"), true));
            projects->appendRow(menuRow(QVLeftMenuItemProject, QStringLiteral("A project with a very long title"),
                                        QStringLiteral("icon-leftbox-project")));
            root->appendRow(projects);
            root->appendRow(menuRow(QVLeftMenuItemSeparator, QString()));
            QStandardItem *goals = menuRow(QVLeftMenuItemGoals, QStringLiteral("GOALS"));
            goals->appendRow(menuRow(QVLeftMenuItemGoal, QStringLiteral("Run a marathon"), QStringLiteral("icon-leftbox-goal"), true));
            root->appendRow(goals);
            root->appendRow(menuRow(QVLeftMenuItemSeparator, QString()));
            QStandardItem *contexts = menuRow(QVLeftMenuItemContexts, QStringLiteral("CONTEXTS"));
            contexts->appendRow(menuRow(QVLeftMenuItemContext, QStringLiteral("Office"), QStringLiteral("icon-leftbox-context"), true));
            root->appendRow(contexts);
            root->appendRow(menuRow(QVLeftMenuItemSeparator, QString()));
            QStandardItem *filters = menuRow(QVLeftMenuItemFilters, QStringLiteral("FILTERS"));
            filters->appendRow(menuRow(QVLeftMenuItemFilter, QStringLiteral("Urgent"), QStringLiteral("icon-leftbox-filter"), true));
            root->appendRow(filters);
            root->appendRow(menuRow(QVLeftMenuItemSeparator, QString()));
            root->appendRow(menuRow(QVLeftMenuItemCompleted, QStringLiteral("Completed"), QStringLiteral("icon-leftbox-completed")));
            root->appendRow(menuRow(QVLeftMenuItemTrash, QStringLiteral("Trash"), QStringLiteral("icon-leftbox-trash")));
            view->setModel(&model);
            // Expansion is set after setModel because it is kept by the view for indexes of its
            // current model. Goals and Contexts stay folded; foldButtonFoldsWithoutSelecting
            // relies on Contexts starting that way.
            view->setExpanded(projects->index(), true);
            view->setExpanded(filters->index(), true);
        }
        QModelIndex byTitle(const QString &title) const
        {
            // The search starts at the first top-level row and goes down into children, folded or
            // not, and stops at the first hit. Titles must therefore be unique and be given in
            // their exact spelling, such as "PROJECTS" for the group. An unknown title gives an
            // invalid index.
            const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, title, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? QModelIndex() : found.first();
        }
        void hover(const QString &title)
        {
            // The row's rectangle is in viewport coordinates, the same system the event's local
            // position uses. The title has to name a row that is currently unfolded, or there is
            // no real place to point at.
            const QPoint position = view->visualRect(byTitle(title)).center();
            // A move made by hand and sent straight to the viewport doesn't depend on where the
            // real pointer is. sendEvent delivers it before returning, so the view has handled it
            // when the caller grabs the panel.
            QMouseEvent move(QEvent::MouseMove, position, view->viewport()->mapToGlobal(position), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &move);
        }
        // The colour at the right end of a row, where no text is drawn, over the panel's colour.
        QRgb rowColor(const QString &title)
        {
            const QRect row = view->visualRect(byTitle(title));
            // The row is found in viewport coordinates but the picture is taken of the panel, so
            // the point is mapped across. Grabbing the panel rather than the view lets its
            // background show wherever the row paints nothing.
            const QPoint at = view->viewport()->mapTo(&panel, QPoint(view->viewport()->width() - 3, row.center().y()));
            return panel.grab().toImage().pixel(at);
        }
    };

private Q_SLOTS:
    void countLayout_data()
    {
        QTest::addColumn<int>("overdue");
        QTest::addColumn<int>("all");
        QTest::addColumn<bool>("paddingTop");
        QTest::addColumn<QString>("expected");
        // Cell 150 wide; right edges at 148, the divider (5 x 12) 1 left of the all count, the
        // overdue count 2 left of the divider.
        QTest::newRow("3 of 12") << 3 << 12 << false << "3(overdue)@103,4 15x15 | divider@120,5 5x12 | 12@126,4 22x15";
        QTest::newRow("3 of 12, paddingTop") << 3 << 12 << true << "3(overdue)@103,5 15x15 | divider@120,6 5x12 | 12@126,5 22x15";
        QTest::newRow("0 of 12") << 0 << 12 << false << "12@126,4 22x15";
        // With no all count, the overdue number takes the place at the right edge: 148 - (7 + 8) =
        // 133. It has no divider and isn't flagged overdue, so the expected text lacks that mark.
        QTest::newRow("overdue without all") << 5 << 0 << false << "5@133,4 15x15";
        QTest::newRow("150") << 0 << 150 << false << "99+@119,4 29x15";
        // This row and the next pin the limit: 99 is still written out, 100 is the first number
        // shown as "99+". Its frame is 21 + 8 = 29 wide, so it starts at 148 - 29 = 119.
        QTest::newRow("100") << 0 << 100 << false << "99+@119,4 29x15";
        QTest::newRow("99") << 0 << 99 << false << "99@126,4 22x15";
        QTest::newRow("120 of 150") << 120 << 150 << true << "99+(overdue)@82,5 29x15 | divider@113,6 5x12 | 99+@119,5 29x15";
        QTest::newRow("none") << 0 << 0 << false << "";
    }
    void countLayout()
    {
        QFETCH(int, overdue);
        QFETCH(int, all);
        QFETCH(bool, paddingTop);
        QFETCH(QString, expected);
        // The text measurer and the divider's size are passed in, so this test needs neither fonts
        // nor images. Each frame is 8 wider than its text. For 3 of 12 the all count starts at 148
        // - 22 = 126, the divider at 126 - 1 - 5 = 120 and the overdue count at 120 - 2 - 15 =
        // 103.
        const QVLeftMenuCountLayout layout =
            QVLeftMenuCellViews::countLayout(overdue, all, 150, paddingTop, fixedTextSize, QSizeF(5, 12));
        QCOMPARE(describe(layout), expected);
        QCOMPARE(layout.separatorFrame.has_value(), overdue != 0 && all != 0);
    }

    void rowGeometry_data()
    {
        QTest::addColumn<QRectF>("row");
        QTest::addColumn<bool>("paddingTop");
        QTest::addColumn<QRectF>("fill");
        QTest::addColumn<qreal>("topLine");
        QTest::addColumn<qreal>("bottomLine");
        QTest::addColumn<QRectF>("hover");
        // The lines lie on half pixels so that a pen one pixel wide covers exactly one pixel row.
        // Here the top line covers row 26, the fill rows 27 to 50 and the bottom line row 51,
        // which together make up the 26 pixels from 26 to 51.
        QTest::newRow("plain") << QRectF(0, 26, 180, 26) << false << QRectF(0, 27, 180, 24) << 26.5 << 51.5
                               << QRectF(0, 26, 180, 26);
        // Row 52 is the padding and stays outside both the selection and the hover. The top line
        // moves to 53.5 and the fill to 54, while the bottom line stays half a pixel above the
        // row's lower edge at 79, so the fill is still 24 high.
        QTest::newRow("paddingTop") << QRectF(0, 52, 180, 27) << true << QRectF(0, 54, 180, 24) << 53.5 << 78.5
                                    << QRectF(0, 53, 180, 26);
    }
    void rowGeometry()
    {
        QFETCH(QRectF, row);
        QFETCH(bool, paddingTop);
        QFETCH(QRectF, fill);
        QFETCH(qreal, topLine);
        QFETCH(qreal, bottomLine);
        QFETCH(QRectF, hover);
        QCOMPARE(QVLeftMenuCellViews::selectionFillRect(row, paddingTop), fill);
        QCOMPARE(QVLeftMenuCellViews::selectionTopLineY(row, paddingTop), topLine);
        QCOMPARE(QVLeftMenuCellViews::selectionBottomLineY(row), bottomLine);
        QCOMPARE(QVLeftMenuCellViews::hoverRect(row, paddingTop), hover);
    }

    // The pixels of a drawn selection, top to bottom: the dark line, the fill, the light line.
    void selectionPixels_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("paddingTop");
        QTest::addColumn<int>("lineY");
        // The enum is cast because a value's type has to match the column's type exactly, or Qt
        // Test aborts the run.
        QTest::newRow("plain row") << int(QVLeftMenuItemNext) << false << 0;
        QTest::newRow("paddingTop row") << int(QVLeftMenuItemProject) << true << 1;
        // An expandable row has no paddingTop look.
        QTest::newRow("expandable row") << int(QVLeftMenuItemProjects) << true << 0;
    }
    void selectionPixels()
    {
        QFETCH(int, type);
        QFETCH(bool, paddingTop);
        QFETCH(int, lineY);
        QImage image(180, 27, QImage::Format_ARGB32);
        image.fill(sidebarColor);
        {
            // The inner scope ends the painter before the test reads the image's pixels.
            QPainter painter(&image);
            QVLeftMenuCellViews::drawRowBackground(&painter, QRectF(0, 0, 180, 27), type, paddingTop, true, true);
        }
        const QRgb background = sidebarColor;
        const QRgb line = 0xFF748DA2;
        const QRgb fill = 0xFF8BA8C2;
        // Only the paddingTop row has a pixel to check here: its row 0 must keep the sidebar's
        // colour.
        for (int y = 0; y < lineY; ++y)
            QCOMPARE(image.pixel(90, y), background);
        // The line is read in the middle and at both outermost pixels, so a selection inset from
        // the sides would fail.
        QCOMPARE(image.pixel(90, lineY), line);
        QCOMPARE(image.pixel(0, lineY), line);
        QCOMPARE(image.pixel(179, lineY), line);
        for (int y = lineY + 1; y < 26; ++y)
            QCOMPARE(image.pixel(90, y), fill);
        // White at 40 % over the sidebar's colour.
        const QColor bottom = QColor::fromRgb(image.pixel(90, 26));
        // Only a lighter tone than the sidebar's is asked for, which leaves room for rounding in
        // the blending. The calculated red is about 0xDA + 0.4 x (0xFF - 0xDA) = 233, against 218
        // for the background, while the fill's 139 would fail.
        QVERIFY(bottom.red() > 0xDA && bottom.green() > 0xE0);
    }

    void hoverRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("shows");
        QTest::newRow("Projects group") << int(QVLeftMenuItemProjects) << true << false << true;
        // Filters is the one group tested that ignores the pointer, although the filter rows
        // inside it do react. Hover therefore can't be decided by whether a row is a group.
        QTest::newRow("Filters group never") << int(QVLeftMenuItemFilters) << true << false << false;
        QTest::newRow("a filter row") << int(QVLeftMenuItemFilter) << true << false << true;
        QTest::newRow("Inbox") << int(QVLeftMenuItemInbox) << true << false << true;
        // Selection wins over hover, for a plain row as well as for a group.
        QTest::newRow("selected Inbox") << int(QVLeftMenuItemInbox) << true << true << false;
        QTest::newRow("selected Projects") << int(QVLeftMenuItemProjects) << true << true << false;
        QTest::newRow("Inbox not under the pointer") << int(QVLeftMenuItemInbox) << false << false << false;
        QTest::newRow("header") << int(QVLeftMenuItemCollectHeader) << true << false << false;
        QTest::newRow("separator") << int(QVLeftMenuItemSeparator) << true << false << false;
    }
    void hoverRules()
    {
        QFETCH(int, type);
        QFETCH(bool, hovered);
        QFETCH(bool, selected);
        QFETCH(bool, shows);
        QCOMPARE(QVLeftMenuCellViews::showsHover(type, hovered, selected), shows);
    }

    void hoverIsDrawnInTheView_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("darker");
        QTest::newRow("Projects") << "PROJECTS" << true;
        QTest::newRow("Filters") << "FILTERS" << false;
        QTest::newRow("Next") << "Next" << true;
        QTest::newRow("header") << "FOCUS" << false;
    }
    void hoverIsDrawnInTheView()
    {
        QFETCH(QString, title);
        QFETCH(bool, darker);
        Sidebar sidebar;
        sidebar.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar.panel));
        const QRgb before = sidebar.rowColor(title);
        // Makes sure that the row starts without any tint; otherwise the comparison after the
        // hover would prove nothing.
        QCOMPARE(before, sidebarColor);
        sidebar.hover(title);
        const QRgb after = sidebar.rowColor(title);
        QCOMPARE(after != before, darker);
        // The tint has to be a slight one: from the sidebar's red of 218, values from 208 to 217
        // pass.
        if (darker)
            QVERIFY(qRed(after) < qRed(before) && qRed(after) >= qRed(before) - 10);
    }

    void selectedHoveredRowShowsItsSelection()
    {
        Sidebar sidebar;
        sidebar.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar.panel));
        sidebar.view->setCurrentIndex(sidebar.byTitle(QStringLiteral("Next")));
        sidebar.hover(QStringLiteral("Next"));
        // An exact match with the fill colour shows that no hover tint was laid over the
        // selection, since even a faint one would change the value.
        QCOMPARE(sidebar.rowColor(QStringLiteral("Next")), 0xFF8BA8C2);
    }

    void overdueCountIsRedOnlyWhenNotSelected_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("normal") << false;
        QTest::newRow("selected") << true;
    }
    void overdueCountIsRedOnlyWhenNotSelected()
    {
        QFETCH(bool, selected);
        QStandardItemModel model;
        model.appendRow(menuRow(QVLeftMenuItemToday, QStringLiteral("Today"), QStringLiteral("icon-leftbox-today"), true, 3, 12));
        QVLeftMenuCellViews delegate;
        QImage image(180, 27, QImage::Format_ARGB32);
        // The image starts with the colour that belongs behind the row in this state, so the
        // antialiased edges of the digits blend towards a realistic background.
        image.fill(selected ? 0xFF8BA8C2 : sidebarColor);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 180, 27);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // Repeats the layout for the painted row with the real font and the real divider image, so
        // that the frames searched below lie where the delegate drew its counts. Width 180 and
        // paddingTop true must match the option's rectangle and the item above.
        const QVLeftMenuCountLayout layout = QVLeftMenuCellViews::countLayout(
            3, 12, 180, true,
            [](const QString &text) {
                return QVMacAttributesHelper::leftMenuTaskCountAttribute().size(text);
            },
            KWImage::imageNamed(QStringLiteral("divider-leftnum-ori")).deviceIndependentSize());
        // Guards the two at() calls below, and fixes the order they rely on: the overdue count
        // first, the all count second.
        QCOMPARE(layout.labels.size(), 2);
        const auto redPixels = [&image](const QRectF &frame) {
            int count = 0;
            // Frames have fractional edges, so the area is widened to whole pixels and then cut to
            // the image, as pixel() must not be called outside it.
            const QRect area = frame.toAlignedRect().intersected(image.rect());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += isReddish(image.pixel(x, y)) ? 1 : 0;
            return count;
        };
        // One red pixel is enough, because antialiasing leaves many of a digit's pixels too pale
        // for isReddish.
        QCOMPARE(redPixels(layout.labels.at(0).frame) > 0, !selected);
        QCOMPARE(redPixels(layout.labels.at(1).frame), 0);
    }

    void foldButtonFoldsWithoutSelecting()
    {
        Sidebar sidebar;
        sidebar.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar.panel));
        const QModelIndex contexts = sidebar.byTitle(QStringLiteral("CONTEXTS"));
        const QRect row = sidebar.view->visualRect(contexts);
        // The button is placed from the sidebar's left edge, so the rectangle is built with x = 0
        // and the full width instead of the x that visualRect reports. The point stays right for
        // both clicks, because unfolding adds rows only below the group.
        const QPoint button = QVLeftMenuCellViews::foldButtonRect(QRectF(0, row.y(), 180, row.height())).center().toPoint();
        QVERIFY(!sidebar.view->isExpanded(contexts));
        QTest::mouseClick(sidebar.view->viewport(), Qt::LeftButton, {}, button);
        QVERIFY(sidebar.view->isExpanded(contexts));
        QVERIFY(!sidebar.view->selectionModel()->hasSelection());
        QTest::mouseClick(sidebar.view->viewport(), Qt::LeftButton, {}, button);
        QVERIFY(!sidebar.view->isExpanded(contexts));
        // Elsewhere on the row a click selects the group.
        QTest::mouseClick(sidebar.view->viewport(), Qt::LeftButton, {}, row.center() + QPoint(40, 0));
        QCOMPARE(sidebar.view->currentIndex(), contexts);
        QVERIFY(!sidebar.view->isExpanded(contexts));
    }

    void foldButtonImages_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("name");
        QTest::newRow("folded") << false << false << "icon-folded";
        QTest::newRow("unfolded") << true << false << "icon-unfolded";
        QTest::newRow("folded, selected") << false << true << "icon-folded-sel";
        QTest::newRow("unfolded, selected") << true << true << "icon-unfolded-sel";
    }
    void foldButtonImages()
    {
        QFETCH(bool, expanded);
        QFETCH(bool, selected);
        QFETCH(QString, name);
        QCOMPARE(QVLeftMenuCellViews::foldButtonImageName(expanded, selected), name);
        // A correct name alone would still leave the button blank if no such image existed, so
        // both are checked.
        QVERIFY(KWImage::hasImageNamed(name));
        // The button is 10 x 10, 4 pixels from the left and centred in height: 100 + (26 - 10) / 2
        // = 108.
        QCOMPARE(QVLeftMenuCellViews::foldButtonRect(QRectF(0, 100, 180, 26)), QRectF(4, 108, 10, 10));
    }

    void everySidebarImageExists()
    {
        QStringList names{"divider-leftnum-ori", "divider-leftnum-sel"};
        for (const char *stem : {"inbox", "today", "next", "waiting", "completed", "trash", "scheduled", "someday",
                                 "project", "context", "goal", "filter"}) {
            names << QStringLiteral("icon-leftbox-%1-ori").arg(QLatin1String(stem))
                  << QStringLiteral("icon-leftbox-%1-sel").arg(QLatin1String(stem));
        }
        // The Tomorrow icon has a number in its name, and a normal and a selected image must exist
        // for each number from 1 to 31, 62 in all.
        for (int day = 1; day <= 31; ++day)
            names << QStringLiteral("icon-leftbox-tomorrow%1-ori").arg(day) << QStringLiteral("icon-leftbox-tomorrow%1-sel").arg(day);
        for (const QString &name : names) {
            const QPixmap image = KWImage::imageNamed(name);
            QVERIFY2(!image.isNull(), qPrintable(name));
            // The two divider images are only checked for existence; the 16 x 16 size applies to
            // the box icons.
            if (name.startsWith(QLatin1String("icon-leftbox")))
                QCOMPARE(image.size(), QSize(16, 16));
        }
    }

    // A picture of the sidebar for a look by eye: Today selected, Next under the pointer, the
    // Projects and Filters groups open; then a first child row and a group selected.
    void picture()
    {
        Sidebar sidebar;
        sidebar.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar.panel));
        sidebar.view->setCurrentIndex(sidebar.byTitle(QStringLiteral("Today")));
        sidebar.hover(QStringLiteral("Next"));
        QVERIFY(ShellTest::grabToPng(&sidebar.panel, QStringLiteral("sidebar")));
        sidebar.view->setCurrentIndex(sidebar.byTitle(QStringLiteral("Garden")));
        // Filters shows no hover, so this move just takes the highlight off Next and leaves the
        // selected child row alone in the picture.
        sidebar.hover(QStringLiteral("FILTERS"));
        QVERIFY(ShellTest::grabToPng(&sidebar.panel, QStringLiteral("sidebar-child-selected")));
        sidebar.view->setCurrentIndex(sidebar.byTitle(QStringLiteral("PROJECTS")));
        sidebar.hover(QStringLiteral("Inbox"));
        QVERIFY(ShellTest::grabToPng(&sidebar.panel, QStringLiteral("sidebar-group-selected")));

        // A drag that may go on Scheduled.
        struct ScheduledOnly : QVOutlineViewDelegate
        {
            bool outlineViewValidateDrop(QVOutlineView *, const QMimeData *, const QModelIndex &proposed) override
            {
                return proposed.data().toString() == QLatin1String("Scheduled");
            }
        } delegate;
        sidebar.view->setOutlineDelegate(&delegate);
        QMimeData data;
        data.setText(QStringLiteral("a task"));
        // The event keeps a pointer to the mime data, so data has to outlive it. Its position is
        // the centre of the Scheduled row, the only title the delegate accepts.
        QDragEnterEvent enter(sidebar.view->visualRect(sidebar.byTitle(QStringLiteral("Scheduled"))).center(),
                              Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sidebar.view->viewport(), &enter);
        // No leave or drop event follows, so the drag is still over the row when the picture is
        // taken.
        QVERIFY(enter.isAccepted());
        QVERIFY(ShellTest::grabToPng(&sidebar.panel, QStringLiteral("sidebar-drop")));
        // The delegate was declared after the sidebar and is destroyed before it. Clearing it here
        // keeps the view from holding a pointer to a dead object.
        sidebar.view->setOutlineDelegate(nullptr);
    }

    // Every box icon twice as large, normal on the sidebar's colour and selected on the selection.
    void iconsPicture()
    {
        const QStringList stems{"inbox", "today", "tomorrow1", "tomorrow15", "tomorrow31", "next", "waiting",
                                "scheduled", "someday", "completed", "trash", "project", "context", "goal", "filter"};
        // Each icon gets a 40 x 40 square: 32 pixels of icon with a margin of 4 all round. The
        // third stem, for example, is drawn from x = 84 to 115, once in the upper half and once in
        // the lower.
        QImage sheet(40 * stems.size(), 80, QImage::Format_ARGB32);
        sheet.fill(sidebarColor);
        {
            QPainter painter(&sheet);
            painter.fillRect(QRect(0, 40, sheet.width(), 40), QColor(0x8B, 0xA8, 0xC2));
            for (int i = 0; i < stems.size(); ++i) {
                const QString stem = QStringLiteral("icon-leftbox-") + stems.at(i);
                painter.drawPixmap(QRect(40 * i + 4, 4, 32, 32), KWImage::imageNamed(stem + QStringLiteral("-ori"), 2));
                painter.drawPixmap(QRect(40 * i + 4, 44, 32, 32), KWImage::imageNamed(stem + QStringLiteral("-sel"), 2));
            }
        }
        QLabel label;
        label.setPixmap(QPixmap::fromImage(sheet));
        // The label is sized to the sheet because the picture is taken of the widget, and a
        // smaller label would cut icons off.
        label.resize(sheet.size());
        QVERIFY(ShellTest::grabToPng(&label, QStringLiteral("sidebar-icons")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition, and its name must follow the name of this source file.
QUORVA_TEST_MAIN(tst_QVLeftMenuCellViews)
#include "tst_QVLeftMenuCellViews_widgets.moc"
