// The linked-notes row: its grid over widths and counts, titles kept clear of the remove control,
// an equal list keeping the buttons, and which note each click names.

#include "ShellTestFixture.h"

#include "KXHoverButton.h"
#include "Media.h"
#include "QVEvernoteView.h"
#include "QVEvernotesView.h"

#include <QTest>

namespace {

// Every call makes a new object, so two calls with the same arguments give equal notes at
// different addresses; equalListKeepsButtons() builds on that.
MediaPtr note(const QString &uuid, const QString &title)
{
    auto media = std::make_shared<Media>(QVMediaTypeEvernote);
    media->setUuid(uuid);
    media->setTitle(title);
    media->setURL(QUrl(QStringLiteral("https://notes.example.org/") + uuid));
    return media;
}

QList<MediaPtr> notes(int count)
{
    QList<MediaPtr> result;
    for (int i = 0; i < count; ++i)
        result.append(note(QString::number(i), QStringLiteral("Note %1").arg(i)));
    return result;
}

// Keeps the calls as text in the order they come, so one comparison checks the kind of click, the
// note and the order.
struct RecordingDelegate : QVLinkedNotesViewDelegate
{
    QStringList calls;
    void evernotesViewDidSelectNote(const MediaPtr &picked) override { calls.append("open " + picked->uuid()); }
    void evernotesViewDidSelectDeleteNote(const MediaPtr &picked) override { calls.append("remove " + picked->uuid()); }
};

} // namespace

class tst_QVEvernotesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Buttons are 270 by 30 with gaps of 10, so n columns need 280n - 10 pixels: 270, 550, 830. At
    // 549 only one column fits and two notes take two rows, 30 + 10 + 30 = 70 high; at 550 both
    // share a row. The width counts the columns that fit, not those filled, so a single note in
    // 600 still asks for 550.
    void grid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QPoint>>("tops");   // top left of each button
        QTest::newRow("none") << 600 << 0 << QSize(0, 0) << QList<QPoint>{};
        QTest::newRow("one in 600: both columns counted") << 600 << 1 << QSize(550, 30) << QList<QPoint>{{0, 0}};
        QTest::newRow("three in 560") << 560 << 3 << QSize(550, 70) << QList<QPoint>{{0, 0}, {280, 0}, {0, 40}};
        QTest::newRow("just under two columns") << 549 << 2 << QSize(270, 70) << QList<QPoint>{{0, 0}, {0, 40}};
        QTest::newRow("exactly two columns") << 550 << 2 << QSize(550, 30) << QList<QPoint>{{0, 0}, {280, 0}};
        // The row asks for no more than the 200 it is offered, while its buttons keep their full
        // 270.
        QTest::newRow("narrower than a button") << 200 << 2 << QSize(200, 70) << QList<QPoint>{{0, 0}, {0, 40}};
        QTest::newRow("three columns, full rows") << 840 << 6 << QSize(830, 70)
                                                  << QList<QPoint>{{0, 0}, {280, 0}, {560, 0}, {0, 40}, {280, 40}, {560, 40}};
    }
    void grid()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(QList<QPoint>, tops);
        QVEvernotesView row;
        row.setNotes(notes(count));
        QCOMPARE(row.sizeThatFit(width), size);
        // Placed as its host places it; laid out again on every resize.
        row.setGeometry(QRect(QPoint(7, 9), size));
        row.show();   // a hidden widget hears of its new size when shown
        QList<QPoint> placed;
        // pos() is relative to the row, so the row's own offset of 7, 9 must not show up in the
        // expected points.
        for (QVEvernoteView *button : row.evernoteViews()) {
            QCOMPARE(button->size(), QSize(270, 30));
            placed.append(button->pos());
        }
        QCOMPARE(placed, tops);
    }

    // The buttons stay at the top when the host gives the row more height than it asked for.
    void extraHeightStaysBelow()
    {
        QVEvernotesView row;
        row.setNotes(notes(3));
        // Three notes in two columns need 70; the other 130 must stay empty below, with the third
        // button still at 40.
        row.setGeometry(0, 0, 560, 200);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.evernoteViews().at(2)->geometry(), QRect(0, 40, 270, 30));
        // The second argument caps the height: the 70 needed become 50, and the width stays as it
        // was.
        QCOMPARE(row.sizeThatFit(560, 50), QSize(550, 50));
    }

    void titleClearOfRemoveControl_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("short") << QStringLiteral("Plan");
        QTest::newRow("long") << QStringLiteral("Minutes of the long meeting about the spring catalogue and its printing");
        // No space to break at, so the title cannot be made to fit by wrapping between words.
        QTest::newRow("one long word") << QString(80, QLatin1Char('W'));
    }
    void titleClearOfRemoveControl()
    {
        QFETCH(QString, title);
        QVEvernotesView row;
        row.setNotes({note("a", title)});
        row.setGeometry(QRect(QPoint(), row.sizeThatFit(300)));
        QVEvernoteView *button = row.evernoteViews().first();
        const QRect control = button->deleteButton()->geometry();
        // QRect's right() is the last pixel inside, so one is added to get the edge: 266, which is
        // 4 short of the button's 270.
        QCOMPARE(control.right() + 1, 270 - 4);
        // Centred with whole-number division: a control 17 high would sit at 6.
        QCOMPARE(control.top(), (30 - control.height()) / 2);
        const QRectF text = button->titleRect();
        QCOMPARE(text.left(), 10.0);
        QVERIFY(text.right() <= control.left() - 10);
        QVERIFY(text.width() > 0);
    }

    void equalListKeepsButtons()
    {
        QVEvernotesView row;
        row.setGeometry(0, 0, 600, 30);
        row.setNotes(notes(2));
        // These are pointers, so the comparison below asks for the very same buttons and not just
        // for equal ones. After the retitled list is set they serve for comparison only and must
        // not be followed.
        const QList<QVEvernoteView *> before = row.evernoteViews();
        row.setNotes(notes(2));   // new objects, same notes
        QCOMPARE(row.evernoteViews(), before);

        // Only the title differs, with uuid and address unchanged, so the row must count titles
        // when it decides whether a list is equal.
        QList<MediaPtr> retitled = notes(2);
        retitled[1]->setTitle(QStringLiteral("Renamed"));
        row.setNotes(retitled);
        QVERIFY(row.evernoteViews() != before);
        QCOMPARE(row.evernoteViews().at(1)->noteTitle(), QStringLiteral("Renamed"));
        QCOMPARE(row.evernoteViews().at(0)->parentWidget(), &row);
        row.setNotes({});
        QVERIFY(row.evernoteViews().isEmpty());
        QCOMPARE(row.sizeThatFit(600), QSize(0, 0));
    }

    void clicksNameTheirNote()
    {
        // Declared before the row, so it outlives it; the row is also detached from it at the end.
        RecordingDelegate delegate;
        QVEvernotesView row;
        row.setNotes(notes(3));
        row.setGeometry(QRect(QPoint(), row.sizeThatFit(560)));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Without a delegate a click does nothing.
        QTest::mouseClick(row.evernoteViews().at(1), Qt::LeftButton, {}, QPoint(20, 15));
        row.setDelegate(&delegate);
        QTest::mouseClick(row.evernoteViews().at(1), Qt::LeftButton, {}, QPoint(20, 15));
        KXHoverButton *remove = row.evernoteViews().at(2)->deleteButton();
        // The remove control lies inside the note's button, so this click must not also count as
        // opening note 2. The list below would then hold a third entry; it would also show it if
        // the click made before the delegate was set had been kept.
        QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
        QCOMPARE(delegate.calls, (QStringList{"open 1", "remove 2"}));
        // The row changes only when its notes are set again.
        QCOMPARE(row.evernoteViews().size(), 3);
        row.setDelegate(nullptr);
    }

    void picture()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));
        QVEvernotesView row(&window);
        row.setNotes({note("a", "Trip plan"), note("b", "Minutes of the long meeting about the spring catalogue"),
                      note("c", "Receipts")});
        // In 580 two columns fit, so the three notes take 550 by 70. With a margin of 20 above and
        // below, the window becomes 110 high.
        row.setGeometry(QRect(QPoint(20, 20), row.sizeThatFit(580)));
        window.resize(620, row.height() + 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("linked-notes-row")));
    }
};

QUORVA_TEST_MAIN(tst_QVEvernotesView)
#include "tst_QVEvernotesView_widgets.moc"
