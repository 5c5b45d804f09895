/*
 * Dialog for naming a new context or renaming a stored one. setContext() picks the mode from
 * whether the context has a uuid and fills the field; typing then drives the add button and the
 * red info line. The button and Return in the field both end in addContext(), which cleans and
 * checks the name, looks for another context with the same title, saves, tells the delegate and
 * closes. When a check or the save fails, the sheet stays open with the text as typed.
 */
#include "QVContextEditWindowController.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVBizContext.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVStringHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int sheetWidth = 360;
constexpr int sheetHeight = 150;
constexpr int margin = 20;
constexpr int buttonWidth = 84;
constexpr int buttonHeight = 28;
} // namespace

QVContextEditWindowController::QVContextEditWindowController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QVContextEditWindowController"));
    setFixedSize(sheetWidth, sheetHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, KWColorFromRGB(0xF4F4F4));
    setPalette(palette);

    m_titleLabel = new QLabel(QVLocalizedString("new_context"), this);
    QFont bold = KWFontWithSize(14);
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setGeometry(margin, 14, sheetWidth - 2 * margin, 22);

    m_contextField = new QLineEdit(this);
    m_contextField->setFont(KWFontWithSize(13));
    m_contextField->setGeometry(margin, 46, sheetWidth - 2 * margin, 26);
    // The filter sees a key press before the line edit does, which lets eventFilter() take Return
    // for itself.
    m_contextField->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText(), so filling the field in
    // setContext() leaves the button disabled.
    connect(m_contextField, &QLineEdit::textEdited, this, &QVContextEditWindowController::controlTextDidChange);

    m_infoLabel = new QLabel(this);
    m_infoLabel->setFont(KWFontWithSize(12));
    QPalette warning = m_infoLabel->palette();
    warning.setColor(QPalette::WindowText, KWColorFromRGB(0xD0021B));
    m_infoLabel->setPalette(warning);
    m_infoLabel->setGeometry(margin, 76, sheetWidth - 2 * margin, 18);
    m_infoLabel->hide();

    m_btnCancel = new QPushButton(QVLocalizedString("cancel"), this);
    m_btnAdd = new QPushButton(QVLocalizedString("add"), this);
    const int buttonTop = sheetHeight - margin - buttonHeight;
    m_btnAdd->setGeometry(sheetWidth - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // Laid out from the right edge: add starts at 360 - 20 - 84 = 256 and cancel at 360 - 20 - 168
    // - 10 = 162, so cancel ends at 246 and a gap of 10 remains.
    m_btnCancel->setGeometry(sheetWidth - margin - 2 * buttonWidth - 10, buttonTop, buttonWidth, buttonHeight);
    for (QPushButton *button : {m_btnCancel, m_btnAdd}) {
        button->setFont(KWFontWithSize(13));
        // Return belongs to the name field, never to a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_btnAdd->setEnabled(false);
    connect(m_btnAdd, &QPushButton::clicked, this, &QVContextEditWindowController::addContext);
    connect(m_btnCancel, &QPushButton::clicked, this, &QVContextEditWindowController::closeSheet);
    setTabOrder(m_contextField, m_btnCancel);
    setTabOrder(m_btnCancel, m_btnAdd);
    setWindowTitle(m_titleLabel->text());
}

void QVContextEditWindowController::setContext(const ContextPtr &context)
{
    m_context = context;
    // A context without a uuid counts as new, and its title is not shown.
    const bool stored = context && !context->uuid().isEmpty();
    m_titleLabel->setText(QVLocalizedString(stored ? "edit_context" : "new_context"));
    m_btnAdd->setText(QVLocalizedString(stored ? "save" : "add"));
    m_contextField->setText(stored ? context->title() : QString());
    // Enabled by the first edit only.
    m_btnAdd->setEnabled(false);
    m_infoLabel->hide();
    setWindowTitle(m_titleLabel->text());
}

QString QVContextEditWindowController::normalizedName(const QString &text)
{
    QString name = text;
    // Inner line breaks become spaces, and the trim afterwards removes those at the ends: "a\nb\n"
    // gives "a b".
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return stringByTrimWhiteSpaceAndNewLine(name);
}

bool QVContextEditWindowController::isValidLength(const QString &text)
{
    // Judges the text exactly as given, in UTF-16 units. Spaces alone pass here, which is why
    // addContext() checks again after normalizing.
    return !text.isEmpty() && text.size() <= maxNameLength;
}

void QVContextEditWindowController::controlTextDidChange(const QString &text)
{
    m_infoLabel->hide();
    m_btnAdd->setEnabled(isValidLength(text));
    // An empty field just disables the button; the tip is for names that are too long.
    if (text.size() > maxNameLength)
        showInfo("limits_context_length_tip");
}

void QVContextEditWindowController::showInfo(const char *key)
{
    m_infoLabel->setText(QVLocalizedString(key));
    m_infoLabel->show();
}

bool QVContextEditWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contextField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tests the text and not the button's state, so Return also submits a stored name that was
        // not edited. With an empty or too long text the key takes its normal way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isValidLength(m_contextField->text())) {
            addContext();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool QVContextEditWindowController::isNameTakenByAnother(const QString &name) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return false;
    // Empty for a new context, in which case an equal title on any context found counts as taken.
    // When renaming, the context's own row is skipped, so keeping its name is no conflict.
    const QString ownUuid = m_context ? m_context->uuid() : QString();
    for (const ContextPtr &other : database->dbContext().findAll()) {
        // The comparison is exact, so "Home" and "home" are different names.
        if (other->title() == name && (ownUuid.isEmpty() || other->uuid() != ownUuid))
            return true;
    }
    return false;
}

void QVContextEditWindowController::addContext()
{
    const QString name = normalizedName(m_contextField->text());
    if (!isValidLength(name))
        return;
    if (isNameTakenByAnother(name)) {
        showInfo("context_exist");
        return;
    }
    ContextPtr toSave;
    EditType editType = EditTypeCreated;
    if (m_context && !m_context->uuid().isEmpty()) {
        // A rename goes onto the stored row as it is now, not onto the opener's object.
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        toSave = database ? database->dbContext().findById(m_context->uuid()) : nullptr;
        // Covers a closed database, a row that is gone and a row marked as deleted.
        if (!toSave || toSave->deleted().isValid()) {
            showInfo("context_not_exist");
            return;
        }
        editType = EditTypeChanged;
    } else {
        toSave = std::make_shared<Context>();
    }
    toSave->setTitle(name);
    if (!QVBizContext::sharedInstance().saveContext(toSave))
        return;
    // The delegate gets the object that was saved, which in a rename is the one read from the
    // database and not the one given to setContext().
    if (QVContextEditorDelegate *delegate = m_editorDelegate.get())
        delegate->contextEditorDidSaveContext(toSave, editType);
    closeSheet();
}

void QVContextEditWindowController::closeSheet()
{
    // Cancel and a finished save both end with Accepted, so the result code does not tell them
    // apart; the delegate call does.
    done(QDialog::Accepted);
}
