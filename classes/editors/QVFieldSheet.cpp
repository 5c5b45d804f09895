/*
 * Lays out a fixed-size dialog around one text field and leads both ways of submitting, the Add
 * button and Return, to the subclass's submit(). An event filter on the field sees key presses
 * before the field does and asks canSubmitText() before Return counts. A problem is shown through
 * showInfo(), and closeSheet() ends the dialog, for Cancel as well.
 */
#include "QVFieldSheet.h"

#include "KWColor.h"
#include "KWFont.h"
#include "QVLocalizedString.h"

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

QVFieldSheet::QVFieldSheet(QWidget *parent, const char *titleKey, const QColor &infoColor)
    : QDialog(parent)
{
    setFixedSize(sheetWidth, sheetHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, KWColorFromRGB(0xF4F4F4));
    setPalette(palette);

    m_titleLabel = new QLabel(QVLocalizedString(titleKey), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = KWFontWithSize(14);
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setGeometry(margin, 14, sheetWidth - 2 * margin, 22);

    m_field = new QLineEdit(this);
    m_field->setFont(KWFontWithSize(13));
    m_field->setGeometry(margin, 46, sheetWidth - 2 * margin, 26);
    // Without the filter, Return would reach the field directly and canSubmitText() would not be
    // asked.
    m_field->installEventFilter(this);

    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setFont(KWFontWithSize(12));
    QPalette warning = m_infoLabel->palette();
    warning.setColor(QPalette::WindowText, infoColor);
    m_infoLabel->setPalette(warning);
    m_infoLabel->setGeometry(margin, 76, sheetWidth - 2 * margin, 18);
    m_infoLabel->hide();

    m_btnCancel = new QPushButton(QVLocalizedString("cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnAdd = new QPushButton(QVLocalizedString("add"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    // Comes to 150 - 20 - 28 = 102; Add then starts at x = 256 and Cancel at x = 162, which leaves
    // ten pixels between them.
    const int buttonTop = sheetHeight - margin - buttonHeight;
    m_btnAdd->setGeometry(sheetWidth - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_btnCancel->setGeometry(sheetWidth - margin - 2 * buttonWidth - 10, buttonTop, buttonWidth, buttonHeight);
    for (QPushButton *button : {m_btnCancel, m_btnAdd}) {
        button->setFont(KWFontWithSize(13));
        // Return belongs to the field, never to a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Add starts disabled and nothing in this class enables it. A click submits without asking
    // canSubmitText(), so the enabled state is what guards the button.
    m_btnAdd->setEnabled(false);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QVFieldSheet::closeSheet);
    setTabOrder(m_field, m_btnCancel);
    setTabOrder(m_btnCancel, m_btnAdd);
    setWindowTitle(m_titleLabel->text());
}

void QVFieldSheet::closeSheet()
{
    // Cancel ends here too, so a result of Accepted does not tell that a text was submitted.
    done(QDialog::Accepted);
}

void QVFieldSheet::showInfo(const QString &text)
{
    m_infoLabel->setText(text);
    m_infoLabel->show();
}

// Return and the keypad's Enter are swallowed when they submit. With a text that may not be
// submitted they go on to the field.
bool QVFieldSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && canSubmitText(m_field->text())) {
            submit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
