#pragma once

#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <limits>
#include <memory>

class KXTokenField;
class QCompleter;
class QMouseEvent;
class QStringListModel;

// Hears a token field: its own events, and the text editing of its editor (as a text control's
// delegate would). Every operation is optional.
class KXTokenFieldDelegate
{
public:
    // Editing commands of the field's editor a delegate may take.
    enum class Command { Cancel, MoveUp, MoveDown, InsertNewline, InsertTab, InsertBacktab };

    virtual ~KXTokenFieldDelegate() = default;

    virtual void tokenFieldDidBecomeFirstResponder(KXTokenField *field) { Q_UNUSED(field); }
    virtual void tokenFieldDidChangeHeight(KXTokenField *field, float delta)
    {
        Q_UNUSED(field);
        Q_UNUSED(delta);
    }
    virtual void mouseDownInTokenField(KXTokenField *field) { Q_UNUSED(field); }

    virtual void controlTextDidBeginEditing(KXTokenField *field) { Q_UNUSED(field); }
    virtual void controlTextDidChange(KXTokenField *field) { Q_UNUSED(field); }
    virtual void controlTextDidEndEditing(KXTokenField *field) { Q_UNUSED(field); }
    // Answers whether the command was handled; the default leaves it to the field.
    virtual bool controlTextViewDoCommandBySelector(KXTokenField *field, Command command)
    {
        Q_UNUSED(field);
        Q_UNUSED(command);
        return false;
    }
    // The matches offered for typed text (trimmed by the caller or not), and the one to preselect.
    virtual QStringList tokenFieldCompletionsForSubstring(KXTokenField *field, const QString &substring,
                                                          qint64 tokenIndex, qint64 *selectedIndex)
    {
        Q_UNUSED(field);
        Q_UNUSED(substring);
        Q_UNUSED(tokenIndex);
        Q_UNUSED(selectedIndex);
        return {};
    }
    // Which of the proposed tokens are added; the default adds them all.
    virtual QStringList tokenFieldShouldAddObjects(KXTokenField *field, const QStringList &tokens, qint64 index)
    {
        Q_UNUSED(field);
        Q_UNUSED(index);
        return tokens;
    }
};

// A field of tokens (chips) followed by an editor for the text being typed. Comma and Return turn
// the typed text into a token, Backspace in an empty editor removes the last one. The field grows
// and shrinks row by row with its tokens; a field limited to one token keeps its height.
class KXTokenField : public QWidget
{
    Q_OBJECT
public:
    static inline const QString MouseDownNotification = QStringLiteral("KXTokenFieldMouseDownNotification");
    // Heights of the rows: the first, the second, each further one.
    static constexpr int FirstRowHeight = 20;
    static constexpr int SecondRowHeight = 17;
    static constexpr int FurtherRowHeight = 16;

    explicit KXTokenField(QWidget *parent = nullptr);
    ~KXTokenField() override;

    // The field keeps its delegate alive.
    void setDelegate(std::shared_ptr<KXTokenFieldDelegate> delegate) { m_ownDelegate = std::move(delegate); }
    KXTokenFieldDelegate *delegate() const { return m_ownDelegate.get(); }

    // The object value: the tokens, then the text being typed when there is some.
    QStringList tokens() const;
    // Replaces the object value (the typed text included) and recomputes the height.
    void setTokens(const QStringList &tokens);
    qint64 countOfTokens() const { return tokens().size(); }
    // The tokens alone, without the typed text.
    QStringList committedTokens() const { return m_tokens; }

    void resizeTokenField();
    // The number of rows for tokens of these widths on lines `lineWidth` wide, and their height.
    static int rowsForTokenWidths(const QList<qreal> &tokenWidths, qreal lineWidth);
    static int heightForRows(int rows);
    // The width of one token drawn alone, and of several in a line.
    qreal widthOfTokens(const QStringList &tokens) const;

    bool isObserveMouseDownEvent() const { return m_observeMouseDownEvent; }
    void setObserveMouseDownEvent(bool flag) { m_observeMouseDownEvent = flag; }
    qint64 maxTokensCount() const { return m_maxTokensCount; }
    void setMaxTokensCount(qint64 count) { m_maxTokensCount = count; }
    double maxCompletionWidth() const { return m_maxCompletionWidth; }
    void setMaxCompletionWidth(double width) { m_maxCompletionWidth = width; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // The editor of the typed text (the field editor).
    QLineEdit *editor() const { return m_editor; }
    // The menu of matches for the typed text, as the delegate gave them. A press outside it
    // closes it and still acts on what it was made on in the field's window (a button such as
    // Save is clicked, another field gets the press), as if the menu had not been there.
    QCompleter *matchesMenu() const { return m_completer; }
    // Whether the editor holds the keyboard focus.
    bool isEditing() const { return m_editor->hasFocus(); }
    // Turns the typed text into a token, through the delegate's filter.
    void tokenizeTypedText();
    // Where token `index` is drawn.
    QRectF tokenRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tokenFieldMouseDown();
    void postMouseDown();
    void offerMatches();
    bool matchesMenuPressedOutside(QMouseEvent *press);
    void postFocusMessageToDelegate();
    void layoutTokens();
    bool editorKeyPress(QKeyEvent *event);
    static KXTokenFieldDelegate::Command commandForKey(const QKeyEvent *event, bool *isCommand);

    std::shared_ptr<KXTokenFieldDelegate> m_ownDelegate;
    bool m_observeMouseDownEvent = true;
    qint64 m_maxTokensCount = std::numeric_limits<qint64>::max();
    double m_maxCompletionWidth = 0;
    qint64 m_tag = 0;
    QStringList m_tokens;
    QList<QRectF> m_tokenRects;
    QLineEdit *m_editor = nullptr;
    bool m_editingBegan = false;
    QMetaObject::Connection m_notificationConnection;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_matches = nullptr;
};
