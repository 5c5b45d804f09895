/*
 * Builds a column of buttons, one per social service, and carries out a click by way of the
 * clipboard and a web page. Storing the pictures creates the buttons; their order and the Weibo
 * title follow the interface language, while icons and page addresses come from one table. A click
 * copies the first picture, then opens the service's page through the panel's opener or the
 * desktop. Text sharing takes the same last step without a panel.
 */
#include "QVSharingViewController.h"

#include "KWColor.h"
#include "KWFlippedView.h"
#include "KWFont.h"
#include "KWImage.h"
#include "KWImageButton.h"
#include "KWUtilities.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

struct ServiceLook
{
    QVSharingViewController::Service service;
    const char *imageBase;
    const char *page;
};

// Looked up by service, so the row order does not set the button order; that comes from
// serviceOrder. The first row also answers for a service without a row. A new service needs a row
// here, a case in serviceTitle and a place in both lists of serviceOrder.
constexpr ServiceLook kServices[] = {
    {QVSharingViewController::Service::Facebook, "icon-review-share-fb",
     "https://www.facebook.com/sharer/sharer.php"},
    {QVSharingViewController::Service::Twitter, "icon-review-share-twitter", "https://twitter.com/intent/tweet"},
    {QVSharingViewController::Service::Weibo, "icon-review-share-weibo", "https://service.weibo.com/share/share.php"},
};

const ServiceLook &lookOf(QVSharingViewController::Service service)
{
    for (const ServiceLook &look : kServices)
        if (look.service == service)
            return look;
    return kServices[0];
}

} // namespace

QVSharingViewController::QVSharingViewController()
    : KWViewController(new KWFlippedView)
{
    view()->resize(136, 102);
}

QList<QVSharingViewController::Service> QVSharingViewController::serviceOrder(bool simplifiedChinese)
{
    if (simplifiedChinese)
        return {Service::Weibo, Service::Facebook, Service::Twitter};
    return {Service::Facebook, Service::Twitter, Service::Weibo};
}

bool QVSharingViewController::isSimplifiedChineseInterface()
{
    return isLanguageZhHans() || getCurrentLanguage().startsWith(QLatin1String("zh-Hans-"));
}

QString QVSharingViewController::serviceTitle(Service service, bool simplifiedChinese)
{
    switch (service) {
    case Service::Facebook:
        return QStringLiteral("Facebook");
    case Service::Twitter:
        return QStringLiteral("Twitter");
    case Service::Weibo:
        return simplifiedChinese ? QStringLiteral("微博") : QStringLiteral("Weibo");
    }
    return {};
}

QUrl QVSharingViewController::sharePage(Service service)
{
    return QUrl(QString::fromLatin1(lookOf(service).page));
}

KWImageButton *QVSharingViewController::newImageButton()
{
    auto *button = new KWImageButton(QRect(2, 10, 132, 26), view());
    button->setBackgroundColor(QColor());
    button->setBorderColor(QColor());
    button->setSelectedBackgroundColor(KWColor::colorFromRGB(0x4E9BD5));
    button->setSelectedBorderColor(KWColor::colorFromRGB(0x3989C3));
    button->setCornerRadius(2);
    button->setExtendHorizontalBlank(8);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void QVSharingViewController::setShareItems(const QList<QImage> &items)
{
    m_shareItems = items;
    resetShareButtons();
}

void QVSharingViewController::resetShareButtons()
{
    KWTextAttributes normal;
    normal.font = KWFont::systemFontOfSize(12);
    normal.foregroundColor = KWColor::colorFromRGB(0x111111);
    KWTextAttributes selected;
    selected.font = KWFont::boldSystemFontOfSize(12);
    selected.foregroundColor = KWColor::xffffff();
    selected.shadow = KWShadow{KWColor::blackColorWithAlpha(0.2f), QPointF(0, -1)};

    const bool chinese = isSimplifiedChineseInterface();
    int top = 10;
    for (Service service : serviceOrder(chinese)) {
        const ServiceLook &look = lookOf(service);
        const QString base = QString::fromLatin1(look.imageBase);
        KWImageButton *button = newImageButton();
        button->setImage(KWImage::imageNamed(base + QStringLiteral("-ori")));
        button->setAlternateImage(KWImage::imageNamed(base + QStringLiteral("-sel")));
        const QString title = serviceTitle(service, chinese);
        button->setAttributedTitle(title, normal);
        button->setAttributedAlternateTitle(title, selected);
        button->move(button->x(), top);
        // With buttons 26 high the tops are 10, then 10 + 26 + 1 = 37, then 64, and the last one
        // ends at 90, inside the panel's height of 102.
        top = button->y() + button->height() + 1;
        connect(button, &QAbstractButton::clicked, this, [this, service] { share(service); });
        // A child added to a parent that is already visible stays hidden in Qt until it is shown
        // itself.
        button->show();
        m_buttons.append(button);
    }
}

namespace {

bool openPage(QVSharingViewController::Service service, const QVSharingViewController::UrlOpener &opener)
{
    const QUrl page = QVSharingViewController::sharePage(service);
    // An empty std::function tests false, which is how an opener that was not set falls back to
    // the desktop.
    return opener ? opener(page) : QDesktopServices::openUrl(page);
}

} // namespace

void QVSharingViewController::share(Service service)
{
    // Without pictures the clipboard keeps what it held, and the page opens all the same.
    if (!m_shareItems.isEmpty())
        QGuiApplication::clipboard()->setImage(m_shareItems.first());
    openPage(service, m_urlOpener);
}

bool QVSharingViewController::shareText(Service service, const QString &text, const UrlOpener &opener)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    // The result speaks for the page alone; whether the text reached the clipboard is not part of
    // it.
    return openPage(service, opener);
}
