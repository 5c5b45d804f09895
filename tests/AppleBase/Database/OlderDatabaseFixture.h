/*
 * Builds database files from constant SQL lists and, separately, serialises lists of texts into
 * property-list bytes. A test first calls `create`, which replays the schema on a fresh file and
 * stamps its version, then adds rows through `run`, either on a connection it keeps open or by
 * path with a connection per statement. `archive` touches no database: it returns bytes that can
 * be passed to `run` as a QByteArray value, which stores them as a blob. Nothing is shared between
 * calls except the file on disk. Database errors surface as SQLiteCpp exceptions.
 */
#pragma once

// The previous version's single-user database as its last schema (version 332) left it, or as
// version 327 (pending changes still in `zoperations`), with the tables its readers and the
// one-time migration use; and the keyed archives it kept its lists of texts in. Rows are added
// by each test.

#include "DatabaseTestFixture.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <optional>
#include <plist/plist.h>

namespace OlderDatabase {

// Replayed from top to bottom, so a row insert has to stand after the CREATE TABLE it depends on.
// `Z_METADATA` is left empty here because `create` adds its row with the requested version.
// `kDowngradeTo327` drops tables and columns by name, so renaming or removing one of those here
// makes the downgrade fail.
inline constexpr const char *kSchema332[] = {
    "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER)",
    "INSERT INTO Z_PRIMARYKEY VALUES (1, 'Task', 0, 0), (17, 'TaskComment', 0, 0)",
    "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, ZUUID VARCHAR(255), Z_PLIST BLOB)",
    "CREATE TABLE ZTASK (Z_PK INTEGER PRIMARY KEY, ZTITLE VARCHAR, ZALLDAY INTEGER, ZNOTES VARCHAR,"
    " ZFORWARDEDBY VARCHAR, ZATTRIBUTE VARCHAR, ZREPEATNO VARCHAR, ZDELETED TIMESTAMP, ZENDAT TIMESTAMP,"
    " ZCREATED TIMESTAMP, ZHIDDEN TIMESTAMP, ZARCHIVED TIMESTAMP, ZCOMPLETED TIMESTAMP, ZTRASHED TIMESTAMP,"
    " ZSTARTAT TIMESTAMP, ZUPDATED TIMESTAMP, ZPRIORITY INTEGER, ZREPEATER INTEGER, ZASSIGNMENT INTEGER,"
    " ZNOW INTEGER, ZREMOTEID VARCHAR, ZPROJECT_ID VARCHAR, ZCONTEXT_ID VARCHAR, ZCONTEXT VARCHAR, ZTAGS BLOB,"
    " ZLOCAL_ATTACHMENTS VARCHAR, zmedias VARCHAR, ZGOAL_ID VARCHAR, ZGOAL VARCHAR)",
    "CREATE TABLE ZREPEATER (Z_PK INTEGER PRIMARY KEY, ZMODE VARCHAR, ZCYCLE INTEGER, ZMONTH VARCHAR, ZWEEK VARCHAR,"
    " ZDAY VARCHAR, ZDATE VARCHAR, ZENDSON TIMESTAMP)",
    "CREATE TABLE ZREMINDER (Z_PK INTEGER PRIMARY KEY, ZTASK INTEGER, ZID VARCHAR, ZMODE VARCHAR, ZTIME TIMESTAMP,"
    " ZVIEW VARCHAR, ZSENT INTEGER)",
    "CREATE TABLE ZASSIGNMENT (Z_PK INTEGER PRIMARY KEY, ZAUTOCOMPLETE VARCHAR)",
    "CREATE TABLE ZASSIGNMENTITEM (Z_PK INTEGER PRIMARY KEY, ZASSIGNMENT INTEGER, ZCONTACT VARCHAR)",
    "CREATE TABLE ZPROJECT (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZNAME VARCHAR, ZNOTES VARCHAR, ZPOS INTEGER,"
    " ZSTATUS VARCHAR, ZFROM_TASK VARCHAR, ZREPEATNO VARCHAR, ZGROUP_BY VARCHAR, ZDELETED TIMESTAMP,"
    " ZCREATED TIMESTAMP, ZUPDATED TIMESTAMP, ZCOMPLETED TIMESTAMP, ZSTARTAT TIMESTAMP, ZENDAT TIMESTAMP,"
    " ZTRASHED TIMESTAMP, ZARCHIVED TIMESTAMP, ZACTIVE_NOTICE INTEGER, ZCONTEXT_ID VARCHAR,"
    " ZLOCAL_ATTACHMENTS VARCHAR, zmedias VARCHAR, ZGOAL_ID VARCHAR, ZGOAL VARCHAR)",
    "CREATE TABLE ZCONTEXT (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZNAME VARCHAR, ZPOS INTEGER,"
    " ZGROUP_BY VARCHAR, ZCREATED TIMESTAMP, ZUPDATED TIMESTAMP, ZDELETED TIMESTAMP)",
    "CREATE TABLE ZBOX (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZTYPE VARCHAR, ZNAME VARCHAR, ZGROUPBY VARCHAR,"
    " ZORDERBY VARCHAR, ZPOS INTEGER, ZHIDDEN INTEGER, znow_index INTEGER, zboxcondition INTEGER,"
    " ZDELETED TIMESTAMP)",
    "CREATE TABLE ZBOXCONDITION (Z_PK INTEGER PRIMARY KEY, ZSTATUS VARCHAR, ZFORWARDBY VARCHAR, ZASSIGNTO VARCHAR,"
    " ZSTARTAT VARCHAR, ZENDAT VARCHAR, ZPRIORITY VARCHAR, ZCONTEXTS VARCHAR, ZPROJECTS VARCHAR, ZTAGS BLOB,"
    " ZFORWARDEDIN INTEGER, ZASSIGNIN INTEGER)",
    "CREATE TABLE ZTAG (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZNAME VARCHAR, ZCREATED TIMESTAMP,"
    " ZUPDATED TIMESTAMP, ZDELETED TIMESTAMP)",
    "CREATE TABLE ZTASKCOMMENT (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZREMOTEID VARCHAR, ZTASK_ID VARCHAR,"
    " ZREPEATNO VARCHAR, ZCONTENT VARCHAR, ZUSER_ID VARCHAR, ZCREATED TIMESTAMP, ZUPDATED TIMESTAMP,"
    " ZDELETED TIMESTAMP)",
    "CREATE TABLE ZOperationLogs (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZOpType INTEGER, ZItemType INTEGER,"
    " ZItemId VARCHAR, ZExtraId VARCHAR, ZCreated timestamp)",
    "CREATE TABLE ZGoal (z_pk INTEGER PRIMARY KEY AUTOINCREMENT, ztitle varchar, znotes varchar, zpos double,"
    " zremoteId varchar, zcreated timestamp, zcompleted timestamp, ztrashed timestamp, zdeleted timestamp,"
    " zupdated timestamp, zarchived timestamp)",
    "CREATE TABLE ZSubTask (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZVERSION INTEGER, ZREMOTEID VARCHAR,"
    " ZTASK_ID VARCHAR, ZREPEATNO VARCHAR, ZTITLE VARCHAR, ZAUTHOR VARCHAR, ZCREATED TIMESTAMP,"
    " ZUPDATED TIMESTAMP, ZCOMPLETED TIMESTAMP, ZDELETED TIMESTAMP)",
};

// What version 327 lacked of the last schema, and had instead: the older pending-change table.
inline constexpr const char *kDowngradeTo327[] = {
    "DROP TABLE ZOperationLogs",
    "DROP TABLE ZGoal",
    "DROP TABLE ZSubTask",
    "ALTER TABLE ZTASK DROP COLUMN ZGOAL_ID",
    "ALTER TABLE ZTASK DROP COLUMN ZGOAL",
    "ALTER TABLE ZPROJECT DROP COLUMN ZGOAL_ID",
    "ALTER TABLE ZPROJECT DROP COLUMN ZGOAL",
    "ALTER TABLE ZBOX DROP COLUMN ZDELETED",
    "CREATE TABLE ZOPERATIONS (Z_PK INTEGER PRIMARY KEY, ZOPTYPE INTEGER, ZITEMTYPE INTEGER, ZITEMID VARCHAR,"
    " ZEXTRAID VARCHAR, ZCREATED TIMESTAMP)",
};

// Writes an empty file at `path` with the schema of `version`: 332 (the last) or 327.
inline void create(const QString &path, int version = 332)
{
    // The CREATE TABLE statements have no IF NOT EXISTS, so they would throw on a file left from
    // an earlier call.
    QFile::remove(path);
    // OPEN_CREATE makes the file but not its folder, which must already exist.
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const char *statement : kSchema332)
        db.exec(statement);
    // Only 327 alters the tables. Another number, say 330, gets the 332 schema and differs just in
    // the version recorded below.
    if (version == 327) {
        for (const char *statement : kDowngradeTo327)
            db.exec(statement);
    }
    // SQLite resolves table names when a statement is prepared, so this can be constructed only
    // after the schema loop has created `Z_METADATA`.
    SQLite::Statement metadata(db, "INSERT INTO Z_METADATA (Z_VERSION, ZUUID) VALUES (?, 'QUORVA')");
    metadata.bind(1, version);
    metadata.exec();
}

// One statement with positional values (a QByteArray binds as a blob, a null QVariant as NULL).
inline void run(SQLite::Database &db, const char *sql, const QVariantList &values = {})
{
    // Placeholders without a value stay NULL, while more values than placeholders make `bind`
    // throw.
    SQLite::Statement statement(db, sql);
    for (int i = 0; i < values.size(); ++i) {
        // The list counts from 0 and SQLite parameters from 1, hence `i + 1` in each branch.
        const QVariant &value = values.at(i);
        // Tested first, because a null variant would otherwise fall through to the text branch and
        // be stored as an empty string. Types not named below, such as bool, are bound as text:
        // `true` arrives as the string "true", so pass 1 or 0 for a flag column.
        if (value.isNull())
            statement.bind(i + 1);
        else if (value.typeId() == QMetaType::QByteArray)
            statement.bind(i + 1, value.toByteArray().constData(), int(value.toByteArray().size()));
        else if (value.typeId() == QMetaType::Double)
            statement.bind(i + 1, value.toDouble());
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            statement.bind(i + 1, static_cast<int64_t>(value.toLongLong()));
        else
            statement.bind(i + 1, value.toString().toStdString());
    }
    // For statements that return no rows; `exec` throws when a SELECT yields one.
    statement.exec();
}

// The same for a caller without an open connection. The connection closes on return, so the
// statement cannot be part of a transaction spanning several calls; use the other overload for
// that.
inline void run(const QString &path, const char *sql, const QVariantList &values = {})
{
    // Without OPEN_CREATE a missing file throws instead of silently becoming an empty database, so
    // `create` has to come first.
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
    run(db, sql, values);
}

// How an archive writes its entries.
enum class ArchiveForm { Binary, Xml };

// A keyed archive of a list of texts as the previous version wrote it: a std::nullopt entry is
// the archive's null reference (UID 0); an entry "NSNull" is an archived null object and an entry
// starting with "mutable:" a mutable text holding the rest.
inline QByteArray archive(const QList<std::optional<QString>> &entries, ArchiveForm form = ArchiveForm::Binary)
{
    // A UID is an index into this array, so the order of appending decides each reference. For the
    // entries "a", nullopt, "NSNull" it ends up as 0 `$null`, 1 the list, 2 "a", 3 the NSNull
    // class, 4 the null object, 5 the NSArray class, and the references are 2, 0, 4.
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t list = plist_new_dict();
    plist_t references = plist_new_array();
    // Appended while still empty to claim index 1, which `$top` points to. The array holds this
    // very node, not a copy, so the keys set on `list` further down still reach it.
    plist_array_append_item(objects, list);   // UID 1
    // Appends a class description and returns its index. Each call adds a new one, so two "NSNull"
    // entries get a class object each.
    auto addClass = [&](const char *name) {
        plist_t classObject = plist_new_dict();
        plist_dict_set_item(classObject, "$classname", plist_new_string(name));
        plist_t classes = plist_new_array();
        plist_array_append_item(classes, plist_new_string(name));
        plist_array_append_item(classes, plist_new_string("NSObject"));
        plist_dict_set_item(classObject, "$classes", classes);
        plist_array_append_item(objects, classObject);
        return uint64_t(plist_array_get_size(objects) - 1);
    };
    for (const std::optional<QString> &entry : entries) {
        if (!entry) {
            // Adds no object, so the `continue` must skip the reference to the last object made at
            // the end of the loop.
            plist_array_append_item(references, plist_new_uid(0));
            continue;
        }
        if (*entry == QLatin1String("NSNull")) {
            // The class goes in before its instance, so that the instance is the last object when
            // the reference is taken.
            const uint64_t nullClass = addClass("NSNull");
            plist_t nullObject = plist_new_dict();
            plist_dict_set_item(nullObject, "$class", plist_new_uid(nullClass));
            plist_array_append_item(objects, nullObject);
        } else if (entry->startsWith(QLatin1String("mutable:"))) {
            const uint64_t textClass = addClass("NSMutableString");
            plist_t text = plist_new_dict();
            // 8 is the length of "mutable:", so "mutable:abc" holds "abc" and "mutable:" alone an
            // empty text.
            plist_dict_set_item(text, "NS.string", plist_new_string(entry->mid(8).toUtf8().constData()));
            plist_dict_set_item(text, "$class", plist_new_uid(textClass));
            plist_array_append_item(objects, text);
        } else {
            plist_array_append_item(objects, plist_new_string(entry->toUtf8().constData()));
        }
        // Relies on the branch above having appended the entry's own object last.
        plist_array_append_item(references, plist_new_uid(plist_array_get_size(objects) - 1));
    }
    plist_dict_set_item(list, "NS.objects", references);
    // With no entries, the class lands at index 2 and `NS.objects` is an empty array.
    plist_dict_set_item(list, "$class", plist_new_uid(addClass("NSArray")));

    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(root, "$version", plist_new_uint(100000));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(root, "$top", top);
    plist_dict_set_item(root, "$objects", objects);

    char *data = nullptr;
    uint32_t length = 0;
    if (form == ArchiveForm::Binary)
        plist_to_bin(root, &data, &length);
    else
        plist_to_xml(root, &data, &length);
    // Copies the bytes, since the buffer belongs to libplist and is released next.
    const QByteArray bytes(data, qsizetype(length));
    if (form == ArchiveForm::Binary)
        plist_to_bin_free(data);
    else
        plist_to_xml_free(data);
    // Every node created above hangs below `root` by now, so this one call frees them all; freeing
    // `list` or `objects` as well would be a double free.
    plist_free(root);
    return bytes;
}

} // namespace OlderDatabase
