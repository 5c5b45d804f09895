#pragma once

// Prepares the web engine before the QApplication is made. The engine's sandbox refuses to run as
// root and then ends the whole program; running as root it is switched off (the page processes
// then run with root's rights, unconfined). True when it was switched off here.
// The web windows draw in software (Qt Quick's software renderer, the engine's software
// compositor), and on X11 the program makes no OpenGL context: nothing else of it draws with
// OpenGL, and the engine would otherwise make one at start to share with its windows, loading the
// machine's GL driver into every run of the program.
bool QVPrepareWebEngine();

// Right after the QApplication is made: the processes the program starts (a browser, the file
// manager) get the OpenGL setting of the environment the program was started with.
void QVWebEngineApplicationMade();

// Puts the web windows into the program: linked notes open in the web-page window, and the login
// window's provider button opens the provider sign-in sheet. Main thread, after QApplication.
void QVInstallWebWindows();
void QVUninstallWebWindows();
