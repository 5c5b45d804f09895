/*
 * Lays out committed tokens as rounded chips in rows and keeps one borderless line edit after the
 * last of them for the text being typed. An event filter on that editor turns keys, presses and
 * focus changes into tokens and delegate calls; typing also asks the delegate for matches, shown
 * in a completer menu. Committed tokens live in m_tokens and their places in m_tokenRects, so a
 * change to the first must be followed by layoutTokens, then resizeTokenField and a repaint. A
 * mouse press travels through the notification centre and comes back to the field before the
 * delegate hears of it.
 */
#include "KXTokenField.h"

#include "KWColor.h"
#include "QVFocusEvents.h"
#include "QVNotificationCenter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>
#include <QTimer>
#include <QWindow>

namespace {

constexpr qreal kTokenPadding = 6;   // inside a token, each side
constexpr qreal kTokenSpacing = 3;   // between two tokens
constexpr qreal kTokenHeight = 16;

} // namespace

KXTokenField::KXTokenField(QWidget *parent)
    : QWidget(parent)
    , m_editor(new QLineEdit(this))
{
    m_editor->setFrame(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(palette);
    m_editor->installEventFilter(this);
    m_matches = new QStringListModel(this);
    m_completer = new QCompleter(m_matches, this);
    // The delegate has already picked the matches, so the completer shows them as they are instead
    // of filtering by prefix.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Not the line edit's own completer: moving through the matches must not rewrite the text.
    m_completer->setWidget(m_editor);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), m_editor, &QLineEdit::setText);
    // Heard before the completer's own filter, which would swallow a press outside the menu; the
    // field passes that press on itself, on every platform alike.
    m_completer->popup()->installEventFilter(this);
    m_completer->popup()->setAttribute(Qt::WA_NoMouseReplay);
    setFocusProxy(m_editor);
    setFocusPolicy(Qt::StrongFocus);
    resize(200, FirstRowHeight);
    // textEdited is sent for the user's edits but not for setText or clear, so a match picked from
    // the menu or a call of setTokens does not come through here.
    connect(m_editor, &QLineEdit::textEdited, this, [this] {
        // Reported once per stay in the editor; the next focus-in resets the flag.
        if (!m_editingBegan) {
            m_editingBegan = true;
            if (delegate())
                delegate()->controlTextDidBeginEditing(this);
        }
        if (delegate())
            delegate()->controlTextDidChange(this);
        resizeTokenField();
        offerMatches();
    });
    // Each field hears the mouse-down notice about itself only.
    m_notificationConnection = connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this,
                                       [this](const QString &name, const QVariantMap &userInfo) {
                                           if (name == MouseDownNotification
                                               && userInfo.value(QStringLiteral("object")).value<QObject *>() == this)
                                               tokenFieldMouseDown();
                                       });
}

KXTokenField::~KXTokenField()
{
    disconnect(m_notificationConnection);
}

QStringList KXTokenField::tokens() const
{
    // The typed text is counted untrimmed, so even a lone space makes the count one higher until
    // tokenizeTypedText drops it.
    QStringList value = m_tokens;
    if (!m_editor->text().isEmpty())
        value.append(m_editor->text());
    return value;
}

void KXTokenField::setTokens(const QStringList &tokens)
{
    m_tokens = tokens;
    m_editor->clear();
    // Needed besides resizeTokenField, which returns early for a field limited to one token.
    layoutTokens();
    resizeTokenField();
    update();
}

qreal KXTokenField::widthOfTokens(const QStringList &tokens) const
{
    const QFontMetricsF metrics(font());
    qreal width = 0;
    // Each token carries its trailing gap: a text 30 wide gives 30 + 2 * 6 + 3 = 45.
    for (const QString &token : tokens)
        width += metrics.horizontalAdvance(token) + 2 * kTokenPadding + kTokenSpacing;
    return width;
}

int KXTokenField::rowsForTokenWidths(const QList<qreal> &tokenWidths, qreal lineWidth)
{
    int rows = 1;
    qreal running = 0;
    // The widths are summed and compared with the room of the rows so far, adding at most one row
    // per token. With 60, 60 and 50 on lines of 100 the sums are 60, 120 and 170: the second
    // passes 100 and opens row two, the third stays within 200. A token wider than the line adds a
    // row by itself.
    for (qreal width : tokenWidths) {
        running += width;
        if (width > lineWidth)
            ++rows;
        else if (running > rows * lineWidth)
            ++rows;
    }
    return rows;
}

int KXTokenField::heightForRows(int rows)
{
    // One row is 20 high, two are 37, three are 53; zero rows count as one.
    if (rows <= 1)
        return FirstRowHeight;
    return FirstRowHeight + SecondRowHeight + (rows - 2) * FurtherRowHeight;
}

void KXTokenField::resizeTokenField()
{
    if (m_maxTokensCount == 1)
        return;
    const int oldHeight = height();
    QList<qreal> widths;
    for (const QString &token : tokens())
        widths.append(widthOfTokens({token}));
    const int newHeight = heightForRows(rowsForTokenWidths(widths, width()));
    resize(width(), newHeight);
    // resize() sends no event when the size is unchanged, yet the typed text may have grown, so
    // the layout is redone here.
    layoutTokens();
    // Five rows are 85 high, so growth to six (101) is reported with a delta of 16, while growth
    // from six to seven (117) is not.
    const float delta = float(newHeight - oldHeight);
    // Growth of a field already taller than 89 points is not reported; every shrink is.
    if (delta != 0 && (oldHeight <= 89 || delta < 0) && delegate())
        delegate()->tokenFieldDidChangeHeight(this, delta);
}

void KXTokenField::layoutTokens()
{
    m_tokenRects.clear();
    qreal x = 0;
    qreal y = (FirstRowHeight - kTokenHeight) / 2;
    int row = 0;
    const auto nextRow = [&] {
        y += row == 0 ? SecondRowHeight : FurtherRowHeight;
        ++row;
        x = 0;
    };
    for (const QString &token : m_tokens) {
        const qreal width = widthOfTokens({token}) - kTokenSpacing;
        // A token at the start of a row stays there however wide it is; its rectangle is cut to
        // the field's width.
        if (x > 0 && x + width > this->width())
            nextRow();
        m_tokenRects.append(QRectF(x, y, qMin<qreal>(width, this->width()), kTokenHeight));
        x += width + kTokenSpacing;
    }
    // The editor needs at least 40, or its text plus 8. In a field 200 wide with tokens up to 170,
    // 170 + 40 passes 200, so it moves to the next row and gets the full width.
    const int editorWidth = qMax(40, m_editor->fontMetrics().horizontalAdvance(m_editor->text()) + 8);
    if (x > 0 && x + editorWidth > this->width())
        nextRow();
    const qreal rowTop = y - (FirstRowHeight - kTokenHeight) / 2;
    m_editor->setGeometry(int(x), int(rowTop), qMax(1, this->width() - int(x)), FirstRowHeight);
}

QRectF KXTokenField::tokenRect(int index) const
{
    return m_tokenRects.value(index);
}

void KXTokenField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTokens();
}

void KXTokenField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_tokens.size() && i < m_tokenRects.size(); ++i) {
        const QRectF rect = m_tokenRects.at(i);
        QPainterPath path;
        path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kTokenHeight / 2, kTokenHeight / 2);
        painter.fillPath(path, KWColorFromRGB(0xDEE7F8));
        painter.setPen(KWColorFromRGB(0xA4BDEC));
        painter.drawPath(path);
        painter.setPen(KWColorFromRGB(0x111111));
        painter.drawText(rect.adjusted(kTokenPadding, 0, -kTokenPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font()).elidedText(m_tokens.at(i), Qt::ElideRight, rect.width() - 2 * kTokenPadding));
    }
}

void KXTokenField::mousePressEvent(QMouseEvent *event)
{
    // Focus comes first, so that a focus-in notice reaches the delegate before the mouse-down
    // notice.
    m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
    if (m_observeMouseDownEvent)
        postMouseDown();
}

void KXTokenField::postMouseDown()
{
    // The field puts itself in the notice because every token field is connected to the same
    // centre; the constructor's lambda recognises it and calls tokenFieldMouseDown.
    QVNotificationCenter::defaultCenter().post(MouseDownNotification,
                                               {{QStringLiteral("object"), QVariant::fromValue<QObject *>(this)}});
}

// The matches for the typed text go into the editor's menu; the delegate may preselect one.
void KXTokenField::offerMatches()
{
    qint64 selected = -1;
    const QStringList matches =
        delegate() ? delegate()->tokenFieldCompletionsForSubstring(this, m_editor->text(), m_tokens.size(), &selected)
                   : QStringList();
    m_matches->setStringList(matches);
    if (matches.isEmpty() || !m_editor->hasFocus()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(QString());
    m_completer->complete(m_editor->rect());
    // Bounds-checked because the delegate sets the index; the rows match those of the delegate's
    // list since the completer filters nothing.
    if (selected >= 0 && selected < matches.size())
        m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(int(selected), 0));
}

void KXTokenField::tokenFieldMouseDown()
{
    if (delegate())
        delegate()->mouseDownInTokenField(this);
}

void KXTokenField::postFocusMessageToDelegate()
{
    if (delegate())
        delegate()->tokenFieldDidBecomeFirstResponder(this);
}

void KXTokenField::tokenizeTypedText()
{
    const QString typed = m_editor->text().trimmed();
    if (typed.isEmpty()) {
        m_editor->clear();
        return;
    }
    // The typed text is still in the editor while the delegate is asked, so countOfTokens includes
    // it. An empty answer means the text is dropped.
    QStringList added{typed};
    if (delegate())
        added = delegate()->tokenFieldShouldAddObjects(this, added, m_tokens.size());
    m_editor->clear();
    m_tokens.append(added);
    layoutTokens();
    resizeTokenField();
    update();
    // Clearing the editor sends no textEdited, so the change is told here.
    if (delegate())
        delegate()->controlTextDidChange(this);
}

KXTokenFieldDelegate::Command KXTokenField::commandForKey(const QKeyEvent *event, bool *isCommand)
{
    *isCommand = true;
    switch (event->key()) {
    case Qt::Key_Escape:
        return KXTokenFieldDelegate::Command::Cancel;
    case Qt::Key_Up:
        return KXTokenFieldDelegate::Command::MoveUp;
    case Qt::Key_Down:
        return KXTokenFieldDelegate::Command::MoveDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KXTokenFieldDelegate::Command::InsertNewline;
    case Qt::Key_Backtab:
        return KXTokenFieldDelegate::Command::InsertBacktab;
    case Qt::Key_Tab:
        return (event->modifiers() & Qt::ShiftModifier) ? KXTokenFieldDelegate::Command::InsertBacktab
                                                        : KXTokenFieldDelegate::Command::InsertTab;
    default:
        *isCommand = false;
        // Cancel is a filler here: isCommand must be read before the result is used.
        return KXTokenFieldDelegate::Command::Cancel;
    }
}

// Answers whether the key was taken.
bool KXTokenField::editorKeyPress(QKeyEvent *event)
{
    bool isCommand = false;
    const KXTokenFieldDelegate::Command command = commandForKey(event, &isCommand);
    // The delegate goes first, and its yes ends the handling: Return taken for a list adds no
    // token.
    if (isCommand && delegate() && delegate()->controlTextViewDoCommandBySelector(this, command))
        return true;
    if (isCommand && command == KXTokenFieldDelegate::Command::InsertNewline) {
        tokenizeTypedText();
        return true;
    }
    // Compares the text of one key press, so a comma inside pasted text does not split it.
    if (event->text() == QLatin1String(",")) {
        tokenizeTypedText();
        return true;
    }
    if (event->key() == Qt::Key_Backspace && m_editor->text().isEmpty() && !m_tokens.isEmpty()) {
        m_tokens.removeLast();
        layoutTokens();
        resizeTokenField();
        update();
        if (delegate())
            delegate()->controlTextDidChange(this);
        return true;
    }
    return false;
}

// The menu grabs the pointer while it shows, so a press outside it comes to it, and the release
// of a quick click may come to it too, after it has closed. The menu closes on the press; a
// button of this field's window under the pointer is clicked (Save saves), and any other widget
// there gets the press, from the event loop as the toolkit passes on a press that closed a menu.
bool KXTokenField::matchesMenuPressedOutside(QMouseEvent *press)
{
    QAbstractItemView *menu = m_completer->popup();
    const QPoint global = press->globalPosition().toPoint();
    if (!menu->isVisible() || menu->rect().contains(menu->mapFromGlobal(global)))
        return false;
    menu->hide();
    QWidget *target = QApplication::widgetAt(global);
    QWindow *handle = window()->windowHandle();
    if (!target || target->window() != window() || !handle || press->button() != Qt::LeftButton)
        return true;
    // Queued with the button as context, so the call is dropped if the button is destroyed first,
    // and the enabled state is read when the call runs.
    if (auto *button = qobject_cast<QAbstractButton *>(target)) {
        // Taking the focus first as a click does, so the field ends its editing before the button acts.
        QMetaObject::invokeMethod(
            button,
            [button] {
                if (!button->isEnabled())
                    return;
                if (button->focusPolicy() & Qt::ClickFocus)
                    button->setFocus(Qt::MouseFocusReason);
                button->click();
            },
            Qt::QueuedConnection);
        return true;
    }
    const QPointF local = handle->mapFromGlobal(press->globalPosition());
    // postEvent takes ownership of the event, so it must be on the heap and is not deleted here.
    auto *passed = new QMouseEvent(QEvent::MouseButtonPress, local, local, press->globalPosition(), press->button(),
                                   press->buttons(), press->modifiers(), press->pointingDevice());
    passed->setTimestamp(press->timestamp());
    QCoreApplication::postEvent(handle, passed);
    return true;
}

bool KXTokenField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_completer->popup() && event->type() == QEvent::MouseButtonPress)
        return matchesMenuPressedOutside(static_cast<QMouseEvent *>(event));
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (m_observeMouseDownEvent)
            postMouseDown();
        break;
    case QEvent::KeyPress:
        return editorKeyPress(static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        // Focus changes that QVIsWindowFocusChange recognises neither begin nor end an editing
        // session, so the typed text stays as it is.
        if (!QVIsWindowFocusChange(static_cast<QFocusEvent *>(event))) {
            m_editingBegan = false;
            postFocusMessageToDelegate();
            // The caret goes to the end, so that the text is not left selected.
            QTimer::singleShot(0, m_editor, [editor = m_editor] { editor->setCursorPosition(editor->text().size()); });
        }
        break;
    case QEvent::FocusOut:
        if (!QVIsWindowFocusChange(static_cast<QFocusEvent *>(event))) {
            // Tokenised before the end is told, so the delegate then finds the text, if it was
            // accepted, among the committed tokens.
            tokenizeTypedText();
            if (delegate())
                delegate()->controlTextDidEndEditing(this);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
