#include "QVWebWindows.h"

#include "LoginWindowController.h"
#include "OpenIDWindowController.h"
#include "QVDesktopProjectPageParts.h"
#include "QVWebviewController.h"

#include <QPointer>
#include <QQuickWindow>

#include <cstdio>

#include <unistd.h>

namespace {
// The xcb platform's choice of OpenGL integration, read once when the application first asks for
// OpenGL (the engine's shared context, made while the QApplication is made).
constexpr char kGLIntegration[] = "QT_XCB_GL_INTEGRATION";
bool g_glIntegrationSetHere = false;

// While the QApplication is made, the engine's attempt at its shared context fails as intended:
// the platform's warning about it is left out of the program's output.
QtMessageHandler g_previousHandler = nullptr;

void leaveOutNoGLWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}
} // namespace

bool QVPrepareWebEngine()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (!qEnvironmentVariableIsSet(kGLIntegration)) {
        qputenv(kGLIntegration, "none");
        g_glIntegrationSetHere = true;
        g_previousHandler = qInstallMessageHandler(leaveOutNoGLWarning);
    }
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

void QVWebEngineApplicationMade()
{
    if (!g_glIntegrationSetHere)
        return;
    qunsetenv(kGLIntegration);
    qInstallMessageHandler(g_previousHandler);
    g_glIntegrationSetHere = false;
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
