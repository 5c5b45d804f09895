#include "QVWebWindows.h"

#include "LoginWindowController.h"
#include "OpenIDWindowController.h"
#include "QVDesktopProjectPageParts.h"
#include "QVWebviewController.h"

#include <QPointer>

#include <unistd.h>

bool QVPrepareWebEngine()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

void QVInstallWebWindows()
{
    QVDesktopProjectPageParts::setURLWindowOpener(&QVWebviewController::showURLWindow);
    LoginWindowController::setProviderSheetMaker([](LoginWindowController *login, const QString &provider) {
        static QPointer<OpenIDWindowController> current;
        if (current)
            current->deleteLater();   // a new attempt replaces the earlier one
        const QString host = QUrl(LoginWindowController::webPageAddress(QString())).authority();
        auto *sheet = new OpenIDWindowController(provider, host, login);
        current = sheet;
        QPointer<LoginWindowController> window(login);
        sheet->setOpenIDLoginSucceededBlock([window, provider](const QString &user, const QString &token) {
            if (window)
                window->signInWithProviderToken(user, token, provider);
        });
        sheet->setOpenIDLoginFailedBlock([window](int code) {
            if (window)
                window->providerSignInFailed(code);
        });
        sheet->showOpenIDWindowForWindow();
    });
}

void QVUninstallWebWindows()
{
    QVDesktopProjectPageParts::setURLWindowOpener({});
    LoginWindowController::setProviderSheetMaker({});
}
