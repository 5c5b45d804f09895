#pragma once

#include "QVProjectPageParts.h"

#include <functional>

// The program's parts of the project and goal pages: the project and goal headers.
class QVDesktopProjectPageParts final : public QVProjectPageParts
{
public:
    QVProjectHeaderView *makeProjectHeader(QWidget *parent) override;
    QVGoalHeaderView *makeGoalHeader(QWidget *parent) override;
    // Shows http and https addresses in the installed web-page window (the desktop's browser
    // while none is installed); any other address is refused with a log line. Whether it was shown.
    bool showURLWindow(const QUrl &url) override;

    using URLWindowOpener = std::function<bool(const QUrl &url)>;
    // The program's web-page window; an empty opener puts the desktop back.
    static void setURLWindowOpener(URLWindowOpener opener);
};
