/*
 * Checks an alert that puts up a QMessageBox and reports the chosen button as an index. Buttons
 * are numbered from 1000 in the order they are added, the other titles first and the cancel title
 * last. A shown alert answers through its delegate and then deletes itself from the event loop,
 * which is why the tests hold it in a QPointer and wait for that to become null. Run modally, it
 * returns the index to the caller instead and leaves the delegate out.
 */
#include "QuorvaTest.h"

#include "KWAlertView.h"
#include "QuorvaLabels.h"

#include <QLabel>

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Keeps each reported index in order, so a test can tell one answer from none or from several.
class RecordingDelegate : public KWAlertViewDelegate
{
public:
    QList<qint64> indexes;
    void alertViewClickedButtonAtIndex(KWAlertView *, qint64 buttonIndex) override { indexes.append(buttonIndex); }
};

// Returns null for a null box as well as for an unknown text, so callers can pass an unchecked box
// and test only the result.
QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

class TestKWAlertView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonIndexes_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<qint64>("firstOther");
        QTest::addColumn<qint64>("cancelIndex");
        // Keep is 1000, Drop 1001 and Cancel 1002: the cancel index depends on how many other
        // buttons come before it.
        QTest::newRow("two others and cancel") << "Cancel" << QStringList{"Keep", "Drop"}
                                               << QStringList{"Keep", "Drop", "Cancel"} << qint64(1000) << qint64(1002);
        // With no other button, the first-other index is -1 and Cancel moves up to 1000.
        QTest::newRow("cancel only") << "Cancel" << QStringList{} << QStringList{"Cancel"} << qint64(-1) << qint64(1000);
        QTest::newRow("no titles") << QString() << QStringList{} << QStringList{} << qint64(-1) << qint64(-1);
        // Titles after the null one are dropped, so Two gets neither a button nor an index.
        QTest::newRow("a null title ends the list") << QString() << QStringList{"One", QString(), "Two"}
                                                    << QStringList{"One"} << qint64(1000) << qint64(-1);
        QTest::newRow("null first title adds none") << "Cancel" << QStringList{QString(), "Two"}
                                                    << QStringList{"Cancel"} << qint64(-1) << qint64(1000);
    }

    void buttonIndexes()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QStringList, buttons);
        QFETCH(qint64, firstOther);
        QFETCH(qint64, cancelIndex);
        KWAlertView alert(QStringLiteral("Title"), QStringLiteral("Message"), nullptr, cancel, others);
        QCOMPARE(alert.buttonTitles(), buttons);
        QCOMPARE(alert.firstOtherButtonIndex(), firstOther);
        QCOMPARE(alert.cancelButtonIndex(), cancelIndex);
        QCOMPARE(alert.tag(), qint64(0));

        // An alert made without arguments reports 0 for both indexes, unlike the -1 of one built
        // with titles that turn out empty. Its first added button still gets 1000.
        KWAlertView plain;
        QCOMPARE(plain.firstOtherButtonIndex(), qint64(0));
        QCOMPARE(plain.cancelButtonIndex(), qint64(0));
        QCOMPARE(plain.addButtonWithTitle(QStringLiteral("OK")), qint64(1000));
    }

    void showTellsTheDelegateTheClickedIndex()
    {
        RecordingDelegate delegate;
        // The alert is on the heap because it deletes itself after answering. The delegate is
        // passed as a plain pointer and has to outlive it, hence the wait for the alert's end
        // before returning.
        QPointer<KWAlertView> alert = new KWAlertView(QStringLiteral("Title"), QStringLiteral("Message"), &delegate,
                                                      QStringLiteral("Cancel"), {QStringLiteral("First"), QStringLiteral("Second")});
        alert->show();
        QMessageBox *box = alert->messageBox();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Title"));
        QCOMPARE(box->informativeText(), QStringLiteral("Message"));
        // The default button is the first of the other titles, not Cancel.
        QCOMPARE(box->defaultButton(), buttonWithText(box, QStringLiteral("First")));

        QPushButton *second = buttonWithText(box, QStringLiteral("Second"));
        QVERIFY(second);
        QTest::mouseClick(second, Qt::LeftButton);
        // Compared without waiting, so the delegate must have been told by the time the click
        // returns. First is 1000, which makes Second 1001.
        QCOMPARE(delegate.indexes, (QList<qint64>{1001}));
        QTRY_VERIFY(alert.isNull());   // a shown alert goes once it has answered
    }

    // An alert whose question was settled elsewhere is taken off the screen unanswered: the box
    // and the alert go, the delegate hears nothing; a second dismiss does nothing.
    void dismissGoesWithoutAnAnswer()
    {
        RecordingDelegate delegate;
        QPointer<KWAlertView> alert = new KWAlertView(QStringLiteral("Title"), QStringLiteral("Message"), &delegate,
                                                      QStringLiteral("Cancel"), {QStringLiteral("Activate")});
        alert->show();
        QPointer<QMessageBox> box = alert->messageBox();
        QTRY_VERIFY(box && box->isVisible());
        alert->dismiss();
        QVERIFY(!box->isVisible());
        // This call goes through the QPointer, so the alert must still exist here: the first
        // dismiss hides the box at once but leaves deletion to the event loop.
        alert->dismiss();
        QTRY_VERIFY(alert.isNull());
        QTRY_VERIFY(box.isNull());
        QVERIFY(delegate.indexes.isEmpty());
    }

    // Titles and messages carry names and the service's texts: shown as they stand.
    void textsArePlain()
    {
        RecordingDelegate delegate;
        const QStringList texts = QuorvaTest::markupTexts();
        QPointer<KWAlertView> alert = new KWAlertView(texts.at(0), texts.at(1), &delegate, QStringLiteral("Cancel"), {});
        alert->show();
        QMessageBox *box = alert->messageBox();
        QTRY_VERIFY(box && box->isVisible());
        QStringList shown;
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            // The message box may hold labels without text, such as the one for its icon; they say
            // nothing about how texts are shown.
            if (label->text().isEmpty())
                continue;
            shown << label->text();
            QVERIFY2(QuorvaTest::showsPlainText(*label), qPrintable(label->text()));
        }
        // Sorted because the order in which the labels are found does not matter; what counts is
        // that title and message both appear unchanged.
        shown.sort();
        QStringList expected = texts;
        expected.sort();
        QCOMPARE(shown, expected);
        // Closing the box without clicking a button must also end the alert.
        box->reject();
        QTRY_VERIFY(alert.isNull());
    }

    // A delegate made only for the alert, dropped by its maker right after show(), still hears
    // the answer; it goes with the alert afterwards.
    void keptDelegateLivesUntilTheAnswer()
    {
        std::weak_ptr<RecordingDelegate> watched;
        // Points into the delegate itself, so it may be read only while something keeps the
        // delegate alive.
        QList<qint64> *heard = nullptr;
        QPointer<KWAlertView> alert;
        {
            // The only strong reference in the test ends with this block; from then on the alert
            // alone keeps the delegate.
            auto delegate = std::make_shared<RecordingDelegate>();
            watched = delegate;
            heard = &delegate->indexes;
            alert = new KWAlertView(QStringLiteral("Title"), QStringLiteral("Message"), delegate,
                                    QStringLiteral("Cancel"), {QStringLiteral("First")});
            alert->show();
        }
        QVERIFY(!watched.expired());
        QMessageBox *box = alert->messageBox();
        QTRY_VERIFY(box && box->isVisible());
        QPushButton *cancel = buttonWithText(box, QStringLiteral("Cancel"));
        QVERIFY(cancel);
        std::shared_ptr<RecordingDelegate> during;
        // Taking a strong reference while the box finishes proves the delegate is still alive
        // then, and keeps the list behind `heard` valid for the comparison after the click.
        QObject::connect(box, &QDialog::finished, box, [&] { during = watched.lock(); });
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(during);
        QCOMPARE(*heard, (QList<qint64>{1001}));
        // Without this release the test itself would keep the delegate alive and the final expiry
        // check would fail.
        during.reset();
        QTRY_VERIFY(alert.isNull());
        QVERIFY(watched.expired());
    }

    void showModalAnswersWithoutTheDelegate()
    {
        RecordingDelegate delegate;
        KWAlertView alert(QStringLiteral("Title"), QString(), &delegate, QStringLiteral("Cancel"), {QStringLiteral("OK")});
        // showModal() blocks in its own event loop, so the click is queued beforehand and runs
        // once that loop has started.
        QTimer::singleShot(0, this, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (QPushButton *cancel = buttonWithText(box, QStringLiteral("Cancel")))
                QTest::mouseClick(cancel, Qt::LeftButton);
            else if (box)
                box->done(0);
        });
        // OK is 1000 and Cancel 1001, the same numbering as for an alert that is shown without
        // blocking.
        QCOMPARE(alert.showModal(), qint64(1001));
        QVERIFY(delegate.indexes.isEmpty());
    }
};

QUORVA_TEST_MAIN(TestKWAlertView)
#include "tst_KWAlertView_widgets.moc"
