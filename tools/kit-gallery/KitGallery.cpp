/*
 * Builds one widget that shows samples of the interface kit in a captioned grid. The constructor
 * makes the grid and then calls one add method per topic; these create and configure their widgets
 * and pass them to addSection, which puts them in the next free cell. The number of captions so
 * far decides that cell, so the order of the calls is the order on screen. Samples made without a
 * parent get one when a layout or a holder takes them in, and Qt's parent tree then deletes them
 * with the gallery.
 */
#include "KitGallery.h"

#include "QVAudioPlayerBar.h"
#include "QVSlider.h"

#include "KWBackgroundPopUpButton.h"
#include "KWButton.h"
#include "KWCellButton.h"
#include "KWColor.h"
#include "KWDisabledTextColorButtonCell.h"
#include "KWFlippedView.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWMaskView.h"
#include "KWNavigationController.h"
#include "KWPanel.h"
#include "KWPopUpButton.h"
#include "KWScrollView.h"
#include "KWStretchableImage.h"
#include "KWTitleShiftBackgroundButtonCell.h"
#include "KWTitleYOffsetButtonCell.h"
#include "KWView.h"
#include "KWWindow.h"
#include "KXCanBecomeMainPanel.h"
#include "KXHoverButton.h"
#include "KXKeyNotMainWindow.h"
#include "KXMoveableWindow.h"
#include "QVDashLine.h"
#include "QVDragButton.h"
#include "QVMacAttributesHelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Sections in one grid row; addSection divides its running index by this to find the cell.
constexpr int kColumns = 4;

// Paints texts in entries of the style table on the sidebar's light background.
class StyleSample : public QWidget
{
public:
    StyleSample()
    {
        // This widget has no layout and no size hint of its own, so the minimum is what gives it
        // room. Seven rows of 20 pixels starting at y = 4 end at 144, within the 150; more rows
        // need a larger height.
        setMinimumSize(280, 150);
        m_rows = {
            {QStringLiteral("Inbox (sidebar title)"), QVMacAttributesHelper::leftMenuBoxTitleAttribute()},
            {QStringLiteral("12 (task count, overdue)"), QVMacAttributesHelper::leftMenuTaskCountDueAttribute()},
            {QStringLiteral("Call the plumber (row title)"), QVMacAttributesHelper::titleAttribute(true)},
            {QStringLiteral("Work (group name)"), QVMacAttributesHelper::groupNameAttribute()},
            {QStringLiteral("Add a comment"), QVMacAttributesHelper::addCommentOriAttribute()},
            {QStringLiteral("Deleted notice"), QVMacAttributesHelper::noticeDeleteContentAttribute()},
            {QStringLiteral("Synced"), QVMacAttributesHelper::syncSuccessAttribute()},
        };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KWColorFromRGB(0xE3E7EB));
        qreal y = 4;
        for (const auto &[text, attributes] : m_rows) {
            // The text starts at x = 8 and 16 is taken off the width, which leaves equal margins:
            // a widget 280 wide gives the text 264.
            attributes.draw(painter, QRectF(8, y, width() - 16, 20), text);
            y += 20;
        }
    }

private:
    QList<std::pair<QString, KWTextAttributes>> m_rows;
};

// Draws one stretchable image at three sizes.
class StretchSample : public QWidget
{
public:
    // Paints a small rounded tile in memory and wraps it in m_tile, so that paintEvent only has to
    // draw it.
    StretchSample()
        : m_image(KWStretchableImage::stretchableImageWithLeftCapWidth(KWImage::imageNamed("btn-process-left-ori"), 5,
                                                                       8))
    {
        setMinimumSize(220, 90);
        QPixmap tile(12, 12);
        // A new QPixmap starts with undefined pixels. Clearing it keeps the corners outside the
        // rounded rectangle transparent instead of filled with leftovers.
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(KWColorFromRGB(0x4B78AF));
        painter.setPen(KWColorFromRGB(0x264F7A));
        // The half pixel offset puts the one pixel outline on whole pixels: the rectangle runs
        // from 0.5 to 11.5, so the outline covers 0 to 12, the full tile.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 11, 11), 4, 4);
        // Painting has to end here, because the next line passes the pixmap on and the painter
        // would otherwise still be active on it.
        painter.end();
        // Insets of 5 on each side of a 12 pixel tile leave a middle of 2 by 2 pixels. The corner
        // curve ends at 0.5 + 4 = 4.5, inside the insets, so the part between them holds only
        // straight edges and fill.
        m_tile.emplace(tile, KWEdgeInsets{5, 5, 5, 5});
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Draws once through the cached call and twice through the plain one. The targets stay
        // inside the 220 by 90 minimum: the second and third end at x = 212, and the third at y =
        // 86.
        m_tile->drawCachedInRect(painter, QRectF(4, 4, 60, 30));
        m_tile->drawInRect(painter, QRectF(72, 4, 140, 30));
        m_tile->drawInRect(painter, QRectF(4, 42, 208, 44));
    }

private:
    KWStretchableImage m_image;
    // Optional because the tile must be painted in the constructor's body before this can be
    // built. The constructor fills it in every case, so paintEvent uses it without a check.
    std::optional<KWStretchableImage> m_tile;
};

// Puts the widgets side by side, or one below the other, in a new container without a parent. The
// layout makes the widgets children of the container, and addSection later gives the container its
// own parent.
QWidget *row(std::initializer_list<QWidget *> widgets, Qt::Orientation orientation = Qt::Horizontal)
{
    auto *box = new QWidget;
    // The two layout classes do not convert to each other, so both branches are cast to their
    // common base for the conditional to compile.
    QBoxLayout *layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                                       : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The alignment keeps a widget at its own size instead of stretching it to fill its cell.
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Takes up the spare room at the end, so the samples stay packed at the start.
    layout->addStretch();
    return box;
}

// Makes a window class usable as a plain sample. Window needs a constructor taking a parent and
// window flags, and a setRoundedBackground taking a colour and a radius.
template <class Window>
Window *embeddedWindow(const QColor &color, qreal radius, const QString &text)
{
    // Qt::Widget asks for an ordinary widget instead of a separate window, so that row can place
    // it in its layout.
    auto *window = new Window(nullptr, Qt::Widget);
    window->setFixedSize(120, 70);
    window->setRoundedBackground(color, radius);
    auto *label = new QLabel(text, window);
    // The transparent background lets the window's own colour and rounded shape show behind the
    // text.
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setGeometry(10, 10, 100, 50);
    label->setWordWrap(true);
    return window;
}

} // namespace

KitGallery::KitGallery(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setSpacing(14);
    // The grid joins the outer layout before it is filled, so each section added later becomes a
    // child of the gallery at once.
    outer->addLayout(m_grid);
    outer->addStretch();
    QPalette look = palette();
    look.setColor(QPalette::Window, KWColorFromRGB(0xF2F3F5));
    setPalette(look);
    // A child widget does not fill its background by itself; without this the palette colour would
    // be missing when the gallery sits inside another widget.
    setAutoFillBackground(true);

    // Each call takes the next free cells, so moving one moves its sections and changes the order
    // of captions() and samples().
    addWindows();
    addStyleTable();
    addNavigation();
    addViews();
    addButtons();
    addTextInputs();
    addListsAndPopups();
}

void KitGallery::addSection(const QString &caption, QWidget *sample)
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(caption);
    title->setStyleSheet(QStringLiteral("color: #555; font-weight: bold;"));
    layout->addWidget(title);
    layout->addWidget(sample);
    layout->addStretch();
    // The index is read before the caption is appended, so it counts the sections already there.
    // The seventh section gets 6, which is row 6 / 4 = 1 and column 6 % 4 = 2.
    const int index = int(m_captions.size());
    m_grid->addWidget(section, index / kColumns, index % kColumns, Qt::AlignTop | Qt::AlignLeft);
    // Both lists grow together, so a caption and its sample share an index. The sample pointers
    // are only for lookup; the section owns the widget through its layout.
    m_captions.append(caption);
    m_samples.append(sample);
}

void KitGallery::addWindows()
{
    addSection(QStringLiteral("KWWindow, KWPanel"),
               row({embeddedWindow<KWWindow>(KWColorFromRGB(0x3F8AC0), 8, QStringLiteral("KWWindow radius 8")),
                    embeddedWindow<KWPanel>(KWColorFromRGB(0x7C92A6), 0, QStringLiteral("KWPanel square"))}));
    addSection(QStringLiteral("KXMoveableWindow, KXKeyNotMainWindow, KXCanBecomeMainPanel"),
               row({embeddedWindow<KXMoveableWindow>(KWColorFromRGBA(0x2A2A2A, 0.96f), 10,
                                                     QStringLiteral("Editor, 0x2A2A2A, radius 10")),
                    embeddedWindow<KXKeyNotMainWindow>(KWColorFromRGB(0x585D63), 3, QStringLiteral("Key not main")),
                    embeddedWindow<KXCanBecomeMainPanel>(KWColorFromRGB(0x058317), 6, QStringLiteral("Main panel"))}));
}

void KitGallery::addStyleTable()
{
    addSection(QStringLiteral("QVMacAttributesHelper"), new StyleSample);
}

void KitGallery::addNavigation()
{
    auto *holder = new QWidget;
    holder->setFixedSize(240, 90);
    // The stack belongs to the holder's lifetime: its controllers go with it.
    auto *nav = new KWNavigationController(QRect(0, 0, 240, 90));
    nav->setParent(holder);
    // The controller and its view are separate objects: the first parent settles the controller's
    // lifetime, this one makes the view appear inside the holder.
    nav->view()->setParent(holder);
    // Builds one page of the holder's size. The label is a child of the view, and the view goes to
    // a controller held by a shared pointer.
    const auto page = [](const QString &text, const QColor &color) {
        auto *view = new KWView(QRect(0, 0, 240, 90), true);
        view->setBackgroundColor(color);
        auto *label = new QLabel(text, view);
        label->setGeometry(10, 10, 220, 30);
        return std::make_shared<KWViewController>(view);
    };
    // The list runs from the root page to the page pushed on top of it.
    nav->setViewControllers({page(QStringLiteral("Root page"), KWColorFromRGB(0xFFFFFF)),
                             page(QStringLiteral("Pushed page (KWNavigationController)"), KWColorFromRGB(0xE8F1FA))});
    addSection(QStringLiteral("KWNavigationController, KWViewController"), holder);
}

void KitGallery::addViews()
{
    auto *gradient = new KWView(QRect(0, 0, 90, 60), false);
    // The rectangle passed to the constructor is only a starting geometry that a layout may
    // change; the fixed size holds once row has placed the view.
    gradient->setFixedSize(90, 60);
    gradient->setStartColor(KWColorFromRGB(0xFFFFFF));
    gradient->setEndColor(KWColorFromRGB(0xC4CAD2));
    gradient->setAngle(90);
    gradient->setBorderColor(KWColorFromRGB(0x8E969F));
    auto *readOnly = new KWView(QRect(0, 0, 90, 60), true);
    readOnly->setFixedSize(90, 60);
    readOnly->setBackgroundColor(KWColorFromRGB(0xFFFFFF));
    readOnly->setRoundCorner(true);
    readOnly->setDisableHeight(18);
    auto *mask = new KWMaskView(QRect(0, 0, 90, 60), false);
    mask->setFixedSize(90, 60);
    mask->setBackgroundColor(KWColorFromRGBA(0x000000, 0.3f));
    addSection(QStringLiteral("KWView (gradient, border; read-only band), KWMaskView"), row({gradient, readOnly, mask}));

    auto *flipped = new KWFlippedView;
    flipped->setFixedSize(110, 60);
    flipped->setBackgroundColor(KWColorFromRGB(0xFFFFFF));
    flipped->setBorderColor(KWColorFromRGB(0xA8B1BB));
    flipped->setBordered(true);
    flipped->setBorderedWithDashline(true);
    flipped->setCornerRadius(6);
    // A plain container without a layout, so the dashed lines keep the frames given here. The
    // vertical one runs from y = 32 to 58, below both horizontal ones and inside the 60 pixel
    // height.
    auto *lines = new QWidget;
    lines->setFixedSize(110, 60);
    QVDashLine::horizonLineWithFrame(QRect(5, 10, 100, 1), lines);
    QVDashLine::horizonLineWithFrame(QRect(5, 25, 100, 1), KWColorFromRGB(0x4B78AF), lines);
    QVDashLine::verticalLineWithFrame(QRect(55, 32, 1, 26), lines);
    addSection(QStringLiteral("KWFlippedView, QVDashLine"), row({flipped, lines}));

    addSection(QStringLiteral("KWStretchableImage"), new StretchSample);

    auto *scroll = new KWScrollView(QRect(0, 0, 200, 90), true);
    scroll->setFixedSize(200, 90);
    auto *content = new QLabel;
    // Eight lines of text need more than 90 pixels of height at usual font sizes, so there is
    // something to scroll.
    content->setText(QStringLiteral("KWScrollView: the scroller lies over\nthe right edge of the content.\n\n"
                                    "Line 4\nLine 5\nLine 6\nLine 7\nLine 8"));
    content->setMargin(4);
    content->setWordWrap(true);
    content->setStyleSheet(QStringLiteral("background: white;"));
    // The content follows the width of the visible area and wraps there, which is why the
    // horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    addSection(QStringLiteral("KWScrollView"), scroll);

    // The audio note bar idle (no note: a length of 0), and its progress slider part-way.
    auto *audioBar = new QVAudioPlayerBar;
    audioBar->setFixedSize(514, 30);
    auto *progress = new QVSlider;
    progress->setFixedSize(356, 21);
    // The range comes first: a Qt slider starts with 0 to 99 and would cut 400 down to 99. With 0
    // to 1000 the value stands at 40 percent.
    progress->setRange(0, 1000);
    progress->setValue(400);
    // Stacked, because side by side the two would need 514 + 8 + 356 = 878 pixels.
    addSection(QStringLiteral("QVAudioPlayerBar, QVSlider"), row({audioBar, progress}, Qt::Vertical));
}

void KitGallery::addButtons()
{
    auto *flat = new KWButton;
    flat->setFixedSize(90, 26);
    flat->setAttributedTitle(QStringLiteral("Start now"), QVMacAttributesHelper::noticeBtnAttribute());
    auto *image = new KWImageButton(QRect(0, 0, 100, 26));
    image->setFixedHeight(26);
    image->setBackgroundImageWithNamed(QStringLiteral("btn-process"));
    KWTextAttributes white = QVMacAttributesHelper::imageButtonTitleSelAttribute();
    image->setAttributedTitle(QStringLiteral("Process"), white);
    // Fitting comes after the background and the title are set, so that both can count. The
    // resulting width is then fixed, which stops the layout from changing it.
    image->widthToFit();
    image->setFixedWidth(image->width());
    auto *edit = new KWImageButton(QRect(0, 0, 80, 24));
    edit->setFixedHeight(24);
    edit->setDefaultBackgroundImage();
    edit->setImage(KWImage::imageNamed(QStringLiteral("icon-viewpage-move")));
    edit->setAttributedTitle(QStringLiteral("Edit"), QVMacAttributesHelper::imageButtonTitleOriAttribute());
    edit->widthToFit();
    edit->setFixedWidth(edit->width());
    addSection(QStringLiteral("KWButton, KWImageButton (KWImageButtonCell, KWBackgroundButtonCell)"),
               row({flat, image, edit}));

    auto *popUp = new KWPopUpButton;
    for (const char *title : {"8:00 AM", "9:00 AM", "10:00 AM"})
        popUp->addItemWithTitle(QString::fromLatin1(title));
    popUp->selectItemAtIndex(1);
    // The size is fitted once the items are in and one is selected, then frozen for the layout.
    popUp->sizeToFit();
    popUp->setFixedSize(popUp->size());
    auto *standard = new KWBackgroundPopUpButton;
    standard->addItems({QStringLiteral("Lunch 12:00"), QStringLiteral("Lunch 13:00")});
    standard->setThreePartBackgroundImages("btn-viewpage-edit-left-ori", "btn-viewpage-edit-mid-ori",
                                           "btn-viewpage-edit-right-ori");
    standard->setHighlightedThreePartBackgroundImages("btn-viewpage-edit-left-sel", "btn-viewpage-edit-mid-sel",
                                                      "btn-viewpage-edit-right-sel");
    standard->setFixedSize(120, 24);
    addSection(QStringLiteral("KWPopUpButton (KWPopUpButtonCell), KWBackgroundPopUpButton"), row({popUp, standard}));

    auto *hover = KXHoverButton::defaultButtonWithFrame(QRect(0, 0, 16, 16));
    hover->setImageName(QStringLiteral("btn-close"));
    hover->setFixedSize(16, 16);
    auto *handle = new QVDragButton(QRect(0, 0, 16, 16));
    handle->setFixedSize(16, 16);
    handle->setButtonCursor(QCursor(Qt::OpenHandCursor));
    addSection(QStringLiteral("KXHoverButton, QVDragButton"), row({hover, handle}));

    // The button takes ownership of the cell, and cell() hands it back as a more general type. The
    // static_cast below is unchecked, so it must name the same class that is created here; the
    // other two cell buttons follow the same pattern.
    auto *shifted = new KWCellButton(nullptr, std::make_unique<KWTitleShiftBackgroundButtonCell>());
    static_cast<KWTitleShiftBackgroundButtonCell *>(shifted->cell())
        ->setThreePartBackgroundImages("btn-process-left-ori", "btn-process-mid-ori", "btn-process-right-ori");
    static_cast<KWTitleShiftBackgroundButtonCell *>(shifted->cell())->setTitleXOffset(16);
    shifted->setAttributedTitle(QStringLiteral("Sign in with ID"), QVMacAttributesHelper::openIDBtnTitleAttribute());
    shifted->setFixedSize(210, 30);
    auto *disabled = new KWCellButton(nullptr, std::make_unique<KWDisabledTextColorButtonCell>());
    // Two titles are set, one for the disabled state and one for normal use. Disabling the button
    // below is what brings the first into play.
    static_cast<KWDisabledTextColorButtonCell *>(disabled->cell())
        ->setAttributedStringForDisabled(QStringLiteral("Sign in"), QVMacAttributesHelper::loginBtnDisabledTitleAttribute());
    disabled->setAttributedTitle(QStringLiteral("Sign in"), QVMacAttributesHelper::loginBtnTitleAttribute());
    disabled->setEnabled(false);
    disabled->setFixedSize(100, 30);
    disabled->setAutoFillBackground(true);
    // palette() gives read-only access, so a copy is changed and set back. Together with the
    // automatic fill it puts a blue ground behind the title.
    QPalette dark = disabled->palette();
    dark.setColor(QPalette::Button, KWColorFromRGB(0x3F8AC0));
    disabled->setPalette(dark);
    auto *yOffset = new KWCellButton(nullptr, std::make_unique<KWTitleYOffsetButtonCell>());
    static_cast<KWTitleYOffsetButtonCell *>(yOffset->cell())->setTitleYOffset(2);
    yOffset->setAttributedTitle(QStringLiteral("Show all"),
                                QVMacAttributesHelper::bottomToolbarButtonsShowOneOrAllTextAttribute());
    yOffset->setFixedSize(110, 30);
    addSection(QStringLiteral("KWTitleShiftBackgroundButtonCell, KWDisabledTextColorButtonCell, KWTitleYOffsetButtonCell"),
               row({shifted, disabled, yOffset}));
}
