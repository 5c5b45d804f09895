// The edit windows' shared base: notes with links stored and shown again, drops, paste, clicks
// and the rules for opening a link, the title rule, closing through the editor delegate with the
// main window lowering its mask, and the geometry helpers that grow a window downward.

#include "MainWindowTestFakes.h"
#include "ShellTestFixture.h"

#include "KWMaskView.h"
#include "QVBaseEditWindowController.h"
#include "QVGoalEditWindowController.h"
#include "QVLocalizedString.h"
#include "QVNoteLinks.h"
#include "QVNotesTextView.h"
#include "QVProjectEditWindowController.h"
#include "QVTaskEditWindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

using namespace MainWindowTest;

namespace {
using Builder = std::function<void(QTextCursor &)>;
using Rows = QList<QStringList>;   // per attachment: type, title, address

// Each test drives a real edit window, either by filling its notes document directly or by sending
// it events, and reads back the stored text, the attachments or a log. The opener works against a
// recording desktop, so the link tests start no application and show no dialog. Closing is watched
// first through a recording delegate and then through a main window whose factory makes real
// editors. Last come the frame arithmetic and the saved pictures. The address below is in its
// stored form, so it can be compared directly with what a window returns.
const QString report = QStringLiteral("file:///Users/a/Report.pdf");

// Strips the link from the cursor's current format before inserting. After a link that format
// would still carry the link, and the plain text would become part of it.
void text(QTextCursor &cursor, const QString &plain)
{
    cursor.insertText(plain, QVNoteLinks::withoutLink(cursor.charFormat()));
}

void link(QTextCursor &cursor, const QString &title, const QString &address)
{
    QVNoteLinks::insertLink(cursor, title, address);
}

// One link written in runs of different looks, all carrying the same id.
void splitLink(QTextCursor &cursor, const QStringList &runs, const QString &address)
{
    // The format is built once, outside the loop, which is what gives all the runs one id.
    // Building it again for each run could make separate links.
    QTextCharFormat format = QVNoteLinks::linkFormat(address);
    bool bold = false;
    for (const QString &run : runs) {
        // The weight alternates so that neighbouring runs differ in format, because a text
        // document merges neighbours whose formats are equal. With "Rep" and "ort.pdf" the first
        // run is normal and the second bold.
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        cursor.insertText(run, format);
        bold = !bold;
    }
    // Leaves the cursor with a format free of the link, so that whatever is inserted next does not
    // continue it.
    cursor.setCharFormat(QVNoteLinks::withoutLink(format));
}

// Turns the shared pointers into plain strings, so that QCOMPARE compares contents and not
// addresses. Each row holds four strings, the platform being the last, and the order of the
// attachments is kept.
Rows rowsOf(const QList<TaskLocalAttachmentPtr> &attachments)
{
    Rows rows;
    for (const TaskLocalAttachmentPtr &attachment : attachments) {
        rows << QStringList{QString::number(attachment->type()), attachment->title(), attachment->linkURL(),
                            attachment->platform()};
    }
    return rows;
}

// The first point along the picture's four edges, away from the rounded corners, that is not
// white; none when the white form runs out to every edge.
std::optional<QPoint> firstNonWhiteEdgePoint(const QImage &picture)
{
    // Pixels skipped at both ends of every edge. In a picture 100 wide, x runs from 8 to 91. A
    // side shorter than 17 pixels gives its loop no pass at all.
    constexpr int corner = 8;
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    const QRgb white = qRgb(255, 255, 255);
    // The top and bottom edges are searched together, column by column, before the left and right
    // ones, so a point on them is reported first.
    for (int x = corner; x <= right - corner; ++x) {
        for (const int y : {0, bottom}) {
            // Alpha is forced to opaque on the pixel, so only the colour is compared. A fully
            // transparent black pixel therefore counts as not white.
            if ((picture.pixel(x, y) | 0xFF000000) != white)
                return QPoint(x, y);
        }
    }
    for (int y = corner; y <= bottom - corner; ++y) {
        for (const int x : {0, right}) {
            if ((picture.pixel(x, y) | 0xFF000000) != white)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Builds an expected row in the same four-string shape as rowsOf. The platform is fixed here, so
// every expected attachment must carry "mac".
QStringList row(int type, const QString &title, const QString &address)
{
    return {QString::number(type), title, address, QStringLiteral("mac")};
}

// A desktop that records what would be opened, shown, asked and told.
class RecordingDesktop : public QVNoteLinkDesktop
{
public:
    // One entry per call, in call order, starting with a word for the kind of call. Tests compare
    // the whole list, so an extra call or a different order fails just as a missing call does.
    QStringList calls;
    // The reply given to every question; set it before the link is opened.
    bool answer = true;
    // What openUrl reports back. The attempt is logged before this is returned, so a failed
    // opening still leaves its "open" entry.
    bool applicationFound = true;

    bool openUrl(const QUrl &url) override
    {
        calls << QStringLiteral("open ") + url.toString();
        return applicationFound;
    }
    bool showInFileManager(const QString &path) override
    {
        calls << QStringLiteral("show ") + path;
        return true;
    }
    bool confirm(const QString &question) override
    {
        // Keeps only the first line of the question, so expected lists need not repeat what
        // follows it. "Open it?\nReport.pdf" would be logged as "ask Open it?".
        calls << QStringLiteral("ask ") + question.section(QLatin1Char('\n'), 0, 0);
        return answer;
    }
    void tell(const QString &message) override { calls << QStringLiteral("tell ") + message; }
};

class RecordingDelegate : public QVItemEditorWindowDelegate
{
public:
    // Editors in the order they reported closing. Repeats are kept, so a window that reports twice
    // shows up as two entries.
    QList<QWidget *> resigned;
    void editorWindowDidResign(QWidget *editor) override { resigned << editor; }
};

// The fake factory making real edit windows.
class BaseEditorFactory : public FakeFactory
{
public:
    // Gives the main window a real editor where a test needs the true closing path. The item
    // itself is not loaded into the editor; it only supplies the object name.
    QWidget *makeEditor(const QVObjectPtr &item, QWidget *parent, const QVEditorDelegates &delegates) override
    {
        auto *editor = new QVBaseEditWindowController(parent);
        editor->setObjectName(nameOf(item));
        editor->resize(300, 200);
        // This connects the editor's save() and cancel() to whoever asked for it. Without it the
        // main window would not hear that the editor closed, and its mask would stay.
        editor->setWindowDelegate(delegates.window);
        // Recorded in order of creation, so a test can fetch the editors by index.
        editors.append(editor);
        return editor;
    }
};
} // namespace

// Lets a std::function travel through a test data column. The macro has to stand at global scope,
// which is why it comes after the unnamed namespace is closed. Rows needs no such line, as Qt
// registers lists of known types itself.
Q_DECLARE_METATYPE(Builder)

class TestQVBaseEditWindowController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so none of them runs without the
    // stored boxes.
    void initTestCase() { QVERIFY(storeMainWindowBoxes()); }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    // Notes with links saved, shown again in a fresh window and saved once more: the stored text
    // and attachments, the same both times.
    void linksRoundTrip_data()
    {
        // Each row carries a function that writes into an empty document, so a case can mix plain
        // text, whole links and runs of one link freely.
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<Rows>("attachments");

        QTest::newRow("one file link") << Builder([](QTextCursor &c) { text(c, QStringLiteral("see ")); link(c, QStringLiteral("Report.pdf"), report); })
                                       << "see [Report.pdf]" << Rows{row(0, QStringLiteral("Report.pdf"), report)};
        // With no text on either side, the brackets have to be placed at the first and last
        // positions of the document.
        QTest::newRow("link at the very start and end") << Builder([](QTextCursor &c) { link(c, QStringLiteral("Report.pdf"), report); })
                                                        << "[Report.pdf]" << Rows{row(0, QStringLiteral("Report.pdf"), report)};
        // The two runs differ in weight but share an id, so they must be joined: one pair of
        // brackets and one attachment titled "Report.pdf", not "Rep" and "ort.pdf".
        QTest::newRow("one link in runs of two looks")
            << Builder([](QTextCursor &c) { splitLink(c, {QStringLiteral("Rep"), QStringLiteral("ort.pdf")}, report); text(c, QStringLiteral(" x")); })
            << "[Report.pdf] x" << Rows{row(0, QStringLiteral("Report.pdf"), report)};
        // Unlike the row above, runs with the same id and the same text count as two links. Code
        // that joins runs by id alone would give "[abab]" here.
        QTest::newRow("one link in two runs of the same text")
            << Builder([](QTextCursor &c) { splitLink(c, {QStringLiteral("ab"), QStringLiteral("ab")}, report); })
            << "[ab][ab]" << Rows{row(0, QStringLiteral("ab"), report), row(0, QStringLiteral("ab"), report)};
        // Two separate insertions with nothing between them must stay apart, even though title and
        // address are the same.
        QTest::newRow("two links to one file side by side")
            << Builder([](QTextCursor &c) { link(c, QStringLiteral("Report.pdf"), report); link(c, QStringLiteral("Report.pdf"), report); })
            << "[Report.pdf][Report.pdf]"
            << Rows{row(0, QStringLiteral("Report.pdf"), report), row(0, QStringLiteral("Report.pdf"), report)};
        // The brackets must go round the linked occurrence by its position. A search for the first
        // "Report.pdf" would bracket the typed words instead.
        QTest::newRow("title also typed unlinked before the link")
            << Builder([](QTextCursor &c) { text(c, QStringLiteral("Report.pdf is in ")); link(c, QStringLiteral("Report.pdf"), report); })
            << "Report.pdf is in [Report.pdf]" << Rows{row(0, QStringLiteral("Report.pdf"), report)};
        // The bracketed title stands twice in the stored text, but there is one attachment, so the
        // reopened window must hold exactly one link. The checks do not tell which of the two
        // becomes it.
        QTest::newRow("title also typed bracketed before the link")
            << Builder([](QTextCursor &c) { text(c, QStringLiteral("[Report.pdf] and ")); link(c, QStringLiteral("Report.pdf"), report); })
            << "[Report.pdf] and [Report.pdf]" << Rows{row(0, QStringLiteral("Report.pdf"), report)};
        // The address decides the type number: file addresses are expected as 0, "message:" with
        // or without slashes as 1, and "x-devonthink-item:" as 2.
        QTest::newRow("a mail message") << Builder([](QTextCursor &c) { link(c, QStringLiteral("Mail"), QStringLiteral("message:1234")); })
                                        << "[Mail]" << Rows{row(1, QStringLiteral("Mail"), QStringLiteral("message:1234"))};
        QTest::newRow("a mail message with slashes")
            << Builder([](QTextCursor &c) { link(c, QStringLiteral("Mail"), QStringLiteral("message://%3Cid%3E")); })
            << "[Mail]" << Rows{row(1, QStringLiteral("Mail"), QStringLiteral("message://%3Cid%3E"))};
        QTest::newRow("a DEVONthink item")
            << Builder([](QTextCursor &c) { link(c, QStringLiteral("Notes"), QStringLiteral("x-devonthink-item://A1-B2")); })
            << "[Notes]" << Rows{row(2, QStringLiteral("Notes"), QStringLiteral("x-devonthink-item://A1-B2"))};
        QTest::newRow("one link interrupted by plain text")
            << Builder([](QTextCursor &c) {
                   // One format, and so one id, is used on both sides of the plain text. The
                   // pieces must not be joined across the gap: each gets its own brackets and its
                   // own attachment, with the same address.
                   QTextCharFormat format = QVNoteLinks::linkFormat(report);
                   c.insertText(QStringLiteral("Rep"), format);
                   text(c, QStringLiteral(" x "));
                   c.insertText(QStringLiteral("ort"), format);
               })
            << "[Rep] x [ort]" << Rows{row(0, QStringLiteral("Rep"), report), row(0, QStringLiteral("ort"), report)};
        // Attachments are expected in the order in which their links stand in the text, and the
        // line break between them must survive the round trip.
        QTest::newRow("links on two lines")
            << Builder([](QTextCursor &c) { link(c, QStringLiteral("a.txt"), QStringLiteral("file:///a.txt")); text(c, QStringLiteral("\n")); link(c, QStringLiteral("Mail"), QStringLiteral("message:9")); })
            << "[a.txt]\n[Mail]" << Rows{row(0, QStringLiteral("a.txt"), QStringLiteral("file:///a.txt")), row(1, QStringLiteral("Mail"), QStringLiteral("message:9"))};
    }
    void linksRoundTrip()
    {
        QFETCH(Builder, build);
        QFETCH(QString, notes);
        QFETCH(Rows, attachments);

        QVBaseEditWindowController first;
        QTextCursor cursor(first.descView()->document());
        build(cursor);
        // The texts are compared before the attachments, so a misplaced bracket is reported as
        // such and not as a puzzling difference in the lists.
        QCOMPARE(first.replaceLocalFileOrEmailKeyWordsInNotes(), notes);
        const auto stored = first.getLocalAttachmentsFromNotes();
        // The optional must be known to hold a list before it is dereferenced below. It is empty
        // when the notes contain no links.
        QVERIFY(stored.has_value());
        QCOMPARE(rowsOf(*stored), attachments);

        // A second window, so that nothing but the stored text and attachments can carry the links
        // over.
        QVBaseEditWindowController reopened;
        reopened.showNotes(notes, *stored);
        // Counting the links shows that they were really made again. The stored text alone could
        // match even if the brackets had been left as typed characters.
        QCOMPARE(QVNoteLinks::links(reopened.descView()->document()).size(), attachments.size());
        QCOMPARE(reopened.replaceLocalFileOrEmailKeyWordsInNotes(), notes);
        // A missing list is replaced by an empty one, so it fails as an ordinary comparison
        // instead of dereferencing an empty optional.
        QCOMPARE(rowsOf(reopened.getLocalAttachmentsFromNotes().value_or(QList<TaskLocalAttachmentPtr>{})), attachments);
    }

    // A link of another kind stays plain: no brackets, no attachment (an empty list, as links were
    // there); notes without links give no list at all; a stored attachment of another kind is
    // not made a link again.
    void unknownSchemeStaysPlain()
    {
        QVBaseEditWindowController window;
        QTextCursor cursor(window.descView()->document());
        text(cursor, QStringLiteral("see "));
        link(cursor, QStringLiteral("site"), QStringLiteral("https://example.com"));
        QCOMPARE(window.replaceLocalFileOrEmailKeyWordsInNotes(), QStringLiteral("see site"));
        // An optional that holds an empty list, which is not the same as an empty optional. Code
        // that saves notes can tell the two apart, so keep the distinction.
        QCOMPARE(window.getLocalAttachmentsFromNotes(), std::optional<QList<TaskLocalAttachmentPtr>>(QList<TaskLocalAttachmentPtr>{}));

        // Replaces the whole text and with it the link, which leads to the other result: no list
        // at all.
        window.descView()->setPlainText(QStringLiteral("plain"));
        QVERIFY(!window.getLocalAttachmentsFromNotes().has_value());

        // The title matches the bracketed word in the notes below, so only the address can keep it
        // from becoming a link.
        auto odd = std::make_shared<TaskLocalAttachment>();
        odd->setTitle(QStringLiteral("run"));
        odd->setLinkURL(QStringLiteral("javascript:alert(1)"));
        window.showNotes(QStringLiteral("[run]"), {odd});
        QVERIFY(QVNoteLinks::links(window.descView()->document()).isEmpty());
        // As no link was made, the brackets are ordinary text and must come back unchanged,
        // neither removed nor doubled.
        QCOMPARE(window.replaceLocalFileOrEmailKeyWordsInNotes(), QStringLiteral("[run]"));
    }

    // Files dropped on the notes come in as links at the insertion point, in the drop's order;
    // addresses that are not local files add nothing.
    void dropOfFiles()
    {
        QVBaseEditWindowController window;
        window.resize(400, 300);
        QVNotesTextView *notes = window.descView();
        notes->setGeometry(10, 40, 380, 200);
        notes->setPlainText(QStringLiteral("ab"));
        QTextCursor cursor = notes->textCursor();
        // Puts the caret between "a" and "b", so the result shows whether the links went in there.
        cursor.setPosition(1);
        notes->setTextCursor(cursor);

        QMimeData data;
        // The web address stands between the two local ones, so it must be skipped without ending
        // the loop over the rest.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/Users/a/Report.pdf")), QUrl(QStringLiteral("https://example.com/x")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/My Folder/"))});
        // The drop point is far from the caret. Had the links followed the mouse, they would stand
        // after "b" and not between the letters.
        const QPoint at = notes->viewport()->rect().center();
        // Events go to the viewport, since that is the widget which receives drags in a scroll
        // area. The enter event comes first, as in a real drag, and must be accepted before a drop
        // makes sense.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &drop);
        QVERIFY(drop.isAccepted());

        QCOMPARE(window.replaceLocalFileOrEmailKeyWordsInNotes(), QStringLiteral("a[Report.pdf][My Folder]b"));
        // The folder's title is its name without the closing slash, while its address keeps the
        // slash and has the space written as %20.
        QCOMPARE(rowsOf(*window.getLocalAttachmentsFromNotes()),
                 (Rows{row(0, QStringLiteral("Report.pdf"), report), row(0, QStringLiteral("My Folder"), QStringLiteral("file:///tmp/My%20Folder/"))}));
    }

    // Pasted rich text comes in as its plain text: no link enters by the clipboard.
    void pasteKeepsTextOnly()
    {
        QVBaseEditWindowController window;
        window.show();
        QVNotesTextView *notes = window.descView();
        notes->setFocus();
        // Allocated on the heap because the clipboard takes ownership of it.
        auto *data = new QMimeData;
        // The visible words are the same in both forms, so comparing the text cannot tell which
        // one was pasted. The check for links does that.
        data->setHtml(QStringLiteral("<a href=\"file:///bin/sh\">harmless</a>"));
        data->setText(QStringLiteral("harmless"));
        QGuiApplication::clipboard()->setMimeData(data);
        notes->paste();
        QCOMPARE(notes->toPlainText(), QStringLiteral("harmless"));
        QVERIFY(QVNoteLinks::links(notes->document()).isEmpty());
    }

    // Text typed right after a link is not part of it.
    void typingAfterALinkIsPlain()
    {
        QVBaseEditWindowController window;
        window.show();
        QVNotesTextView *notes = window.descView();
        notes->setFocus();
        // A drop without data must add nothing. The final comparison covers this, as any text
        // inserted here would show up in it.
        window.performDragOperation(nullptr, notes);
        QMimeData file;
        file.setUrls({QUrl(report)});
        window.performDragOperation(&file, notes);
        // The caret comes back to the end of the link from elsewhere.
        QTest::keyClick(notes, Qt::Key_Home);
        // Moving the caret makes the editor take its typing format from the character before it,
        // which here is the last one of the link. That is the case in which typed text could
        // inherit the link.
        QTest::keyClick(notes, Qt::Key_End);
        QTest::keyClicks(notes, QStringLiteral(" next"));
        QCOMPARE(window.replaceLocalFileOrEmailKeyWordsInNotes(), QStringLiteral("[Report.pdf] next"));
    }

    // A click on a link goes to the opener with its address; a click on plain text opens nothing.
    void clickOnLink()
    {
        // Shared with the opener, so the test can still read the log after the opener has been
        // handed to the window.
        auto desktop = std::make_shared<RecordingDesktop>();
        QVBaseEditWindowController window;
        window.setLinkOpener(QVNoteLinkOpener(desktop));
        window.resize(400, 300);
        QVNotesTextView *notes = window.descView();
        // A fixed size keeps the text on known lines, so the caret rectangles used for the clicks
        // lie inside the viewport.
        notes->setGeometry(10, 40, 380, 200);
        window.show();
        QTextCursor cursor(notes->document());
        text(cursor, QStringLiteral("plain words then "));
        link(cursor, QStringLiteral("Mail"), QStringLiteral("message:1234"));

        QTextCursor place(notes->document());
        place.setPosition(2);
        // cursorRect gives viewport coordinates, so the click has to be sent to the viewport and
        // not to the text view.
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, notes->cursorRect(place).center());
        QVERIFY(desktop->calls.isEmpty());
        // The plain text is 17 characters long, so this is position 19, in the middle of "Mail"
        // and clear of both ends of the link.
        place.setPosition(int(QStringLiteral("plain words then ").size()) + 2);
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, notes->cursorRect(place).center());
        QCOMPARE(desktop->calls, QStringList{QStringLiteral("open message:1234")});
    }

    // What a click on a link does, by its address, whether the task was sent by someone else,
    // whether the file would run, the user's answer and whether an application takes the link.
    void openingRules_data()
    {
        QTest::addColumn<QString>("address");   // "%exe" and "%doc" name files made by the test
        QTest::addColumn<bool>("received");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("applicationFound");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("calls");

        using O = QVNoteLinkOpener::Outcome;
        // The expected texts are looked up under the same keys as the messages, so the rows hold
        // in whichever language the test runs.
        const QString refused = QStringLiteral("tell ") + QVLocalizedString("note_link_refused_msg");
        const QString noApplication = QStringLiteral("tell ") + QVLocalizedString("note_link_no_application_msg");
        const QString ask = QStringLiteral("ask ") + QVLocalizedString("note_link_received_question");

        QTest::newRow("document") << "%doc" << false << true << true << int(O::Opened) << QStringList{"open %doc"};
        QTest::newRow("program") << "%exe" << false << true << true << int(O::ShownInFileManager) << QStringList{"show %exe"};
        // This file gets no execute permission below, unlike the script, so it has to be
        // recognised as runnable by its name.
        QTest::newRow("launcher") << "%launcher" << false << true << true << int(O::ShownInFileManager) << QStringList{"show %launcher"};
        QTest::newRow("mail") << "message:1234" << false << true << true << int(O::Opened) << QStringList{"open message:1234"};
        QTest::newRow("DEVONthink") << "x-devonthink-item://a1" << false << true << true << int(O::Opened)
                                    << QStringList{"open x-devonthink-item://a1"};
        // A refusal is told and nothing else: no opening is tried and no question is asked.
        QTest::newRow("web page") << "https://example.com" << false << true << true << int(O::Refused) << QStringList{refused};
        QTest::newRow("script address") << "javascript:alert(1)" << false << true << true << int(O::Refused) << QStringList{refused};
        // The file of a task someone sent is only shown, never opened in its application.
        QTest::newRow("received document, yes") << "%doc" << true << true << true << int(O::ShownInFileManager)
                                                << QStringList{ask, "show %doc"};
        QTest::newRow("received document, no") << "%doc" << true << false << true << int(O::Declined) << QStringList{ask};
        QTest::newRow("received program, yes") << "%exe" << true << true << true << int(O::ShownInFileManager)
                                               << QStringList{ask, "show %exe"};
        QTest::newRow("received mail, yes") << "message:1" << true << true << true << int(O::Opened) << QStringList{ask, "open message:1"};
        // Refusal comes before the question. The user is not asked about a link that would not be
        // opened anyway.
        QTest::newRow("received web page") << "https://example.com" << true << true << true << int(O::Refused) << QStringList{refused};
        // Being told depends on the result of the opening, so the attempt stands in the log ahead
        // of the message.
        QTest::newRow("no application") << "message:1234" << false << true << false << int(O::NotOpened)
                                        << QStringList{"open message:1234", noApplication};
    }
    void openingRules()
    {
        QFETCH(QString, address);
        QFETCH(bool, received);
        QFETCH(bool, answer);
        QFETCH(bool, applicationFound);
        QFETCH(int, outcome);
        QFETCH(QStringList, calls);

        const QDir home(QuorvaTest::homeDirectory());
        const QString doc = home.filePath(QStringLiteral("Report.pdf"));
        const QString exe = home.filePath(QStringLiteral("run.sh"));
        const QString launcher = home.filePath(QStringLiteral("start.desktop"));
        // The files are left empty, so only their names and permissions can decide the outcome.
        // Each one is closed when its QFile leaves the loop body.
        for (const QString &path : {doc, exe, launcher}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto fill = [&](QString text, bool asPath) {
            text.replace(QStringLiteral("%doc"), asPath ? doc : QUrl::fromLocalFile(doc).toString());
            text.replace(QStringLiteral("%exe"), asPath ? exe : QUrl::fromLocalFile(exe).toString());
            return text.replace(QStringLiteral("%launcher"), asPath ? launcher : QUrl::fromLocalFile(launcher).toString());
        };
        // Entries without a marker, such as the questions and the messages, pass through
        // unchanged.
        for (QString &call : calls)
            call = fill(call, call.startsWith(QLatin1String("show")));

        auto desktop = std::make_shared<RecordingDesktop>();
        desktop->answer = answer;
        desktop->applicationFound = applicationFound;
        QVBaseEditWindowController window;
        window.setLinkOpener(QVNoteLinkOpener(desktop));
        window.setNotesReceived(received);
        // The link to open is always filled in as a URL, even where the expected call shows a
        // path: turning it into a path is the opener's work.
        QCOMPARE(int(window.openLink(fill(address, false))), outcome);
        QCOMPARE(desktop->calls, calls);
    }

    // Save is on exactly while the title holds more than white space.
    void titleRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces and a tab") << " \t  " << false;
        QTest::newRow("one letter") << "a" << true;
        QTest::newRow("letter in spaces") << "  a " << true;
    }
    void titleRule()
    {
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QVBaseEditWindowController window;
        // Save must be off from the start, before any change of the title has had a chance to
        // switch it.
        QVERIFY(!window.saveBtn()->isEnabled());
        window.titleField()->setText(title);
        QCOMPARE(window.saveBtn()->isEnabled(), enabled);
    }

    // Save and Cancel hide the window and tell the delegate once; the editor lowers no mask: the
    // main window does, once its last edit window closed.
    void closingThroughTheDelegate()
    {
        // Declared before the window, so it is destroyed after it and the window's pointer stays
        // valid throughout.
        RecordingDelegate delegate;
        QVBaseEditWindowController window;
        window.setWindowDelegate(&delegate);
        window.show();
        window.save();
        // The window has already closed through save(), so this second closing must not be
        // reported. The list below has room for one entry only.
        window.cancel();
        QVERIFY(!window.isVisible());
        QCOMPARE(delegate.resigned, QList<QWidget *>{&window});

        Bench bench;
        BaseEditorFactory factory;
        // Has to be installed before the editors are asked for, or the main window would not get
        // the real edit windows made above.
        QVWindowContentFactory::install(&factory);
        MainWindowController &controller = bench.controller;
        controller.showEditorForItem(titled<Task>(QStringLiteral("First")));
        controller.showEditorForItem(titled<Project>(QStringLiteral("Second")));
        QCOMPARE(factory.editors.size(), 2);
        // Guarded pointers, because the main window deletes closed editors later. They turn null
        // when that happens, which the last check waits for.
        QPointer<QWidget> first = factory.editors.at(0);
        QPointer<QWidget> second = factory.editors.at(1);
        static_cast<QVBaseEditWindowController *>(first.data())->cancel();
        // One editor is still open, so the mask has to stay. It goes only after the second one
        // closes.
        QVERIFY(controller.maskView());
        QCOMPARE(controller.openEditWindows(), QList<QWidget *>{second});
        static_cast<QVBaseEditWindowController *>(second.data())->save();
        QVERIFY(!controller.maskView());
        // The deletion needs the event loop, so this check retries instead of looking once.
        QTRY_VERIFY(!first && !second);
    }

    // The window and its panels grow downward: the top edge stays, the bottom moves by the
    // difference; a panel without a change of height moves down whole.
    void geometry_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("diff");
        QTest::addColumn<bool>("changeHeight");
        QTest::addColumn<QRect>("expected");
        // The top stays at 50 and only the height changes: 400 + 113 = 513. The shrinking row runs
        // the same sum backwards, 400 - 113 = 287.
        QTest::newRow("grow") << QRect(100, 50, 600, 400) << 113 << true << QRect(100, 50, 600, 513);
        QTest::newRow("shrink") << QRect(100, 50, 600, 400) << -113 << true << QRect(100, 50, 600, 287);
        // The height stays 40 and the top moves instead: 300 + 113 = 413.
        QTest::newRow("panel down") << QRect(0, 300, 600, 40) << 113 << false << QRect(0, 413, 600, 40);
        QTest::newRow("panel up") << QRect(0, 300, 600, 40) << -30 << false << QRect(0, 270, 600, 40);
        QTest::newRow("nothing") << QRect(5, 6, 7, 8) << 0 << false << QRect(5, 6, 7, 8);
    }
    void geometry()
    {
        QFETCH(QRect, frame);
        QFETCH(int, diff);
        QFETCH(bool, changeHeight);
        QFETCH(QRect, expected);
        // The calculation is checked on its own first, then through a real widget, so a failure
        // shows which of the two is wrong.
        QCOMPARE(QVBaseEditWindowController::movedViewFrame(frame, diff, changeHeight), expected);
        QWidget parent;
        parent.resize(800, 800);
        auto *view = new QWidget(&parent);
        view->setGeometry(frame);
        QVBaseEditWindowController::moveView(view, diff, changeHeight);
        QCOMPARE(view->geometry(), expected);
        // grownFrame and moveWindow take no flag, as they only change the height. They can be
        // compared just for the rows that expect that.
        if (changeHeight) {
            QCOMPARE(QVBaseEditWindowController::grownFrame(frame, diff), expected);
            QWidget window;
            window.setGeometry(frame);
            QVBaseEditWindowController::moveWindow(&window, diff);
            QCOMPARE(window.geometry(), expected);
        }
    }

    // The task, project and goal windows wear one frame: the white form reaches the window's
    // edges, Cancel and Save included, and no dark margin shows around it.
    void formReachesTheWindowEdges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("task") << QStringLiteral("task");
        QTest::newRow("project") << QStringLiteral("project");
        QTest::newRow("goal") << QStringLiteral("goal");
    }
    void formReachesTheWindowEdges()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QVBaseEditWindowController> editor;
        if (kind == QLatin1String("task")) {
            auto task = std::make_unique<QVTaskEditWindowController>();
            // Held by its own type until the item is set, then moved into the base pointer, so the
            // checks below are the same for all three kinds.
            task->setTask(std::make_shared<Task>());
            editor = std::move(task);
        } else if (kind == QLatin1String("project")) {
            auto project = std::make_unique<QVProjectEditWindowController>();
            project->setProject(std::make_shared<Project>());
            editor = std::move(project);
        } else {
            auto goal = std::make_unique<QVGoalEditWindowController>();
            goal->setGoal(std::make_shared<Goal>());
            editor = std::move(goal);
        }
        editor->show();
        // Geometry and picture are read only once the window is exposed, when its layout has been
        // applied.
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QCOMPARE(editor->bgView()->geometry(), editor->rect());
        QVERIFY(editor->bgView()->isAncestorOf(editor->saveBtn()));
        QVERIFY(editor->bgView()->isAncestorOf(editor->cancelBtn()));
        QImage picture = editor->grab().toImage();
        picture.setDevicePixelRatio(1);
        const std::optional<QPoint> dark = firstNonWhiteEdgePoint(picture);
        // The failure text names the place and its colour, such as "120,0 is #202020". The case
        // without a point is handled apart, because the point must not be read when there is none.
        QVERIFY2(!dark, qPrintable(dark ? QStringLiteral("%1,%2 is %3").arg(dark->x()).arg(dark->y())
                                                  .arg(QColor(picture.pixel(*dark)).name())
                                        : QString()));
        // Kept for looking at, one picture per kind; the kind is the end of its name.
        QVERIFY(ShellTest::grabToPng(editor.get(), QStringLiteral("edit-window-frame-") + kind));
    }

    // A picture of notes with links, for a look.
    void picture()
    {
        QVBaseEditWindowController window;
        window.resize(420, 230);
        // The base window's parts are placed by hand here, so the picture does not depend on the
        // layout of a particular editor.
        window.bgView()->setGeometry(10, 10, 400, 170);
        window.titleField()->setGeometry(10, 10, 380, 24);
        window.titleField()->setText(QStringLiteral("Send the quarterly report"));
        window.descView()->setGeometry(10, 44, 380, 116);
        window.cancelBtn()->setGeometry(220, 190, 90, 28);
        window.saveBtn()->setGeometry(320, 190, 90, 28);
        auto mail = std::make_shared<TaskLocalAttachment>();
        mail->setTitle(QStringLiteral("Re: figures"));
        mail->setLinkURL(QStringLiteral("message:1234"));
        auto file = std::make_shared<TaskLocalAttachment>();
        file->setTitle(QStringLiteral("Report.pdf"));
        file->setLinkURL(report);
        // Three bracketed titles for two attachments, listed in another order than in the text,
        // and a bare web address beside them. The test checks that the picture is saved, not what
        // it shows.
        window.showNotes(QStringLiteral("Draft in [Report.pdf], numbers from [Re: figures].\nAsk Ann about [Report.pdf] and https://example.com"),
                         {file, mail});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ShellTest::grabToPng(&window, QStringLiteral("base-edit-window-notes")));
    }
};

// The test class is declared in a .cpp file, so its generated meta-object code must be included
// here, after the class.
QUORVA_TEST_MAIN(TestQVBaseEditWindowController)
#include "tst_QVBaseEditWindowController_widgets.moc"
