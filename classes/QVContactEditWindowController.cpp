/*
 * Runs a small fixed-size dialog that takes one e-mail address and saves it as a waiting contact.
 * Each edit goes to controlTextDidChange(), which switches the add button and the red line as a
 * first hint. The add button and the Return key both lead to addContact(), which makes the binding
 * checks, saves through QVBizContact, informs the delegate and closes the dialog.
 */
#include "QVContactEditWindowController.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVBizContact.h"
#include "QVDatabase.h"
#include "QVLocalizedString.h"
#include "QVStringHelpers.h"
#include "QVUserAccount.h"

#include <QGraphicsDropShadowEffect>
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

QVContactEditWindowController::QVContactEditWindowController(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QVContactEditWindowController"));
    setFixedSize(sheetWidth, sheetHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, KWColorFromRGB(0xF4F4F4));
    setPalette(palette);

    m_titleLabel = new QLabel(QVLocalizedString("new_contact"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = KWFontWithSize(14);
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setGeometry(margin, 14, sheetWidth - 2 * margin, 22);

    m_contactField = new QLineEdit(this);
    m_contactField->setObjectName(QStringLiteral("contactField"));
    m_contactField->setFont(KWFontWithSize(13));
    m_contactField->setPlaceholderText(QVLocalizedString("email_address"));
    m_contactField->setGeometry(margin, 46, sheetWidth - 2 * margin, 26);
    m_contactField->installEventFilter(this);
    connect(m_contactField, &QLineEdit::textChanged, this, &QVContactEditWindowController::controlTextDidChange);

    // The information line: 12 pixels, red, a white shadow one pixel down, cut at the tail.
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setFont(KWFontWithSize(12));
    QPalette warning = m_infoLabel->palette();
    warning.setColor(QPalette::WindowText, KWColorFromRGB(0xE51111));
    m_infoLabel->setPalette(warning);
    auto *shadow = new QGraphicsDropShadowEffect(m_infoLabel);
    shadow->setColor(QColor(255, 255, 255, 153));
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(0);
    m_infoLabel->setGraphicsEffect(shadow);
    m_infoLabel->setGeometry(margin, 76, sheetWidth - 2 * margin, 18);
    m_infoLabel->hide();

    m_btnCancel = new QPushButton(QVLocalizedString("cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnAdd = new QPushButton(QVLocalizedString("add"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    // The buttons are placed from the bottom right corner: top 150 - 20 - 28 = 102, add at x = 360
    // - 20 - 84 = 256, cancel at 360 - 20 - 168 - 10 = 162. Cancel therefore ends at 246, 10
    // pixels before add.
    const int buttonTop = sheetHeight - margin - buttonHeight;
    m_btnAdd->setGeometry(sheetWidth - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_btnCancel->setGeometry(sheetWidth - margin - 2 * buttonWidth - 10, buttonTop, buttonWidth, buttonHeight);
    for (QPushButton *button : {m_btnCancel, m_btnAdd}) {
        button->setFont(KWFontWithSize(13));
        // Return belongs to the address field, never to a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The field starts empty and has sent no textChanged yet, so the matching button state is set
    // by hand.
    m_btnAdd->setEnabled(false);
    connect(m_btnAdd, &QPushButton::clicked, this, &QVContactEditWindowController::addContact);
    connect(m_btnCancel, &QPushButton::clicked, this, &QVContactEditWindowController::closeSheet);
    setTabOrder(m_contactField, m_btnCancel);
    setTabOrder(m_btnCancel, m_btnAdd);
    setWindowTitle(m_titleLabel->text());
}

// Line feeds inside the text go as well as those at its ends: "ab\ncd" becomes "abcd".
QString QVContactEditWindowController::normalizedAddress(const QString &text)
{
    QString address = stringByTrimWhiteSpaceAndNewLine(text);
    address.remove(QLatin1Char('\n'));
    return address;
}

// The user's own address counts as listed. False also covers a missing database and a failed read,
// so it does not prove that the address is new.
bool QVContactEditWindowController::isAlreadyListed(const QString &address)
{
    if (address.isEmpty())
        return false;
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
    // A message belongs to the text it was shown for, so each edit clears it before the new text
    // is judged.
    m_infoLabel->hide();
    if (text.isEmpty()) {
        m_btnAdd->setEnabled(false);
        return;
    }
    m_btnAdd->setEnabled(true);
    // Testing the form first means that a half-typed address neither reads the contacts nor draws
    // a message. The button stays enabled for a listed address; addContact() is what refuses it.
    if (isVaildEmail(text) && isAlreadyListed(text))
        showInfoLabelWithText(QVLocalizedString("already_in_contact_list"));
}

void QVContactEditWindowController::showInfoLabelWithText(const QString &text)
{
    m_infoLabel->setText(text);
    m_infoLabel->show();
}

bool QVContactEditWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contactField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad's Enter act like the add button, and the key is then consumed.
        // With an empty field it goes on to QDialog, where neither button is the default, so
        // nothing is added.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_contactField->text().isEmpty()) {
            addContact();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QVContactEditWindowController::addContact()
{
    const QString address = normalizedAddress(m_contactField->text());
    // Text made up only of blanks enables the button but ends here, without a message.
    if (address.isEmpty())
        return;
    if (!isVaildEmail(address)) {
        showInfoLabelWithText(QVLocalizedString("invalid_email"));
        return;
    }
    if (isAlreadyListed(address)) {
        showInfoLabelWithText(QVLocalizedString("already_in_contact_list"));
        return;
    }
    // The object is kept when a save fails, so another try refills the same contact instead of
    // making a second one.
    if (!m_contact)
        m_contact = std::make_shared<Contact>();
    m_contact->setName(address);
    m_contact->setEmail(address);
    m_contact->setStatus(QVStrContactStatusWaiting);
    // After a failed save the dialog stays open with the typed text, and the delegate hears
    // nothing.
    if (!QVBizContact::sharedInstance().saveContact(m_contact))
        return;
    if (QVContactEditorDelegate *delegate = m_editorDelegate.get())
        delegate->contactEditorDidSaveContact(m_contact, EditTypeCreated);
    closeSheet();
}

void QVContactEditWindowController::closeSheet()
{
    // Cancelling and saving both finish with Accepted, so the dialog's result does not tell them
    // apart; the delegate's call does.
    done(QDialog::Accepted);
}
