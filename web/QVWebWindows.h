#pragma once

// Puts the web windows into the program: linked notes open in the web-page window, and the login
// window's provider button opens the provider sign-in sheet. Main thread, after QApplication.
void QVInstallWebWindows();
void QVUninstallWebWindows();
