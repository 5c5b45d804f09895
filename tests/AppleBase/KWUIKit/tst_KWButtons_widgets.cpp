/*
 * Checks the sizes, titles, images, menus and drag data of the button widgets and of the cells
 * that draw them. Pixel checks paint into an image that starts out transparent, so a pixel that
 * stays transparent shows that nothing was drawn there. QtTest calls a slot that has a _data twin
 * once per row of that twin, and QFETCH reads the row's columns by name and type, so both halves
 * have to change together. The slots share no state: each builds its own button or cell.
 */
#include "QuorvaTest.h"

#include "KWButton.h"
#include "KWColor.h"
#include "KWDisabledTextColorButtonCell.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWPasteboard.h"
#include "KWPopUpButton.h"
#include "KWTitleShiftBackgroundButtonCell.h"
#include "KWTitleYOffsetButtonCell.h"
#include "KWView.h"
#include "KXHoverButton.h"
#include "QVDragButton.h"

#include <QMenu>
#include <QPainter>

namespace {

// Leaves out DrawWindowBackground, which render() includes by default, so the image holds just
// what the widget and its children paint themselves. flatButtonBottomLine() depends on this,
// because a filled background would hide the alpha of 0 it looks for.
QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Paints a cell with no widget around it, over the full area of the image. The last argument is
// null, so the cell has to draw from its own settings alone.
QImage drawCell(KWButtonCell &cell, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(QPointF(0, 0), size), nullptr);
    return image;
}

// The margin of 40 keeps white and grey from counting as blue: white has 255 in both channels, and
// 255 > 295 is false. Pure blue passes with 255 > 40.
bool isBlue(const QColor &color)
{
    return color.blue() > color.red() + 40;
}

// fill() is needed because a new QPixmap starts with undefined pixels. Each call also gives a
// pixmap with its own cacheKey(), which hoverImages() uses to tell pictures apart.
QPixmap square(int side, Qt::GlobalColor color)
{
    QPixmap pixmap(side, side);
    pixmap.fill(color);
    return pixmap;
}

// Answers what a drag handle asks for: the picture to drag and the property list of the dragged
// entity. The uuid goal-1 is the one dragHandleData() expects to read back from the mime data.
class HandleDelegate : public QVDragButtonDelegate
{
public:
    std::optional<QPixmap> dragViewForDragButton(QVDragButton *) override { return square(8, Qt::red); }
    std::optional<QVariantMap> dragDataForDragButton(QVDragButton *) override
    {
        return KWPasteboardTypes::propertyListWithUUID(QStringLiteral("goal-1"));
    }
};

} // namespace

class TestKWButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected width is the title width plus 42, and the height stays 22: 58 + 42 = 100. The
    // fractional row, 57.5 + 42 = 99.5, shows that the calculation itself doesn't round.
    void popUpSizeToFit_data()
    {
        QTest::addColumn<qreal>("titleWidth");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("58 point title") << 58.0 << QSizeF(100, 22);
        QTest::newRow("no title") << 0.0 << QSizeF(42, 22);
        QTest::newRow("fractional title") << 57.5 << QSizeF(99.5, 22);
    }

    void popUpSizeToFit()
    {
        QFETCH(qreal, titleWidth);
        QFETCH(QSizeF, size);
        QCOMPARE(KWPopUpButton::sizeForTitleWidth(titleWidth), size);
    }

    // Font metrics differ between machines, so the title is measured here with the same attributes
    // instead of being compared with a fixed number. A widget has whole pixels, hence the
    // rounding: a title of 57.5 gives 99.5 and a button 100 wide.
    void popUpSizeToFitMeasuresItsTitle()
    {
        KWPopUpButton button;
        KWTextAttributes attributes;
        attributes.font = KWFont12();
        button.setAttributedTitle(QStringLiteral("9:00 AM"), attributes);
        button.sizeToFit();
        const qreal measured = attributes.size(QStringLiteral("9:00 AM")).width();
        QCOMPARE(button.size(), QSize(qRound(measured + 42), 22));
    }

    // Follows the selection through calls, a menu choice and the emptying of the menu. The index,
    // the cell's title and the check marks have to move together, and the first item added counts
    // as selected without any call to selectItemAtIndex().
    void popUpMenuSelection()
    {
        KWPopUpButton button(QRect(0, 0, 120, 22));
        for (const char *title : {"8:00", "9:00", "10:00"})
            button.addItemWithTitle(QString::fromLatin1(title));
        QCOMPARE(button.indexOfSelectedItem(), qint64(0));
        button.selectItemAtIndex(1);
        QCOMPARE(button.cell()->title(), QStringLiteral("9:00"));
        // The whole list is compared, so selecting item 1 also has to clear the mark that item 0
        // had.
        QList<bool> checks;
        for (QAction *item : button.popupMenu()->actions())
            checks.append(item->isChecked());
        QCOMPARE(checks, (QList<bool>{false, true, false}));

        // Valid indexes are 0 to 2 here, so 3 is the first one past the end and -1 the last one
        // before the start.
        button.selectItemAtIndex(3);   // outside the menu: nothing changes
        button.selectItemAtIndex(-1);
        QCOMPARE(button.indexOfSelectedItem(), qint64(1));

        // trigger() emits the action's signal as a click on the item does, so this choice reaches
        // the button through its menu and not through selectItemAtIndex().
        button.popupMenu()->actions().at(2)->trigger();   // a choice from the menu
        QCOMPARE(button.indexOfSelectedItem(), qint64(2));
        QCOMPARE(button.cell()->title(), QStringLiteral("10:00"));
        QVERIFY(!button.popupMenu()->actions().at(1)->isChecked());

        // Emptying the menu puts the index back to 0 although there is no item 0, while the cell
        // keeps its last title. An index of 0 therefore doesn't prove that an item exists.
        button.removeAllItems();
        QCOMPARE(button.indexOfSelectedItem(), qint64(0));
        QCOMPARE(button.cell()->title(), QStringLiteral("10:00"));
    }

    void popUpClick_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("empty menu: nothing") << 0;
        QTest::newRow("menu pops up") << 2;
    }

    // A click on an empty menu opens nothing and emits no aboutToPopUp; with two items it does
    // both, once. In both rows the target and the action must stay as they were set.
    void popUpClick()
    {
        QFETCH(int, items);
        KWPopUpButton button(QRect(0, 0, 120, 22));
        QObject owner;
        button.setTarget(&owner);
        button.setAction("timeChanged");
        for (int i = 0; i < items; ++i)
            button.addItemWithTitle(QString::number(i));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy popped(&button, &KWPopUpButton::aboutToPopUp);
        // mouseClick() has to return while the menu is still open, so the menu must not block in
        // an event loop of its own. The hide() at the end closes it before the button is
        // destroyed.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(button.menuShownOnLastClick(), items > 0);
        QCOMPARE(popped.count(), items > 0 ? 1 : 0);
        QCOMPARE(button.target(), &owner);
        QCOMPARE(button.action(), QByteArray("timeChanged"));
        button.popupMenu()->hide();
    }

    void imageButtonLayout_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<float>("blank");
        QTest::addColumn<QRectF>("imageFrame");
        QTest::addColumn<qreal>("titleX");
        QTest::addColumn<qreal>("titleWidthMargin");   // button width minus the title frame's width
        QTest::addColumn<qreal>("fitTitleX");
        // The button is 30 high, so a 16 pixel image sits at y = (30 - 16) / 2 = 7. The title
        // starts after the left margin, the image and one blank: 10 + 16 + 10 = 36, or 10 + 16 + 6
        // = 32. The width margins fit the image width plus three blanks: 16 + 30 = 46 and 16 + 18
        // = 34.
        QTest::newRow("image, blank 10") << true << 10.0f << QRectF(10, 7, 16, 16) << 36.0 << 46.0 << 36.0;
        QTest::newRow("image, blank 6") << true << 6.0f << QRectF(10, 7, 16, 16) << 32.0 << 34.0 << 32.0;
        // Without an image its frame shrinks to a point at half the height, y = 15. The title then
        // starts at 10 for both blanks, and the blank changes its position only after the fit,
        // where it moves to 6 in the second row.
        QTest::newRow("no image") << false << 10.0f << QRectF(10, 15, 0, 0) << 10.0 << 20.0 << 10.0;
        QTest::newRow("no image, blank 6") << false << 6.0f << QRectF(10, 15, 0, 0) << 10.0 << 20.0 << 6.0;
    }

    // Checks the title frame twice, since widthToFit() changes it. The first check relies on the
    // original width of 200, so it has to come before the fit.
    void imageButtonLayout()
    {
        QFETCH(bool, withImage);
        QFETCH(float, blank);
        QFETCH(QRectF, imageFrame);
        QFETCH(qreal, titleX);
        QFETCH(qreal, titleWidthMargin);
        QFETCH(qreal, fitTitleX);
        KWImageButton button(QRect(0, 0, 200, 30));
        button.setExtendHorizontalBlank(blank);
        button.setImage(withImage ? square(16, Qt::red) : QPixmap());
        QCOMPARE(button.imageCell()->imageFrame(), imageFrame);
        KWTextAttributes attributes;
        attributes.font = KWFont12();
        button.setAttributedTitle(QStringLiteral("Process"), attributes);
        QCOMPARE(button.imageCell()->titleFrame().x(), titleX);
        QCOMPARE(button.imageCell()->titleFrame().width(), 200 - titleWidthMargin);

        const qreal titleWidth = attributes.size(QStringLiteral("Process")).width();
        button.widthToFit();
        QCOMPARE(button.imageCell()->titleFrame().x(), fitTitleX);
        // The fitted width is the title's start, the measured title and one blank on the right,
        // rounded up so that the text isn't cut. With a start of 36, a title of 40.3 and a blank
        // of 10, that is 86.3, so 87.
        QCOMPARE(button.width(), qCeil(fitTitleX + titleWidth + blank));
        QCOMPARE(button.imageCell()->imageFrame().width(), withImage ? 16.0 : 0.0);
    }

    // One base name expands to six image names: left, mid and right, each with -ori for the normal
    // state and -sel for the highlighted one. The order matters, as the list runs from the left
    // part to the right.
    void backgroundImageNames()
    {
        KWImageButton button;
        button.setBackgroundImageWithNamed(QStringLiteral("btn-process"));
        QCOMPARE(button.imageCell()->imageNames(),
                 (QStringList{"btn-process-left-ori", "btn-process-mid-ori", "btn-process-right-ori"}));
        QCOMPARE(button.imageCell()->highlightedImageNames(),
                 (QStringList{"btn-process-left-sel", "btn-process-mid-sel", "btn-process-right-sel"}));
        button.setDefaultBackgroundImage();
        QCOMPARE(button.imageCell()->imageNames().first(), QStringLiteral("btn-viewpage-edit-left-ori"));
        // A misspelt name would still pass the comparisons above, so the default names are also
        // looked up among the images that can really be loaded.
        for (const QString &name : button.imageCell()->imageNames() + button.imageCell()->highlightedImageNames())
            QVERIFY2(KWImage::hasImageNamed(name), qPrintable(name));
        QVERIFY(KWImage::hasImageNamed(QStringLiteral("icon-viewpage-move")));
        QVERIFY(!KWImage::imageNamed(QStringLiteral("btn-dropdown-right-sel")).isNull());
    }

    // Light images normally, blue ones when selected; colours are ignored while images are set.
    void imageBackgroundState_data()
    {
        QTest::addColumn<quint64>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("selectedImages");
        // A push type follows the press and ignores its state, while a switch follows its state.
        // State 1 without a press therefore gives normal images for the push type and selected
        // ones for the switch.
        QTest::newRow("push, at rest") << KWButtonCell::MomentaryChangeButton << 0 << false << false;
        QTest::newRow("push, pressed") << KWButtonCell::MomentaryChangeButton << 0 << true << true;
        QTest::newRow("push, on but not pressed") << KWButtonCell::MomentaryChangeButton << 1 << false << false;
        QTest::newRow("switch, on") << KWButtonCell::SwitchButton << 1 << false << true;
        QTest::newRow("switch, off") << KWButtonCell::SwitchButton << 0 << false << false;
    }

    void imageBackgroundState()
    {
        QFETCH(quint64, type);
        QFETCH(int, state);
        QFETCH(bool, pressed);
        QFETCH(bool, selectedImages);
        KWBackgroundButtonCell cell;
        // Both colours are red, so a cell that used a colour in place of its images would be
        // caught by the last check in either state.
        cell.setBackgroundColor(Qt::red);
        cell.setSelectedBackgroundColor(Qt::red);
        cell.setThreePartBackgroundImages("btn-viewpage-edit-left-ori", "btn-viewpage-edit-mid-ori",
                                          "btn-viewpage-edit-right-ori");
        cell.setHighlightedThreePartBackgroundImages("btn-process-left-sel", "btn-process-mid-sel",
                                                     "btn-process-right-sel");
        cell.setButtonType(type);
        cell.setState(state);
        cell.setHighlighted(pressed);
        // The point (40, 13) is the middle of the 80 by 26 cell, as far as possible from the end
        // parts.
        const QColor centre = drawCell(cell, QSize(80, 26)).pixelColor(40, 13);
        QCOMPARE(isBlue(centre), selectedImages);
        // Pure red has red 255 and green 0 and fails both halves. A white pixel passes by its
        // green, a blue one by its low red.
        QVERIFY(centre.red() < 250 || centre.green() > 200);   // never the red colour
    }

    // No normal background colour is set, so the cell at rest must leave its centre fully
    // transparent. The corner pixel is checked for less than full alpha instead of 0, because a
    // smoothed curve may cover part of it.
    void colourBackgroundOnlyWhenSelected()
    {
        KWBackgroundButtonCell cell;
        cell.setSelectedBackgroundColor(Qt::blue);
        cell.setCornerRadius(4);
        QCOMPARE(drawCell(cell, QSize(40, 20)).pixelColor(20, 10).alpha(), 0);
        cell.setHighlighted(true);
        const QImage selected = drawCell(cell, QSize(40, 20));
        QCOMPARE(selected.pixelColor(20, 10), QColor(Qt::blue));
        QVERIFY(selected.pixelColor(0, 0).alpha() < 255);   // rounded corner
    }

    void flatButtonTitle_data()
    {
        QTest::addColumn<QString>("alternate");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("at rest") << "Sending" << false << "Send";
        QTest::newRow("pressed with an alternate title") << "Sending" << true << "Sending";
        QTest::newRow("pressed, empty alternate title") << "" << true << "Send";
    }

    // The alternate title replaces the normal one while the button is down, but an empty alternate
    // falls back to the normal title, so the button never loses its label.
    void flatButtonTitle()
    {
        QFETCH(QString, alternate);
        QFETCH(bool, pressed);
        QFETCH(QString, shown);
        KWButton button(QRect(0, 0, 80, 24));
        button.setAttributedTitle(QStringLiteral("Send"), KWTextAttributes());
        button.setAttributedAlternateTitle(alternate, KWTextAttributes());
        button.setDown(pressed);
        QCOMPARE(button.shownTitle(), shown);
    }

    // The expected colours go through KWColorFromRGBA() too, so the alpha given as a float is
    // rounded the same way on both sides of the comparison.
    void flatButtonDefaults()
    {
        KWButton button;
        QCOMPARE(button.borderCornerRadius(), 2.0f);
        QCOMPARE(button.backgroundColor(), KWColorFromRGBA(0xFFFFFF, 0.8f));
        QCOMPARE(button.selectionBackgroundColor(), KWColorFromRGBA(0x000000, 0.08f));
        QCOMPARE(button.borderColor(), KWColorFromRGBA(0x000000, 0.2f));
        QCOMPARE(button.bottomShadowColor(), KWColorFromRGBA(0x000000, 0.2f));
        QCOMPARE(button.selectionBottomShadowColor(), KWColorFromRGBA(0xFFFFFF, 0.6f));
    }

    // The bottom row: the border alone at rest (no bottom line colour), the pressed bottom line
    // while pressed, nothing without a border colour.
    void flatButtonBottomLine_data()
    {
        QTest::addColumn<bool>("border");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QString>("bottom");
        QTest::newRow("at rest: full-height border") << true << false << "blue";
        QTest::newRow("pressed: the pressed bottom line") << true << true << "red";
        QTest::newRow("no border: no line") << false << true << "none";
    }

    void flatButtonBottomLine()
    {
        QFETCH(bool, border);
        QFETCH(bool, pressed);
        QFETCH(QString, bottom);
        KWButton button(QRect(0, 0, 60, 24));
        // An invalid QColor switches a part off. Without backgrounds, the bottom row can get its
        // colour from the border or the pressed line alone.
        button.setBackgroundColor(QColor());
        button.setSelectionBackgroundColor(QColor());
        button.setBottomShadowColor(QColor());
        button.setSelectionBottomShadowColor(Qt::red);
        button.setBorderColor(border ? QColor(Qt::blue) : QColor());
        button.setDown(pressed);
        // Row 23 is the last of the 24 rows, and x = 30 is halfway along it, clear of the rounded
        // corners. The checks below use thresholds, as blending can change the exact channel
        // values.
        const QColor line = render(button).pixelColor(30, 23);
        if (bottom == "none")
            QCOMPARE(line.alpha(), 0);
        else if (bottom == "red")
            QVERIFY(line.red() > 100 && line.blue() < 100);
        else
            QVERIFY(line.blue() > 100 && line.red() < 100);
    }

    // Follows the shown image through entering, replacing and leaving. Pictures are compared by
    // cacheKey(), which copies of one QPixmap share, so equal keys mean the same picture and not
    // just similar pixels.
    void hoverImages()
    {
        KXHoverButton *button = KXHoverButton::defaultButtonWithFrame(QRect(0, 0, 16, 16));
        // The factory returns a bare pointer and the button has no parent here, so this owner
        // deletes it, even when a failed check leaves the slot early.
        std::unique_ptr<KXHoverButton> owner(button);
        button->setImageName(QStringLiteral("btn-close"));
        const qint64 ori = button->shownImage().cacheKey();
        QVERIFY(!button->shownImage().isNull());
        button->setImageName(QString());   // nothing changes
        QCOMPARE(button->shownImage().cacheKey(), ori);

        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(button->shownImage().cacheKey(), button->hoverImage().cacheKey());
        QVERIFY(button->shownImage().cacheKey() != ori);
        // A new image while the mouse is over it shows at once.
        const QPixmap replaced = square(16, Qt::green);
        button->setImage(replaced);
        QCOMPARE(button->shownImage().cacheKey(), replaced.cacheKey());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(button->shownImage().cacheKey(), replaced.cacheKey());

        // An empty hover image isn't replaced by the normal one: with the mouse over it the button
        // shows nothing.
        button->setHoverImage(QPixmap());   // no hover image: nothing while the mouse is over it
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->shownImage().isNull());
    }

    void dragHandleData_data()
    {
        QTest::addColumn<bool>("withDelegate");
        QTest::newRow("no delegate: no image and no data") << false;
        QTest::newRow("delegate: image and the entity's list") << true;
    }

    void dragHandleData()
    {
        QFETCH(bool, withDelegate);
        QVDragButton handle(QRect(0, 0, 16, 16));
        HandleDelegate delegate;
        if (withDelegate)
            handle.setViewDelegate(&delegate);
        QCOMPARE(handle.dragImage().isNull(), !withDelegate);
        // The caller owns the data that createDragData() returns.
        std::unique_ptr<KWDragMimeData> data(handle.createDragData());
        // Both types are offered even without a delegate, so the list of formats doesn't tell
        // whether there is an entity to drop. That shows only when the text is read as a property
        // list.
        QCOMPARE(data->formats(), (QStringList{KWPasteboardTypes::TypeText, KWPasteboardTypes::TypePrivate}));
        QVERIFY(data->data(KWPasteboardTypes::TypePrivate).isEmpty());   // the private type only marks
        const auto list = KWPasteboard::readPropertyList(*data, {KWPasteboardTypes::TypeText});
        QCOMPARE(list.has_value(), withDelegate);
        if (list)
            QCOMPARE(KWPasteboardTypes::itemFromPropertyList(*list).uuid, QStringLiteral("goal-1"));
        QVERIFY(KWView::acceptsDrop(data.get(), &handle));
    }

    void titleCells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRectF>("drawn");
        const QRectF frame(0, 0, 100, 20);
        QTest::newRow("shift without an offset") << "shift-none" << frame;
        // A shift moves the left edge and keeps the right one: x = 12 leaves 100 - 12 = 88. The y
        // offset moves the whole frame and keeps its height, so 3 + 20 reaches below the original
        // 20.
        QTest::newRow("shift by 12") << "shift" << QRectF(12, 0, 88, 20);
        QTest::newRow("y offset 3") << "y" << QRectF(0, 3, 100, 20);
        QTest::newRow("disabled without a disabled title") << "disabled" << QRectF(0, 0, 0, 0);
    }

    void titleCells()
    {
        QFETCH(QString, kind);
        QFETCH(QRectF, drawn);
        std::unique_ptr<KWButtonCell> cell;
        // "shift-none" takes this branch too but sets no offset, which tests the cell's default.
        if (kind.startsWith("shift")) {
            auto shift = std::make_unique<KWTitleShiftBackgroundButtonCell>();
            if (kind == "shift")
                shift->setTitleXOffset(12);
            cell = std::move(shift);
        } else if (kind == "y") {
            auto y = std::make_unique<KWTitleYOffsetButtonCell>();
            y->setTitleYOffset(3);
            cell = std::move(y);
        } else {
            cell = std::make_unique<KWDisabledTextColorButtonCell>();
            cell->setEnabled(false);
        }
        KWTextAttributes attributes;
        attributes.foregroundColor = QColor(Qt::black);
        QImage image(100, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QCOMPARE(cell->drawTitle(painter, QStringLiteral("Sign in"), attributes, QRectF(0, 0, 100, 20), nullptr), drawn);
        // Painting has to end before the pixels are compared. The disabled row then expects an
        // untouched image, so the empty rectangle returned above really means that no text was
        // drawn.
        painter.end();
        if (kind == "disabled")
            QCOMPARE(image, [] { QImage e(100, 20, QImage::Format_ARGB32); e.fill(Qt::transparent); return e; }());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the generated .moc file has to be
// included here, after the full class.
QUORVA_TEST_MAIN(TestKWButtons)
#include "tst_KWButtons_widgets.moc"
