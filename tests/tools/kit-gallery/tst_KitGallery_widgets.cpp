/*
 * Shows the kit gallery in a real window and checks it in three passes: each sample is visible and
 * draws something, the captions name each listed class, and the whole picture can be saved. The
 * window has to be exposed and laid out before the first pass, because sizes and grabbed pixels
 * depend on it. The first failed check ends the test, so no picture is written after one.
 */
#include "QuorvaTest.h"

#include "KitGallery.h"

#include <QTemporaryDir>

// The gallery shows every class of the kit; its picture is written to the test's temporary
// folder and, when QUORVA_GALLERY_PNG names a file, there too, so it can be looked at.
class TestKitGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grabsEverySection()
    {
        KitGallery gallery;
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        // Grown to its preferred size so the samples get their room; the pending events are then
        // handled before sizes are read.
        gallery.resize(gallery.sizeHint());
        QCoreApplication::processEvents();

        for (QWidget *sample : gallery.samples()) {
            QVERIFY2(sample->isVisible() && !sample->size().isEmpty(), qPrintable(sample->metaObject()->className()));
            // Something is drawn: not every pixel of the sample is the same.
            const QImage image = sample->grab().toImage();
            // Samples every second pixel both ways against the top left one and stops at the first
            // difference: a plain 100 by 40 image costs 50 x 20 = 1000 comparisons.
            bool varies = false;
            for (int y = 0; y < image.height() && !varies; y += 2)
                for (int x = 0; x < image.width() && !varies; x += 2)
                    varies = image.pixel(x, y) != image.pixel(0, 0);
            // Captions and samples share their order, so the sample's index finds the caption to
            // report.
            QVERIFY2(varies, qPrintable(gallery.captions().at(gallery.samples().indexOf(sample))));
        }
        // The list is kept by hand: a class added to the kit is checked here only once its name is
        // added.
        for (const char *name : {"KWWindow", "KWPanel", "KXMoveableWindow", "KXKeyNotMainWindow", "KXCanBecomeMainPanel",
                                 "QVMacAttributesHelper", "KWNavigationController", "KWView", "KWMaskView",
                                 "KWFlippedView", "QVDashLine", "KWStretchableImage", "KWScrollView", "KWButton",
                                 "KWImageButton", "KWPopUpButton", "KWBackgroundPopUpButton", "KXHoverButton",
                                 "QVDragButton", "KWTitleShiftBackgroundButtonCell", "KWDisabledTextColorButtonCell",
                                 "KWTitleYOffsetButtonCell", "QVEstimatedTimeView", "QVNumberInputView",
                                 "KWFirstResponderTextField", "QVTextField", "KWTextFieldCell",
                                 "KXTextFieldRefuseFirstResponder", "KWTakeEventsTextField",
                                 "KWTakeEventsSecureTextField", "KXWrapTextField", "KWRoundLabel",
                                 "KXLocalAttachmentTextView", "KXTextView", "KWHoverAndClickTextView",
                                 "KWClickableTextView", "KXTokenField", "KXTokenFieldController", "QVSelectionRowView",
                                 "QVDropWindowManager", "QVSelectionViewController", "QVSelectionCellView",
                                 "KWTableView", "KWMenuPopUp", "QVAudioPlayerBar", "QVSlider"}) {
            // The captions are joined and searched for a substring, so one caption may name
            // several classes, and "KXTokenField" is also found within "KXTokenFieldController".
            QVERIFY2(gallery.captions().join(' ').contains(QLatin1String(name)), name);
        }

        const QPixmap picture = gallery.grab();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(picture.save(folder.filePath(QStringLiteral("kit-gallery.png"))));
        // An unset variable reads as empty, which skips the second copy.
        const QString requested = qEnvironmentVariable("QUORVA_GALLERY_PNG");
        if (!requested.isEmpty())
            QVERIFY(picture.save(requested));
    }
};

QUORVA_TEST_MAIN(TestKitGallery)
#include "tst_KitGallery_widgets.moc"
