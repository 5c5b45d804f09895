/*
 * Builds a pane with the program's version and a column of link buttons, laid out from top to
 * bottom by a running y. A button's title is also its data: clickedButton() asks addressOfButton()
 * for the URL made from that title and opens it when it is valid.
 */
#include "QVPreferenceAboutViewController.h"

#include "QVLinkOpener.h"
#include "QVLocalizedString.h"
#include "QVPreferenceAddresses.h"
#include "QVPreferenceLayout.h"
#include "QVServerRegion.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"

#include <QLabel>
#include <QPushButton>

using namespace QVPreferenceLayout;

QVPreferenceAboutViewController::QVPreferenceAboutViewController()
{
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("AboutPane"));
    pane->resize(paneWidth, 200);
    int y = topMargin;
    QLabel *version = caption(pane, QVLocalizedString("version_with_colon"), y, QStringLiteral("version"));
    m_versionValue = label(pane, versionText(), Qt::AlignLeft, QStringLiteral("versionValue"));
    m_versionValue->setGeometry(controlLeft, y, paneWidth - controlLeft - 30, rowControlHeight);
    // bottom() is the last pixel row inside the caption, so 1 is added to get the edge below it
    // before the gap of 24.
    y = version->geometry().bottom() + 1 + 24;
    auto *divider = new QWidget(pane);
    divider->setObjectName(QStringLiteral("divider-preferences"));
    divider->setStyleSheet(QStringLiteral("background: #d9d9d9;"));
    divider->setGeometry((paneWidth - dividerWidth) / 2, y, dividerWidth, 2);
    y += 2 + 24;
    caption(pane, QVLocalizedString("contact_with_colon"), y, QStringLiteral("contact"));

    using namespace QVPreferenceAddresses;
    const QString help = address(QVServerRegion::isCurrentServerMainlandChina() ? KeyHelpSiteMainlandChina : KeyHelpSiteInternational);
    // The lambda advances y by reference, so the order of the calls below is the order on screen.
    auto link = [&](const QString &title, const char *name) {
        auto *button = new QPushButton(title, pane);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(paneFont());
        button->setStyleSheet(QStringLiteral("QPushButton { color: #2a6fc9; text-align: left; border: none; padding: 0 2px; }"));
        // The final height is needed for centring the button in its row on the next line.
        button->adjustSize();
        button->move(controlLeft, y + (rowControlHeight - button->height()) / 2);
        connect(button, &QPushButton::clicked, this, [this, button] { clickedButton(button); });
        y += rowHeight - 6;
        return button;
    };
    m_help = link(help, "help");
    m_vip = link(address(KeyFeedbackEmail), "vip");
    m_facebook = link(address(KeyFacebookPage), "facebook");
    m_twitter = link(address(KeyTwitterPage), "twitter");
    m_weibo = link(address(KeyWeiboPage), "weibo");
    // y already stands one link step below the last link; the bracket takes back what exceeds that
    // link's height, so the margin starts at its lower edge.
    pane->resize(paneWidth, y + bottomMargin - (rowHeight - 6 - rowControlHeight));
}

QString QVPreferenceAboutViewController::versionText()
{
    return QVStringWithFormat(QStringLiteral("%@ (%@)"), {QStringLiteral(QUORVA_VERSION), QStringLiteral(QUORVA_BUILD_NUMBER)});
}

QUrl QVPreferenceAboutViewController::addressOfButton(const QPushButton *button) const
{
    if (!button)
        return QUrl();
    // This button's title is a bare mail address without a scheme, so it is told apart by pointer.
    // Both parts are encoded because strict parsing rejects stray characters such as spaces.
    if (button == m_vip)
        return QUrl(QVStringWithFormat(QStringLiteral("mailto:%@?Subject=%@"),
                                       {urlEncode(button->text()), urlEncode(QVLocalizedString("user_feedback"))}),
                    QUrl::StrictMode);
    const QUrl url(button->text(), QUrl::StrictMode);
    // Text without a scheme can still parse as a valid relative URL, hence the separate scheme
    // test.
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void QVPreferenceAboutViewController::clickedButton(QPushButton *button)
{
    const QUrl url = addressOfButton(button);
    if (url.isValid())
        QVLinkOpener::open(url);
}
