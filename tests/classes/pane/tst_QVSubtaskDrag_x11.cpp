// Dragging a subtask into order under a real X server: wherever the pointer goes, the drop line
// the list draws stays in sight, not under the picture of the dragged row (which the X server
// shows opaque when no compositor blends it).

#include "QuorvaTest.h"

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "QVBizSubTask.h"
#include "QVTaskDetailView.h"

#include <QScreen>
#include <QTimer>

namespace {

const QColor kLineColour(0x4A, 0x90, 0xD9);

bool isLineColour(const QColor &colour)
{
    return qAbs(colour.red() - kLineColour.red()) < 12 && qAbs(colour.green() - kLineColour.green()) < 12
           && qAbs(colour.blue() - kLineColour.blue()) < 12;
}

// Sends a mouse event as the X server would deliver it to `widget`.
void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The window that carries the picture of the drag, once it shows.
QWindow *dragPicture()
{
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->isVisible() && qstrcmp(window->metaObject()->className(), "QShapedPixmapWindow") == 0)
            return window;
    return nullptr;
}

} // namespace

class tst_QVSubtaskDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(!RuleTest::openRuleStore().isEmpty()); }
    void cleanup() { RuleTest::closeRuleStore(); }

    // The first subtask is pressed near its top and dragged; the pointer stops in turn on each
    // side of the boundaries among the rows (the second row wraps to three lines and is the
    // tallest), and at each stop the line is drawn and seen.
    void dropLineStaysInSight()
    {
        const TaskPtr task = RuleTest::storedTask(QStringLiteral("Paint the shed"));
        const QStringList titles{
            QStringLiteral("Buy the paint"),
            QStringLiteral("Scrape the old paint off the boards on the north side, then sand them smooth and wash "
                           "the dust away before anything else is done to them"),
            QStringLiteral("Paint two coats")};
        for (const QString &title : titles) {
            auto subtask = std::make_shared<SubTask>();
            subtask->setTitle(title);
            subtask->setTaskId(task->uuid());
            QVERIFY(QVBizSubTask::sharedInstance().saveSubTask(subtask));
        }
        QWidget window;
        window.setGeometry(100, 100, 460, 420);
        window.setAutoFillBackground(true);
        auto *view = new QVTaskDetailView(QRect(10, 10, 440, 0), &window);
        view->resetTask(task);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVSubtaskTable *table = view->subtaskTable();
        const QList<int> heights = view->rowHeights();
        QCOMPARE(heights.size(), 4);
        QVERIFY(heights[1] > heights[0]);

        // Pointer stops as (y in the table, the gap whose line shows).
        QList<QPair<int, int>> stops;
        int boundary = 0;
        for (int gap = 1; gap <= 3; ++gap) {
            boundary += heights[gap - 1];
            stops.append({boundary - 3, gap});
            stops.append({boundary + 3, gap});
            stops.append({boundary - heights[gap - 1] / 2 + 2, gap});
        }

        QStringList hidden;
        const QPoint press(120, 8);
        const int pictureLeft = press.x() - view->cellAt(0)->x();
        QTimer::singleShot(0, table, [&] {
            int step = 0;
            for (const auto &[y, gap] : stops) {
                // A new x at each stop, so the picture is seen to follow.
                const QPoint at(100 + 7 * ++step, y);
                send(table, QEvent::MouseMove, at, Qt::LeftButton);
                const QPoint global = table->mapToGlobal(at);
                const bool followed = QTest::qWaitFor([&] {
                    QWindow *picture = dragPicture();
                    return table->dropIndicatorRow() == gap && picture && picture->x() == global.x() - pictureLeft;
                }, 10000);
                if (!followed) {
                    hidden << QStringLiteral("no line for gap %1 or no picture at %2").arg(gap).arg(y);
                    continue;
                }
                int lineY = 0;
                for (int i = 0; i < gap; ++i)
                    lineY += heights[i];
                const QPoint lineStart = table->mapToGlobal(QPoint(40, lineY - 1));
                const int length = table->width() - 60;
                int seen = 0;
                // Painted once the X server has the picture's move and the list's paint.
                (void)QTest::qWaitFor([&] {
                    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                    seen = 0;
                    for (int x = 0; x < length; ++x) {
                        bool any = false;
                        for (int dy = -2; dy <= 1 && !any; ++dy)
                            any = isLineColour(screen.pixelColor(lineStart.x() + x, lineStart.y() + dy));
                        seen += any ? 1 : 0;
                    }
                    return seen == length;
                }, 3000);
                if (seen < length)
                    hidden << QStringLiteral("gap %1, pointer at %2: %3 of %4 points of the line seen")
                                  .arg(gap).arg(y).arg(seen).arg(length);
                // A picture to look at: the first stop, and every stop that hides the line.
                const QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
                if (!folder.isEmpty() && (step == 1 || seen < length))
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        QDir(folder).filePath(QStringLiteral("subtask-drag-gap%1-at%2.png").arg(gap).arg(y)));
            }
            send(table, QEvent::MouseButtonRelease, QPoint(100, stops.last().first), Qt::NoButton);
        });
        send(table, QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(table, QEvent::MouseMove, press + QPoint(0, 2 * QApplication::startDragDistance()), Qt::LeftButton);
        QTRY_COMPARE(table->dropIndicatorRow(), -1);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
    }
};

QUORVA_TEST_MAIN(tst_QVSubtaskDrag)
#include "tst_QVSubtaskDrag_x11.moc"
