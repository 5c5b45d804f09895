#include "KWAlertView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {
constexpr int kMessageMinimumWidth = 360;
} // namespace

KWAlertView::KWAlertView() = default;

KWAlertView::KWAlertView(const QString &title, const QString &message, KWAlertViewDelegate *delegate,
                         const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
{
    initWithTitle(title, message, delegate, cancelButtonTitle, otherButtonTitles);
}

KWAlertView::KWAlertView(const QString &title, const QString &message,
                         std::shared_ptr<KWAlertViewDelegate> delegate, const QString &cancelButtonTitle,
                         const QStringList &otherButtonTitles)
{
    initWithTitle(title, message, delegate.get(), cancelButtonTitle, otherButtonTitles);
    setDelegate(std::move(delegate));
}

KWAlertView::~KWAlertView()
{
    delete m_box.data();
}

void KWAlertView::initWithTitle(const QString &title, const QString &message, KWAlertViewDelegate *delegate,
                                const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
{
    m_cancelButtonIndex = -1;
    m_firstOtherButtonIndex = -1;
    setTitle(title);
    setMessage(message);
    setDelegate(delegate);

    qint64 others = 0;
    for (const QString &other : otherButtonTitles) {
        if (other.isNull())
            break;
        const qint64 index = addButtonWithTitle(other);
        if (others == 0)
            m_firstOtherButtonIndex = index;
        ++others;
    }
    if (!cancelButtonTitle.isNull())
        m_cancelButtonIndex = addButtonWithTitle(cancelButtonTitle);
}

void KWAlertView::setDelegate(std::shared_ptr<KWAlertViewDelegate> delegate)
{
    setDelegate(delegate.get());
    m_keptDelegate = std::move(delegate);
}

void KWAlertView::setDelegate(KWAlertViewDelegate *delegate)
{
    if (m_keptDelegate.get() != delegate)
        m_keptDelegate.reset();
    m_delegate = delegate;
    QObject *object = dynamic_cast<QObject *>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

KWAlertViewDelegate *KWAlertView::delegate() const
{
    if (m_keptDelegate)
        return m_keptDelegate.get();
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

qint64 KWAlertView::addButtonWithTitle(const QString &title)
{
    m_buttonTitles.append(title);
    return firstButtonIndex + m_buttonTitles.size() - 1;
}

qint64 KWAlertView::showModal()
{
    return runModal();
}

void KWAlertView::show()
{
    m_shown = true;
    present();
}

void KWAlertView::didEndSheet(qint64 returnCode)
{
    if (KWAlertViewDelegate *d = delegate())
        d->alertViewClickedButtonAtIndex(this, returnCode);
    releaseIfShown();
}

void KWAlertView::dismiss()
{
    if (!m_shown)
        return;
    if (QMessageBox *box = m_box.data()) {
        // The box's own end would report it: it goes without a word.
        disconnect(box, nullptr, this, nullptr);
        box->hide();
        box->deleteLater();
    }
    closeWithoutAnswer();
}

void KWAlertView::closeWithoutAnswer()
{
    releaseIfShown();
}

void KWAlertView::releaseIfShown()
{
    if (m_shown) {
        m_shown = false;
        deleteLater();
    }
}

QMessageBox *KWAlertView::messageBox() const
{
    return m_box.data();
}

void KWAlertView::setParentWindow(QWidget *window)
{
    m_parentWindow = window;
}

QWidget *KWAlertView::parentWindow() const
{
    return m_parentWindow.data();
}

QMessageBox *KWAlertView::createMessageBox(QList<QAbstractButton *> &buttons) const
{
    // The window is titled with the question, so that the window list and the title bar say
    // what is asked (a question about a named item names it there too).
    auto *box = new QMessageBox(QMessageBox::Warning, m_title.isEmpty() ? QCoreApplication::applicationName() : m_title,
                                m_title, QMessageBox::NoButton, m_parentWindow.data());
    box->setInformativeText(m_message);
    // Over a window kept above the others the box is kept above too, else it would open behind
    // the very window it blocks.
    if (m_parentWindow && m_parentWindow->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The message wraps at a reading width instead of at the few words the box would give it.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(kMessageMinimumWidth);
    // Titles and messages carry names and the service's texts: never read as markup (the box would
    // even open a link in its message by itself).
    box->setTextFormat(Qt::PlainText);
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    for (qsizetype i = 0; i < m_buttonTitles.size(); ++i) {
        const bool isCancel = firstButtonIndex + i == m_cancelButtonIndex;
        QPushButton *button =
            box->addButton(m_buttonTitles.at(i), isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        buttons.append(button);
        if (i == 0)
            box->setDefaultButton(button);
    }
    return box;
}

qint64 KWAlertView::runModal()
{
    QList<QAbstractButton *> buttons;
    std::unique_ptr<QMessageBox> box(createMessageBox(buttons));
    box->exec();
    const qsizetype position = buttons.indexOf(box->clickedButton());
    return position < 0 ? -1 : firstButtonIndex + position;
}

void KWAlertView::present()
{
    QList<QAbstractButton *> buttons;
    QMessageBox *box = createMessageBox(buttons);
    m_box = box;
    connect(box, &QDialog::finished, this, [this, box, buttons] {
        const qsizetype position = buttons.indexOf(box->clickedButton());
        box->deleteLater();
        if (position < 0)
            closeWithoutAnswer();
        else
            didEndSheet(firstButtonIndex + position);
    });
    // A box that goes with the window it speaks for ends unanswered.
    connect(box, &QObject::destroyed, this, [this] {
        if (m_shown)
            closeWithoutAnswer();
    });
    box->open();
}
