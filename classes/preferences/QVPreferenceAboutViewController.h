#pragma once

#include "KWViewController.h"
#include "QVPreferencePane.h"

#include <QUrl>

class QLabel;
class QPushButton;

// The About pane: the version as "short (build)", the help site of the region the user works
// with, the feedback address and the program's pages on three social networks. Each link is a
// button titled with its address; the feedback one opens a mail message, the others the address.
class QVPreferenceAboutViewController : public KWViewController, public QVPreferencePane
{
    Q_OBJECT
public:
    QVPreferenceAboutViewController();

    // "4.2 (118)": the short version and the build compiled into the program.
    static QString versionText();
    // What a click on a link button opens; an empty URL for a title that is no address.
    QUrl addressOfButton(const QPushButton *button) const;

    QLabel *versionValue() const { return m_versionValue; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *feedbackButton() const { return m_vip; }
    QList<QPushButton *> linkButtons() const { return {m_help, m_vip, m_facebook, m_twitter, m_weibo}; }

private:
    void clickedButton(QPushButton *button);

    QLabel *m_versionValue = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_vip = nullptr;
    QPushButton *m_facebook = nullptr;
    QPushButton *m_twitter = nullptr;
    QPushButton *m_weibo = nullptr;
};
