// The context sheet: the name's length limits as typed and as saved, name clashes with other
// live contexts, new and renamed contexts reaching the delegate and the operation log, Return
// and Cancel, a rename stored on a copy, and the program's factory opening the sheet from the
// main window.

#include "MainWindowTestFakes.h"

#include "QVContextEditWindowController.h"
#include "QVDesktopContentFactory.h"
#include "QVMainWindow.h"
#include "QVLocalizedString.h"
#include "SQLiteManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace MainWindowTest;

namespace {
class Recorder : public QVContextEditorDelegate
{
public:
    QStringList calls;
    ContextPtr last;
    void contextEditorDidSaveContext(const ContextPtr &context, EditType editType) override
    {
        calls << QStringLiteral("%1 %2").arg(context->title()).arg(int(editType));
        last = context;
    }
};

qint64 liveContextsNamed(const QString &name)
{
    return SQLiteManager::countWithSql(
        QStringLiteral("select count(*) from zcontext where zname=? and (zdeleted is null or zdeleted=0)"), {name});
}

QString tip(const char *key)
{
    return QVLocalizedString(key);
}
} // namespace

class TestContextEditSheet : public QObject
{
    Q_OBJECT

    ContextPtr m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(storeMainWindowBoxes());
        m_home = storeContext(QStringLiteral("Home"));
        QVERIFY(m_home);
        QVERIFY(storeContext(QStringLiteral("Office")));
        // A deleted context leaves its name free.
        const ContextPtr gone = storeContext(QStringLiteral("Gone"));
        QVERIFY(gone && QVDatabase::current()->dbContext().markDeleted(gone));
    }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    // What typing leaves on the button and the information line, by raw length.
    void typingLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("info");   // empty: hidden
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("one") << QStringLiteral("a") << true << QString();
        QTest::newRow("blanks count as typed") << QStringLiteral("   ") << true << QString();
        QTest::newRow("thirty") << QString(30, QLatin1Char('x')) << true << QString();
        QTest::newRow("thirty-one") << QString(31, QLatin1Char('x')) << false << tip("limits_context_length_tip");
        // Thirty UTF-16 units: fifteen characters outside the basic plane.
        QTest::newRow("fifteen surrogate pairs") << QString::fromUtf8("😀").repeated(15) << true << QString();
        QTest::newRow("sixteen surrogate pairs") << QString::fromUtf8("😀").repeated(16) << false
                                                 << tip("limits_context_length_tip");
    }
    void typingLimits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QString, info);
        QVContextEditWindowController sheet;
        sheet.setContext(std::make_shared<Context>());
        QVERIFY(!sheet.addButton()->isEnabled());
        sheet.contextField()->setText(QStringLiteral("y"));
        Q_EMIT sheet.contextField()->textEdited(QStringLiteral("y"));
        sheet.contextField()->setText(typed);
        Q_EMIT sheet.contextField()->textEdited(typed);
        QCOMPARE(sheet.addButton()->isEnabled(), enabled);
        QCOMPARE(!sheet.infoLabel()->isHidden(), !info.isEmpty());
        if (!info.isEmpty())
            QCOMPARE(sheet.infoLabel()->text(), info);
    }

    // Add on a new context: what is stored and told, or what the sheet says instead.
    void addNewContext_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");   // empty: nothing saved
        QTest::addColumn<QString>("info");
        QTest::newRow("trimmed") << QStringLiteral("  Garden \t") << QStringLiteral("Garden") << QString();
        QTest::newRow("newline becomes a blank") << QStringLiteral("Car\nport") << QStringLiteral("Car port") << QString();
        QTest::newRow("thirty after trimming") << QStringLiteral("  %1  ").arg(QString(30, QLatin1Char('t')))
                                               << QString(30, QLatin1Char('t')) << QString();
        // The service keeps one context for names apart only by case: nothing would be made.
        QTest::newRow("taken in another letter case") << QStringLiteral("home") << QString() << tip("context_exist");
        QTest::newRow("a deleted context's name") << QStringLiteral("Gone") << QStringLiteral("Gone") << QString();
        QTest::newRow("taken") << QStringLiteral("Office") << QString() << tip("context_exist");
        QTest::newRow("taken after trimming") << QStringLiteral(" Home ") << QString() << tip("context_exist");
        QTest::newRow("blanks only") << QStringLiteral("    ") << QString() << QString();
        QTest::newRow("too long") << QString(31, QLatin1Char('l')) << QString() << tip("limits_context_length_tip");
    }
    void addNewContext()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, info);
        Recorder recorder;
        QVContextEditWindowController sheet;
        sheet.setContext(std::make_shared<Context>());
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.contextField()->setText(typed);
        Q_EMIT sheet.contextField()->textEdited(typed);
        sheet.addContext();
        if (saved.isEmpty()) {
            QVERIFY(recorder.calls.isEmpty());
            QVERIFY(sheet.isVisible());
            QCOMPARE(finished.count(), 0);
            QCOMPARE(!sheet.infoLabel()->isHidden(), !info.isEmpty());
            if (!info.isEmpty())
                QCOMPARE(sheet.infoLabel()->text(), info);
            return;
        }
        QCOMPARE(recorder.calls, QStringList{saved + QStringLiteral(" 1")});
        QVERIFY(!recorder.last->uuid().isEmpty());
        QCOMPARE(liveContextsNamed(saved), 1);
        QCOMPARE(operationCount(recorder.last->uuid(), 1), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!sheet.isVisible());
        QVERIFY(QVDatabase::current()->dbContext().markDeleted(recorder.last));
    }

    // A stored context renamed: edit type 2, the row and an update operation, and the opener's
    // object untouched (the sheet works on a copy).
    void renameStoredContext()
    {
        const ContextPtr errands = storeContext(QStringLiteral("Errands"));
        QVERIFY(errands);
        Recorder recorder;
        QVContextEditWindowController sheet;
        sheet.setContext(errands);
        sheet.setEditorDelegate(&recorder);
        QCOMPARE(sheet.titleLabel()->text(), tip("edit_context"));
        QCOMPARE(sheet.addButton()->text(), tip("save"));
        QCOMPARE(sheet.contextField()->text(), QStringLiteral("Errands"));
        QVERIFY(!sheet.addButton()->isEnabled());
        sheet.show();
        sheet.contextField()->selectAll();
        QTest::keyClicks(sheet.contextField(), QStringLiteral("Shopping"));
        QVERIFY(sheet.addButton()->isEnabled());
        QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("Shopping 2")});
        QCOMPARE(recorder.last->uuid(), errands->uuid());
        QVERIFY(recorder.last != errands);
        QCOMPARE(errands->title(), QStringLiteral("Errands"));
        QCOMPARE(QVDatabase::current()->dbContext().findNameById(errands->uuid()), QStringLiteral("Shopping"));
        QCOMPARE(operationCount(errands->uuid(), 100), 1);
    }

    // Its own unchanged name is no clash: the context is saved and reported as changed.
    void saveUnderItsOwnName()
    {
        Recorder recorder;
        QVContextEditWindowController sheet;
        sheet.setContext(m_home);
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        QTest::keyClick(sheet.contextField(), Qt::Key_End);
        QTest::keyClicks(sheet.contextField(), QStringLiteral(" "));
        QVERIFY(sheet.addButton()->isEnabled());
        sheet.addContext();
        QVERIFY(sheet.infoLabel()->isHidden());
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("Home 2")});
    }

    // A context deleted while its sheet was open is not brought back by a rename: the sheet says
    // so and stays open.
    void renameOfADeletedContext()
    {
        const ContextPtr old = storeContext(QStringLiteral("Old"));
        QVERIFY(old);
        Recorder recorder;
        QVContextEditWindowController sheet;
        sheet.setContext(old);
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        auto stored = QVDatabase::current()->dbContext().findById(old->uuid());
        QVERIFY(QVDatabase::current()->dbContext().markDeleted(stored));
        sheet.contextField()->setText(QStringLiteral("Older"));
        sheet.addContext();
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.infoLabel()->text(), tip("context_not_exist"));
        QCOMPARE(liveContextsNamed(QStringLiteral("Older")), 0);
        QCOMPARE(operationCount(old->uuid(), 100), 0);
    }

    // Return adds with a name of valid raw length; with an empty field it is left to the field
    // and nothing happens.
    void returnKey()
    {
        Recorder recorder;
        QVContextEditWindowController sheet;
        sheet.setContext(std::make_shared<Context>());
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClick(sheet.contextField(), Qt::Key_Return);
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(sheet.isVisible());
        QTest::keyClicks(sheet.contextField(), QStringLiteral("Phone"));
        QTest::keyClick(sheet.contextField(), Qt::Key_Return);
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("Phone 1")});
        QVERIFY(!sheet.isVisible());
    }

    void cancelStoresNothing()
    {
        Recorder recorder;
        QVContextEditWindowController sheet;
        sheet.setContext(m_home);
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        sheet.contextField()->setText(QStringLiteral("Elsewhere"));
        Q_EMIT sheet.contextField()->textEdited(QStringLiteral("Elsewhere"));
        QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        QVERIFY(!sheet.isVisible());
        QVERIFY(recorder.calls.isEmpty());
        QCOMPARE(QVDatabase::current()->dbContext().findNameById(m_home->uuid()), QStringLiteral("Home"));
    }

    // The program's factory makes the sheet for a context from the main window; its save reaches
    // the main window, which refreshes the sidebar and selects the new context.
    void openedFromTheMainWindow()
    {
        DesktopBench bench;
        QVERIFY(bench.exposed());
        MainWindowController &controller = bench.controller;

        const auto fresh = std::make_shared<Context>();
        controller.showEditorForItem(fresh);
        QPointer<QVContextEditWindowController> sheet =
            qobject_cast<QVContextEditWindowController *>(controller.sheetForItem(fresh));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(grabToPng(sheet, QStringLiteral("context-sheet-new")));
        QTest::keyClicks(sheet->contextField(), QStringLiteral("Office"));
        sheet->addContext();
        QVERIFY(grabToPng(sheet, QStringLiteral("context-sheet-taken")));
        sheet->contextField()->clear();
        QTest::keyClicks(sheet->contextField(), QStringLiteral("Studio"));
        events().clear();
        sheet->addContext();
        QCOMPARE(events().value(0), QStringLiteral("sidebar refresh"));
        QCOMPARE(events().value(1), QStringLiteral("sidebar select context Studio"));
        QTRY_VERIFY(!sheet);   // deleted once closed

        controller.showEditorForItem(m_home);
        sheet = qobject_cast<QVContextEditWindowController *>(controller.sheetForItem(m_home));
        QVERIFY(sheet);
        QCOMPARE(sheet->contextField()->text(), QStringLiteral("Home"));
        QVERIFY(grabToPng(sheet, QStringLiteral("context-sheet-edit")));
        sheet->close();
        QTRY_VERIFY(!sheet);

        // An item without an editor gets nothing.
        QVERIFY(!bench.desktop.makeEditor(titled<Tag>(QStringLiteral("T")), controller.mainWindow(), {}));
    }
};

QUORVA_TEST_MAIN(TestContextEditSheet)
#include "tst_QVContextEditWindowController_widgets.moc"
