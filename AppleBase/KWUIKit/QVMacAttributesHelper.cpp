/*
 * Builds the text styles of the application's views, one method for each kind of text. A method
 * puts its font, colour, shadow and paragraph style together with the small helpers and passes
 * them to entry(), which returns a new KWTextAttributes by value, so a caller may change its copy
 * freely. A part given as none stays unset in the result. Many styles come in pairs for a plain
 * and a selected, hovered or disabled state; where a pair shares font and paragraph style,
 * switching the state recolours or decorates the text without moving it.
 */
#include "QVMacAttributesHelper.h"

#include "KWColor.h"
#include "KWFont.h"

#include <QFontDatabase>

namespace {

// The y offset counts upwards: the default of -1 puts the shadow just below the text, which gives
// light shadows an engraved look.
KWShadow shadow(const QColor &color, const QPointF &offset = QPointF(0, -1))
{
    return KWShadow{color, offset};
}

// Turns an invalid QColor into an unset one, so that a caller's default-constructed QColor() and a
// missing colour end the same way: the entry carries no foreground colour instead of a set but
// unusable one.
std::optional<QColor> validColor(const std::optional<QColor> &color)
{
    if (color && color->isValid())
        return color;
    return std::nullopt;
}

// These short names, like the helper functions, are found from the methods below only as long as
// the class has no member of the same name; a member called font or none would hide them there.
constexpr std::nullopt_t none = std::nullopt;
constexpr KWLineBreakMode Wrap = KWLineBreakMode::ByWordWrapping;
constexpr KWLineBreakMode CharWrap = KWLineBreakMode::ByCharWrapping;
constexpr KWLineBreakMode Clip = KWLineBreakMode::ByClipping;
constexpr KWLineBreakMode Tail = KWLineBreakMode::ByTruncatingTail;

// Bits to be combined with |, which makes an int of them: Underline | Strikethrough | Hand is 1 +
// 2 + 4 = 7. Another extra needs a bit of its own, the next being 16, and a line in entry() that
// reads it.
enum Extra { Underline = 1, Strikethrough = 2, Hand = 4, RaisedBaseline = 8 };

QColor rgb(quint64 value)
{
    return KWColorFromRGB(value);
}

// The alpha runs from 0 to 1, so 0.80f lets a fifth of the background through.
QColor rgba(quint64 value, float alpha)
{
    return KWColorFromRGBA(value, alpha);
}

QFont font(qreal size)
{
    return KWFont::systemFontOfSize(size);
}

QFont bold(qreal size)
{
    return KWFont::boldSystemFontOfSize(size);
}

// A new paragraph style (or a copy of the default one) with the properties an entry changes; a
// line height fixes both the minimum and the maximum, and such entries start with no spacing
// before the paragraph.
KWParagraphStyle paragraph(std::optional<Qt::Alignment> alignment, KWLineBreakMode mode, qreal lineSpacing = 0,
                           qreal lineHeight = 0, bool copiedFromDefault = false)
{
    KWParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = mode;
    style.lineSpacing = lineSpacing;
    style.minimumLineHeight = lineHeight;
    style.maximumLineHeight = lineHeight;
    style.paragraphSpacingBefore = 0;
    // Only recorded here; the properties above come out the same whether it is set or not. Being
    // the last parameter, it forces callers to spell out the spacing and line height before it, as
    // in paragraph(none, Wrap, 4, 0, true).
    style.copiedFromDefault = copiedFromDefault;
    return style;
}

// The parameters font, shadow and paragraph hide the helper functions of the same names in this
// body, so the helpers can be called only in the arguments. The optionals are taken by value and
// moved into the result.
KWTextAttributes entry(std::optional<QFont> font, std::optional<QColor> color, std::optional<KWShadow> shadow,
                       std::optional<KWParagraphStyle> paragraph, int extras = 0)
{
    KWTextAttributes attributes;
    attributes.font = std::move(font);
    attributes.foregroundColor = std::move(color);
    attributes.shadow = std::move(shadow);
    attributes.paragraphStyle = std::move(paragraph);
    attributes.underline = extras & Underline;
    attributes.strikethrough = extras & Strikethrough;
    // Cursor and baseline offset are touched only when asked for; otherwise they keep the defaults
    // of KWTextAttributes.
    if (extras & Hand)
        attributes.cursor = Qt::PointingHandCursor;
    if (extras & RaisedBaseline)
        attributes.baselineOffset = 1.0;
    return attributes;
}

} // namespace

// One line is cut off at the edge without an ellipsis and needs no line spacing; the full title
// wraps at words with 5 between its lines.
KWTextAttributes QVMacAttributesHelper::titleAttribute(bool oneLine)
{
    return entry(font(14), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.80f)),
                 oneLine ? paragraph(none, Clip) : paragraph(none, Wrap, 5));
}

// Without a usable colour the entry has no foreground colour at all, and no default is put in its
// place. The same goes for the next two methods.
KWTextAttributes QVMacAttributesHelper::startAtAttributeWithColor(const std::optional<QColor> &color)
{
    return entry(font(12), validColor(color), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

KWTextAttributes QVMacAttributesHelper::dueToAttributeWithColor(const std::optional<QColor> &color)
{
    return entry(font(12), validColor(color), shadow(KWColorFFFFFF()), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::editWindowPriorityAttributeWithColor(const std::optional<QColor> &color)
{
    return entry(font(13), validColor(color), none, none);
}

KWTextAttributes QVMacAttributesHelper::collectionWhiteboardViewTextAttribute()
{
    QFont whiteboard = font(16);
    const QString family = QStringLiteral("Comic Sans MS");
    // Checked first because setFamily() also accepts a family that is not installed, and font
    // matching would then pick a substitute unasked. Either way the size stays 16; without the
    // family the system font is kept and given a cursive hint.
    if (QFontDatabase::families().contains(family))
        whiteboard.setFamily(family);
    else
        whiteboard.setStyleHint(QFont::Cursive);
    return entry(whiteboard, rgb(0x788190), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignHCenter, Wrap, 8));
}

KWTextAttributes QVMacAttributesHelper::leftMenuBoxTitleAttribute()
{
    return entry(font(12), rgb(0x414347), shadow(rgba(0xFFFFFF, 0.75f)), paragraph(none, Tail));
}

// Repeats the font and truncation of the plain title, so selecting a row does not shift its text.
// White text takes a dark shadow here, where the dark text has a light one; the other selected
// styles below follow the same scheme.
KWTextAttributes QVMacAttributesHelper::leftMenuBoxTitleSelAttribute()
{
    return entry(font(12), rgb(0xFFFFFF), shadow(rgba(0x000000, 0.30f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::leftMenuTaskCountAttribute()
{
    return entry(bold(12), rgb(0x95A1AE), shadow(rgba(0xFFFFFF, 0.50f)), paragraph(Qt::AlignHCenter, Wrap));
}

// Differs from the plain count in its colour alone; the three count styles share bold 12 and
// centring, so a number keeps its place when its state changes.
KWTextAttributes QVMacAttributesHelper::leftMenuTaskCountDueAttribute()
{
    return entry(bold(12), rgb(0xBD5E5E), shadow(rgba(0xFFFFFF, 0.50f)), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::leftMenuTaskCountSelAttribute()
{
    return entry(bold(12), KWColorFFFFFF(), shadow(rgba(0x000000, 0.30f)), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::leftMenuExpandBoxTitleAttribute()
{
    return entry(bold(12), rgb(0x7F868F), shadow(rgba(0xFFFFFF, 0.75f)), none);
}

// The selected form sets a paragraph style with an ellipsis at the end, which the plain form
// leaves unset; the font is bold 12 in both.
KWTextAttributes QVMacAttributesHelper::leftMenuExpandBoxSelTitleAttribute()
{
    return entry(bold(12), rgb(0xFFFFFF), shadow(rgba(0x000000, 0.30f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::leftMenuGroupTitleAttribute()
{
    return entry(bold(12), rgb(0xA1A8B2), shadow(rgba(0xFFFFFF, 0.75f)), none);
}

KWTextAttributes QVMacAttributesHelper::windowTopTaskCountAttribute()
{
    return entry(font(12), rgb(0x7A8086), shadow(rgba(0xFFFFFF, 0.40f)), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::bottomToolbarButtonsTextAttrbiute()
{
    return entry(bold(14), rgb(0x647B8D), shadow(rgba(0xFFFFFF, 0.60f)), none);
}

// Shares its font and paragraph style with the selected form below, so the label keeps its place
// when the state switches.
KWTextAttributes QVMacAttributesHelper::bottomToolbarButtonsShowOneOrAllTextAttribute()
{
    return entry(bold(14), rgb(0x9CA4AB), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::bottomToolbarButtonsShowOneOrAllSelTextAttribute()
{
    return entry(bold(14), rgb(0xFFFFFF), shadow(rgba(0x000000, 0.30f)), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::bottomToolbarEstimatedAttribute()
{
    return entry(bold(14), rgb(0x505050), shadow(rgba(0xFFFFFF, 0.40f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::noticeBadgeAttribute()
{
    return entry(font(11), KWColorFFFFFF(), shadow(rgba(0x000000, 0.20f)), paragraph(Qt::AlignHCenter, Wrap));
}

// Black at half opacity rather than a fixed grey, so the name takes on some of the background. The
// item count below has the same size, shadow and truncation, and differs in weight and colour.
KWTextAttributes QVMacAttributesHelper::groupNameAttribute()
{
    return entry(bold(13), rgba(0x000000, 0.50f), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::groupNameItemCountAttribute()
{
    return entry(font(13), rgb(0xAAAAA9), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::taskProjectContextAttribute()
{
    return entry(font(12), rgb(0xA6B4BF), shadow(KWColorFFFFFF()), paragraph(none, Tail));
}

// Differs from taskProjectContextAttribute() in colour only.
KWTextAttributes QVMacAttributesHelper::projectContextAttribute()
{
    return entry(font(12), rgb(0x7C92A6), shadow(KWColorFFFFFF()), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::taskCountInProjectBarAttribute()
{
    return entry(font(12), rgb(0x8C98A2), shadow(KWColorFFFFFF()), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::sentAttribute()
{
    return entry(bold(11), KWColorFFFFFF(), shadow(rgba(0x000000, 0.10f)), none);
}

KWTextAttributes QVMacAttributesHelper::inboxGuideAttribute()
{
    return entry(bold(12), rgb(0x84888B), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Clip));
}

KWTextAttributes QVMacAttributesHelper::inboxGuideTipAttribute()
{
    return entry(font(11), rgb(0x949799), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Clip));
}

// Sets nothing but the font: colour, shadow and paragraph style are all unset, so whoever draws
// the label has to bring the colour.
KWTextAttributes QVMacAttributesHelper::statusListLabelAttribute()
{
    return entry(font(12), none, none, none);
}

KWTextAttributes QVMacAttributesHelper::statusListBtnAttribute()
{
    return entry(font(12), rgb(0x4098E5), none, none);
}

// Breaks lines between any two characters, unlike the word wrapping used elsewhere, so a long name
// without spaces still fills its lines. The selected form has to keep the same mode, or the lines
// would break differently on selection.
KWTextAttributes QVMacAttributesHelper::sendToNicknameOriAttribute()
{
    return entry(font(14), rgb(0x51514F), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, CharWrap));
}

KWTextAttributes QVMacAttributesHelper::sendToNicknameSelAttribute()
{
    return entry(font(14), rgb(0xFFFFFF), shadow(rgba(0x000000, 0.20f)), paragraph(none, CharWrap));
}

KWTextAttributes QVMacAttributesHelper::sendToLinkAttribute()
{
    return entry(font(14), rgb(0x4096E3), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

KWTextAttributes QVMacAttributesHelper::sendViewAutoCompleteAttribute()
{
    return entry(font(13), rgb(0x808080), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

// Has the same values as projectContextAttribute(), but as an entry of its own: a change to one
// does not reach the other.
KWTextAttributes QVMacAttributesHelper::taskDetailViewAttributesTextAttribute()
{
    return entry(font(12), rgb(0x7C92A6), shadow(KWColorFFFFFF()), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::taskDetailViewTagAttribute()
{
    return entry(font(12), rgb(0xFFFFFF), shadow(rgba(0x000000, 0.16f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::imageButtonTitleOriAttribute()
{
    return entry(bold(14), rgb(0x51514F), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

KWTextAttributes QVMacAttributesHelper::imageButtonTitleSelAttribute()
{
    return entry(bold(14), rgb(0xFFFFFF), shadow(rgba(0x000000, 0.30f)), none);
}

// Underlined in both states; selecting it only swaps half-transparent black for an opaque grey.
KWTextAttributes QVMacAttributesHelper::addCommentOriAttribute()
{
    return entry(bold(13), rgba(0x000000, 0.50f), shadow(rgba(0xFFFFFF, 0.70f)), none, Underline);
}

KWTextAttributes QVMacAttributesHelper::addCommentSelAttribute()
{
    return entry(bold(13), rgb(0x6B6B6A), shadow(rgba(0xFFFFFF, 0.70f)), none, Underline);
}

// The 5 is the space between lines and the 17 the fixed height of each, so lines follow each other
// at 22 whatever the font's natural height. Only this style and the completed one fix the height;
// they must stay equal, or a title would change its height when its subtask is completed.
KWTextAttributes QVMacAttributesHelper::subtaskTitleAttribute()
{
    return entry(font(14), rgb(0x222222), shadow(rgb(0xFFFFFF)), paragraph(none, Wrap, 5, 17));
}

// Completion shows in the paler colour alone; no strikethrough is set.
KWTextAttributes QVMacAttributesHelper::subtaskTitleCompletedAttribute()
{
    return entry(font(14), rgb(0xAAAAAA), shadow(rgb(0xFFFFFF)), paragraph(none, Wrap, 5, 17));
}

// A smaller form of the subtask title: size 13 instead of 14, no shadow, spacing 4, and no fixed
// line height. Its completed form again changes only the colour.
KWTextAttributes QVMacAttributesHelper::popoverSubtaskTitleAttribute()
{
    return entry(font(13), rgb(0x111111), none, paragraph(none, Wrap, 4));
}

KWTextAttributes QVMacAttributesHelper::popoverSubtaskTitleCompletedAttribute()
{
    return entry(font(13), rgb(0xAAAAAA), none, paragraph(none, Wrap, 4));
}

KWTextAttributes QVMacAttributesHelper::commentViewTimeAttribute()
{
    return entry(font(12), rgb(0xB6B6B6), shadow(KWColorFFFFFF()), none);
}

KWTextAttributes QVMacAttributesHelper::commentViewUserinfoAttribute()
{
    return entry(bold(14), rgb(0x333333), shadow(KWColorFFFFFF()), none);
}

KWTextAttributes QVMacAttributesHelper::commentViewPostAttribute()
{
    return entry(font(12), rgb(0x333333), shadow(KWColorFFFFFF()), none);
}

// The wide spacing of 12 sets the lines apart like the rows of a list.
KWTextAttributes QVMacAttributesHelper::popoverRemindersAttribute()
{
    return entry(font(12), rgb(0x111111), shadow(rgb(0xFFFFFF)), paragraph(none, Wrap, 12));
}

KWTextAttributes QVMacAttributesHelper::audioTotalTimeAttribute()
{
    return entry(font(12), rgb(0x94999F), shadow(rgba(0xFFFFFF, 0.60f)), none);
}

// Darker than the total time, and otherwise equal to it.
KWTextAttributes QVMacAttributesHelper::audioLeftTimeAttribute()
{
    return entry(font(12), rgb(0x585D63), shadow(rgba(0xFFFFFF, 0.60f)), none);
}

// The one entry without a font. Text measured or drawn with it needs a font from elsewhere,
// whereas loginWindowPlaceholderAttribute() brings its own.
KWTextAttributes QVMacAttributesHelper::editWindowPlaceholderAttribute()
{
    return entry(none, rgb(0xABB0B7), none, none);
}

KWTextAttributes QVMacAttributesHelper::editWindowShowMoreBtnAttribute()
{
    return entry(font(12), rgba(0xFFFFFF, 0.80f), none, none);
}

KWTextAttributes QVMacAttributesHelper::editWindowAutoCompleteBtnAttribute()
{
    return entry(font(12), rgb(0xD1D3D7), none, none);
}

// The only style with a raised baseline: RaisedBaseline sets the offset to 1.0.
KWTextAttributes QVMacAttributesHelper::editWindowBtnTitleAttribute()
{
    return entry(font(12), rgba(0xFFFFFF, 0.80f), none, paragraph(Qt::AlignHCenter, Wrap), RaisedBaseline);
}

KWTextAttributes QVMacAttributesHelper::noticeContactAttribute()
{
    return entry(bold(12), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::noticeTimeAttribute()
{
    return entry(font(12), rgb(0xB3BBC3), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignRight, Wrap));
}

KWTextAttributes QVMacAttributesHelper::noticeApplyAttribute()
{
    return entry(font(12), rgb(0x4792CA), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

// The 0 stands for no fixed line height and is there only to reach the last argument.
KWTextAttributes QVMacAttributesHelper::noticeContentAttribute()
{
    return entry(font(12), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Wrap, 4, 0, true));
}

// Keeps font, spacing and wrapping of the plain form, so the text does not reflow under the
// pointer; the underline and the hand cursor are the only additions.
KWTextAttributes QVMacAttributesHelper::noticeContentHoverAttribute()
{
    return entry(font(12), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Wrap, 4, 0, true),
                 Underline | Hand);
}

// Differs from the ordinary content in having no shadow and no line spacing, besides the
// strikethrough, so the two are not interchangeable in a height computed beforehand.
KWTextAttributes QVMacAttributesHelper::noticeDeleteContentAttribute()
{
    return entry(font(12), rgb(0x666666), none, paragraph(none, Wrap, 0, 0, true), Strikethrough);
}

// The extras here replace those of the plain form, they are not added to them: Strikethrough has
// to be repeated, or the line through the text would vanish on hover.
KWTextAttributes QVMacAttributesHelper::noticeDeleteContentHoverAttribute()
{
    return entry(font(12), rgb(0x666666), none, paragraph(none, Wrap, 0, 0, true), Underline | Strikethrough | Hand);
}

// Asks for the hand cursor already in its plain form, while the notice contents do so only on
// hover; hovering adds just the underline.
KWTextAttributes QVMacAttributesHelper::noticeTitleAttribute()
{
    return entry(bold(12), rgb(0x666666), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Tail), Hand);
}

KWTextAttributes QVMacAttributesHelper::noticeTitleHoverAttribute()
{
    return entry(bold(12), rgb(0x666666), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Tail), Underline | Hand);
}

// Has the same values as noticeContactAttribute(), and no hand cursor, unlike
// noticeTitleAttribute().
KWTextAttributes QVMacAttributesHelper::noticeSystemTitleAttribute()
{
    return entry(bold(12), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(none, Tail));
}

KWTextAttributes QVMacAttributesHelper::noticeBtnAttribute()
{
    return entry(bold(12), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::noticeReminderPrefixAttribute()
{
    return entry(font(12), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

// Prefix and title differ in weight only, so the two can run on in one line of text.
KWTextAttributes QVMacAttributesHelper::noticeReminderTitleAttribute()
{
    return entry(bold(12), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

KWTextAttributes QVMacAttributesHelper::noticeTaskTitleAttribute()
{
    return entry(font(12), rgb(0x666666), none, paragraph(none, Tail, 0, 0, true));
}

KWTextAttributes QVMacAttributesHelper::noticeEmptyLabelAttribute()
{
    return entry(font(14), rgb(0x888888), none, none);
}

KWTextAttributes QVMacAttributesHelper::loginBtnTitleAttribute()
{
    return entry(font(18), KWColorFFFFFF(), none, paragraph(Qt::AlignHCenter, Wrap));
}

// The enabled title at 40 percent opacity, so it fades into whatever colour the button has.
KWTextAttributes QVMacAttributesHelper::loginBtnDisabledTitleAttribute()
{
    return entry(font(18), rgba(0xFFFFFF, 0.40f), none, paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::openIDBtnTitleAttribute()
{
    // The one shadow above the text.
    return entry(bold(16), KWColorFFFFFF(), shadow(rgba(0x000000, 0.40f), QPointF(0, 1)),
                 paragraph(Qt::AlignHCenter, Wrap));
}

KWTextAttributes QVMacAttributesHelper::loginWindowPlaceholderAttribute()
{
    return entry(font(14), rgb(0xA2A8AC), none, none);
}

KWTextAttributes QVMacAttributesHelper::serverLabelAttribute()
{
    return entry(font(14), rgb(0x333333), shadow(rgba(0xFFFFFF, 0.80f)), none);
}

KWTextAttributes QVMacAttributesHelper::dailyPlanTitleAttribute()
{
    return entry(bold(14), rgb(0x404040), shadow(rgba(0xFFFFFF, 0.40f)), paragraph(Qt::AlignHCenter, Clip));
}

// Leaves the colour unset, so the caller has to add one where the subtitle needs it.
KWTextAttributes QVMacAttributesHelper::dailyPlanSubtitleAttribute()
{
    return entry(font(12), none, shadow(rgba(0xFFFFFF, 0.40f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPlanTopBarButtonTitleAttribute()
{
    return entry(bold(14), rgb(0x666565), shadow(rgba(0xFFFFFF, 0.40f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPlanTimePermitsButtonTitleAttribute()
{
    return entry(bold(14), rgb(0x333333), none, paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPlanTodayTitleAttribute()
{
    return entry(bold(16), rgb(0x868585), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPlanEstimiatedTimeTitleAttribute()
{
    return entry(font(14), rgb(0x9B9A99), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPlanAlertTitleAttributes()
{
    return entry(font(14), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip));
}

// Equal in every value to the alert title above; the style after it differs only in its lighter
// grey.
KWTextAttributes QVMacAttributesHelper::dailyPlanAlertStartNowAttributs()
{
    return entry(font(14), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPlanAlertNoMorePromptAttributs()
{
    return entry(font(14), rgb(0x666666), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::dailyPerformanceTipAttribute()
{
    return entry(bold(12), rgb(0x939291), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignRight, Clip));
}

// Keeps the alignment and clipping of the plain tip but is not bold, so the same words come out
// with another width.
KWTextAttributes QVMacAttributesHelper::dailyPerformanceErrorTipAttribute()
{
    return entry(font(12), rgb(0xE51111), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignRight, Clip));
}

// The left alignment is set outright here, not left unset as in the entries with none. With
// clipping, the spacing of 12 counts only when the text holds line breaks of its own.
KWTextAttributes QVMacAttributesHelper::planAndReviewSettingsTitleAttribute()
{
    return entry(bold(14), rgb(0x3F8AC0), none, paragraph(Qt::AlignLeft, Clip, 12));
}

KWTextAttributes QVMacAttributesHelper::planAndReviewSettingsSubtitleAttribute()
{
    return entry(bold(13), rgb(0x3F8AC0), none, paragraph(Qt::AlignLeft, Clip, 12));
}

// Right-aligned, so that names of different lengths end at the same edge.
KWTextAttributes QVMacAttributesHelper::planAndReviewSettingsFieldNameAttribute()
{
    return entry(font(13), rgb(0x051615), none, paragraph(Qt::AlignRight, Clip));
}

KWTextAttributes QVMacAttributesHelper::planAndReviewSettingsCheckButtonTitleAttribute()
{
    return entry(font(14), rgb(0x051615), none, paragraph(Qt::AlignLeft, Clip));
}

// The three preferences styles differ in alignment only; a change to font, colour or the spacing
// of 9 belongs in all of them, or texts side by side would no longer match line by line.
KWTextAttributes QVMacAttributesHelper::preferencesAlignCenterAttribute()
{
    return entry(font(13), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Wrap, 9));
}

KWTextAttributes QVMacAttributesHelper::preferencesAlignRightAttribute()
{
    return entry(font(13), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignRight, Wrap, 9));
}

KWTextAttributes QVMacAttributesHelper::preferencesAlignLeftAttribute()
{
    return entry(font(13), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignLeft, Wrap, 9));
}

// Underlined in both states but without Hand, so the entry sets no cursor; only the colour darkens
// on selection.
KWTextAttributes QVMacAttributesHelper::preferencesAvatarTipOriAttribute()
{
    return entry(font(12), rgb(0x5C5C5C), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip), Underline);
}

KWTextAttributes QVMacAttributesHelper::preferencesAvatarTipSelAttribute()
{
    return entry(font(12), rgb(0x111111), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip), Underline);
}

KWTextAttributes QVMacAttributesHelper::preferencesPlanReviewTimeAttribute()
{
    return entry(font(13), rgb(0x4B78AF), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip));
}

// The disabled state changes the colour alone, so the time stays where it was.
KWTextAttributes QVMacAttributesHelper::preferencesPlanReviewTimeDisableAttribute()
{
    return entry(font(13), rgb(0x888888), shadow(rgba(0xFFFFFF, 0.60f)), paragraph(Qt::AlignHCenter, Clip));
}

KWTextAttributes QVMacAttributesHelper::preferencesGuideThemesTipDetailAttribute()
{
    return entry(font(12), rgb(0x555555), shadow(rgba(0xFFFFFF, 0.90f)), paragraph(Qt::AlignLeft, Clip, 9));
}

KWTextAttributes QVMacAttributesHelper::preferencesImportButtonAttribute()
{
    return entry(font(13), rgba(0x000000, 0.80f), shadow(rgba(0xFFFFFF, 0.80f)), paragraph(Qt::AlignHCenter, Wrap));
}

// Success and failure share everything but the colour, so one can take the other's place without a
// new layout of the font.
KWTextAttributes QVMacAttributesHelper::syncSuccessAttribute()
{
    return entry(font(13), rgb(0x058317), shadow(rgba(0xFFFFFF, 0.40f)), none);
}

KWTextAttributes QVMacAttributesHelper::syncFailedAttribute()
{
    return entry(font(13), rgb(0xC70202), shadow(rgba(0xFFFFFF, 0.40f)), none);
}
