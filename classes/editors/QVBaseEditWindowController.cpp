#include "QVBaseEditWindowController.h"

#include <QGuiApplication>
#include <QShowEvent>
#include <QWindow>

#include "KWColor.h"
#include "KWFont.h"
#include "KWView.h"
#include "KWViewController.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"
#include "QVMacAttributesHelper.h"
#include "QVNotesTextView.h"
#include "QVStringHelpers.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

// A dialog window: the window system then keeps it transient for the window it was opened over
// (a plain window is not), so a click on that window never puts the editor behind it. Modal to
// that window: a click on it (dimmed behind the editor) leaves the keyboard with the editor, so
// what the user types next still goes there; the program's other windows stay free.
QVBaseEditWindowController::QVBaseEditWindowController(QWidget *parent)
    : KXMoveableWindow(parent, Qt::Dialog)
{
    if (parent)
        setWindowModality(Qt::WindowModal);
    m_bgView = new KWView(this);
    m_bgView->setObjectName(QStringLiteral("bgView"));
    m_bgView->setEditable(true);
    m_bgView->setRoundCorner(true);
    m_bgView->setBackgroundColor(KWColorFFFFFF());

    m_titleField = new QLineEdit(m_bgView);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->setFont(KWFont::systemFontOfSize(12));
    QPalette palette = m_titleField->palette();
    palette.setColor(QPalette::Text, KWColor333333());
    palette.setColor(QPalette::PlaceholderText, QVMacAttributesHelper::editWindowPlaceholderAttribute().foregroundColor.value_or(KWColorGray()));
    m_titleField->setPalette(palette);
    m_titleField->setPlaceholderText(QVLocalizedString("title_required"));
    connect(m_titleField, &QLineEdit::textChanged, this, &QVBaseEditWindowController::controlTextDidChange);

    m_descView = new QVNotesTextView(m_bgView);
    m_descView->setObjectName(QStringLiteral("descView"));
    m_descView->setFont(KWFont::systemFontOfSize(12));
    m_descView->setDelegate(this);
    connect(m_descView, &QVNotesTextView::linkClicked, this, [this](const QString &address) { openLink(address); });

    m_cancelBtn = new QPushButton(this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_saveBtn = new QPushButton(this);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    setBtnTitle(m_cancelBtn, QVLocalizedString("cancel"));
    setBtnTitle(m_saveBtn, QVLocalizedString("save"));
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_saveBtn, &QPushButton::clicked, this, [this] { save(); });
    // Ahead of the focused field's own keys, which give Ctrl+Return no task (the token fields and
    // the picker fields would take it as Return). Enter on the keypad matches Key_Enter.
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { saveFromKeyboard(); });
    }
    controlTextDidChange();
}

void QVBaseEditWindowController::placeButtons(QWidget *panel)
{
    // Drawn as the task window draws its own, on the white form; only the keys of the form take
    // the focus.
    for (QPushButton *button : {m_cancelBtn, m_saveBtn}) {
        button->setParent(panel);
        button->setFocusPolicy(Qt::NoFocus);
        button->show();
    }
    const int y = (panel->height() - ButtonHeight) / 2;
    m_cancelBtn->setGeometry(panel->width() - 2 * (ButtonWidth + ButtonGap), y, ButtonWidth, ButtonHeight);
    m_saveBtn->setGeometry(panel->width() - ButtonWidth - ButtonGap, y, ButtonWidth, ButtonHeight);
}

// ---- Geometry ----

QRect QVBaseEditWindowController::grownFrame(const QRect &frame, int diff)
{
    return QRect(frame.x(), frame.y(), frame.width(), frame.height() + diff);
}

QRect QVBaseEditWindowController::movedViewFrame(const QRect &frame, int diff, bool changeHeight)
{
    return changeHeight ? grownFrame(frame, diff) : frame.translated(0, diff);
}

void QVBaseEditWindowController::moveWindow(QWidget *window, int diff)
{
    if (!window)
        return;
    window->setGeometry(grownFrame(window->geometry(), diff));
    window->update();
}

void QVBaseEditWindowController::moveView(QWidget *view, int diff, bool changeHeight)
{
    if (view)
        view->setGeometry(movedViewFrame(view->geometry(), diff, changeHeight));
}

// ---- Notes growth ----

double QVBaseEditWindowController::measuredNotesHeight() const
{
    // The view shows its document with a margin above and below the text: the text alone would
    // leave its last line cut off.
    const QString text = descView()->toPlainText();
    const double margins = text.isEmpty() ? 0 : 2 * descView()->document()->documentMargin();
    const double height = heightWithWidth(text, descView()->width() - 10, 12, false) + margins;
    return qMin(height, double(NotesMaxHeight));
}

int QVBaseEditWindowController::takeNotesHeightChange()
{
    // Whole pixels from the heights themselves, so that many small changes do not drift.
    const double height = qMax(measuredNotesHeight(), double(NotesRestHeight));
    const int diff = qRound(height) - qRound(m_oldDescHeight);
    m_oldDescHeight = height;
    return diff;
}

// ---- Closing ----

void QVBaseEditWindowController::save()
{
    closeEditWindow();
}

void QVBaseEditWindowController::alignNotesWithTitle()
{
    constexpr int lineEditTextInset = 2;
    const int titleText = m_titleField->mapTo(this, QPoint(0, 0)).x() + m_titleField->textMargins().left() + lineEditTextInset;
    const int notesText = m_descView->mapTo(this, QPoint(0, 0)).x() + m_descView->frameWidth()
                          + qRound(m_descView->document()->documentMargin());
    if (const int shift = titleText - notesText)
        m_descView->setGeometry(m_descView->geometry().adjusted(shift, 0, 0, 0));
    // The placeholder stands where the first typed character will.
    QVTextPlaceholder placeholder = m_descView->placeholder();
    const qreal margin = m_descView->document()->documentMargin();
    placeholder.inset = QPointF(margin, margin);
    m_descView->setPlaceholder(placeholder);
}

void QVBaseEditWindowController::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+W closes the window in front, as Cancel does.
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        cancel();
        return;
    }
    // A popup dismissed earlier stays recorded until the next one replaces it (one hanging from
    // the main window, the notices, for the rest of the run): only an open one takes the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()
        && !QVDropWindowManager::sharedInstance().escapeClosesPopup()) {
        event->accept();
        cancel();
        return;
    }
    // Return or Enter left by a one-line field (a line edit emits returnPressed and passes it on).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !event->isAutoRepeat()
        && returnSaves(focusWidget())) {
        event->accept();
        saveFromKeyboard();
        return;
    }
    KXMoveableWindow::keyPressEvent(event);
}

bool QVBaseEditWindowController::returnSaves(const QWidget *field) const
{
    return field && field == m_titleField;
}

QString QVBaseEditWindowController::saveKeyName()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText);
}

bool QVBaseEditWindowController::saveFromKeyboard()
{
    if (!m_saveBtn->isEnabled() || !m_saveBtn->isVisibleTo(this))
        return false;
    // A picker left open goes first, as a press on Save closes it: a list that saves as it hides
    // (the reminders) is in the item by then.
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (manager.isPopupOpen())
        manager.dismissPopupWindow();
    m_saveBtn->click();
    return true;
}

void QVBaseEditWindowController::cancel()
{
    closeEditWindow();
}

void QVBaseEditWindowController::closeEditWindow()
{
    // Once: a second click while the window goes tells nobody again.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    if (QVItemEditorWindowDelegate *delegate = m_windowDelegate.get())
        delegate->editorWindowDidResign(this);
}

// ---- Title ----

void QVBaseEditWindowController::controlTextDidChange()
{
    m_saveBtn->setEnabled(!m_titleField->text().trimmed().isEmpty());
}

void QVBaseEditWindowController::setBtnTitle(QPushButton *button, const QString &title)
{
    if (!button)
        return;
    const KWTextAttributes style = QVMacAttributesHelper::editWindowBtnTitleAttribute();
    button->setText(title);
    button->setFont(style.fontOr(button->font()));
    // Save (or Send) names its key.
    if (button == m_saveBtn)
        button->setToolTip(QStringLiteral("%1 (%2)").arg(title, saveKeyName()));
}

// ---- Notes ----

void QVBaseEditWindowController::showNotes(const QString &notes, const QList<TaskLocalAttachmentPtr> &attachments)
{
    QVNoteLinks::showStoredNotes(m_descView->document(), notes, attachments);
}

std::optional<QList<TaskLocalAttachmentPtr>> QVBaseEditWindowController::getLocalAttachmentsFromNotes() const
{
    return QVNoteLinks::storedForm(m_descView->document()).attachments;
}

QString QVBaseEditWindowController::replaceLocalFileOrEmailKeyWordsInNotes() const
{
    return QVNoteLinks::storedForm(m_descView->document()).notes;
}

std::optional<bool> QVBaseEditWindowController::performDragOperation(const QMimeData *data, KXLocalAttachmentTextView *)
{
    QTextCursor cursor = m_descView->textCursor();
    for (const QUrl &url : QVNoteLinks::localFileUrls(data))
        QVNoteLinks::insertLink(cursor, QVNoteLinks::fileTitle(url), url.toString(QUrl::FullyEncoded));
    m_descView->setTextCursor(cursor);
    return true;
}

QVNoteLinkOpener::Outcome QVBaseEditWindowController::openLink(const QString &address)
{
    return m_linkOpener.open(address, m_notesReceived);
}

void QVBaseEditWindowController::setBackgroundColor(const QColor &color, float radius)
{
    m_roundedColor = color;
    m_roundedRadius = radius;
    KXMoveableWindow::setBackgroundColor(color, radius);
}

void QVBaseEditWindowController::resizeEvent(QResizeEvent *event)
{
    KXMoveableWindow::resizeEvent(event);
    if (m_roundedColor.isValid())
        setRoundedBackground(m_roundedColor, m_roundedRadius);
}

void QVBaseEditWindowController::setKeptAbove(bool above)
{
    if (above == isKeptAbove())
        return;
    const auto keep = [above](QWidget *window) {
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, above);
        window->overrideWindowFlags(flags);
        if (QWindow *handle = window->windowHandle())
            handle->setFlags(flags);
    };
    keep(this);
    // Its own dialogs (a warning shown over it) go with it, above it or back among the others.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible())
            keep(child);
    }
}

void QVBaseEditWindowController::showEvent(QShowEvent *event)
{
    // Opened while the program is active: above the others from the start. Told once the window
    // is mapped: a change of flags on the way to the screen would make the native window anew.
    // It takes the keyboard too, wherever it was opened from: a menu or a popup that closes as the
    // window comes hands the activation back to the window under it, which would keep the keys
    // (and Escape) from the editor.
    if (!event->spontaneous()) {
        QMetaObject::invokeMethod(this, [this] {
            if (!isVisible())
                return;
            setKeptAbove(QGuiApplication::applicationState() == Qt::ApplicationActive);
            raise();
            activateWindow();
        }, Qt::QueuedConnection);
    }
    KXMoveableWindow::showEvent(event);
}
