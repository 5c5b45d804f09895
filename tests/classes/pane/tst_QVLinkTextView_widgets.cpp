// The read-only linked text view: its height agrees with the text measure at the fonts, spacings
// and widths the panes use, markup stays text, and a click on a link (only on a link) reaches the
// opener.

#include "QuorvaTest.h"

#include "QVLinkOpener.h"
#include "QVLinkTextView.h"
#include "QVNoteLinkOpener.h"
#include "QVTextMeasurer.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <cmath>

namespace {

// Keeps the address of each openUrl call and answers true, so a click can be checked by its
// address while nothing opens outside the test.
struct RecordingDesktop : QVNoteLinkDesktop
{
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    void tell(const QString &) override {}
};

// The size is set in pixels and not in points, so a row's 12 or 14 means the same on a screen of
// another resolution.
KWTextAttributes style(int pixels, qreal spacing)
{
    KWTextAttributes attributes;
    QFont font;
    font.setPixelSize(pixels);
    attributes.font = font;
    attributes.foregroundColor = QColor(0x11, 0x11, 0x11);
    KWParagraphStyle paragraph;
    paragraph.lineSpacing = spacing;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

// Mixes a web address with a query, a mail address, a line break and an empty line, so wrapping,
// link text and an empty paragraph all count in the compared heights.
const QString longText = QStringLiteral(
    "Call the printer about www.example.org/order?id=7 before Friday, then write to ann@example.org "
    "and ask whether the proofs can come a day early.\nSecond paragraph.\n\nAfter an empty line.");

} // namespace

class tst_QVLinkTextView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and data row, failed ones too, so the desktop put
    // in by clickOpensTheLinkOnly does not stay for the next one.
    void cleanup() { QVLinkOpener::installDesktop(nullptr); }

    void heightAgreesWithMeasure_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<int>("width");
        QTest::newRow("notes 12/4, narrow") << 12 << 4.0 << 120;
        QTest::newRow("title 14/4, wide") << 14 << 4.0 << 500;
        QTest::newRow("reminders 12/12") << 12 << 12.0 << 300;
        QTest::newRow("13, no spacing") << 13 << 0.0 << 200;
    }
    void heightAgreesWithMeasure()
    {
        QFETCH(int, pixels);
        QFETCH(qreal, spacing);
        QFETCH(int, width);
        const KWTextAttributes attributes = style(pixels, spacing);
        QVLinkTextView view;
        // A height of 10 is less than even one line of these fonts needs, so a sizeToFit() that
        // left the height alone would fail below.
        view.resize(width, 10);
        view.setPlainLinkedText(longText, attributes);
        view.sizeToFit();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const qreal measured = QVFontTextMeasurer::shared().height(longText, attributes, width);
        // The measure may be a fraction while a widget's height is whole. It is rounded up, 61.2
        // to 62, since rounding down would cut the last line and give the view something to
        // scroll.
        QCOMPARE(view.height(), int(std::ceil(measured)));
        QCOMPARE(view.width(), width);
        // The laid-out document fits the view: nothing to scroll.
        QVERIFY2(view.document()->size().height() <= view.viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(view.document()->size().height()).arg(view.viewport()->height())));
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    }

    // Line spacing and the pixel size each make the text taller; narrowing it adds lines.
    void measureFollowsStyleAndWidth()
    {
        const QVTextMeasurer &measure = QVFontTextMeasurer::shared();
        const QString text = QStringLiteral("one\ntwo\nthree");
        const qreal plain = measure.height(text, style(12, 0), 400);
        const qreal spaced = measure.height(text, style(12, 12), 400);
        // Three lines have two gaps, so 12 more spacing adds at least 2 * 12 = 24. The lower bound
        // also holds if the spacing is counted under the last line, which would give 36.
        QVERIFY2(spaced - plain >= 24, qPrintable(QStringLiteral("%1 vs %2").arg(spaced).arg(plain)));
        QVERIFY(measure.height(text, style(20, 0), 400) > plain);
        // Without spacing the height is a pure sum of lines. An extra margin m added once per text
        // would break this: 3 * (h + m) is not 3h + m.
        QCOMPARE(measure.height(QStringLiteral("one"), style(12, 0), 400) * 3, plain);
        QVERIFY(measure.height(longText, style(12, 0), 100) > measure.height(longText, style(12, 0), 600));
        // Empty text still measures one line, not zero.
        QCOMPARE(measure.height(QString(), style(12, 0), 400), measure.height(QStringLiteral("x"), style(12, 0), 400));
    }

    void markupStaysText()
    {
        QVLinkTextView view;
        const QString text = QStringLiteral("<img src=x onerror=y> <a href=\"javascript:z\">a</a> &amp;");
        view.setPlainLinkedText(text, style(12, 4));
        QCOMPARE(view.toPlainText(), text);
        // toHtml() writes a typed angle bracket as an entity, so this string turns up only if the
        // text was parsed and became a real image.
        QVERIFY(!view.toHtml().contains(QStringLiteral("<img")));
        QVERIFY(view.anchorAt(QPoint(2, 2)).isEmpty());
    }

    void clickOpensTheLinkOnly()
    {
        auto desktop = std::make_shared<RecordingDesktop>();
        QVLinkOpener::installDesktop(desktop);
        QVLinkTextView view;
        view.resize(400, 10);
        view.setPlainLinkedText(QStringLiteral("see www.example.org now"), style(13, 4));
        view.sizeToFit();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicked(&view, &QVLinkTextView::linkClicked);

        // cursorRect() is in viewport coordinates and stands at the left edge of the character
        // after the position. Three pixels to the right is inside that character and no longer on
        // the border to the one before.
        const auto pointAt = [&view](int position) {
            QTextCursor cursor(view.document());
            cursor.setPosition(position);
            return view.cursorRect(cursor).center() + QPoint(3, 0);
        };
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(1));
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(8));
        QCOMPARE(clicked.size(), 1);
        // The text has no scheme; the opened address gets http in front.
        QCOMPARE(desktop->opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org"))});
    }
};

QUORVA_TEST_MAIN(tst_QVLinkTextView)
#include "tst_QVLinkTextView_widgets.moc"
