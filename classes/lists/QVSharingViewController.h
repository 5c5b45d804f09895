#pragma once

#include "KWViewController.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class KWImageButton;

// A small panel of three buttons that share a list of pictures (the day's statistics) on a
// social service. The desktop offers no sharing services of its own, so a button puts the first
// picture on the clipboard and opens the service's web share page, where the user pastes it.
// The panel learns nothing of the outcome. Main thread only.
class QVSharingViewController : public KWViewController
{
    Q_OBJECT
public:
    enum class Service { Facebook, Twitter, Weibo };
    using UrlOpener = std::function<bool(const QUrl &)>;

    QVSharingViewController();

    // Stores the items and adds the buttons; called once per panel, before it is shown.
    void setShareItems(const QList<QImage> &items);
    QList<QImage> shareItems() const { return m_shareItems; }

    // Where a service's page opens; by default QDesktopServices::openUrl. Tests record it.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    // The buttons top to bottom: Weibo first for a simplified Chinese interface, last otherwise.
    static QList<Service> serviceOrder(bool simplifiedChinese);
    // The interface language is simplified Chinese: "zh-Hans" itself, or a name that carries the
    // Hans script with a region ("zh-Hans-CN"; "zh-CN" reads as "zh-Hans").
    static bool isSimplifiedChineseInterface();
    static QString serviceTitle(Service service, bool simplifiedChinese);
    static QUrl sharePage(Service service);

    void share(Service service);
    // Shares a text the same way: the text goes on the clipboard and the service's page opens
    // through `opener` (QDesktopServices::openUrl when empty). False when it did not open.
    static bool shareText(Service service, const QString &text, const UrlOpener &opener = nullptr);
    QList<KWImageButton *> buttons() const { return m_buttons; }

private:
    KWImageButton *newImageButton();
    void resetShareButtons();

    QList<QImage> m_shareItems;
    QList<KWImageButton *> m_buttons;
    UrlOpener m_urlOpener;
};
