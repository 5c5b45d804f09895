// The filter sheet and its condition rows: the conversions between stored conditions and shown
// entries both ways, day ranges and order texts, rows added in type order until every type is
// used, removed and retyped, the check list, date rows, name checks, entries the lists do not
// know kept through a save, a filter deleted meanwhile, saves reaching the delegate and the
// operation log, and the program's factory opening the sheet from the main window.

#include "MainWindowTestFakes.h"

#include "QVBizFilter.h"
#include "QVDesktopContentFactory.h"
#include "QVMainWindow.h"
#include "QVDropWindowManager.h"
#include "QVFilterConditionValues.h"
#include "QVFilterConditionViewController.h"
#include "QVFilterEditWindowController.h"
#include "QVLocalizedString.h"
#include "QuorvaTestAlerts.h"
#include "QuorvaTestLog.h"
#include "QVLog.h"
#include "SQLiteManager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <nlohmann/json.hpp>

using namespace MainWindowTest;
using namespace QVFilterConditionValues;

// Lets QTest carry a list of choices as a data column, which shownToStored_data() and its QFETCH
// need. It has to stand at global scope, before the first use.
Q_DECLARE_METATYPE(QVFilterChoices)

namespace {
// These ids tie the choice lists to the JSON in the tests. Ids such as ctx-gone and prj-gone are
// left out of the lists on purpose, to play entries that no longer exist.
const QString homeId = QStringLiteral("ctx-home");
const QString officeId = QStringLiteral("ctx-office");
const QString alphaId = QStringLiteral("prj-alpha");

// Gives the sheet fixed choice lists, so no test depends on contexts or contacts in the database.
// Counts above two add generated contexts: source(12) holds Home, Office and C2 to C11. A count
// below two still gives Home and Office.
QVFilterChoiceSource source(int contexts = 2)
{
    QVFilterChoiceSource result;
    result.contexts = {{QStringLiteral("Home"), homeId}, {QStringLiteral("Office"), officeId}};
    for (int i = 2; i < contexts; ++i)
        result.contexts.append({QStringLiteral("C%1").arg(i), QStringLiteral("ctx-%1").arg(i)});
    result.projects = {{QStringLiteral("Alpha"), alphaId}};
    result.tags = {QStringLiteral("red"), QStringLiteral("blue")};
    // Bo's name holds brackets of its own. Code that took the e-mail from the first pair of
    // brackets in the text would get "work", so the address travels separately as the entry's
    // value.
    result.contacts = {{QStringLiteral("Ann(ann@example.com)"), QStringLiteral("ann@example.com")},
                       {QStringLiteral("Bo (work)(bo@example.com)"), QStringLiteral("bo@example.com")}};
    return result;
}

// Expected texts go through the same lookup as the sheet's texts, so the tests do not depend on
// the language they run in.
QString L(const char *key)
{
    return QVLocalizedString(key);
}

// Flattens entries to "text=value", so one comparison covers what the user reads, what gets stored
// and the order of both.
QStringList shown(const QVFilterChoices &entries)
{
    QStringList result;
    for (const QVFilterChoice &entry : entries)
        result << entry.text + QLatin1Char('=') + entry.value;
    return result;
}

// Gives the row types in the order the sheet reports them. That is the order of the rows, which
// need not be ascending after a removal or a type change.
QStringList typesOf(const QVFilterEditWindowController &sheet)
{
    QStringList result;
    for (qint32 type : sheet.addedConditions())
        result << QString::number(type);
    return result;
}

QStringList popupTitles(const QComboBox *popup)
{
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i)
        titles << popup->itemText(i);
    return titles;
}

FilterConditionPtr condition(const char *json)
{
    return FilterCondition::fromDictionary(nlohmann::json::parse(json));
}

// The stored condition of a filter as its wire keys, only those set.
QString storedCondition(const QString &uuid)
{
    // Reads the filter from the database again, so a test sees what was really saved and not an
    // object still in memory. A missing filter and one without a condition both give "none".
    const FilterPtr filter = QVDatabase::current()->dbFilter().findById(uuid);
    if (!filter || !filter->condition())
        return QStringLiteral("none");
    nlohmann::json dict = filter->condition()->toDictionary();
    // Unset keys come as null and are dropped. The JSON object sorts its keys, so end_at stands
    // before start_at in the expected texts, whichever row was added first.
    nlohmann::json set = nlohmann::json::object();
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        if (!it.value().is_null())
            set[it.key()] = it.value();
    }
    return QString::fromStdString(set.dump());
}

// Notes each save as the title and the edit type, such as "Urgent 1" for a new filter and "Urgent
// 2" for an existing one, and keeps the filter handed over so that tests can look it up by its
// uuid.
class Recorder : public QVFilterEditorDelegate
{
public:
    QStringList calls;
    FilterPtr last;
    void filterEditorDidSaveFilter(const FilterPtr &filter, EditType editType) override
    {
        calls << QStringLiteral("%1 %2").arg(filter->title()).arg(int(editType));
        last = filter;
    }
};

// Puts a filter into the database without going through the sheet. It gives null when the save
// fails, so callers check the result before they use it.
FilterPtr storeFilterWith(const QString &title, const char *conditionJson, const QString &order = QString(),
                          const QString &group = QString())
{
    auto filter = std::make_shared<Filter>();
    filter->setUuid(newUuid());
    filter->setTitle(title);
    filter->setOrderBy(order);
    filter->setGroupBy(group);
    filter->setCondition(condition(conditionJson));
    return QVDatabase::current()->dbFilter().save(filter, true) ? filter : nullptr;
}

// Gives null when no row has the type. Rows are found by type because their positions shift as
// others are added and removed.
QVFilterConditionViewController *rowOfType(const QVFilterEditWindowController &sheet, qint32 type)
{
    for (QVFilterConditionViewController *row : sheet.rows()) {
        if (row->type() == type)
            return row;
    }
    return nullptr;
}

// Calls the row's handler with the popup index of the type, as a user's choice would. The type has
// to be on offer: findData() gives -1 for one that another row already uses.
void chooseType(QVFilterConditionViewController *row, qint32 type)
{
    row->typeBtnChanged(row->typeBtn()->findData(type));
}

// Selecting an entry from code does not count as a user's choice, so the handler is called by hand
// afterwards. The row must already be of a date type for the token to be in its popup.
void chooseTime(QVFilterConditionViewController *row, const QString &token)
{
    row->timeBtn()->setCurrentIndex(row->timeBtn()->findData(token));
    row->timeBtnChanged(row->timeBtn()->currentIndex());
}
} // namespace

// The conversion tests call the QVFilterConditionValues functions directly. The others build a
// sheet on fixed choice lists, give it a filter, work its rows and widgets, press Save and read
// the stored filter back from the database. That database is shared by all tests, so those that
// store a filter under a name another test or data row needs remove it at the end.
class TestFilterEditSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, QtTest skips the remaining tests, which would have no usable
    // database.
    void initTestCase() { QVERIFY(storeMainWindowBoxes()); }
    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }
    void cleanup() { QVDropWindowManager::sharedInstance().dismissPopupWindow(); }

    // ---- Conversions ----

    // Stored → shown: every entry with its text and the value it stands for; values the lists do
    // not know stay, shown as unknown.
    void storedToShown_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        const QString unknown = L("filter_condition_unknown");
        QTest::newRow("status uncompleted") << 0 << R"({"status":"uncompleted"})"
                                            << QStringList{L("filter_condition_uncompleted") + "=uncompleted"};
        // The status is read as uncompleted or else completed: "done" is neither of the known
        // words and comes out as the completed entry.
        QTest::newRow("status other") << 0 << R"({"status":"done"})"
                                      << QStringList{L("filter_condition_completed") + "=completed"};
        // Priorities are accepted as numbers and as text, so "2" in quotes finds its title like
        // the plain 0 and 3.
        QTest::newRow("priorities") << 1 << R"({"priority":[0,3,"2"]})"
                                    << QStringList{L("not_set") + "=0", L("priority_high") + "=3", L("priority_medium") + "=2"};
        // A number without a title is shown with its value in brackets, and the value 5 stays in
        // the entry so that a save can write it back.
        QTest::newRow("priority out of range") << 1 << R"({"priority":[5]})" << QStringList{unknown + " (5)=5"};
        // A JSON null in the list means tasks without a context. It becomes an entry of its own
        // with the marker <null> as its value, while an id not in the list keeps the id behind the
        // unknown text.
        QTest::newRow("contexts") << 4 << R"({"contexts":[null,"ctx-office","ctx-gone"]})"
                                  << QStringList{L("filter_condition_no_context") + "=<null>", "Office=ctx-office",
                                                 unknown + "=ctx-gone"};
        // The marker may also be stored as the text "<null>" instead of a real null; both are
        // shown as the same entry.
        QTest::newRow("projects") << 5 << R"({"projects":["prj-alpha","<null>","prj-gone"]})"
                                  << QStringList{"Alpha=prj-alpha", L("filter_condition_no_project") + "=<null>",
                                                 unknown + "=prj-gone"};
        // A tag is its own name, so one that is not in the list can still be shown as it is and
        // needs no unknown text.
        QTest::newRow("tags") << 6 << R"({"tags":[null,"red","green"]})"
                              << QStringList{L("filter_condition_no_tag") + "=<null>", "red=red", "green=green"};
        QTest::newRow("senders") << 7 << R"({"senders":{"action":"in","email":["BO@example.com","zed@example.com"]}})"
                                 << QStringList{"Bo (work)(bo@example.com)=bo@example.com",
                                                L("unknown_contact") + "(zed@example.com)=zed@example.com"};
        // The action "nin" leaves no trace in the entries; whether the people are included or
        // excluded is kept apart from them.
        QTest::newRow("assignees") << 8 << R"({"assign_to":{"action":"nin","email":["ann@example.com"]}})"
                                   << QStringList{"Ann(ann@example.com)=ann@example.com"};
    }
    void storedToShown()
    {
        QFETCH(int, type);
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        const FilterConditionPtr stored = condition(json.toUtf8().constData());
        QVERIFY(hasPart(*stored, type));
        QCOMPARE(shown(entriesFromCondition(type, *stored, source())), expected);
    }

    // Shown → stored: the condition key a row writes, as JSON (null: left unset).
    void shownToStored_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVFilterChoices>("entries");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QVFilterChoice uncompleted{L("filter_condition_uncompleted"), "uncompleted"};
        const QVFilterChoice completed{L("filter_condition_completed"), "completed"};
        // No status and both statuses write the same null: ticking both restricts nothing, so no
        // condition is needed.
        QTest::newRow("no status") << 0 << QVFilterChoices{} << true << "status" << "null";
        QTest::newRow("one status") << 0 << QVFilterChoices{completed} << true << "status" << "\"completed\"";
        QTest::newRow("both statuses") << 0 << QVFilterChoices{uncompleted, completed} << true << "status" << "null";
        // Values are written as numbers in the order of the entries, not sorted, and the texts
        // play no part: an entry shown as "?" still writes its 5.
        QTest::newRow("priorities") << 1 << QVFilterChoices{{"High", "3"}, {"None", "0"}, {"?", "5"}} << true << "priority"
                                    << "[3,0,5]";
        // The reverse of reading: the marker <null> becomes a real JSON null again, and the
        // unknown id is written like the known one.
        QTest::newRow("contexts with none and unknown")
            << 4 << QVFilterChoices{{"No Context", "<null>"}, {"Home", homeId}, {"Unknown", "ctx-gone"}} << true
            << "contexts" << "[null,\"ctx-home\",\"ctx-gone\"]";
        QTest::newRow("no projects") << 5 << QVFilterChoices{} << true << "projects" << "null";
        QTest::newRow("tags") << 6 << QVFilterChoices{{"No Tag", "<null>"}, {"red", "red"}} << true << "tags"
                              << "[null,\"red\"]";
        // The e-mail is the entry's value, whatever brackets its name holds.
        QTest::newRow("senders included") << 7 << QVFilterChoices{{"Bo (work)(bo@example.com)", "bo@example.com"}} << true
                                          << "senders" << R"({"action":"in","email":["bo@example.com"]})";
        QTest::newRow("assignees excluded") << 8 << QVFilterChoices{{"Ann(ann@example.com)", "ann@example.com"}} << false
                                            << "assign_to" << R"({"action":"nin","email":["ann@example.com"]})";
    }
    void shownToStored()
    {
        QFETCH(int, type);
        QFETCH(QVFilterChoices, entries);
        QFETCH(bool, include);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        FilterCondition written;
        writeEntries(type, entries, include, written);
        // Comparing the dumped text tells an unset key, "null", from an empty list, "[]", which
        // would be a different condition.
        QCOMPARE(QString::fromStdString(written.toDictionary()[key.toStdString()].dump()), expected);
    }

    void dayRanges_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("expected");   // "none": no range
        // Both fields must hold whole numbers, or there is no range at all. Blanks around a number
        // are cut, but the number keeps the form it was typed in: "+4" stays "+4".
        QTest::newRow("plain") << "3" << "7" << "3:7";
        QTest::newRow("negative start") << "-2" << "5" << "-2:5";
        QTest::newRow("blanks trimmed") << " 1 " << "+4" << "1:+4";
        QTest::newRow("not a number") << "3" << "x" << "none";
        QTest::newRow("empty") << "" << "5" << "none";
        QTest::newRow("fraction") << "1.5" << "2" << "none";
    }
    void dayRanges()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, expected);
        // An absent range is turned into the word "none", so the failing rows can share this
        // comparison.
        QCOMPARE(dayRange(first, last).value_or(QStringLiteral("none")), expected);
    }

    void orderTexts()
    {
        QCOMPARE(orderText(QStringLiteral("end_at"), true), QStringLiteral("end_at,asc"));
        QCOMPARE(orderText(QStringLiteral("priority"), false), QStringLiteral("priority,desc"));
        QCOMPARE(parseOrder(QStringLiteral("priority,desc")), std::make_pair(QStringLiteral("priority"), false));
        QCOMPARE(parseOrder(QStringLiteral("start_at,asc")), std::make_pair(QStringLiteral("start_at"), true));
        // An order without a direction is read as ascending.
        QCOMPARE(parseOrder(QStringLiteral("start_at")), std::make_pair(QStringLiteral("start_at"), true));
    }

    // ---- Rows ----

    // A new filter opens with one status row without delete button; the add button adds the
    // other types in order, growing the sheet by 45 each, and a tenth press does nothing. With
    // nine rows each type popup offers only its own type.
    void rowsInTypeOrder()
    {
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(std::make_shared<Filter>());
        QCOMPARE(typesOf(sheet), QStringList{"0"});
        // isHidden() asks for the button's own state. isVisible() would be false for everything
        // here, as the sheet is not shown yet.
        QVERIFY(sheet.rows().first()->deleteBtn()->isHidden());
        QCOMPARE(sheet.nameLabel()->text(), L("filter_new_name_label"));
        const int oneRow = sheet.height();
        // Nine types exist and the first row holds one, so eight presses use them up. Row i starts
        // at 9 + 45 * i: the second at 54, the ninth at 369.
        for (int i = 1; i < 9; ++i) {
            sheet.addBtnClicked();
            QCOMPARE(sheet.height(), oneRow + 45 * i);
            QCOMPARE(sheet.rows().last()->view()->y(), 9 + 45 * i);
        }
        QCOMPARE(typesOf(sheet), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
        QVERIFY(!sheet.addConditionBtn()->isEnabled());
        // The button is already disabled, so the handler is called directly to show that it adds
        // nothing by itself either.
        sheet.addBtnClicked();
        QCOMPARE(sheet.rows().size(), 9);
        QCOMPARE(sheet.height(), oneRow + 45 * 8);
        for (QVFilterConditionViewController *row : sheet.rows()) {
            QCOMPARE(popupTitles(row->typeBtn()), QStringList{typeTitle(row->type())});
            QVERIFY(!row->deleteBtn()->isHidden());
        }
        sheet.addConditionBtn()->hide();   // the picture shows every row
        sheet.show();
        QVERIFY(grabToPng(&sheet, QStringLiteral("filter-sheet-nine-rows")));
    }

    // Removing the second of two rows: the first hides its delete button again, and the sheet
    // is back to its one-row height; the freed type is offered again.
    void removeRow()
    {
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(std::make_shared<Filter>());
        sheet.show();
        const int oneRow = sheet.height();
        sheet.addBtnClicked();
        sheet.addBtnClicked();
        QVFilterConditionViewController *second = sheet.rows().at(1);
        // While the second row holds type 1, the first row's popup must not offer it. After the
        // removals below it has to be on offer again.
        QVERIFY(!popupTitles(sheet.rows().first()->typeBtn()).contains(typeTitle(1)));
        QTest::mouseClick(second->deleteBtn(), Qt::LeftButton);
        QCOMPARE(typesOf(sheet), (QStringList{"0", "2"}));
        // The third row moves up into the gap, from 99 to 54.
        QCOMPARE(sheet.rows().at(1)->view()->y(), 9 + 45);
        QCOMPARE(sheet.height(), oneRow + 45);
        QTest::mouseClick(sheet.rows().at(0)->deleteBtn(), Qt::LeftButton);
        QCOMPARE(typesOf(sheet), QStringList{"2"});
        QVERIFY(sheet.rows().first()->deleteBtn()->isHidden());
        QCOMPARE(sheet.height(), oneRow);
        QVERIFY(popupTitles(sheet.rows().first()->typeBtn()).contains(typeTitle(1)));
        // The next add takes the first free type.
        sheet.addBtnClicked();
        // New rows go to the end, so type 0 stands after type 2 although it is the lower number.
        QCOMPARE(typesOf(sheet), (QStringList{"2", "0"}));
    }

    // A type change empties the value, and the other rows stop offering the new type.
    void changeType()
    {
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(std::make_shared<Filter>());
        sheet.addBtnClicked();
        QVFilterConditionViewController *status = sheet.rows().first();
        status->selectionList();   // made with the row
        status->openSelectionList();
        status->selectionList()->toggleRow(0);
        QCOMPARE(status->inputField()->text(), L("filter_condition_uncompleted"));
        // The status row becomes a context row in its old place: the types read 4, 1 and not 1, 4.
        // The ticked status must not survive, as it means nothing among contexts.
        chooseType(status, QVFilterConditionContext);
        QCOMPARE(typesOf(sheet), (QStringList{"4", "1"}));
        QVERIFY(status->selectedItems().isEmpty());
        QVERIFY(status->inputField()->text().isEmpty());
        QVERIFY(!popupTitles(sheet.rows().at(1)->typeBtn()).contains(typeTitle(QVFilterConditionContext)));
        QVERIFY(popupTitles(sheet.rows().at(1)->typeBtn()).contains(typeTitle(QVFilterConditionStatus)));
        // To a contact type: include/exclude shown, the narrow field.
        chooseType(status, QVFilterConditionFrom);
        QVERIFY(!status->includeBtn()->isHidden());
        QVERIFY(status->label()->isHidden());
        QCOMPARE(status->includeBtn()->currentText(), L("filter_condition_include"));
        QCOMPARE(status->inputField()->width(), 210);
        chooseType(status, QVFilterConditionTag);
        QCOMPARE(status->inputField()->width(), 293);
        // The wide field ends at 435, so with a width of 293 it begins at 143. Going back from a
        // contact type has to restore its position as well as its width.
        QCOMPARE(status->inputField()->geometry().right(), 435);
    }

    // The check list: the type's choices (plus unknown entries), its size, and ticks kept in the
    // order they were made.
    void checkList_data()
    {
        QTest::addColumn<int>("contexts");
        QTest::addColumn<int>("height");
        // The list also has the entry for no context, so these rows show three and thirteen
        // entries.
        QTest::newRow("two contexts") << 2 << 89;
        QTest::newRow("twelve contexts") << 12 << 250;
    }
    void checkList()
    {
        QFETCH(int, contexts);
        QFETCH(int, height);
        QVFilterEditWindowController sheet(nullptr, source(contexts));
        sheet.setFilter(std::make_shared<Filter>());
        sheet.show();
        QVFilterConditionViewController *row = sheet.rows().first();
        // The type is chosen before the list is opened, so that opening fills it with the contexts
        // and not with the two statuses.
        chooseType(row, QVFilterConditionContext);
        row->openSelectionList();
        QWidget *list = row->selectionList()->viewController()->view();
        QCOMPARE(list->size(), QSize(209, height));
        QCOMPARE(row->listChoices().first().text, L("filter_condition_no_context"));
        // Office, then Home: shown and kept in that order.
        row->selectionList()->toggleRow(2);
        row->selectionList()->toggleRow(1);
        QCOMPARE(row->inputField()->text(), QStringLiteral("Office,Home"));
        QCOMPARE(shown(row->selectedItems()), (QStringList{"Office=ctx-office", "Home=ctx-home"}));
        if (contexts == 2)
            QVERIFY(grabToPng(list->window(), QStringLiteral("filter-sheet-check-list")));
        // A second toggle of the same row takes the tick away and leaves the other entry in place.
        row->selectionList()->toggleRow(2);
        QCOMPARE(row->inputField()->text(), QStringLiteral("Home"));
        chooseType(row, QVFilterConditionTo);
        row->openSelectionList();
        // Contacts carry a name and an address, so their list is wider than the 209 of the
        // contexts.
        QCOMPARE(list->width(), 318);
    }

    // ---- Saving ----

    // An untouched date row shows "today" and stores it; a day range stores its two numbers, or
    // nothing when a field is not a whole number.
    void dateRows()
    {
        // Catches the alerts that saving could raise. The last check finds none, so an unusable
        // day range is dropped without a message.
        QuorvaTest::RecordingAlertPresenter alerts;
        Recorder recorder;
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(std::make_shared<Filter>());
        sheet.setEditorDelegate(&recorder);
        sheet.nameField()->setText(QStringLiteral("Dates"));
        chooseType(sheet.rows().first(), QVFilterConditionStartAt);
        QVFilterConditionViewController *start = sheet.rows().first();
        QCOMPARE(start->timeBtn()->currentText(), L("today"));
        QVERIFY(start->startField()->isHidden());
        sheet.addBtnClicked();
        // The add button gives the new row the first free type, which is not the deadline, so the
        // type is chosen here. The type has to come before the time, because only a date row
        // offers the day range.
        QVFilterConditionViewController *deadline = sheet.rows().last();
        chooseType(deadline, QVFilterConditionEndAt);
        chooseTime(deadline, dayRangeToken());
        QVERIFY(!deadline->startField()->isHidden());
        QVERIFY(deadline->startField()->text().isEmpty());
        // Until it is saved, the row's value is only the token for a range; the two numbers stay
        // in their fields.
        QCOMPARE(shown(deadline->selectedItems()), QStringList{L("days_from_now") + "=days_from_now"});
        deadline->startField()->setText(QStringLiteral("3"));
        deadline->endField()->setText(QStringLiteral("x"));
        sheet.show();
        QVERIFY(grabToPng(&sheet, QStringLiteral("filter-sheet-dates")));
        sheet.saveBtnClicked();
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("Dates 1")});
        const QString uuid = recorder.last->uuid();
        // "3" and "x" make no range, so the deadline is left out completely. The rest of the
        // filter is still saved.
        QCOMPARE(storedCondition(uuid), QStringLiteral(R"({"start_at":"today"})"));

        // Opened again: the start row at Today, the deadline range fixed.
        QVFilterEditWindowController again(nullptr, source());
        again.setFilter(recorder.last);
        again.setEditorDelegate(&recorder);
        // The deadline was never stored, so the saved filter opens with the start row alone, and
        // the row for the range has to be added again.
        QCOMPARE(typesOf(again), QStringList{"2"});
        again.addBtnClicked();
        deadline = again.rows().last();
        chooseType(deadline, QVFilterConditionEndAt);
        chooseTime(deadline, dayRangeToken());
        deadline->startField()->setText(QStringLiteral("-2"));
        deadline->endField()->setText(QStringLiteral("5"));
        again.saveBtnClicked();
        // This time both fields are whole numbers, and -2 and 5 are joined to "-2:5". The start
        // condition was not touched and is written back with it.
        QCOMPARE(storedCondition(uuid), QStringLiteral(R"({"end_at":"-2:5","start_at":"today"})"));

        // A range switched to the start type: Today, fields hidden.
        QVFilterEditWindowController third(nullptr, source());
        third.setFilter(QVDatabase::current()->dbFilter().findById(uuid));
        third.show();
        QVFilterConditionViewController *range = rowOfType(third, QVFilterConditionEndAt);
        QVERIFY(range);
        QCOMPARE(range->timeBtn()->currentData().toString(), dayRangeToken());
        QCOMPARE(range->startField()->text(), QStringLiteral("-2"));
        // The start row has to go first: as long as it exists, the deadline row's popup does not
        // offer the start type.
        QTest::mouseClick(rowOfType(third, QVFilterConditionStartAt)->deleteBtn(), Qt::LeftButton);
        chooseType(range, QVFilterConditionStartAt);
        QCOMPARE(range->timeBtn()->currentText(), L("today"));
        QVERIFY(range->startField()->isHidden());
        QVERIFY(alerts.shown().isEmpty());
    }

    // A stored filter opens with its rows, grouping and order; saved without changes it keeps
    // every entry, those the lists do not know included.
    void storedFilterRoundTrip()
    {
        const char *json = R"({"status":"uncompleted","priority":[1,5],"contexts":["ctx-home","ctx-gone"],)"
                           R"("projects":["prj-gone"],"tags":["red",null],)"
                           R"("senders":{"action":"nin","email":["ann@example.com","zed@example.com"]}})";
        const FilterPtr stored = storeFilterWith(QStringLiteral("Everything"), json, QStringLiteral("priority,desc"),
                                                 QStringLiteral("context"));
        QVERIFY(stored);
        // Taken before the sheet opens the filter, for an exact comparison after the save.
        const QString before = storedCondition(stored->uuid());
        Recorder recorder;
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(stored);
        sheet.setEditorDelegate(&recorder);
        QCOMPARE(sheet.nameLabel()->text(), L("filter_edit_name_label"));
        QVERIFY(sheet.saveBtn()->isEnabled());
        // The rows come in type order. Types 2, 3 and 8 have no row because the filter has no
        // start date, deadline or assignee condition.
        QCOMPARE(typesOf(sheet), (QStringList{"0", "1", "4", "5", "6", "7"}));
        QCOMPARE(sheet.sortbyBtn()->currentText(), L("priority"));
        QCOMPARE(sheet.ascBtn()->currentText(), L("filter_condition_sortby_desc"));
        QCOMPARE(sheet.groupbyBtn()->currentText(), L("context"));
        QVFilterConditionViewController *contexts = rowOfType(sheet, QVFilterConditionContext);
        QCOMPARE(contexts->inputField()->text(), QStringLiteral("Home,") + L("filter_condition_unknown"));
        QVFilterConditionViewController *senders = rowOfType(sheet, QVFilterConditionFrom);
        QCOMPARE(senders->includeBtn()->currentText(), L("filter_condition_exclude"));
        // A row of another type carries include NO: turned into a contact row it shows Exclude.
        QVFilterConditionViewController *tags = rowOfType(sheet, QVFilterConditionTag);
        QCOMPARE(tags->isInclude(), false);
        sheet.show();
        QVERIFY(grabToPng(&sheet, QStringLiteral("filter-sheet-stored")));

        sheet.saveBtnClicked();
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("Everything 2")});
        QCOMPARE(storedCondition(stored->uuid()), before);
        const FilterPtr after = QVDatabase::current()->dbFilter().findById(stored->uuid());
        QCOMPARE(after->orderBy(), QStringLiteral("priority,desc"));
        QCOMPARE(after->groupBy(), QStringLiteral("context"));
        // The save adds exactly one operation of kind 100 for this filter.
        QCOMPARE(operationCount(stored->uuid(), 100), 1);

        // An unknown entry can be unticked like any other.
        QVFilterEditWindowController again(nullptr, source());
        again.setFilter(after);
        contexts = rowOfType(again, QVFilterConditionContext);
        contexts->openSelectionList();
        // Unknown entries follow the regular choices: no context, Home, Office and then ctx-gone
        // at index 3. That is why the toggle below uses the last index.
        QCOMPARE(contexts->listChoices().last().value, QStringLiteral("ctx-gone"));
        contexts->selectionList()->toggleRow(int(contexts->listChoices().size()) - 1);
        QCOMPARE(contexts->inputField()->text(), QStringLiteral("Home"));
        chooseType(tags, QVFilterConditionTo);   // the first sheet's row, still alive
        QCOMPARE(tags->includeBtn()->currentText(), L("filter_condition_exclude"));
    }

    // A contact picked from the list is stored by its e-mail, brackets in its name or not.
    void contactPickedFromTheList()
    {
        Recorder recorder;
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(std::make_shared<Filter>());
        sheet.setEditorDelegate(&recorder);
        sheet.nameField()->setText(QStringLiteral("From Bo"));
        QVFilterConditionViewController *row = sheet.rows().first();
        chooseType(row, QVFilterConditionFrom);
        row->openSelectionList();
        // Contacts have no leading entry for "none" as contexts do, so Ann is row 0 and Bo is row
        // 1.
        row->selectionList()->toggleRow(1);
        QCOMPARE(row->inputField()->text(), QStringLiteral("Bo (work)(bo@example.com)"));
        sheet.saveBtnClicked();
        QCOMPARE(storedCondition(recorder.last->uuid()),
                 QStringLiteral(R"({"senders":{"action":"in","email":["bo@example.com"]}})"));
    }

    // Names: length limits on Save, clashes with another live filter, its own name, a deleted
    // filter's name.
    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("alert");   // empty: saved
        QTest::newRow("own name") << "Mine" << true << QString();
        // The name is trimmed before it is checked and stored, so the recorded title is "Mine".
        QTest::newRow("own name with blanks") << "  Mine " << true << QString();
        QTest::newRow("another filter's") << "Theirs" << true << L("filter_exist");
        // Names clash only when their case matches too; "theirs" and "Theirs" can exist side by
        // side.
        QTest::newRow("another case") << "theirs" << true << QString();
        QTest::newRow("a deleted filter's") << "Dropped" << true << QString();
        // Thirty characters are the most that Save allows. One more disables the button, and no
        // alert is needed.
        QTest::newRow("thirty") << QString(30, QLatin1Char('n')) << true << QString();
        QTest::newRow("thirty-one") << QString(31, QLatin1Char('n')) << false << QString();
        // Nothing is left after trimming, and an empty name cannot be saved.
        QTest::newRow("blanks only") << "   " << false << QString();
    }
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QString, alert);
        const FilterPtr mine = storeFilterWith(QStringLiteral("Mine"), "{}");
        const FilterPtr theirs = storeFilterWith(QStringLiteral("Theirs"), "{}");
        const FilterPtr dropped = storeFilterWith(QStringLiteral("Dropped"), "{}");
        QVERIFY(mine && theirs && dropped);
        // The filter only gets a deletion time and stays in the table. The name check therefore
        // has to skip such filters, or "Dropped" could not be used again.
        dropped->setDeleted(QVDate::now());
        QVERIFY(QVDatabase::current()->dbFilter().save(dropped, true));
        QuorvaTest::RecordingAlertPresenter alerts;
        Recorder recorder;
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(mine);
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        sheet.nameField()->setText(typed);
        QCOMPARE(sheet.saveBtn()->isEnabled(), enabled);
        if (enabled) {
            sheet.saveBtnClicked();
            if (alert.isEmpty()) {
                QCOMPARE(recorder.calls, QStringList{typed.trimmed() + QStringLiteral(" 2")});
                QVERIFY(!sheet.isVisible());
            } else {
                // After a clash the sheet stays open with the typed name, so the user can correct
                // it, and the delegate hears nothing.
                QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + alert});
                QVERIFY(recorder.calls.isEmpty());
                QVERIFY(sheet.isVisible());
            }
        }
        // Every data row stores the same three names, so they are removed here; otherwise a
        // leftover "Mine" would clash with the next row's own name.
        for (const FilterPtr &filter : {mine, theirs, dropped})
            QVERIFY(QVDatabase::current()->dbFilter().destroy(filter));
    }

    // Another computer changed the order to descending and ticked Completed while the sheet was
    // open: renaming the filter, or pressing Save, writes only what the user changed.
    void saveOntoTheFilterAsStoredNow_data()
    {
        QTest::addColumn<QString>("typed");   // empty: no edit
        QTest::newRow("renamed") << "Urgent now";
        QTest::newRow("no edit") << QString();
    }
    void saveOntoTheFilterAsStoredNow()
    {
        QFETCH(QString, typed);
        const FilterPtr opened = storeFilterWith(QStringLiteral("Urgent"), R"({"status":"uncompleted"})",
                                                 QStringLiteral("priority,asc"));
        QVERIFY(opened);
        Recorder recorder;
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(opened);
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        // A second object for the same filter is loaded and saved, as a sync would do it. The
        // sheet still works with the filter as it was when opened.
        const FilterPtr elsewhere = QVDatabase::current()->dbFilter().findById(opened->uuid());
        elsewhere->setOrderBy(QStringLiteral("priority,desc"));
        elsewhere->setCondition(condition(R"({"status":"completed"})"));
        QVERIFY(QVDatabase::current()->dbFilter().save(elsewhere, true));
        if (!typed.isEmpty())
            sheet.nameField()->setText(typed);
        // For each value the save has to compare what the sheet shows with what it was opened
        // with. The order was "priority,asc" and still is, so the user did not change it and the
        // stored "priority,desc" stays. The title is written only in the row that typed a new one.
        sheet.saveBtnClicked();
        QVERIFY(!sheet.isVisible());
        const FilterPtr stored = QVDatabase::current()->dbFilter().findById(opened->uuid());
        QCOMPARE(stored->title(), typed.isEmpty() ? QStringLiteral("Urgent") : typed);
        QCOMPARE(stored->orderBy(), QStringLiteral("priority,desc"));
        QCOMPARE(storedCondition(opened->uuid()), QStringLiteral(R"({"status":"completed"})"));
        // Frees the name "Urgent" for the next data row and for newFilterAndCancel(), which saves
        // a new filter with it.
        QVERIFY(QVDatabase::current()->dbFilter().destroy(stored));
    }

    // A filter deleted while its sheet was open, here or on another computer (its row removed
    // by a sync): the sheet says so, stores nothing and stays; the lookup is no failure to log.
    void filterGoneAtSave_data()
    {
        QTest::addColumn<bool>("removedBySync");
        QTest::newRow("deleted here") << false;
        QTest::newRow("removed by a sync") << true;
    }
    void filterGoneAtSave()
    {
        QFETCH(bool, removedBySync);
        const FilterPtr gone = storeFilterWith(QStringLiteral("Soon gone"), R"({"status":"completed"})");
        QVERIFY(gone);
        QuorvaTest::RecordingAlertPresenter alerts;
        Recorder recorder;
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(gone);
        sheet.setEditorDelegate(&recorder);
        sheet.show();
        const FilterPtr stored = QVDatabase::current()->dbFilter().findById(gone->uuid());
        // destroy() takes the row out of the table, as a sync does, while deleteFilter() leaves it
        // there as a deleted filter. Save has to recognise both as gone.
        QVERIFY(removedBySync ? QVDatabase::current()->dbFilter().destroy(stored)
                              : QVBizFilter::sharedInstance().deleteFilter(stored));
        // The log starts afresh right before Save, so the lines read below come from the save
        // alone and not from the deletion.
        QuorvaTest::restartLog();
        sheet.saveBtnClicked();
        const QStringList logged = QuorvaTest::logLines(QStringLiteral("QVLogProcessError"));
        UnInitQuorvaLog();
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + L("filter_not_exist")});
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(sheet.isVisible());
        // No operation may be logged for a filter that is gone, or the refused edit would still be
        // passed on.
        QCOMPARE(operationCount(gone->uuid(), 100), 0);
        QCOMPARE(logged, QStringList());
        // Only the filter deleted here still has a row to clean up; in the other case destroying
        // it again would have nothing to remove.
        if (!removedBySync)
            QVERIFY(QVDatabase::current()->dbFilter().destroy(stored));
    }

    // A new filter: edit type 1, a create operation, the opener's object untouched; Cancel
    // stores nothing.
    void newFilterAndCancel()
    {
        Recorder recorder;
        // Both sheets get this same object. If the cancelled one had written into it, the second
        // would not start from an empty filter.
        const auto opener = std::make_shared<Filter>();
        {
            QVFilterEditWindowController sheet(nullptr, source());
            sheet.setFilter(opener);
            sheet.setEditorDelegate(&recorder);
            sheet.show();
            sheet.nameField()->setText(QStringLiteral("Never"));
            QTest::mouseClick(sheet.cancelBtn(), Qt::LeftButton);
            QVERIFY(!sheet.isVisible());
            QVERIFY(recorder.calls.isEmpty());
        }
        QVFilterEditWindowController sheet(nullptr, source());
        sheet.setFilter(opener);
        sheet.setEditorDelegate(&recorder);
        sheet.nameField()->setText(QStringLiteral("Urgent"));
        QVFilterConditionViewController *row = sheet.rows().first();
        chooseType(row, QVFilterConditionPriority);
        row->openSelectionList();
        // The priority list begins with "not set" at row 0, so row 3 is priority 3, which is what
        // ends up in the condition.
        row->selectionList()->toggleRow(3);
        // Index 1 is the end date in the sort popup and descending in the direction popup, and
        // index 4 is the project in the grouping popup. The stored texts below depend on these
        // positions.
        sheet.sortbyBtn()->setCurrentIndex(1);
        sheet.ascBtn()->setCurrentIndex(1);
        sheet.groupbyBtn()->setCurrentIndex(4);
        QTest::mouseClick(sheet.saveBtn(), Qt::LeftButton);
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("Urgent 1")});
        // The sheet saves a filter of its own, so the opener's object still has no uuid and no
        // condition. The saved one is reached through the delegate.
        QVERIFY(opener->uuid().isEmpty());
        QVERIFY(!opener->condition());
        const QString uuid = recorder.last->uuid();
        QCOMPARE(storedCondition(uuid), QStringLiteral(R"({"priority":[3]})"));
        const FilterPtr stored = QVDatabase::current()->dbFilter().findById(uuid);
        QCOMPARE(stored->orderBy(), QStringLiteral("end_at,desc"));
        QCOMPARE(stored->groupBy(), QStringLiteral("project"));
        QCOMPARE(operationCount(uuid, 1), 1);
        // Counts in the table itself, so a cancelled filter would be found even if it had been
        // stored and marked as deleted.
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zfilter where zname='Never'")), 0);
    }

    // The program's factory makes the sheet for a filter from the main window; a new filter's
    // save refreshes the sidebar and selects it.
    void openedFromTheMainWindow()
    {
        DesktopBench bench;
        QVERIFY(bench.exposed());
        MainWindowController &controller = bench.controller;
        const auto fresh = std::make_shared<Filter>();
        controller.showEditorForItem(fresh);
        // The sheet is deleted after it closes. A guarded pointer turns null then, which the last
        // check waits for; a plain one would dangle.
        QPointer<QVFilterEditWindowController> sheet =
            qobject_cast<QVFilterEditWindowController *>(controller.sheetForItem(fresh));
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->pos().y(), 100 + 36);
        QVERIFY(grabToPng(sheet, QStringLiteral("filter-sheet-new")));
        sheet->nameField()->setText(QStringLiteral("Weekly"));
        // Opening the sheet may have left events of its own. They are cleared so that positions 0
        // and 1 belong to the save.
        events().clear();
        sheet->saveBtnClicked();
        QCOMPARE(events().value(0), QStringLiteral("sidebar refresh"));
        // The order matters: the sidebar has to load the new filter before it can select it.
        QCOMPARE(events().value(1), QStringLiteral("sidebar select filter Weekly"));
        // The deletion comes later from the event loop, so this check keeps the loop running until
        // the sheet is gone.
        QTRY_VERIFY(!sheet);
    }
};

// The test class is declared in this source file, so its moc output is included here; without it
// the test slots would not be linked in.
QUORVA_TEST_MAIN(TestFilterEditSheet)
#include "tst_QVFilterEditWindowController_widgets.moc"
