/*
 * Checks how the presenter turns a question's tag into an alert, and the clicked button back into
 * an answer or a callback. ClickingAlertView replaces the alert class for the whole run and
 * answers at once: ask() reaches it through runModal(), suggest() through present(). A test puts a
 * localization key in s_click, calls the presenter, then reads the result and what the view
 * recorded in the static lists. init() empties those lists before each test and data row but
 * leaves s_click alone, so a test has to set it before asking.
 */
#include "QuorvaTest.h"

#include "KWAlertView.h"
#include "QVAlertUtils.h"
#include "QVAlertUtilsPresenter.h"
#include "QVLocalizedString.h"

namespace {

QString s_click;          // the localization key of the button the user clicks; null closes the alert
QList<qint64> s_tags;     // the tags of the alerts shown
QStringList s_titles;     // and their titles
QStringList s_messages;   // and their messages

// Answers alerts without a window by clicking the button with the chosen title.
class ClickingAlertView : public KWAlertView
{
protected:
    // The modal route, taken by ask(): the button's index, or -1 for no click, is the return value
    // that the presenter maps to an answer. Titles are recorded on this route alone, so s_titles
    // stays empty after suggest().
    qint64 runModal() override
    {
        s_tags << tag();
        s_titles << title();
        s_messages << message();
        return clicked();
    }

    void present() override
    {
        s_tags << tag();
        s_messages << message();
        const qint64 index = clicked();
        // A sheet reports its result through a call instead of a return value. Either call is made
        // inside present(), so the outcome is known before suggest() returns and a test can check
        // it on the next line.
        if (index < 0)
            closeWithoutAnswer();
        else
            didEndSheet(index);
    }

private:
    qint64 clicked() const
    {
        // The key is localized before the search, so data rows name a button by its key and not by
        // its shown text. A title that no button carries gives -1, the same as closing the alert;
        // the second button gives firstButtonIndex + 1.
        const qsizetype position = s_click.isNull() ? -1 : buttonTitles().indexOf(QVLocalizedString(s_click));
        return position < 0 ? -1 : firstButtonIndex + position;
    }
};

} // namespace

// The rule services' questions shown as the kit's alerts, and the clicked button turned back into
// an answer.
class TestQVAlertUtilsPresenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The alert class is set through a static function, not on one presenter, so it holds for the
    // presenter each test creates and has to be cleared once the run ends.
    void initTestCase() { QVAlertUtils::setAlertViewClass<ClickingAlertView>(); }
    void cleanupTestCase() { QVAlertUtils::setAlertViewClass(nullptr); }
    void init()
    {
        s_tags.clear();
        s_titles.clear();
        s_messages.clear();
    }

    void ask_data()
    {
        // QTest requires a value to have exactly its column's type, so the enum constants in the
        // rows are cast to qint64; a bare enum would stop the test.
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("click");
        QTest::addColumn<qint64>("answer");
        QTest::newRow("unfinished tasks: trash all") << qint64(QVAlertTagProjectWithUnfinishedTasks)
                                                     << "mark_as_deleted" << qint64(QVAlertAnswerTrashAll);
        QTest::newRow("unfinished tasks: cancel") << qint64(QVAlertTagProjectWithUnfinishedTasks) << "cancel"
                                                  << qint64(QVAlertAnswerCancel);
        QTest::newRow("project namesake: open it") << qint64(QVAlertTagProjectNameExists) << "open_the_existing"
                                                   << qint64(QVAlertAnswerOpenExisting);
        QTest::newRow("deactivate: no more prompt") << qint64(QVAlertTagDeactivateProject) << "nomore_prompt"
                                                    << qint64(QVAlertAnswerNoMorePrompt);
        // The same button key can stand for different answers: OK means TrashAll for this tag, but
        // plain OK for the context question below. The mapping therefore has to go by tag and
        // button together.
        QTest::newRow("trash project tasks: OK") << qint64(QVAlertTagTrashProjectTasks) << "OK"
                                                 << qint64(QVAlertAnswerTrashAll);
        QTest::newRow("delete context: OK") << qint64(QVAlertTagDeleteContextWithTasks) << "OK"
                                            << qint64(QVAlertAnswerOK);
        QTest::newRow("complete goal: complete all") << qint64(QVAlertTagCompleteGoalWithUnfinishedItems)
                                                     << "mark_as_completed" << qint64(QVAlertAnswerCompleteAll);
        // QString() is null, so clicked() gives -1; leaving the alert without a choice has to come
        // back as Cancel.
        QTest::newRow("trash goal: closed") << qint64(QVAlertTagTrashGoalWithUnfinishedItems) << QString()
                                            << qint64(QVAlertAnswerCancel);
        // This button has a text of its own, yet the caller is told Cancel, as if the alert had
        // been dismissed.
        QTest::newRow("goal namesake: modify the new") << qint64(QVAlertTagGoalNameExists) << "modify_the_new"
                                                       << qint64(QVAlertAnswerCancel);
    }

    void ask()
    {
        QFETCH(qint64, tag);
        QFETCH(QString, click);
        QFETCH(qint64, answer);
        s_click = click;
        QVAlertUtilsPresenter presenter;
        QCOMPARE(presenter.ask(tag, 2), answer);
        // Exactly one entry shows that the question was asked once and under its own tag.
        QCOMPARE(s_tags, QList<qint64>{tag});
    }

    // The name given with a removal question reaches the alert's title.
    void removalQuestionsCarryTheName_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::newRow("project") << qint64(QVAlertTagTrashProjectTasks);
        QTest::newRow("context") << qint64(QVAlertTagDeleteContextWithTasks);
        QTest::newRow("goal") << qint64(QVAlertTagTrashGoalWithUnfinishedItems);
    }
    void removalQuestionsCarryTheName()
    {
        QFETCH(qint64, tag);
        s_click = QStringLiteral("cancel");
        QVAlertUtilsPresenter presenter;
        presenter.ask(tag, 0, QStringLiteral("Garden"));
        // Checked first because first() must not be called on an empty list; a failed QCOMPARE
        // leaves the function here.
        QCOMPARE(s_titles.size(), 1);
        QVERIFY2(s_titles.first().contains(QStringLiteral("\u201cGarden\u201d")), qPrintable(s_titles.first()));
    }

    // Where the buttons act on a project's or goal's unfinished items, the message says what each
    // does with them and with the project or goal; the offer to activate a project says why.
    void messagesSayWhatTheButtonsDo_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("message");
        QTest::newRow("complete a project") << qint64(QVAlertTagProjectWithUnfinishedTasks)
            << "This project still has unfinished tasks. The project will be marked as completed: do you want to "
               "mark its tasks as completed too, or move them to the Trash?";
        QTest::newRow("complete a goal") << qint64(QVAlertTagCompleteGoalWithUnfinishedItems)
            << "This goal still has unfinished projects or tasks. The goal will be marked as completed: do you want "
               "to mark them as completed too, or move them to the Trash?";
        QTest::newRow("activate a project") << qint64(QVAlertTagActivateProject)
            << "This project is inactive, so the task for today shows only in the project itself. Do you want to "
               "activate the project?";
    }
    void messagesSayWhatTheButtonsDo()
    {
        QFETCH(qint64, tag);
        QFETCH(QString, message);
        s_click = QStringLiteral("cancel");
        QVAlertUtilsPresenter presenter;
        // The offer to activate goes through suggest() and present(), the other two through ask()
        // and runModal(). Both routes record the message, so one comparison serves the three rows.
        if (tag == QVAlertTagActivateProject)
            presenter.suggest(tag, [] {});
        else
            presenter.ask(tag, 2);
        QCOMPARE(s_messages, QStringList{message});
    }

    void unknownQuestionIsCancelled()
    {
        // OK is chosen so that an alert shown by mistake could be answered with something other
        // than Cancel. The empty s_tags then proves that the answer came without showing one.
        s_click = QStringLiteral("OK");
        QVAlertUtilsPresenter presenter;
        QCOMPARE(presenter.ask(QVAlertTagArchive, 0), qint64(QVAlertAnswerCancel));
        QVERIFY(s_tags.isEmpty());
    }

    void suggest_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("complete goal: taken") << qint64(QVAlertTagAllGoalItemsDone) << "mark_as_completed" << true;
        QTest::newRow("complete goal: cancelled") << qint64(QVAlertTagAllGoalItemsDone) << "cancel" << false;
        QTest::newRow("activate project: taken") << qint64(QVAlertTagActivateProject) << "activate" << true;
        QTest::newRow("activate project: closed") << qint64(QVAlertTagActivateProject) << QString() << false;
    }

    void suggest()
    {
        QFETCH(qint64, tag);
        QFETCH(QString, click);
        QFETCH(bool, accepted);
        s_click = click;
        int runs = 0;
        QVAlertUtilsPresenter presenter;
        // The callback counts its runs instead of setting a flag, so running twice for one click
        // would fail as well as not running at all.
        presenter.suggest(tag, [&runs] { ++runs; });
        QCOMPARE(s_tags, QList<qint64>{tag});
        QCOMPARE(runs, accepted ? 1 : 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated meta-object code has to be
// included after it, or the program does not link.
QUORVA_TEST_MAIN(TestQVAlertUtilsPresenter)
#include "tst_QVAlertUtilsPresenter.moc"
