/*
 * Checks a typed e-mail address twice on its way to a stored contact. While the user types,
 * controlTextDidChange only warns; addContact then normalizes the text and repeats the checks, and
 * its verdict decides. Both ask isAlreadyListed, which reads the current account and database
 * afresh on each call.
 */
#include "QVContactEditWindowController.h"

#include "KWColor.h"
#include "QVBizContact.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QVContactEditWindowController::QVContactEditWindowController(QWidget *parent)
    : QVFieldSheet(parent, "new_contact", KWColorFromRGB(0xE51111))
{
    setObjectName(QStringLiteral("QVContactEditWindowController"));
    contactField()->setObjectName(QStringLiteral("contactField"));
    contactField()->setPlaceholderText(QVLocalizedString("email_address"));
    // textChanged also fires when the program fills the field, so a preset address enables Add and
    // is checked like a typed one.
    connect(contactField(), &QLineEdit::textChanged, this, &QVContactEditWindowController::controlTextDidChange);
    // The information line casts a white shadow one pixel down.
    auto *shadow = new QGraphicsDropShadowEffect(infoLabel());
    shadow->setColor(QColor(255, 255, 255, 153));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    infoLabel()->setGraphicsEffect(shadow);
}

QString QVContactEditWindowController::normalizedAddress(const QString &text)
{
    QString address = stringByTrimWhiteSpaceAndNewLine(text);
    // Trimming reaches the ends only; a break inside a pasted text is taken out here, so "a\nb"
    // becomes "ab".
    address.remove(QLatin1Char('\n'));
    return address;
}

bool QVContactEditWindowController::isAlreadyListed(const QString &address)
{
    if (address.isEmpty())
        return false;
    // The own address is compared first, so it is refused even when no database is open.
    if (address.compare(QVUserAccount::currentAccount().email(), Qt::CaseInsensitive) == 0)
        return true;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return false;
    // Live contacts only: a removed contact may be added again.
    const auto contacts = database->dbContact().findAll();
    if (!contacts)
        return false;
    return std::any_of(contacts->begin(), contacts->end(), [&](const ContactPtr &contact) {
        return contact->email().compare(address, Qt::CaseInsensitive) == 0;
    });
}

void QVContactEditWindowController::controlTextDidChange(const QString &text)
{
    // Any change withdraws the last message, which spoke of the former text.
    infoLabel()->hide();
    addButton()->setEnabled(!text.isEmpty());
    if (!text.isEmpty() && isVaildEmail(text) && isAlreadyListed(text))
        showInfo(QVLocalizedString("already_in_contact_list"));
}

void QVContactEditWindowController::addContact()
{
    const QString address = normalizedAddress(contactField()->text());
    if (address.isEmpty())
        return;
    if (!isVaildEmail(address)) {
        showInfo(QVLocalizedString("invalid_email"));
        return;
    }
    if (isAlreadyListed(address)) {
        showInfo(QVLocalizedString("already_in_contact_list"));
        return;
    }
    // The object made here stays in m_contact, so another Add after a failed save fills the same
    // contact again.
    if (!m_contact)
        m_contact = std::make_shared<Contact>();
    m_contact->setName(address);
    m_contact->setEmail(address);
    m_contact->setStatus(QVStrContactStatusWaiting);
    if (!QVBizContact::sharedInstance().saveContact(m_contact))
        return;
    // Reached only after a successful save; the delegate is told before the sheet closes.
    if (QVContactEditorDelegate *delegate = m_editorDelegate.get())
        delegate->contactEditorDidSaveContact(m_contact, EditTypeCreated);
    closeSheet();
}
