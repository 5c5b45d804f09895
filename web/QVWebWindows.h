#pragma once

// Prepares the web engine before the QApplication is made. The engine's sandbox refuses to run as
// root and then ends the whole program; running as root it is switched off (the page processes
// then run with root's rights, unconfined). True when it was switched off here.
bool QVPrepareWebEngine();

// Puts the web windows into the program: linked notes open in the web-page window, and the login
// window's provider button opens the provider sign-in sheet. Main thread, after QApplication.
void QVInstallWebWindows();
void QVUninstallWebWindows();
