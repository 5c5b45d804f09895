/*
 * Turns the text of a name field into a new context or the new name of a stored one. setContext
 * decides which by the uuid and prepares the labels; controlTextDidChange follows the user's
 * edits, and addContext normalizes the name, checks its length and uniqueness, and saves. The
 * given context serves as a source of uuid and title, while a separate object takes the change.
 */
#include "QVContextEditWindowController.h"

#include "KWColor.h"
#include "QVBizContext.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVStringHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QVContextEditWindowController::QVContextEditWindowController(QWidget *parent)
    : QVFieldSheet(parent, "new_context", KWColorFromRGB(0xD0021B))
{
    setObjectName(QStringLiteral("QVContextEditWindowController"));
    // textEdited reports the user's edits but not setText, so filling the field in setContext does
    // not enable the button.
    connect(contextField(), &QLineEdit::textEdited, this, &QVContextEditWindowController::controlTextDidChange);
}

void QVContextEditWindowController::setContext(const ContextPtr &context)
{
    m_context = context;
    // A null context counts as new, like one with an empty uuid.
    const bool stored = context && !context->uuid().isEmpty();
    titleLabel()->setText(QVLocalizedString(stored ? "edit_context" : "new_context"));
    addButton()->setText(QVLocalizedString(stored ? "save" : "add"));
    contextField()->setText(stored ? context->title() : QString());
    // Enabled by the first edit only.
    addButton()->setEnabled(false);
    infoLabel()->hide();
    setWindowTitle(titleLabel()->text());
}

QString QVContextEditWindowController::normalizedName(const QString &text)
{
    QString name = text;
    // A break inside the name keeps the words apart: "At\nwork" becomes "At work", and the blank
    // left by a break at the end is trimmed.
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return stringByTrimWhiteSpaceAndNewLine(name);
}

bool QVContextEditWindowController::isValidLength(const QString &text)
{
    return !text.isEmpty() && text.size() <= maxNameLength;
}

void QVContextEditWindowController::controlTextDidChange(const QString &text)
{
    infoLabel()->hide();
    // This judges the raw text: 30 units enable the button, 31 disable it and show the tip, none
    // disables it silently. Three blanks enable it too, but addContext normalizes them to nothing
    // and returns.
    addButton()->setEnabled(isValidLength(text));
    if (text.size() > maxNameLength)
        showInfo("limits_context_length_tip");
}

void QVContextEditWindowController::showInfo(const char *key)
{
    QVFieldSheet::showInfo(QVLocalizedString(key));
}

bool QVContextEditWindowController::isNameTakenByAnother(const QString &name) const
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return false;
    // With an empty own uuid every match counts. When renaming, the context's own row is skipped,
    // so "phone" can become "Phone".
    const QString ownUuid = m_context ? m_context->uuid() : QString();
    for (const ContextPtr &other : database->dbContext().findAll()) {
        // The service keeps one context for names that differ only by letter case: "Phone" beside
        // "phone" would be folded into it at the next sync, so it is refused here and now.
        if (other->title().compare(name, Qt::CaseInsensitive) == 0 && (ownUuid.isEmpty() || other->uuid() != ownUuid))
            return true;
    }
    return false;
}

void QVContextEditWindowController::addContext()
{
    const QString name = normalizedName(contextField()->text());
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
        // The row may have been removed while the sheet was open; a missing database ends here
        // too, as toSave is then null.
        if (!toSave || toSave->deleted().isValid()) {
            showInfo("context_not_exist");
            return;
        }
        editType = EditTypeChanged;
    } else {
        toSave = std::make_shared<Context>();
    }
    toSave->setTitle(name);
    // A failed save leaves the sheet open with the text in place, and the delegate hears nothing.
    if (!QVBizContext::sharedInstance().saveContext(toSave))
        return;
    if (QVContextEditorDelegate *delegate = m_editorDelegate.get())
        delegate->contextEditorDidSaveContext(toSave, editType);
    closeSheet();
}
