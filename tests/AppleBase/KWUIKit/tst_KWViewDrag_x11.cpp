#include "QuorvaTest.h"

#include "KWPasteboard.h"
#include "KWView.h"

#include <QHBoxLayout>
#include <QTimer>

namespace {

// The source writes an entity's property list; the target reads it back.
class EntityDelegate : public KWViewDelegate
{
public:
    QString uuid;
    QStringList dropped;

    std::optional<QByteArray> kwViewProvideDataForPasteboard(KWView *, const QString &type) override
    {
        if (type != KWPasteboardTypes::TypeText)
            return std::nullopt;
        QMimeData data;
        KWPasteboard::writePropertyList(data, KWPasteboardTypes::propertyListWithUUID(uuid),
                                        {KWPasteboardTypes::TypeText});
        return data.data(KWPasteboardTypes::TypeText);
    }
    bool kwViewPerformDrop(KWView *, const QMimeData *data) override
    {
        const auto list = KWPasteboard::readPropertyList(*data, {KWPasteboardTypes::TypeText});
        if (!list)
            return false;
        dropped.append(KWPasteboardTypes::itemFromPropertyList(*list).uuid);
        return true;
    }
};

// Sends a mouse event as the X server would deliver it to `widget`.
void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// A drag of an entity between two views of the kit in one window, under a real X server.
class TestKWViewDragX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entityMovesBetweenTwoViews()
    {
        QWidget window;
        window.setGeometry(100, 100, 300, 120);
        auto *source = new KWView(QRect(10, 10, 100, 100), true, &window);
        auto *target = new KWView(QRect(190, 10, 100, 100), true, &window);
        source->setBackgroundColor(Qt::yellow);
        source->setDraggingView(true);
        EntityDelegate sourceDelegate;
        sourceDelegate.uuid = QStringLiteral("task-uuid-1");
        source->setKwViewDelegate(&sourceDelegate);
        EntityDelegate targetDelegate;
        target->setKwViewDelegate(&targetDelegate);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy ended(source, &KWView::dragEnded);
        // The drag runs its own loop once it starts: the moves over the target and the release
        // are sent from inside it.
        QTimer::singleShot(0, target, [target] {
            for (int x = 5; x <= 50; x += 15)
                send(target, QEvent::MouseMove, QPoint(x, 50), Qt::LeftButton);
            send(target, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::NoButton);
        });
        send(source, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        send(source, QEvent::MouseMove, QPoint(40, 40), Qt::LeftButton);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().value<Qt::DropAction>(), Qt::MoveAction);
        QCOMPARE(targetDelegate.dropped, QStringList{"task-uuid-1"});
    }
};

QUORVA_TEST_MAIN(TestKWViewDragX11)
#include "tst_KWViewDrag_x11.moc"
