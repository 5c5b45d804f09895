#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// A window that shows one web page and takes its title from the page. The page lives in a profile
// of its own that keeps nothing on disk (no cookie, no cache). Only http and https addresses are
// loaded; another is refused with a log line.
class QVWebviewController : public QWidget
{
    Q_OBJECT
public:
    explicit QVWebviewController(const QString &url, QWidget *parent = nullptr);
    ~QVWebviewController() override;

    // Loads the address when it differs from the one shown; an equal one reloads nothing.
    void setURL(const QString &url);
    QString url() const { return m_url; }
    QWebEngineView *webView() const { return m_view; }

    // The program's one web-page window, made on first use and kept until the application quits:
    // the address set, the window shown and brought to the front. Only called through the link
    // opener (QVLinkOpener), which asks about another person's link first. When the web engine
    // cannot start (its helper program is missing) the user is told and false returned; a page
    // whose renderer ends abnormally is told too, and the program goes on either way.
    static bool showURLWindow(const QUrl &url);
    static QVWebviewController *shared();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();

    QString m_url;
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
};
