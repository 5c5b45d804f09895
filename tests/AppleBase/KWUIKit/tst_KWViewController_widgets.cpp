#include "QuorvaTest.h"

// The controller's header alone, without the navigation controller's: it must compile on its
// own, including the calls that reach the stack it points at.
#include "KWViewController.h"

#include <QPointer>

class TestKWViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Outside any stack the controller has no navigation controller, and it owns its view.
    void headerStandsAlone()
    {
        QPointer<QWidget> view;
        {
            KWViewController controller;
            view = controller.view();
            QVERIFY(view);
            QVERIFY(!controller.navigationController());
            controller.attachNavigationController(nullptr);
            QVERIFY(!controller.navigationController());
        }
        QVERIFY(view.isNull());
    }
};

QUORVA_TEST_MAIN(TestKWViewController)
#include "tst_KWViewController_widgets.moc"
