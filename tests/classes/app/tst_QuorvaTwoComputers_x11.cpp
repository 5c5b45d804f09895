// Two computers of one account, each with a program of its own: the run command's program, which
// syncs every 300 ms, and a second program of this build with a HOME (and data, settings and
// cache folders) of its own, signed in to the same account of the same local service and syncing
// every second, both on this X server. Real input (xdotool) types an Inbox line in the first, then
// drives the second through what users do between two computers: two Inbox lines, Convert to
// Project on a row (its menu) whose title an earlier, trashed project of the account bears, a row
// ticked, a project with tasks deleted from the sidebar after its question, Delete on a row; the
// second program is quit and started again, and it all comes once more with other lines. Once both
// have synced twice with nothing changing in between, both quit. It passes only when neither
// store holds a UUID twice in any table (a task counted with its repeat number), both stores hold
// what the service holds, and neither program printed a sanitizer report or ended before its Quit.
//
// Then the two computers work apart: the service is stopped and each does what conflicts with the
// other (a tick against a Delete, a title edited against a Delete, two fields of one task edited
// one on each, a project deleted against a task moved into it through its task window), the
// second keeping a task window open on a task of a project the first deletes and tagging a new
// line "Errand" in its task window while the service holds the tag "errand". The service starts
// again on its ports and data, the open window is saved once the delete has come in, and once
// both have settled every object of both stores equals the service's in every field that syncs
// (one tag, "errand", on the new line too), no project was made and the task edited on both
// holds, whole, the version that reached the service first.
//
// A Performance window open on the first computer follows the day's notes the second appended,
// and closing it unedited keeps them everywhere.
//
// A project window open on the first computer over a project without notes: the second writes
// notes for it, and the first then renames the project and saves. The new name and the second's
// notes end in both stores and at the service.
//
// Runs under an X server with a window manager and a private keyring
// (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh), which both programs share.

#include "DesktopTestFixture.h"

#include "QVBaseEditWindowController.h"

#include "QVPropertyList.h"
#include "QVTypeChecked.h"
#include "Tag.h"

#include <QTimeZone>

#include <cmath>

using namespace DesktopLayout;
using DesktopStores::queryWhileInUse;

namespace {
constexpr int kWaitMilliseconds = 30000;
constexpr int kSyncWaitMilliseconds = 30000;
constexpr int kFirstSyncIntervalMilliseconds = 300;
constexpr int kSecondSyncIntervalMilliseconds = 1000;

const QString kTrip = QStringLiteral("Plan the trip");

constexpr int kSettleMilliseconds = 120000;

// A text as an SQL string literal, for the test's own fixed titles.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// ---- Every synced field of every object: the service's wire keys and the stores' columns ----

// How a wire value and its column compare: as text, as a whole number (booleans 0 and 1), as a
// time (the wire's milliseconds; a column holds seconds), or as the JSON text the store keeps of
// a task's list (tags, repeat rule, reminders, assignment).
enum class FieldType { Text, Number, Time, TaskJson };
struct SyncedField
{
    const char *key;
    const char *column;
    FieldType type;
};
struct SyncedKind
{
    const char *kind;
    const char *table;
    std::vector<SyncedField> fields;
};

const std::vector<SyncedKind> &syncedKinds()
{
    using enum FieldType;
    const auto base = [](std::initializer_list<SyncedField> own, bool lifecycle) {
        std::vector<SyncedField> fields = {{"usn", "ZUSN", Number}, {"created", "ZCREATED", Time},
                                           {"updated", "ZUPDATED", Time}};
        if (lifecycle)
            fields.insert(fields.end(), {{"completed", "ZCOMPLETED", Time}, {"archived", "ZARCHIVED", Time},
                                         {"trashed", "ZTRASHED", Time}});
        fields.insert(fields.end(), own);
        return fields;
    };
    static const std::vector<SyncedKind> kinds = {
        {"tasks", "ZTASK",
         base({{"attribute", "ZATTRIBUTE", Text},        {"title", "ZTITLE", Text},
               {"notes", "ZNOTES", Text},                {"all_day", "ZALLDAY", Number},
               {"now", "ZNOW", Number},                  {"priority", "ZPRIORITY", Number},
               {"project", "ZPROJECT_ID", Text},         {"context", "ZCONTEXT_ID", Text},
               {"goal", "ZGOAL_ID", Text},               {"sent_origin", "ZSENT_ORIGIN", Text},
               {"sender", "ZSENDER", Text},              {"sender_email", "ZSENDER_EMAIL", Text},
               {"source", "zsource", Text},              {"from_subtask", "zfrom_subtask", Text},
               {"start_at", "ZSTARTAT", Time},           {"end_at", "ZENDAT", Time},
               {"sent_at", "ZSENTAT", Time},             {"hidden", "ZHIDDEN", Time},
               {"pos", "ZPOS", Number},                  {"estimated_time", "ZESTIMATED_TIME", Number},
               {"spent_time", "ZSPENT_TIME", Number},    {"tags", "ZTAGS", TaskJson},
               {"repeater", "ZREPEATER", TaskJson},      {"reminders", "ZREMINDER", TaskJson},
               {"assignment", "ZASSIGNMENT", TaskJson}},
              true)},
        {"projects", "ZPROJECT",
         base({{"name", "ZNAME", Text},         {"notes", "ZNOTES", Text},        {"status", "ZSTATUS", Text},
               {"from_task", "ZFROM_TASK", Text}, {"group_by", "ZGROUPBY", Text},  {"context", "ZCONTEXT_ID", Text},
               {"goal", "ZGOAL_ID", Text},      {"start_at", "ZSTARTAT", Time},   {"end_at", "ZENDAT", Time},
               {"active_notice", "ZACTIVE_NOTICE", Number}, {"pos", "ZPOS", Number}},
              true)},
        {"goals", "ZGOAL",
         base({{"name", "ZTITLE", Text}, {"notes", "ZNOTES", Text}, {"group_by", "ZGROUPBY", Text}, {"pos", "ZPOS", Number}},
              true)},
        {"contexts", "ZCONTEXT",
         base({{"name", "ZNAME", Text}, {"group_by", "ZGROUPBY", Text}, {"pos", "ZPOS", Number}}, false)},
        {"tags", "ZTAG", base({{"name", "ZNAME", Text}, {"rank", "ZRANK", Number}}, false)},
        {"filters", "ZFILTER", base({{"name", "ZNAME", Text}, {"group_by", "ZGROUPBY", Text}, {"pos", "ZPOS", Number}}, false)},
    };
    return kinds;
}

QString timeText(qint64 milliseconds)
{
    return milliseconds == 0 ? QStringLiteral("none") : QString::number(milliseconds);
}

// A wire value as its field compares; a task's lists as the store writes them.
QString wireText(const nlohmann::json &body, const SyncedField &field, const Task &task)
{
    const auto found = body.find(field.key);
    const nlohmann::json value = found == body.end() ? nlohmann::json() : *found;
    switch (field.type) {
    case FieldType::Text:
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    case FieldType::Number:
        if (value.is_boolean())
            return QString::number(int(value.get<bool>()));
        return QString::number(value.is_number() ? qint64(std::llround(value.get<double>())) : 0);
    case FieldType::Time:
        return timeText(value.is_number() ? qint64(std::llround(value.get<double>())) : 0);
    case FieldType::TaskJson:
        break;
    }
    const QString key = QLatin1String(field.key);
    const QString text = key == QLatin1String("tags")        ? task.tagsJson()
                         : key == QLatin1String("repeater")  ? task.repeaterJson()
                         : key == QLatin1String("reminders") ? task.remindersJson()
                                                             : task.assignmentJson();
    return text.isNull() ? QString() : text;
}

// A column's value as its field compares.
QString columnText(const SQLite::Column &column, FieldType type)
{
    if (type == FieldType::Time)
        return timeText(column.isNull() ? 0 : wireMilliSecondsFromDate(QVDate::fromTimeIntervalSince1970(column.getDouble())));
    if (type == FieldType::Number)
        return QString::number(column.isNull() ? 0 : column.getInt64());
    return column.isNull() ? QString() : QString::fromUtf8(column.getText());
}

// Each live object (not deleted) as "<kind> <uuid>[#<repeat number>]" with its fields.
using ObjectFields = QMap<QString, QMap<QString, QString>>;

ObjectFields storeObjects(const QString &path)
{
    ObjectFields objects;
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        db.setBusyTimeout(5000);
        for (const SyncedKind &kind : syncedKinds()) {
            const bool repeats = QLatin1String(kind.table) == QLatin1String("ZTASK");
            QStringList columns{QStringLiteral("ZUUID"), repeats ? QStringLiteral("ifnull(ZREPEATNO, '')") : QStringLiteral("''")};
            for (const SyncedField &field : kind.fields)
                columns << QLatin1String(field.column);
            // Table and column names of this test's own table above.
            SQLite::Statement query(db, QStringLiteral("select %1 from %2 where ZDELETED is null")
                                            .arg(columns.join(QStringLiteral(", ")), QLatin1String(kind.table))
                                            .toStdString());
            while (query.executeStep()) {
                const QString repeatNo = QString::fromUtf8(query.getColumn(1).getText());
                QMap<QString, QString> &fields =
                    objects[QStringLiteral("%1 %2%3").arg(QLatin1String(kind.kind), QString::fromUtf8(query.getColumn(0).getText()),
                                                          repeatNo.isEmpty() ? QString() : QLatin1Char('#') + repeatNo)];
                for (size_t i = 0; i < kind.fields.size(); ++i)
                    fields[QLatin1String(kind.fields[i].key)] = columnText(query.getColumn(int(i) + 2), kind.fields[i].type);
            }
        }
    } catch (const std::exception &error) {
        qWarning("reading the program's store: %s", error.what());
        return {};
    }
    return objects;
}

// Where a store and the service differ, one line each: an object only one of them holds, or a
// field of an object both hold.
QStringList differences(const ObjectFields &stored, const ObjectFields &service)
{
    QStringList found;
    for (auto it = service.begin(); it != service.end(); ++it) {
        if (!stored.contains(it.key())) {
            found << it.key() + QStringLiteral(": only at the service (") + it.value().value(QStringLiteral("title"),
                                                                                           it.value().value(QStringLiteral("name"))) + u')';
            continue;
        }
        const QMap<QString, QString> &mine = stored[it.key()];
        for (auto field = it.value().begin(); field != it.value().end(); ++field)
            if (mine.value(field.key()) != field.value())
                found << QStringLiteral("%1 %2: service \"%3\", store \"%4\"").arg(it.key(), field.key(), field.value(), mine.value(field.key()));
    }
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!service.contains(it.key()))
            found << it.key() + QStringLiteral(": only in the store (") + it.value().value(QStringLiteral("title"),
                                                                                        it.value().value(QStringLiteral("name"))) + u')';
    return found;
}
} // namespace

class tst_QuorvaTwoComputers : public QuorvaDesktopFixture
{
    Q_OBJECT

    // The second program: its process, what it printed, its HOME and the arguments it starts with.
    QProcess m_second;
    QString m_secondOutput;
    QString m_secondHome;
    QStringList m_secondArguments;
    QString m_firstWindow;
    QString m_secondWindow;

    QString secondDataFolder() const
    {
        return QDir(m_secondHome).filePath(QStringLiteral(".local/share/QuorvaMac"));
    }
    QString firstStore() const { return programStorePath(); }
    QString secondStore() const { return programStorePath(secondDataFolder()); }

    // The account before the first start, as the run command makes it: a trashed project whose
    // name the Inbox lines repeat, two projects with tasks (their deletion asks first; the Next
    // page lists Holiday's first once Garden is gone, and a Delete there leaves it one), Next
    // tasks, a context, and a saved filter (the sidebar then shows the Filters group, as the
    // fixture's rows expect).
    bool seedAccount()
    {
        SyncServiceStore store;
        const std::optional<SyncServiceStore::Account> account = makeRunCommandAccount(store);
        if (!account)
            return false;
        const auto project = [](const QString &name, qint64 position, bool trashed) {
            Project project;
            stampNew(project);
            project.setTitle(name);
            project.setStatus(QVProjectStatusActive);
            project.setPosition(position);
            if (trashed)
                project.setTrashed(QVDate::now());
            return project;
        };
        const Project garden = project(QStringLiteral("Garden"), 1000, false);
        const Project holiday = project(QStringLiteral("Holiday"), 2000, false);
        const Project earlierTrip = project(kTrip, 3000, true);
        std::vector<nlohmann::json> tasks;
        const QList<QPair<QString, QString>> titles = {
            {QStringLiteral("Dig the beds"), garden.uuid()}, {QStringLiteral("Buy seeds"), garden.uuid()},
            {QStringLiteral("Renew the passport"), holiday.uuid()}, {QStringLiteral("Book the ferry"), holiday.uuid()},
            {QStringLiteral("Water the plants"), QString()},
            {QStringLiteral("Pay the rent"), QString()}, {QStringLiteral("Call the bank"), QString()},
            {QStringLiteral("Fix the bike"), QString()}};
        for (qsizetype i = 0; i < titles.size(); ++i) {
            Task task;
            stampNew(task);
            task.setTitle(titles[i].first);
            task.setAttribute(QVTaskAttributeNext);
            task.setPosition(1000 * (i + 1));
            if (!titles[i].second.isEmpty())
                task.setProjectId(titles[i].second);
            tasks.push_back(task.toDictionary());
        }
        Context context;
        stampNew(context);
        context.setTitle(QStringLiteral("Home"));
        store.addObjects(account->uuid, QStringLiteral("filters"), {urgentFilter()});
        store.addObjects(account->uuid, QStringLiteral("projects"),
                         {garden.toDictionary(), holiday.toDictionary(), earlierTrip.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("contexts"), {context.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("tasks"), tasks);
        return true;
    }


    // The account before the offline test's first start: projects Home and Garden (in that order
    // in the sidebar), each with a Someday task, and four Next tasks without a project, listed
    // in this order on the Next page.
    struct OfflineAccount
    {
        QString home, garden, shelf, rent, bank, bike, plants;
    };
    std::optional<OfflineAccount> seedOfflineAccount()
    {
        SyncServiceStore store;
        const std::optional<SyncServiceStore::Account> account = makeRunCommandAccount(store);
        if (!account)
            return std::nullopt;
        const auto project = [](const QString &name, qint64 position) {
            Project project;
            stampNew(project);
            project.setTitle(name);
            project.setStatus(QVProjectStatusActive);
            project.setPosition(position);
            return project;
        };
        const Project home = project(QStringLiteral("Home"), 1000);
        const Project garden = project(QStringLiteral("Garden"), 2000);
        OfflineAccount made;
        made.home = home.uuid();
        made.garden = garden.uuid();
        std::vector<nlohmann::json> tasks;
        const auto task = [&tasks](const QString &title, QVTaskAttribute attribute, qint64 position, const QString &projectId) {
            Task task;
            stampNew(task);
            task.setTitle(title);
            task.setAttribute(attribute);
            task.setPosition(position);
            if (!projectId.isEmpty())
                task.setProjectId(projectId);
            tasks.push_back(task.toDictionary());
            return task.uuid();
        };
        made.shelf = task(QStringLiteral("Fix the shelf"), QVTaskAttributeNoPlan, 1000, home.uuid());
        task(QStringLiteral("Weed the lawn"), QVTaskAttributeNoPlan, 2000, garden.uuid());
        made.rent = task(QStringLiteral("Pay the rent"), QVTaskAttributeNext, 1000, QString());
        made.bank = task(QStringLiteral("Call the bank"), QVTaskAttributeNext, 2000, QString());
        made.bike = task(QStringLiteral("Fix the bike"), QVTaskAttributeNext, 3000, QString());
        made.plants = task(QStringLiteral("Water the plants"), QVTaskAttributeNext, 4000, QString());
        Tag errand;
        stampNew(errand);
        errand.setTitle(QStringLiteral("errand"));
        store.addObjects(account->uuid, QStringLiteral("tags"), {errand.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("filters"), {urgentFilter()});
        store.addObjects(account->uuid, QStringLiteral("projects"), {home.toDictionary(), garden.toDictionary()});
        store.addObjects(account->uuid, QStringLiteral("tasks"), tasks);
        return made;
    }

    // ---- The programs ----

    // The input goes to `window`'s program: the fixture's rows and clicks follow m_mainWindow.
    void use(const QString &window)
    {
        m_mainWindow = window;
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        QV_EXPECT_ACTIVE(window, 20000);
    }

    // The visible main window of the process; empty when none.
    static QString mainWindowOf(qint64 pid)
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Quorva$")})
            .section(QLatin1Char('\n'), 0, 0);
    }

    // The run command's program, syncing every 300 ms, its main window at the screen's top left.
    void startFirstProgram()
    {
        startRunCommand(true, {QStringLiteral("--sync-interval"), QString::number(kFirstSyncIntervalMilliseconds)});
        m_firstWindow = m_mainWindow;
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_firstWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
    }

    // The second program signed in to the run command's account at the run command's service,
    // with a HOME of its own, in the shared keyring; its main window in front at the screen's top
    // left (over the first's), the first-run setup answered.
    void startSecondProgram()
    {
        const bool firstStart = m_secondArguments.isEmpty();
        if (firstStart) {
            const QRegularExpressionMatch ports =
                QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+) \\(mainland China region: (\\d+)\\)")).match(m_output);
            QVERIFY2(ports.hasMatch(), qPrintable(m_output));
            const QString certificate = QDir(serviceDataFolder()).filePath(QStringLiteral("tls/cert.pem"));
            QVERIFY(QFileInfo::exists(certificate));
            m_secondArguments = {QStringLiteral("--api-host"), QStringLiteral("localhost:") + ports.captured(1),
                                 QStringLiteral("--api-host-mainlandchina"), QStringLiteral("localhost:") + ports.captured(2),
                                 QStringLiteral("--server-ca"), certificate, QStringLiteral("--sign-in"), runCommandEmail(),
                                 QStringLiteral("--password-file"), runCommandPasswordFile(), QStringLiteral("--sync-interval"),
                                 QString::number(kSecondSyncIntervalMilliseconds)};
            m_secondHome = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("second-computer"));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("HOME"), m_secondHome);
            environment.insert(QStringLiteral("XDG_DATA_HOME"), m_secondHome + QStringLiteral("/.local/share"));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_secondHome + QStringLiteral("/.config"));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_secondHome + QStringLiteral("/.cache"));
            for (const QString &folder : {QStringLiteral("/.local/share"), QStringLiteral("/.config"), QStringLiteral("/.cache")})
                QVERIFY(QDir().mkpath(m_secondHome + folder));
            m_second.setProcessEnvironment(environment);
            m_second.setProcessChannelMode(QProcess::MergedChannels);
        }
        m_secondOutput.clear();
        m_second.start(buildDirectory() + QStringLiteral("/Quorva"), m_secondArguments);
        QVERIFY(m_second.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(m_secondOutput.contains(QStringLiteral("Signed in as ")) || m_second.state() == QProcess::NotRunning,
                                  qPrintable(m_secondOutput), kStartMilliseconds);
        QVERIFY2(m_second.state() == QProcess::Running, qPrintable(m_secondOutput));
        QVERIFY2(QTest::qWaitFor([this] { return !(m_secondWindow = mainWindowOf(m_second.processId())).isEmpty(); },
                                 kStartMilliseconds),
                 qPrintable(m_secondOutput));
        // Placed where the first's is at its first start (started again, it comes back there).
        if (firstStart)
            QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_secondWindow, QStringLiteral("0"),
                                 QStringLiteral("0")}));
        use(m_secondWindow);
        answerPlanReviewSetup(secondDataFolder());
    }

    void quitSecondProgram()
    {
        use(m_secondWindow);
        QVERIFY(keys({QStringLiteral("ctrl+q")}));
        QVERIFY2(m_second.waitForFinished(60000), qPrintable(m_secondOutput));
        m_secondOutput += QString::fromUtf8(m_second.readAll());
        QVERIFY2(m_second.exitStatus() == QProcess::NormalExit && m_second.exitCode() == 0, qPrintable(m_secondOutput));
        QVERIFY2(!m_secondOutput.contains(QStringLiteral("Sanitizer")), qPrintable(m_secondOutput));
        QTRY_VERIFY(!DesktopWindows::programWindows().contains(m_secondWindow));
    }

    void expectProgramsAlive(const QString &after)
    {
        for (const auto &[name, process, output] : {std::tuple{"first", &m_run, &m_output}, std::tuple{"second", &m_second, &m_secondOutput}}) {
            QVERIFY2(process->state() == QProcess::Running,
                     qPrintable(QStringLiteral("the %1 program ended after %2:\n%3").arg(QLatin1String(name), after, *output)));
            QVERIFY2(!output->contains(QStringLiteral("Sanitizer")) && !output->contains(QStringLiteral("runtime error:")),
                     qPrintable(QStringLiteral("a sanitizer report of the %1 program after %2:\n%3").arg(QLatin1String(name), after, *output)));
        }
    }

    // Pictures of both windows, both programs still running, then Quit in each, the second first.
    void pictureAndQuitBoth(const QString &firstPicture, const QString &secondPicture, const QString &after)
    {
        saveWindow(m_firstWindow, firstPicture);
        saveWindow(m_secondWindow, secondPicture);
        expectProgramsAlive(after);
        quitSecondProgram();
        use(m_firstWindow);
        QVERIFY(keys({QStringLiteral("ctrl+q")}));
    }

    // The passes that ended well ("Sync Done!" in the program's log, stamped to the second) in a
    // later second than `since`.
    static int syncsSince(const QString &dataFolder, const QDateTime &since)
    {
        int passes = 0;
        for (const QString &name : {QStringLiteral("quorva_1.log"), QStringLiteral("quorva_2.log")}) {
            QFile log(QDir(dataFolder).filePath(name));
            if (!log.open(QIODevice::ReadOnly))
                continue;
            while (!log.atEnd()) {
                const QByteArray line = log.readLine();
                if (!line.trimmed().endsWith("Sync Done!"))
                    continue;
                const QDateTime read = QDateTime::fromString(QString::fromLatin1(line.left(19)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                const QDateTime stamp(read.date(), read.time(), QTimeZone::utc());
                passes += stamp.isValid() && stamp.toSecsSinceEpoch() > since.toSecsSinceEpoch();
            }
        }
        return passes;
    }

    // Waits until the program has synced twice since now, each pass ended well: the second of
    // them started after now. False when that did not come in time.
    bool syncedTwice(const QString &dataFolder)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return QTest::qWaitFor([&] { return syncsSince(dataFolder, now) >= 2; }, kSyncWaitMilliseconds);
    }

    // ---- The General pane of the preferences ----

    // Ctrl+, in `mainWindow`: the program's preferences window at General, drawn (its tool bar's
    // seven items); its id.
    QString openGeneralPane(const QString &mainWindow)
    {
        use(mainWindow);
        const QSet<QString> before = DesktopWindows::programWindows();
        if (!keys({QStringLiteral("ctrl+comma")}))
            return QString();
        const QString window = newWindowSince(before);
        if (window.isEmpty()
            || !QTest::qWaitFor([&] { return DesktopWindows::toolbarItemCentres(window).size() == 7; }, DesktopWindows::kWindowMilliseconds))
            return QString();
        return window;
    }
    // The pane as drawn where the time format shows: the mark of its first choice (24-hour) and the
    // working hours' times, the pointer off them and the window in front.
    QList<QImage> timeFormatShown(const QString &window)
    {
        using namespace DesktopPreferences;
        use(window);
        const QSize size = DesktopWindows::windowSize(window);
        xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("8"),
                     QString::number(size.height() - 8)});
        const QImage picture = DesktopWindows::windowPicture(window);
        return {picture.copy(kControlLeft, kToolbarHeight + kTimeFormatRow, 16, kRowControlHeight),
                picture.copy(kControlLeft, kToolbarHeight + kWorkingHoursRow, 240, kRowControlHeight)};
    }
    // The time format (12 or 24) the account file beside a program's store holds; 0 without one.
    static int storedTimeFormat(const QString &store)
    {
        if (store.isEmpty())
            return 0;
        const std::optional<QVariantMap> account =
            QVPropertyList::readFile(QFileInfo(store).dir().filePath(QStringLiteral("account.xml")));
        return account ? account->value(QStringLiteral("time_format")).toInt() : 0;
    }

    // ---- What the second program stores ----

    QString secondValue(const QString &sql) const
    {
        const QStringList rows = queryWhileInUse(secondStore(), sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
    // Open tasks of that title (not completed, trashed, deleted or hidden as converted) in the
    // second's store.
    int openTasksTitled(const QString &title) const
    {
        return secondValue(QStringLiteral("select count(*) from ZTASK where ZTITLE = %1 and ZCOMPLETED is null "
                                          "and ZTRASHED is null and ZDELETED is null and ZHIDDEN is null").arg(quoted(title)))
            .toInt();
    }
    int trashedTasks() const
    {
        return secondValue(QStringLiteral("select count(*) from ZTASK where ZTRASHED is not null")).toInt();
    }
    // The title of the Inbox page's first row: its newest task.
    QString firstInboxTask() const
    {
        return secondValue(QStringLiteral("select ZTITLE from ZTASK where ZATTRIBUTE = 'inbox' and ZCOMPLETED is null "
                                          "and ZTRASHED is null and ZDELETED is null and ZHIDDEN is null and ZARCHIVED is null "
                                          "order by ZCREATED desc limit 1"));
    }
    // The Inbox page's rows on the screen (below its quick-add line).
    int inboxRowsShown() const
    {
        int rows = 0;
        for (const auto &card : cards(kQuickAddY + 24))
            rows += card.second - card.first < 60;
        return rows;
    }

    // ---- The commands, each awaited in what the second program stores ----

    void typeInboxLine(const QString &line)
    {
        const int before = openTasksTitled(line);
        QVERIFY(quickAdd(line));
        QVERIFY2(QTest::qWaitFor([&] { return openTasksTitled(line) == before + 1; }, kWaitMilliseconds), qPrintable(line));
    }

    // Convert to Project on the Inbox page's first row, which holds `title`.
    void convertFirstRow(const QString &title)
    {
        QCOMPARE(firstInboxTask(), title);
        const QString made = QStringLiteral("select count(*) from ZPROJECT where ZNAME = %1 and ZFROM_TASK is not null "
                                            "and ZTRASHED is null").arg(quoted(title));
        const int before = secondValue(made).toInt();
        QVERIFY(convertFirstInboxRow());
        QVERIFY2(QTest::qWaitFor([&] { return secondValue(made).toInt() > before; }, kWaitMilliseconds), qPrintable(title));
        backToTheMainWindow({m_firstWindow});
    }

    // Ticks the Inbox page's first row, once the page shows `rows` rows; it holds `title`.
    void tickFirstInboxRow(int rows, const QString &title)
    {
        QVERIFY(pickRow(SidebarRow::Inbox));
        QVERIFY2(QTest::qWaitFor([&] { return inboxRowsShown() == rows; }, kWaitMilliseconds),
                 qPrintable(QStringLiteral("%1 Inbox rows shown, %2 expected").arg(inboxRowsShown()).arg(rows)));
        QCOMPARE(firstInboxTask(), title);
        const int y = firstInboxRowY();
        QVERIFY(y >= 0);
        QVERIFY(click(kCheckBoxX, y));
        QVERIFY2(QTest::qWaitFor([&] { return openTasksTitled(title) == 0; }, kWaitMilliseconds), qPrintable(title));
    }

    // Deletes the sidebar's first project, which has tasks: the question comes and is answered.
    void deleteFirstProjectTitled(const QString &name)
    {
        sidebarAtItsTop();
        const QString trashed = QStringLiteral("select count(*) from ZPROJECT where ZNAME = %1 and ZTRASHED is not null")
                                    .arg(quoted(name));
        QCOMPARE(secondValue(trashed).toInt(), 0);
        QVERIFY(deleteFirstProject(true, {m_firstWindow}));
        QVERIFY2(QTest::qWaitFor([&] { return secondValue(trashed).toInt() > 0; }, kWaitMilliseconds), qPrintable(name));
        sidebarAtItsTop();
    }

    // Selects the Next page's first row and presses Delete: one task more in the Trash.
    void deleteFirstNextRow()
    {
        const int before = trashedTasks();
        QVERIFY(pickRow(SidebarRow::Next));
        const int y = firstRowY();
        QVERIFY(y >= 0);
        QVERIFY(click(kCardColumn, y));
        QVERIFY(keys({QStringLiteral("Delete")}));
        QVERIFY2(QTest::qWaitFor([&] { return trashedTasks() > before; }, kWaitMilliseconds), "no task went to the Trash");
        backToTheMainWindow({m_firstWindow});
    }

    // One round of the second computer's input: two Inbox lines (the newer first in the list) and
    // its first row converted, the next ticked, the project deleted, a Next row deleted.
    void secondComputerRound(const QString &older, const QString &newer, int inboxRows, const QString &project,
                             const QString &picture)
    {
        use(m_secondWindow);
        sidebarAtItsTop();
        typeInboxLine(older);
        typeInboxLine(newer);
        convertFirstRow(newer);
        saveWindow(m_secondWindow, picture + QStringLiteral("-1-converted.png"));
        use(m_secondWindow);
        tickFirstInboxRow(inboxRows, older);
        deleteFirstProjectTitled(project);
        deleteFirstNextRow();
        saveWindow(m_secondWindow, picture + QStringLiteral("-2-done.png"));
        expectProgramsAlive(picture);
    }


    // ---- Working apart: the service stopped and started again ----

    QProcess m_service;   // the service started again after the offline period
    QString m_serviceOutput;

    // The run command's service: the process of its group that runs the service's program.
    pid_t runCommandService() const
    {
        const pid_t group = pid_t(m_run.processId());
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (number && ::getpgid(pid) == group
                && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QLatin1String("/quorva-sync-service")))
                return pid;
        }
        return 0;
    }

    // The ports the run command's service took: the international one and the mainland one.
    QPair<QString, QString> servicePorts() const
    {
        const QRegularExpressionMatch ports =
            QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+) \\(mainland China region: (\\d+)\\)")).match(m_output);
        return ports.hasMatch() ? qMakePair(ports.captured(1), ports.captured(2)) : QPair<QString, QString>();
    }

    // Both computers lose the service: its process ends and its ports close.
    void stopService()
    {
        const pid_t service = runCommandService();
        QVERIFY2(service > 0, "the run command's service was not found");
        QCOMPARE(::kill(service, SIGTERM), 0);
        const QPair<QString, QString> ports = servicePorts();
        QTRY_VERIFY_WITH_TIMEOUT(!servicePortOpen(ports.first.toUShort()) && !servicePortOpen(ports.second.toUShort()), 20000);
    }

    // The service back on the same ports with the same data, as it answered before.
    void startServiceAgain()
    {
        const QPair<QString, QString> ports = servicePorts();
        m_serviceOutput.clear();
        m_service.setProcessChannelMode(QProcess::MergedChannels);
        m_service.start(buildDirectory() + QStringLiteral("/tools/sync-service/quorva-sync-service"),
                        {QStringLiteral("--data-dir"), serviceDataFolder(), QStringLiteral("--international-port"), ports.first,
                         QStringLiteral("--mainlandchina-port"), ports.second});
        QVERIFY(m_service.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(m_serviceOutput.contains(QStringLiteral("\nready")) || m_service.state() == QProcess::NotRunning,
                                  qPrintable(m_serviceOutput), kStartMilliseconds);
        QVERIFY2(m_service.state() == QProcess::Running, qPrintable(m_serviceOutput));
    }

    void stopServiceAgain()
    {
        if (m_service.state() == QProcess::NotRunning)
            return;
        m_service.terminate();
        if (!m_service.waitForFinished(15000))
            m_service.kill();
        m_service.waitForFinished(15000);
    }

    // A store's value of a query with one text bound.
    static QString valueIn(const QString &path, const char *sql, const QString &bound)
    {
        try {
            SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
            db.setBusyTimeout(5000);
            SQLite::Statement query(db, sql);
            query.bind(1, bound.toStdString());
            return query.executeStep() ? QString::fromUtf8(query.getColumn(0).getText()) : QString();
        } catch (const std::exception &) {
            return {};
        }
    }
    // The task of that uuid in a store: "<title>|<notes>|<project>|<completed>|<trashed>".
    static QString storedTask(const QString &path, const QString &uuid)
    {
        return valueIn(path, "select ztitle || '|' || ifnull(znotes, '') || '|' || ifnull(zproject_id, '') || '|' || "
                             "(zcompleted is not null) || '|' || (ztrashed is not null) from ZTASK where zuuid = ?",
                       uuid);
    }
    static bool projectTrashed(const QString &path, const QString &uuid)
    {
        return valueIn(path, "select ztrashed is not null from ZPROJECT where zuuid = ?", uuid) == QLatin1String("1");
    }
    static int pendingOperations(const QString &path)
    {
        return queryWhileInUse(path, QStringLiteral("select count(*) from ZOperationLogs")).value(0, QStringLiteral("-1")).toInt();
    }

    // Every live object at the service with its synced fields.
    ObjectFields serviceFields() const
    {
        ObjectFields objects;
        for (const SyncedKind &kind : syncedKinds())
            for (const nlohmann::json &body : serviceObjects(QLatin1String(kind.kind))) {
                if (DesktopStores::isSetDate(body, "deleted"))
                    continue;
                const QString repeatNo = DesktopStores::text(body, "repeat_no");
                const std::shared_ptr<Task> task =
                    QLatin1String(kind.kind) == QLatin1String("tasks") ? QVObject::fromDictionary<Task>(body) : std::make_shared<Task>();
                QMap<QString, QString> &fields =
                    objects[QStringLiteral("%1 %2%3").arg(QLatin1String(kind.kind), DesktopStores::text(body, "uuid"),
                                                          repeatNo.isEmpty() ? QString() : QLatin1Char('#') + repeatNo)];
                for (const SyncedField &field : kind.fields)
                    fields[QLatin1String(field.key)] = wireText(body, field, task ? *task : Task());
            }
        return objects;
    }

    // Where each computer's store differs from the service, one line each.
    QStringList storesAgainstService() const
    {
        const ObjectFields service = serviceFields();
        QStringList found;
        for (const auto &[name, path] : {std::pair{"first", firstStore()}, std::pair{"second", secondStore()}})
            for (const QString &line : differences(storeObjects(path), service))
                found << QStringLiteral("%1 computer: %2").arg(QLatin1String(name), line);
        return found;
    }

    // A box page's rows, 38 apart below its first section's 49-pixel header: the middle of the row of
    // that index (0 the first), and how many rows show a title (dark text, selected or not).
    static constexpr int kFirstRowTop = kContentTop + 10 + 49;
    static int rowY(int index) { return kFirstRowTop + 38 * index + 19; }
    int rowsShown() const
    {
        int rows = 0;
        while (rows < 12 && DesktopWindows::hasInk(m_mainWindow, QRect(kListLeft + 45, kFirstRowTop + 38 * rows + 8, 250, 22)))
            ++rows;
        return rows;
    }

    // Waits until the page shows that many rows.
    void expectRows(int rows)
    {
        QVERIFY2(QTest::qWaitFor([&] { return rowsShown() == rows; }, kWaitMilliseconds),
                 qPrintable(QStringLiteral("%1 rows shown, %2 expected").arg(rowsShown()).arg(rows)));
    }

    // Selects the Next page's row of that index and opens it with Return: its task window,
    // titled `title` (the task expected there).
    QString openNextRow(int index, const QString &title)
    {
        if (!pickRow(SidebarRow::Next))
            return {};
        if (!click(kCardColumn, rowY(index)) || !keys({QStringLiteral("Return")}))
            return {};
        const QString editor = waitForWindow(title);
        return !editor.isEmpty() && becomesActive(editor, 10000) ? editor : QString();
    }

    // A new title typed into the open task window (Ctrl+T is its title field).
    static bool retitle(const QString &title)
    {
        return keys({QStringLiteral("ctrl+t"), QStringLiteral("ctrl+a")}) && DesktopWindows::typeText(title);
    }

    bool saveTaskWindow(const QString &editor) { return clickFromCornerUntilGone(editor, 55, 25); }

    // Waits until the store holds the task so ("<title>|<notes>|<project>|<completed>|<trashed>").
    void expectStored(const QString &path, const QString &uuid, const QString &expected)
    {
        QVERIFY2(QTest::qWaitFor([&] { return storedTask(path, uuid) == expected; }, kWaitMilliseconds),
                 qPrintable(QStringLiteral("stored \"%1\", expected \"%2\"").arg(storedTask(path, uuid), expected)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        connect(&m_second, &QProcess::readyRead, this, [this] { m_secondOutput += QString::fromUtf8(m_second.readAll()); });
        connect(&m_service, &QProcess::readyRead, this, [this] { m_serviceOutput += QString::fromUtf8(m_service.readAll()); });
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
            QFile said(QDir(folder.isEmpty() ? QuorvaTest::homeDirectory() : folder).filePath(QStringLiteral("failed-second-program.txt")));
            if (said.open(QIODevice::WriteOnly))
                said.write(m_secondOutput.toUtf8());
            if (!folder.isEmpty())
                for (const QString &name : QDir(secondDataFolder()).entryList({QStringLiteral("quorva_*.log")}, QDir::Files))
                    QFile::copy(QDir(secondDataFolder()).filePath(name), QDir(folder).filePath(QStringLiteral("second-") + name));
        }
        keepAllTracesOfAFailure();
    }
    void cleanupTestCase()
    {
        if (m_second.state() != QProcess::NotRunning) {
            m_second.terminate();
            if (!m_second.waitForFinished(15000))
                m_second.kill();
            m_second.waitForFinished(15000);
        }
        stopRunCommand();
        stopServiceAgain();
    }

    // Each test starts on an empty account with neither program's data.
    void init()
    {
        for (const QString &folder : {serviceDataFolder(), QVStandardPaths::quorvaDirectory(), m_secondHome})
            if (!folder.isEmpty())
                QVERIFY(QDir(folder).removeRecursively());
        m_secondArguments.clear();
    }

    void offlineEditsConverge()
    {
        const std::optional<OfflineAccount> seeded = seedOfflineAccount();
        QVERIFY(seeded);
        const OfflineAccount &ids = *seeded;
        startFirstProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return !storedTask(firstStore(), ids.plants).isEmpty(); }, kStartMilliseconds),
                 qPrintable(m_output));
        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return !storedTask(secondStore(), ids.plants).isEmpty(); }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));

        // Apart: the service stops.
        stopService();
        if (QTest::currentTestFailed())
            return;

        // The first computer ticks "Pay the rent", retitles "Call the bank" and "Fix the bike",
        // and deletes Home and Garden with their tasks.
        use(m_firstWindow);
        sidebarAtItsTop();
        QVERIFY(pickRow(SidebarRow::Next));
        expectRows(4);
        QVERIFY(click(kCheckBoxX, rowY(0)));
        expectStored(firstStore(), ids.rent, QStringLiteral("Pay the rent|||1|0"));
        expectRows(3);
        QString editor = openNextRow(0, QStringLiteral("Call the bank"));
        QVERIFY2(!editor.isEmpty(), "the first computer's Call the bank did not open");
        QVERIFY(retitle(QStringLiteral("Call the bank at nine")));
        QVERIFY2(saveTaskWindow(editor), "the task window stayed open");
        expectStored(firstStore(), ids.bank, QStringLiteral("Call the bank at nine|||0|0"));
        editor = openNextRow(1, QStringLiteral("Fix the bike"));
        QVERIFY2(!editor.isEmpty(), "the first computer's Fix the bike did not open");
        QVERIFY(retitle(QStringLiteral("Fix the bike brakes")));
        QVERIFY2(saveTaskWindow(editor), "the task window stayed open");
        expectStored(firstStore(), ids.bike, QStringLiteral("Fix the bike brakes|||0|0"));
        backToTheMainWindow({m_secondWindow});
        for (const QString &project : {ids.home, ids.garden}) {
            sidebarAtItsTop();
            QVERIFY(deleteFirstProject(true, {m_secondWindow}));
            QVERIFY2(QTest::qWaitFor([&] { return projectTrashed(firstStore(), project); }, kWaitMilliseconds),
                     qPrintable(project));
        }
        sidebarAtItsTop();
        saveWindow(m_firstWindow, QStringLiteral("two-computers-offline-1-first.png"));

        // The second adds an Inbox line and tags it "Errand" in its task window (the service
        // holds "errand", a name it takes for the same), deletes "Pay the rent" and "Call the
        // bank", writes notes to "Fix the bike", moves "Water the plants" into Garden through its
        // task window, and opens Home's "Fix the shelf" in its task window (the Someday page's
        // first row).
        use(m_secondWindow);
        sidebarAtItsTop();
        typeInboxLine(QStringLiteral("Call the plumber"));
        QVERIFY(click(kCardColumn, firstInboxRowY()));
        QVERIFY(keys({QStringLiteral("Return")}));
        editor = waitForWindow(QStringLiteral("Call the plumber"));
        QVERIFY2(!editor.isEmpty(), "the second computer's Call the plumber did not open");
        QVERIFY(DesktopWindows::clickAt(editor, 390, 200));
        // Saved as typed, not completed to the stored "errand" the field offers: a click on the
        // title closes the offer first.
        QVERIFY(DesktopWindows::typeText(QStringLiteral("Errand")));
        QVERIFY(DesktopWindows::clickAt(editor, 300, 23));
        saveWindow(editor, QStringLiteral("two-computers-offline-2-second-tagged.png"));
        QVERIFY2(saveTaskWindow(editor), "the task window stayed open");
        QVERIFY2(QTest::qWaitFor([&] { return !valueIn(secondStore(), "select zuuid from ZTAG where zname = ?",
                                                         QStringLiteral("Errand")).isEmpty(); }, kWaitMilliseconds),
                 "the second computer made no tag Errand");
        backToTheMainWindow({m_firstWindow});
        sidebarAtItsTop();
        int rows = 4;
        for (const QString &task : {ids.rent, ids.bank}) {
            QVERIFY(pickRow(SidebarRow::Next));
            expectRows(rows--);
            QVERIFY(click(kCardColumn, rowY(0)));
            QVERIFY(keys({QStringLiteral("Delete")}));
            QVERIFY2(QTest::qWaitFor([&] { return storedTask(secondStore(), task).endsWith(QLatin1String("|1")); }, kWaitMilliseconds),
                     qPrintable(storedTask(secondStore(), task)));
            backToTheMainWindow({m_firstWindow});
        }
        QVERIFY(pickRow(SidebarRow::Next));
        expectRows(rows);
        editor = openNextRow(0, QStringLiteral("Fix the bike"));
        QVERIFY2(!editor.isEmpty(), "the second computer's Fix the bike did not open");
        QVERIFY(DesktopWindows::clickAt(editor, 300, 70));
        QVERIFY(DesktopWindows::typeText(QStringLiteral("A new chain")));
        QVERIFY2(saveTaskWindow(editor), "the task window stayed open");
        expectStored(secondStore(), ids.bike, QStringLiteral("Fix the bike|A new chain||0|0"));
        editor = openNextRow(1, QStringLiteral("Water the plants"));
        QVERIFY2(!editor.isEmpty(), "the second computer's Water the plants did not open");
        QVERIFY(DesktopWindows::clickAt(editor, 100, 164));
        QVERIFY(DesktopWindows::typeText(QStringLiteral("Garden")));
        QVERIFY(keys({QStringLiteral("Return")}));
        QVERIFY2(saveTaskWindow(editor), "the task window stayed open");
        expectStored(secondStore(), ids.plants, QStringLiteral("Water the plants||%1|0|0").arg(ids.garden));
        backToTheMainWindow({m_firstWindow});
        // The Someday row: the second below Scheduled.
        const int somedayTop = rowTop(SidebarRow::Scheduled) + 26;
        QVERIFY(click(100, somedayTop + 13));
        QVERIFY(QTest::qWaitFor([&] { return rowIsSelectedAt(somedayTop); }, kRowWaitMilliseconds));
        QVERIFY(QTest::qWaitFor([this] { return rowsShown() > 0; }, kWaitMilliseconds));
        QVERIFY(click(kCardColumn, rowY(0)));
        QVERIFY(keys({QStringLiteral("Return")}));
        const QString shelfEditor = waitForWindow(QStringLiteral("Fix the shelf"));
        QVERIFY2(!shelfEditor.isEmpty(), "the second computer's Fix the shelf did not open");
        // The task window keeps the keyboard while it is open (its main window hands the
        // activation back to it): its picture is the one taken.
        saveWindow(shelfEditor, QStringLiteral("two-computers-offline-2-second.png"));
        expectProgramsAlive(QStringLiteral("the offline edits"));

        // Together again: the service starts on its ports. The second's open task window is
        // saved with a new title once Home's delete (its task with it) has come in.
        startServiceAgain();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([&] {
                     return projectTrashed(secondStore(), ids.home) && storedTask(secondStore(), ids.shelf).endsWith(QLatin1String("|1"));
                 }, kSettleMilliseconds),
                 qPrintable(storedTask(secondStore(), ids.shelf) + QLatin1Char('\n') + m_secondOutput));
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), shelfEditor}));
        QV_EXPECT_ACTIVE(shelfEditor, 20000);
        QVERIFY(retitle(QStringLiteral("Fix the shelf soon")));
        QVERIFY2(saveTaskWindow(shelfEditor), "the task window stayed open");
        QVERIFY2(QTest::qWaitFor([&] { return storedTask(secondStore(), ids.shelf).startsWith(QLatin1String("Fix the shelf soon|")); },
                                 kWaitMilliseconds),
                 qPrintable(storedTask(secondStore(), ids.shelf)));

        // Settled: nothing waits to go up on either computer and both stores hold what the
        // service holds.
        QStringList apart;
        const bool settled = QTest::qWaitFor([&] {
            if (pendingOperations(firstStore()) != 0 || pendingOperations(secondStore()) != 0)
                return false;
            apart = storesAgainstService();
            return apart.isEmpty();
        }, kSettleMilliseconds);
        pictureAndQuitBoth(QStringLiteral("two-computers-offline-3-first-settled.png"),
                           QStringLiteral("two-computers-offline-4-second-settled.png"), QStringLiteral("the offline period"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_run.waitForFinished(60000), qPrintable(m_output));
        QVERIFY2(m_run.exitStatus() == QProcess::NormalExit && m_run.exitCode() == 0, qPrintable(m_output));
        QVERIFY2(!m_output.contains(QStringLiteral("Sanitizer")), qPrintable(m_output));
        stopServiceAgain();

        // Every synced field of every object, in both stores as at the service.
        const QStringList left = storesAgainstService();
        QVERIFY2(settled && left.isEmpty(),
                 qPrintable(QStringLiteral("the stores and the service differ%1:\n%2")
                                .arg(settled ? QString() : QStringLiteral(" (never settled)"),
                                     (left.isEmpty() ? apart : left).join(u'\n'))));
        // No project was made: nobody typed a new name. Fix the shelf stays in the Trash with the
        // second's title.
        QStringList projects;
        for (const nlohmann::json &project : serviceObjects(QStringLiteral("projects")))
            projects << DesktopStores::text(project, "uuid");
        projects.sort();
        QStringList seededProjects{ids.home, ids.garden};
        seededProjects.sort();
        QCOMPARE(projects, seededProjects);
        QCOMPARE(storedTask(firstStore(), ids.shelf), QStringLiteral("Fix the shelf soon||%1|0|1").arg(ids.home));
        // The second's "Errand" went into the service's "errand", and so did its line's tag.
        QStringList tags;
        for (const nlohmann::json &tag : serviceObjects(QStringLiteral("tags")))
            tags << DesktopStores::text(tag, "name");
        QCOMPARE(tags, QStringList{QStringLiteral("errand")});
        const QString plumberTags = valueIn(firstStore(), "select ztags from ZTASK where ztitle = ?", QStringLiteral("Call the plumber"));
        QVERIFY2(plumberTags.contains(QStringLiteral("\"errand\"")) && !plumberTags.contains(QStringLiteral("Errand")),
                 qPrintable(plumberTags));
        // Two fields of one task edited one on each computer: the version that reached the service
        // first wins whole (which computer syncs first after the service is back is not fixed).
        const QString bike = storedTask(firstStore(), ids.bike);
        QVERIFY2(bike == QLatin1String("Fix the bike brakes|||0|0") || bike == QLatin1String("Fix the bike|A new chain||0|0"),
                 qPrintable(bike));
    }

    // The time format switched to 12 hours in the second program's General pane reaches the first
    // with its next sync, without a restart: the first's account file holds it, and its General
    // pane, open all the while, marks it and shows the working hours in 12-hour form.
    void settingReachesTheOtherProgram()
    {
        QVERIFY(seedAccount());
        startFirstProgram();
        if (QTest::currentTestFailed())
            return;
        const QString firstPreferences = openGeneralPane(m_firstWindow);
        QVERIFY2(!firstPreferences.isEmpty(), qPrintable(m_output));
        QCOMPARE(storedTimeFormat(firstStore()), 24);
        const QList<QImage> firstBefore = timeFormatShown(firstPreferences);

        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        const QString secondPreferences = openGeneralPane(m_secondWindow);
        QVERIFY2(!secondPreferences.isEmpty(), qPrintable(m_secondOutput));
        // The 24-hour choice, then the arrow key to the 12-hour one beside it.
        using namespace DesktopPreferences;
        QVERIFY(DesktopWindows::clickAt(secondPreferences, kControlLeft + 7, kToolbarHeight + kTimeFormatRow + kRowControlHeight / 2));
        QVERIFY(keys({QStringLiteral("Right")}));
        QVERIFY2(QTest::qWaitFor([this] { return storedTimeFormat(secondStore()) == 12; }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));
        saveWindow(secondPreferences, QStringLiteral("two-computers-setting-second.png"));

        QVERIFY2(QTest::qWaitFor([this] { return storedTimeFormat(firstStore()) == 12; }, kSyncWaitMilliseconds),
                 qPrintable(m_output));
        QVERIFY2(QTest::qWaitFor([&] {
                     const QList<QImage> shown = timeFormatShown(firstPreferences);
                     return shown[0] != firstBefore[0] && shown[1] != firstBefore[1];
                 }, DesktopWindows::kWindowMilliseconds),
                 "the first program's General pane kept the 24-hour form");
        saveWindow(firstPreferences, QStringLiteral("two-computers-setting-first.png"));
        saveScreen(QStringLiteral("two-computers-setting-screen.png"));
        // Opened anew, the pane shows what it showed after the sync.
        const QList<QImage> followed = timeFormatShown(firstPreferences);
        QVERIFY(keys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(firstPreferences));
        const QString reopened = openGeneralPane(m_firstWindow);
        QVERIFY(!reopened.isEmpty());
        QVERIFY2(QTest::qWaitFor([&] { return timeFormatShown(reopened) == followed; }, DesktopWindows::kWindowMilliseconds),
                 "the pane opened anew shows another time format than the one it followed");
        QVERIFY(keys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(reopened));
        use(secondPreferences);
        QVERIFY(keys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(secondPreferences));
        pictureAndQuitBoth(QStringLiteral("two-computers-setting-first-main.png"), QStringLiteral("two-computers-setting-second-main.png"),
                           QStringLiteral("the setting's sync"));
        if (QTest::currentTestFailed())
            return;
        expectRunCommandEnded();
    }

    // The day's notes saved in the first program's open Performance window, then appended to in
    // the second's: the first's window shows the second's text once it has synced, and Escape there
    // writes nothing, so both stores and the service keep the second's text.
    void performanceNotesOfTheOtherComputerKept()
    {
        const QString fromFirst = QStringLiteral("Good day from A");
        const QString fromSecond = fromFirst + QStringLiteral(" - B adds a line");
        const auto notesIn = [](const QString &store) {
            return queryWhileInUse(store, QStringLiteral("select ZNOTES from zdailyreview where ZNOTES like 'Good day%'"));
        };
        const auto notesAtService = [this] {
            QStringList notes;
            for (const nlohmann::json &day : serviceObjects(QStringLiteral("daily_reviews")))
                if (DesktopStores::text(day, "notes").startsWith(QStringLiteral("Good day")))
                    notes << DesktopStores::text(day, "notes");
            return notes;
        };
        // In a Performance window's notes box (below its 36-point bar, 20 in and 48 down the page),
        // the first line right of where the first program's notes end: the second's words.
        const QRect appended(200, 36 + 48 + 4, 160, 28);
        QVERIFY(seedAccount());
        startFirstProgram();
        if (QTest::currentTestFailed())
            return;
        // A day without a record gets one made as the window opens, its notes box in focus.
        const QString firstPerformance = openPerformanceFromMenu();
        QVERIFY2(!firstPerformance.isEmpty(), qPrintable(m_output));
        QV_EXPECT_ACTIVE(firstPerformance, 20000);
        QVERIFY(DesktopWindows::typeText(fromFirst));
        QVERIFY(keys({QStringLiteral("ctrl+s")}));
        QVERIFY2(QTest::qWaitFor([&] { return notesAtService() == QStringList{fromFirst}; }, kWaitMilliseconds),
                 qPrintable(m_output));
        QVERIFY(!DesktopWindows::hasInk(firstPerformance, appended));

        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return notesIn(secondStore()) == QStringList{fromFirst}; }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));
        const QString secondPerformance = openPerformanceFromMenu();
        QVERIFY2(!secondPerformance.isEmpty(), qPrintable(m_secondOutput));
        QV_EXPECT_ACTIVE(secondPerformance, 20000);
        QVERIFY(DesktopWindows::clickAt(secondPerformance, 60, 36 + 48 + 20));
        QVERIFY(keys({QStringLiteral("ctrl+End")}));
        QVERIFY(DesktopWindows::typeText(fromSecond.mid(fromFirst.size())));
        QVERIFY(keys({QStringLiteral("ctrl+s")}));
        QVERIFY2(QTest::qWaitFor([&] { return notesIn(secondStore()) == QStringList{fromSecond}; }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));
        QVERIFY(keys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(secondPerformance));

        // The first program syncs the second's text in; its open window shows it.
        QVERIFY2(QTest::qWaitFor([&] { return notesIn(firstStore()) == QStringList{fromSecond}; }, kSyncWaitMilliseconds),
                 qPrintable(m_output));
        use(firstPerformance);
        QVERIFY2(QTest::qWaitFor([&] { return DesktopWindows::hasInk(firstPerformance, appended); }, DesktopWindows::kWindowMilliseconds),
                 "the first program's Performance window kept its own notes after the sync");
        saveWindow(firstPerformance, QStringLiteral("two-computers-performance-first-after-sync.png"));

        // Escape without an edit: nothing is written, on either computer or at the service.
        QVERIFY(keys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(firstPerformance));
        const bool synced = syncedTwice(QVStandardPaths::quorvaDirectory()) && syncedTwice(secondDataFolder());
        QVERIFY2(synced, "the programs did not sync twice after the window closed");
        QCOMPARE(notesIn(firstStore()), QStringList{fromSecond});
        QCOMPARE(notesIn(secondStore()), QStringList{fromSecond});
        QCOMPARE(notesAtService(), QStringList{fromSecond});
        pictureAndQuitBoth(QStringLiteral("two-computers-performance-first-main.png"),
                           QStringLiteral("two-computers-performance-second-main.png"), QStringLiteral("the Performance windows"));
        if (QTest::currentTestFailed())
            return;
        expectRunCommandEnded();
    }

    // The project window over the sidebar's first project (Edit, the first entry of its menu),
    // in front; its id, empty when it did not come.
    QString editFirstProject(const QString &name)
    {
        if (!setFold(SidebarRow::Projects, true))
            return {};
        const QString menu = clickForPopup(m_mainWindow, 80, rowTop(SidebarRow::FirstChildOfProjects) + 13, QString(), 3);
        const QSet<QString> before = DesktopWindows::programWindows();
        if (menu.isEmpty() || !DesktopWindows::clickAt(menu, 40, 14))
            return {};
        // The other computer's window may bear the same title: the new one is this program's.
        QString editor;
        const bool opened = QTest::qWaitFor([&] {
            editor = newWindowSince(before);
            return !editor.isEmpty() && xdotool({QStringLiteral("getwindowname"), editor}) == name;
        }, DesktopWindows::kWindowMilliseconds);
        if (!opened || !QTest::qWaitFor([&] { return activeWindow() == editor; }, DesktopWindows::kWindowMilliseconds))
            return {};
        return editor;
    }
    // A click on the Save button of a project window whose notes rest at their first height.
    static bool clickProjectSave(const QString &editor)
    {
        using Window = QVBaseEditWindowController;
        constexpr int buttonPanelY = 44 + Window::NotesRestHeight + 12 + 64 + 36;
        return DesktopWindows::clickAt(editor, 400 - Window::ButtonGap - Window::ButtonWidth / 2,
                                       buttonPanelY + Window::ButtonPanelHeight / 2);
    }

    void projectRenamedKeepsTheOtherComputersNotes()
    {
        const QString notes = QStringLiteral("Bring the gloves");
        const QString renamed = QStringLiteral("Garden beds");
        const auto projectIn = [](const QString &store) {
            return queryWhileInUse(store, QStringLiteral("select ZNAME || '|' || ifnull(ZNOTES, '') from ZPROJECT "
                                                         "where ZNAME like 'Garden%' and ZDELETED is null"));
        };
        const auto projectAtService = [this] {
            QStringList found;
            for (const nlohmann::json &project : serviceObjects(QStringLiteral("projects")))
                if (DesktopStores::text(project, "name").startsWith(QStringLiteral("Garden")))
                    found << DesktopStores::text(project, "name") + u'|' + DesktopStores::text(project, "notes");
            return found;
        };
        QVERIFY(seedAccount());
        startFirstProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return projectIn(firstStore()) == QStringList{QStringLiteral("Garden|")}; }, kStartMilliseconds),
                 qPrintable(m_output));
        const QString firstEditor = editFirstProject(QStringLiteral("Garden"));
        QVERIFY2(!firstEditor.isEmpty(), "no project window on the first computer");

        // The second computer writes the notes the first's open window does not show.
        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([&] { return projectIn(secondStore()) == QStringList{QStringLiteral("Garden|")}; }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));
        const QString secondEditor = editFirstProject(QStringLiteral("Garden"));
        QVERIFY2(!secondEditor.isEmpty(), "no project window on the second computer");
        QVERIFY(DesktopWindows::clickAt(secondEditor, 200, 44 + 6 + 12));
        QVERIFY(DesktopWindows::typeText(notes));
        QVERIFY(clickProjectSave(secondEditor));
        QVERIFY(waitUntilGone(secondEditor));
        QVERIFY2(QTest::qWaitFor([&] { return projectIn(firstStore()) == QStringList{QStringLiteral("Garden|") + notes}; },
                                 kSyncWaitMilliseconds),
                 qPrintable(m_output));

        // The first renames the project in its window, opened before the notes came, and saves.
        use(firstEditor);
        QVERIFY(DesktopWindows::clickAt(firstEditor, 300, 22));
        QVERIFY(keys({QStringLiteral("End")}));
        QVERIFY(DesktopWindows::typeText(renamed.mid(6)));
        saveWindow(firstEditor, QStringLiteral("two-computers-project-first-renamed.png"));
        QVERIFY(clickProjectSave(firstEditor));
        QVERIFY(waitUntilGone(firstEditor));
        const QStringList expected{renamed + u'|' + notes};
        QVERIFY2(QTest::qWaitFor([&] { return projectAtService() == expected; }, kWaitMilliseconds),
                 qPrintable(projectAtService().join(u',')));
        const bool synced = syncedTwice(QVStandardPaths::quorvaDirectory()) && syncedTwice(secondDataFolder());
        QVERIFY2(synced, "the programs did not sync twice after the save");
        QCOMPARE(projectIn(firstStore()), expected);
        QCOMPARE(projectIn(secondStore()), expected);
        QCOMPARE(projectAtService(), expected);
        pictureAndQuitBoth(QStringLiteral("two-computers-project-first-main.png"),
                           QStringLiteral("two-computers-project-second-main.png"), QStringLiteral("the project windows"));
        if (QTest::currentTestFailed())
            return;
        expectRunCommandEnded();
    }

    void twoProgramsOfOneAccountConverge()
    {
        QVERIFY(seedAccount());
        startFirstProgram();
        if (QTest::currentTestFailed())
            return;
        // The download is in.
        QVERIFY2(QTest::qWaitFor([this] {
                     return queryWhileInUse(firstStore(), QStringLiteral("select count(*) from ZTASK")).value(0).toInt() >= 8;
                 }, kStartMilliseconds),
                 qPrintable(m_output));
        sidebarAtItsTop();

        // The first computer's Inbox line reaches the service.
        QVERIFY(quickAdd(kTrip));
        const auto atService = [this](const QString &title) {
            for (const nlohmann::json &task : serviceObjects(QStringLiteral("tasks")))
                if (DesktopStores::text(task, "title") == title)
                    return true;
            return false;
        };
        QVERIFY2(QTest::qWaitFor([&] { return atService(kTrip); }, kWaitMilliseconds), qPrintable(m_output));
        saveWindow(m_firstWindow, QStringLiteral("two-computers-1-first.png"));

        // The second computer signs in and downloads the account, the first's line included.
        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([this] { return openTasksTitled(kTrip) == 1; }, kWaitMilliseconds), qPrintable(m_secondOutput));

        // Its Inbox: "Plan the trip" (converted: the account holds a trashed project of that name),
        // "Pack the bags" and the first's "Plan the trip". Garden has tasks.
        secondComputerRound(QStringLiteral("Pack the bags"), kTrip, 2, QStringLiteral("Garden"),
                            QStringLiteral("two-computers-2-second"));
        if (QTest::currentTestFailed())
            return;

        // The second program quits and starts again; meanwhile the first gets another Inbox line.
        quitSecondProgram();
        use(m_firstWindow);
        // The first stayed on the Inbox it showed while its syncs brought the second's new and
        // deleted projects and moved tasks.
        QVERIFY2(syncedTwice(QVStandardPaths::quorvaDirectory()), qPrintable(m_output));
        saveWindow(m_firstWindow, QStringLiteral("two-computers-2-first-after-syncs.png"));
        QVERIFY2(rowIsSelected(SidebarRow::Inbox) && !rowIsSelected(SidebarRow::Today),
                 "the first computer's main window left its Inbox page during the syncs");
        sidebarAtItsTop();
        QVERIFY(quickAdd(QStringLiteral("Buy a guidebook")));
        QVERIFY2(QTest::qWaitFor([&] { return atService(QStringLiteral("Buy a guidebook")); }, kWaitMilliseconds),
                 qPrintable(m_output));
        startSecondProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(QTest::qWaitFor([this] { return openTasksTitled(QStringLiteral("Buy a guidebook")) == 1; }, kWaitMilliseconds),
                 qPrintable(m_secondOutput));

        // Its Inbox then: "Rent a car", "Book the hotel", "Buy a guidebook", "Plan the trip".
        // Holiday still has a task.
        secondComputerRound(QStringLiteral("Book the hotel"), QStringLiteral("Rent a car"), 3, QStringLiteral("Holiday"),
                            QStringLiteral("two-computers-3-second-again"));
        if (QTest::currentTestFailed())
            return;

        // Nothing changes any more: the second takes its last changes up, the first brings them,
        // and both sync twice more.
        bool synced = syncedTwice(secondDataFolder()) && syncedTwice(QVStandardPaths::quorvaDirectory());
        synced = synced && syncedTwice(secondDataFolder()) && syncedTwice(QVStandardPaths::quorvaDirectory());
        pictureAndQuitBoth(QStringLiteral("two-computers-4-first-synced.png"), QStringLiteral("two-computers-5-second-synced.png"),
                           QStringLiteral("the last syncs"));
        if (QTest::currentTestFailed())
            return;
        expectRunCommandEnded();
        QVERIFY2(!m_output.contains(QStringLiteral("Sanitizer")), qPrintable(m_output));

        // No table of either store holds a UUID twice.
        QVERIFY(!firstStore().isEmpty() && !secondStore().isEmpty());
        const QStringList firstRepeated = DesktopStores::repeatedUuids(firstStore());
        const QStringList secondRepeated = DesktopStores::repeatedUuids(secondStore());
        QVERIFY2(firstRepeated.isEmpty() && secondRepeated.isEmpty(),
                 qPrintable(QStringLiteral("UUIDs held twice:\nfirst computer: %1\nsecond computer: %2")
                                .arg(firstRepeated.join(QStringLiteral(", ")), secondRepeated.join(QStringLiteral(", ")))));

        // Both stores hold what the service holds.
        QVERIFY2(synced, "the programs did not sync twice with nothing changing in between");
        const QStringList service = contentAtService();
        for (const auto &[name, path] : {std::pair{"first", firstStore()}, std::pair{"second", secondStore()}}) {
            const QStringList stored = DesktopStores::contentOfStore(path);
            QVERIFY2(stored == service,
                     qPrintable(QStringLiteral("the %1 computer's store and the service differ:\nonly stored: %2\nonly at the service: %3")
                                    .arg(QLatin1String(name), DesktopStores::onlyIn(stored, service),
                                         DesktopStores::onlyIn(service, stored))));
        }
    }
};

QUORVA_TEST_MAIN(tst_QuorvaTwoComputers)
#include "tst_QuorvaTwoComputers_x11.moc"
