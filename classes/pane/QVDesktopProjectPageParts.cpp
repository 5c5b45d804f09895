/*
 * Creates the project and goal headers and opens web addresses. showURLWindow checks the address,
 * then hands it to the opener, which is one static shared by the whole process, or to the base
 * class while that is empty.
 */
#include "QVDesktopProjectPageParts.h"

#include "QVGoalDetailView.h"
#include "QVProjectDetailView.h"

#include "QVLog.h"

#include <QUrl>

namespace {

QVDesktopProjectPageParts::URLWindowOpener &urlWindowOpener()
{
    static QVDesktopProjectPageParts::URLWindowOpener opener;
    return opener;
}

} // namespace

QVProjectHeaderView *QVDesktopProjectPageParts::makeProjectHeader(QWidget *parent)
{
    return new QVProjectDetailView(parent);
}

QVGoalHeaderView *QVDesktopProjectPageParts::makeGoalHeader(QWidget *parent)
{
    return new QVGoalDetailView(parent);
}

bool QVDesktopProjectPageParts::showURLWindow(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // An http address without a host is refused too.
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        QVLogWarning(QStringLiteral("The web-page window refused an address that is not a web page (scheme \"%1\")").arg(scheme));
        return false;
    }
    // The opener's answer is final: false does not lead on to the base class.
    if (urlWindowOpener())
        return urlWindowOpener()(url);
    return QVProjectPageParts::showURLWindow(url);
}

void QVDesktopProjectPageParts::setURLWindowOpener(URLWindowOpener opener)
{
    urlWindowOpener() = std::move(opener);
}
