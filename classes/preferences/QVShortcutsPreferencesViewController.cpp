/*
 * Shows three recorder fields for the hot keys above two groups of fixed shortcuts, and switches
 * the hot keys off and on around a recording. Captions, fields, key texts and hot key types are
 * matched by position alone, so their orders must agree. unregistHotKey drops the registered keys
 * and can watch the window; when that window is deactivated, closed or hidden, the event filter
 * calls registHotKey, which loads the stored keys into the fields and has each field save itself.
 */
#include "QVShortcutsPreferencesViewController.h"

#include "KeyShortCutTextField.h"
#include "KWImage.h"
#include "QVHotKeyManager.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace {
constexpr int captionX = 20, captionWidth = 180, controlX = 210, controlWidth = 160, rowHeight = 22, rowStep = 30;
constexpr int topMargin = 24, dividerGap = 24, bottomMargin = 24;
// The captions after these 3 + 7 form the last group, so its length follows from captionKeys.
constexpr int hotKeyCount = 3, boxCount = 7;

// The first three captions belong to the recorder fields, and caption i after them to
// fixedKeyTexts entry i - 3: the edit caption is 12 and its Ctrl+E is entry 9. A caption added
// here needs a text at the matching place, or layOut reads past the end of the texts.
const char *const captionKeys[] = {
    lskey_open_quorva_with_colon, lskey_smart_add_with_colon, lskey_add_from_clipboard_with_colon,
    lskey_inbox_with_colon, lskey_today_with_colon, lskey_next_with_colon, lskey_tomorrow_with_colon,
    lskey_scheduled_with_colon, lskey_someday_with_colon, lskey_waiting_for_with_colon,
    lskey_add_task_with_colon, lskey_save_task_with_colon, lskey_edit_task_with_colon, lskey_view_task_with_colon,
    lskey_delete_task_with_colon, lskey_close_window_with_colon, lskey_manual_sync_with_colon};

// An attribute that is not set leaves the label's default. The style gives only the horizontal
// alignment; vertical centring is added so that captions and key texts line up in a row.
QLabel *plainLabel(QWidget *parent, const QString &text, const KWTextAttributes &attributes)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (attributes.font)
        label->setFont(*attributes.font);
    if (attributes.foregroundColor) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *attributes.foregroundColor);
        label->setPalette(palette);
    }
    if (attributes.paragraphStyle && attributes.paragraphStyle->alignment)
        label->setAlignment(*attributes.paragraphStyle->alignment | Qt::AlignVCenter);
    return label;
}
} // namespace

QVShortcutsPreferencesViewController::QVShortcutsPreferencesViewController()
{
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("QVShortcutsPreferencesViewController"));
    const KWTextAttributes right = QVMacAttributesHelper::preferencesAlignRightAttribute();
    const KWTextAttributes left = QVMacAttributesHelper::preferencesAlignLeftAttribute();
    for (const char *key : captionKeys) {
        QLabel *caption = plainLabel(pane, QVLocalizedString(key), right);
        caption->setObjectName(QString::fromLatin1(key));
        m_captions.append(caption);
    }
    // The pane owns the fields and no pointer is kept; recorderFields finds them again, in this
    // order of creation.
    for (int i = 0; i < hotKeyCount; ++i)
        new KeyShortCutTextField(pane);
    for (const QString &text : fixedKeyTexts())
        m_keyTexts.append(plainLabel(pane, text, left));
    for (int i = 0; i < 2; ++i) {
        auto *divider = new QLabel(pane);
        divider->setPixmap(KWImage::imageNamed(QStringLiteral("divider-preferences")));
        divider->resize(dividerWidth, 2);
        m_dividers.append(divider);
    }
    layOut();
    // With nullptr no field is skipped, so this first call gives each field its controller, its
    // type and its stored key.
    registHotKey(nullptr);
}

QVShortcutsPreferencesViewController::~QVShortcutsPreferencesViewController()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

const QStringList &QVShortcutsPreferencesViewController::fixedKeyTexts()
{
    // What the main window and the task list answer: Ctrl+1..7 pick the boxes in sidebar order;
    // Return in a list's input line adds and in an editor's title saves; Ctrl+E edits, Space views
    // and Delete deletes the selected task; Ctrl+W closes the window; Ctrl+R syncs.
    static const QStringList texts{QStringLiteral("Ctrl+1"), QStringLiteral("Ctrl+2"), QStringLiteral("Ctrl+3"),
                                   QStringLiteral("Ctrl+4"), QStringLiteral("Ctrl+5"), QStringLiteral("Ctrl+6"),
                                   QStringLiteral("Ctrl+7"), QStringLiteral("Return"), QStringLiteral("Return"),
                                   QStringLiteral("Ctrl+E"), QStringLiteral("Space"),  QStringLiteral("Delete"),
                                   QStringLiteral("Ctrl+W"), QStringLiteral("Ctrl+R")};
    return texts;
}

// Works down the pane with y as the top of the next row. The hot key rows are at 24, 54 and 84,
// the first divider at 130, the boxes from 156, the second divider at 382 and the last group from
// 408 to 588, which makes the view 634 high.
void QVShortcutsPreferencesViewController::layOut()
{
    const QList<KeyShortCutTextField *> fields = recorderFields();
    int y = topMargin;
    auto place = [&y](QLabel *caption, QWidget *control) {
        caption->setGeometry(captionX, y, captionWidth, rowHeight);
        if (control)
            control->setGeometry(controlX, y, controlWidth, rowHeight);
        y += rowStep;
    };
    // value(i) gives null when there are fewer fields than captions, and place then sets only the
    // caption.
    for (int i = 0; i < hotKeyCount; ++i)
        place(m_captions.at(i), fields.value(i));
    // Each divider sits 24 below the bottom of the last caption of the group above.
    auto divide = [&y](QLabel *divider, const QLabel *above) {
        // Measured from the caption and not from y, which is already a whole step further: after
        // the third row y is 114, but the caption ends at 106.
        const int top = above->geometry().bottom() + 1 + dividerGap;
        divider->move((viewWidth - dividerWidth) / 2, top);
        y = top + divider->height() + dividerGap;
    };
    divide(m_dividers.at(0), m_captions.at(hotKeyCount - 1));
    for (int i = 0; i < boxCount; ++i)
        place(m_captions.at(hotKeyCount + i), m_keyTexts.at(i));
    divide(m_dividers.at(1), m_captions.at(hotKeyCount + boxCount - 1));
    for (int i = hotKeyCount + boxCount; i < m_captions.size(); ++i)
        place(m_captions.at(i), m_keyTexts.at(i - hotKeyCount));
    // y stands one step past the last row; taking the step back and adding the row height gives
    // that row's bottom.
    view()->setFixedSize(viewWidth, y - rowStep + rowHeight + bottomMargin);
}

// Looks at direct children only, in the order of the pane's child list. Qt's raise() and lower()
// change that order, so using them on a field would pair the fields with the wrong hot keys.
QList<KeyShortCutTextField *> QVShortcutsPreferencesViewController::recorderFields() const
{
    QList<KeyShortCutTextField *> fields;
    for (QObject *child : view()->children())
        if (auto *field = qobject_cast<KeyShortCutTextField *>(child))
            fields.append(field);
    return fields;
}

// The old watch is removed first, so at most one window is watched, and without watchWindow none
// is. All hot keys are dropped, not just those of the given field, so a combination in use by
// another one can also be typed.
void QVShortcutsPreferencesViewController::unregistHotKey(KeyShortCutTextField *, bool watchWindow)
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
    if (watchWindow) {
        // The window is looked up at each call, as the pane may have been placed in a window only
        // after it was built.
        m_watchedWindow = view()->window();
        m_watchedWindow->installEventFilter(this);
    }
    QVHotKeyManager::sharedInstance().unregisterAll();
}

void QVShortcutsPreferencesViewController::registHotKey(KeyShortCutTextField *sender)
{
    QVHotKeyManager &manager = QVHotKeyManager::sharedInstance();
    // A copy taken once, so what the fields save during the loop does not change what later fields
    // load.
    const QVariantMap stored = manager.currentDictionary();
    const QList<KeyShortCutTextField *> fields = recorderFields();
    for (int position = 0; position < fields.size() && position < QVHotKeyManager::types().size(); ++position) {
        KeyShortCutTextField *field = fields.at(position);
        // The sender keeps its present key and is neither reloaded nor saved here.
        if (field == sender)
            continue;
        const QString &type = QVHotKeyManager::types().at(position);
        field->rootController = this;
        field->hotKeyType = type;
        const QString textKey = type + QStringLiteral("_String");
        // Only the text entry decides whether a key is stored; without it the field keeps the
        // values it has. A missing code or modifier entry beside a stored text reads as 0.
        if (stored.contains(textKey)) {
            field->setStoredText(stored.value(textKey).toString());
            field->keyCode = quint16(stored.value(type + QStringLiteral("_KeyCode")).toUInt());
            field->modifierFlags = stored.value(type + QStringLiteral("_ModifierFlags")).toUInt();
        }
        if (position == QVHotKeyManager::QuickAdd)
            QVHotKeyManager::updateMenuItemEquivalent(position, field->keyCode, field->modifierFlags);
        // Comes after type, key code and modifiers are set, since the field saves and shows its
        // own members.
        field->saveHotKey();
        field->refresh();
    }
}

void QVShortcutsPreferencesViewController::clearHotKey(KeyShortCutTextField *field)
{
    field->clearHotKey();
}

void QVShortcutsPreferencesViewController::revertHotKey(KeyShortCutTextField *field)
{
    field->revertHotKey();
}

bool QVShortcutsPreferencesViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The watch stays until the next unregistHotKey, so a window that closes and then hides can
    // run this twice; the second run loads the stored keys again. The field being recorded is
    // reloaded too, as no sender is given.
    if (watched == m_watchedWindow) {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowDeactivate || type == QEvent::Close || type == QEvent::Hide)
            registHotKey(nullptr);
    }
    return KWViewController::eventFilter(watched, event);
}
