/*
 * Shows one gallery window and runs its event loop.
 */
#include "KitGallery.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Must exist before any window.
    QApplication app(argc, argv);
    KitGallery gallery;
    gallery.setWindowTitle(QStringLiteral("Quorva kit gallery"));
    gallery.show();
    return app.exec();
}
