/*
 * Tests the text styles handed out by QVMacAttributesHelper, and how they turn into rich text and
 * painted pixels. entries_data() pairs a helper call with an Expected row, and entries() compares
 * the two field by field. Further tests cover independent copies, optional colour arguments, the
 * whiteboard font and the fixed line height. shadowSide() leaves the helper aside: it builds its
 * own KWTextAttributes, paints one letter and looks for the shadow colour in the image. Shadow
 * offsets are written with y pointing up while Qt's y axis points down, which is why KWFlip takes
 * part in the check.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWFlip.h"
#include "QVMacAttributesHelper.h"

#include <QPainter>

// Needed so that QTest::addColumn() and QFETCH can carry this type through the test table. The
// macro has to stand at global scope, which is why Expected is registered after the unnamed
// namespace closes.
Q_DECLARE_METATYPE(KWTextAttributes)

namespace {

// One expected row of the table: what an entry holds, written as the design writes it.
struct Expected
{
    // The rows fill these members by position, so a new member belongs at the end; one put in the
    // middle would shift the values of existing rows. Trailing members that a row leaves out keep
    // the defaults given here.
    qreal fontSize = 0;   // 0: no font
    bool bold = false;
    std::optional<QColor> color;
    // No value means that no shadow is expected, and shadowOffset is then not compared.
    std::optional<QColor> shadowColor;
    QPointF shadowOffset{0, -1};
    // While this is false, the alignment, mode and line values of the row go unchecked, because
    // entries() reads them only when a paragraph style exists.
    bool hasParagraph = false;
    std::optional<Qt::Alignment> alignment;
    KWLineBreakMode mode = KWLineBreakMode::ByWordWrapping;
    qreal lineSpacing = 0;
    // Compared with both the minimum and the maximum line height, so one number stands for a fixed
    // height, and 0 expects both to be 0.
    qreal lineHeight = 0;
    bool underline = false;
    bool strike = false;
    // False accepts any cursor other than the pointing hand.
    bool hand = false;
    bool baseline = false;
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestQVMacAttributesHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<KWTextAttributes>("attributes");
        QTest::addColumn<Expected>("expected");
        using H = QVMacAttributesHelper;
        // Used as a text colour by one row and as a shadow colour by several others.
        const QColor white80 = KWColorFromRGBA(0xFFFFFF, 0.8f);
        QTest::newRow("sidebar title: tail") << H::leftMenuBoxTitleAttribute()
            << Expected{12, false, KWColorFromRGB(0x414347), KWColorFromRGBA(0xFFFFFF, 0.75f), {0, -1}, true, {},
                        KWLineBreakMode::ByTruncatingTail};
        QTest::newRow("selected count: named white, centred") << H::leftMenuTaskCountSelAttribute()
            << Expected{12, true, KWColorFFFFFF(), KWColorFromRGBA(0x000000, 0.3f), {0, -1}, true, Qt::AlignHCenter};
        QTest::newRow("group name: translucent black") << H::groupNameAttribute()
            << Expected{13, true, KWColorFromRGBA(0x000000, 0.5f), KWColorFromRGBA(0xFFFFFF, 0.6f), {0, -1}, true, {},
                        KWLineBreakMode::ByTruncatingTail};
        QTest::newRow("expand title: no paragraph") << H::leftMenuExpandBoxTitleAttribute()
            << Expected{12, true, KWColorFromRGB(0x7F868F), KWColorFromRGBA(0xFFFFFF, 0.75f)};
        QTest::newRow("estimated: centre and clip") << H::bottomToolbarEstimatedAttribute()
            << Expected{14, true, KWColorFromRGB(0x505050), KWColorFromRGBA(0xFFFFFF, 0.4f), {0, -1}, true,
                        Qt::AlignHCenter, KWLineBreakMode::ByClipping};
        QTest::newRow("nickname: char wrap") << H::sendToNicknameOriAttribute()
            << Expected{14, false, KWColorFromRGB(0x51514F), white80, {0, -1}, true, {}, KWLineBreakMode::ByCharWrapping};
        // The last two numbers are the line spacing, 5, and the line height, 17.
        // fixedLineHeightReachesTheRichText() follows the same pair into a block format, so the
        // two tests change together.
        QTest::newRow("subtask: fixed 17 point lines") << H::subtaskTitleAttribute()
            << Expected{14, false, KWColorFromRGB(0x222222), KWColorFromRGB(0xFFFFFF), {0, -1}, true, {},
                        KWLineBreakMode::ByWordWrapping, 5, 17};
        QTest::newRow("completed subtask: same lines, grey") << H::subtaskTitleCompletedAttribute()
            << Expected{14, false, KWColorFromRGB(0xAAAAAA), KWColorFromRGB(0xFFFFFF), {0, -1}, true, {},
                        KWLineBreakMode::ByWordWrapping, 5, 17};
        // No paragraph is expected here; the values between that false and the last true only fill
        // positions so that underline can be reached.
        QTest::newRow("add comment: underlined") << H::addCommentOriAttribute()
            << Expected{13, true, KWColorFromRGBA(0x000000, 0.5f), KWColorFromRGBA(0xFFFFFF, 0.7f), {0, -1}, false, {},
                        KWLineBreakMode::ByWordWrapping, 0, 0, true};
        // The leading 0 expects no font at all, so that the entry sets a colour and leaves the
        // rest alone.
        QTest::newRow("placeholder: colour only") << H::editWindowPlaceholderAttribute()
            << Expected{0, false, KWColorFromRGB(0xABB0B7)};
        // With everything else left at its default, this row also demands that colour, shadow and
        // paragraph style are absent.
        QTest::newRow("status label: font only") << H::statusListLabelAttribute() << Expected{12};
        QTest::newRow("daily subtitle: no colour") << H::dailyPlanSubtitleAttribute()
            << Expected{12, false, {}, KWColorFromRGBA(0xFFFFFF, 0.4f), {0, -1}, true, Qt::AlignHCenter,
                        KWLineBreakMode::ByClipping};
        // The last four flags are underline, strike, hand and baseline, in that order; only the
        // baseline shift is expected.
        QTest::newRow("edit button title: raised") << H::editWindowBtnTitleAttribute()
            << Expected{12, false, white80, {}, {0, -1}, true, Qt::AlignHCenter, KWLineBreakMode::ByWordWrapping, 0, 0,
                        false, false, false, true};
        QTest::newRow("notice content hover: underline and hand") << H::noticeContentHoverAttribute()
            << Expected{12, false, KWColorFromRGB(0x333333), white80, {0, -1}, true, {}, KWLineBreakMode::ByWordWrapping,
                        4, 0, true, false, true};
        QTest::newRow("deleted notice: struck through") << H::noticeDeleteContentAttribute()
            << Expected{12, false, KWColorFromRGB(0x666666), {}, {0, -1}, true, {}, KWLineBreakMode::ByWordWrapping, 0, 0,
                        false, true};
        QTest::newRow("deleted notice hover: strike, underline, hand") << H::noticeDeleteContentHoverAttribute()
            << Expected{12, false, KWColorFromRGB(0x666666), {}, {0, -1}, true, {}, KWLineBreakMode::ByWordWrapping, 0, 0,
                        true, true, true};
        QTest::newRow("notice title: hand without underline") << H::noticeTitleAttribute()
            << Expected{12, true, KWColorFromRGB(0x666666), white80, {0, -1}, true, {}, KWLineBreakMode::ByTruncatingTail,
                        0, 0, false, false, true};
        QTest::newRow("notice time: right") << H::noticeTimeAttribute()
            << Expected{12, false, KWColorFromRGB(0xB3BBC3), white80, {0, -1}, true, Qt::AlignRight};
        // The offset has the opposite sign to the other rows. shadowSide() shows what that means
        // on screen.
        QTest::newRow("provider sign-in: shadow above") << H::openIDBtnTitleAttribute()
            << Expected{16, true, KWColorFFFFFF(), KWColorFromRGBA(0x000000, 0.4f), {0, 1}, true, Qt::AlignHCenter};
        QTest::newRow("settings title: left, clip, spacing 12") << H::planAndReviewSettingsTitleAttribute()
            << Expected{14, true, KWColorFromRGB(0x3F8AC0), {}, {0, -1}, true, Qt::AlignLeft, KWLineBreakMode::ByClipping, 12};
        QTest::newRow("preferences: right, wrap, spacing 9") << H::preferencesAlignRightAttribute()
            << Expected{13, false, KWColorFromRGB(0x111111), KWColorFromRGBA(0xFFFFFF, 0.6f), {0, -1}, true,
                        Qt::AlignRight, KWLineBreakMode::ByWordWrapping, 9};
        // The flag picks between two paragraph styles: true clips a single line with spacing 0,
        // false wraps by word with spacing 5. Font, colour and shadow are the same in both.
        QTest::newRow("title, one line: clip") << H::titleAttribute(true)
            << Expected{14, false, KWColorFromRGB(0x111111), white80, {0, -1}, true, {}, KWLineBreakMode::ByClipping};
        QTest::newRow("title, wrapped: spacing 5") << H::titleAttribute(false)
            << Expected{14, false, KWColorFromRGB(0x111111), white80, {0, -1}, true, {}, KWLineBreakMode::ByWordWrapping, 5};
        QTest::newRow("sync failed") << H::syncFailedAttribute()
            << Expected{13, false, KWColorFromRGB(0xC70202), KWColorFromRGBA(0xFFFFFF, 0.4f)};
    }

    void entries()
    {
        QFETCH(KWTextAttributes, attributes);
        QFETCH(Expected, expected);
        // Presence is compared before the content. QCOMPARE leaves the function on a mismatch, so
        // a missing font is reported instead of being skipped by the if below.
        QCOMPARE(attributes.font.has_value(), expected.fontSize > 0);
        if (attributes.font) {
            QCOMPARE(qreal(attributes.font->pixelSize()), expected.fontSize);
            QCOMPARE(attributes.font->bold(), expected.bold);
        }
        QCOMPARE(attributes.foregroundColor, expected.color);
        // This check also guards the dereference of expected.shadowColor below: past this point
        // both sides have a shadow or neither has.
        QCOMPARE(attributes.shadow.has_value(), expected.shadowColor.has_value());
        if (attributes.shadow) {
            QCOMPARE(attributes.shadow->color, *expected.shadowColor);
            QCOMPARE(attributes.shadow->offset, expected.shadowOffset);
        }
        QCOMPARE(attributes.paragraphStyle.has_value(), expected.hasParagraph);
        if (attributes.paragraphStyle) {
            const KWParagraphStyle &style = *attributes.paragraphStyle;
            QCOMPARE(style.alignment, expected.alignment);
            QCOMPARE(style.lineBreakMode, expected.mode);
            QCOMPARE(style.lineSpacing, expected.lineSpacing);
            QCOMPARE(style.minimumLineHeight, expected.lineHeight);
            QCOMPARE(style.maximumLineHeight, expected.lineHeight);
        }
        QCOMPARE(attributes.underline, expected.underline);
        QCOMPARE(attributes.strikethrough, expected.strike);
        // The comparison is reduced to a bool, so a failure tells whether the hand was there but
        // not which cursor was found.
        QCOMPARE(attributes.cursor == Qt::PointingHandCursor, expected.hand);
        QCOMPARE(attributes.baselineOffset == 1.0, expected.baseline);
    }

    void callersGetTheirOwnCopy()
    {
        // This entry suits the test because its table row expects no colour and a line spacing of
        // 0. If the helper handed out shared state, the colour and the 20 written here would show
        // up in the second call.
        KWTextAttributes first = QVMacAttributesHelper::dailyPlanSubtitleAttribute();
        first.foregroundColor = KWColorFromRGB(0x123456);
        first.paragraphStyle->lineSpacing = 20;
        const KWTextAttributes second = QVMacAttributesHelper::dailyPlanSubtitleAttribute();
        QVERIFY(!second.foregroundColor);
        QCOMPARE(second.paragraphStyle->lineSpacing, 0.0);
    }

    void colourArguments_data()
    {
        QTest::addColumn<std::optional<QColor>>("given");
        QTest::addColumn<std::optional<QColor>>("kept");
        QTest::newRow("the caller's colour") << std::optional<QColor>(KWColorFromRGBA(0xE51111, 0.5f))
                                             << std::optional<QColor>(KWColorFromRGBA(0xE51111, 0.5f));
        QTest::newRow("none") << std::optional<QColor>() << std::optional<QColor>();
        // An optional that holds an invalid QColor must come out as no colour, just like an empty
        // optional.
        QTest::newRow("an invalid colour") << std::optional<QColor>(QColor()) << std::optional<QColor>();
    }

    void colourArguments()
    {
        QFETCH(std::optional<QColor>, given);
        QFETCH(std::optional<QColor>, kept);
        // The three helpers take the same kind of argument and have to treat it alike, so one
        // table serves them all.
        QCOMPARE(QVMacAttributesHelper::startAtAttributeWithColor(given).foregroundColor, kept);
        QCOMPARE(QVMacAttributesHelper::dueToAttributeWithColor(given).foregroundColor, kept);
        QCOMPARE(QVMacAttributesHelper::editWindowPriorityAttributeWithColor(given).foregroundColor, kept);
    }

    void whiteboardAlwaysHasAFont()
    {
        const KWTextAttributes attributes = QVMacAttributesHelper::collectionWhiteboardViewTextAttribute();
        QVERIFY(attributes.font);
        QCOMPARE(attributes.font->pixelSize(), 16);
        QCOMPARE(attributes.paragraphStyle->lineSpacing, 8.0);
    }

    void fixedLineHeightReachesTheRichText()
    {
        const QTextBlockFormat block = QVMacAttributesHelper::subtaskTitleAttribute().blockFormat();
        QCOMPARE(block.lineHeightType(), int(QTextBlockFormat::FixedHeight));
        // The fixed height takes in the line spacing: 17 for the line plus 5 between lines makes
        // 22. The top margin below stays 0, so the spacing is not added a second time above the
        // block.
        QCOMPARE(block.lineHeight(), 17.0 + 5.0);
        QCOMPARE(block.topMargin(), 0.0);
    }

    // The shadow is drawn one point below the text for (0, -1) and above it for (0, 1).
    void shadowSide_data()
    {
        QTest::addColumn<QPointF>("offset");
        // The sign of y in Qt's coordinates: 1 is further down the image, -1 further up.
        QTest::addColumn<int>("direction");
        QTest::newRow("below") << QPointF(0, -1) << 1;
        QTest::newRow("above") << QPointF(0, 1) << -1;
    }

    void shadowSide()
    {
        QFETCH(QPointF, offset);
        QFETCH(int, direction);
        // Checks the flip by itself first: (0, -1) must become y = 1. If the painted result fails
        // afterwards, the conversion is not the cause.
        QCOMPARE(KWFlip::offset(offset).y(), qreal(direction));
        KWTextAttributes attributes;
        attributes.font = QFont(QStringLiteral("DejaVu Sans"));
        // A fixed pixel size keeps the letter independent of screen resolution and well inside the
        // 40 by 40 image.
        attributes.font->setPixelSize(20);
        attributes.foregroundColor = KWColorFromRGB(0x000000);
        // Pure red against black text and a white ground lets the pixel scan below tell shadow,
        // text and background apart.
        attributes.shadow = KWShadow{KWColorFromRGB(0xFF0000), offset};
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A lowercase l is one vertical stroke, so a shadow moved by one point is covered by the
        // text except at one end.
        attributes.draw(painter, QRectF(0, 0, 40, 40), QStringLiteral("l"));
        // Painting is finished before the pixels are read.
        painter.end();
        // The red rows of the vertical stroke stick out on the shadow's side only.
        int firstRed = -1, lastRed = -1, firstBlack = -1, lastBlack = -1;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QColor c = image.pixelColor(x, y);
                // White fails both tests because its green is 255, and a grey edge pixel such as
                // (128, 128, 128) fails them too, so soft edges are not counted. Rows are visited
                // from top to bottom, so the first hit is the top row of a colour and the last hit
                // its bottom row.
                if (c.red() > 200 && c.green() < 60) {
                    lastRed = y;
                    if (firstRed < 0)
                        firstRed = y;
                } else if (c.red() < 60 && c.green() < 60) {
                    lastBlack = y;
                    if (firstBlack < 0)
                        firstBlack = y;
                }
            }
        }
        // Both colours must have been found. With one still at -1, a comparison below could pass
        // without a shadow or without text.
        QVERIFY(firstRed >= 0 && firstBlack >= 0);
        if (direction > 0)
            QVERIFY(lastRed > lastBlack);
        else
            QVERIFY(firstRed < firstBlack);
    }
};

// The moc file included next holds the meta-object code for the Q_OBJECT class above. It has to
// follow the class, since the class is defined in this source file and not in a header.
QUORVA_TEST_MAIN(TestQVMacAttributesHelper)
#include "tst_QVMacAttributesHelper_widgets.moc"
