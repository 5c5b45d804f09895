#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "QVDate.h"

// Which per-user store: the account record, the settings of this computer or the sync state.
using QVPropertyListType = qint32;
constexpr QVPropertyListType QVPropertyListTypeAccount = 0;    // "account.xml"
constexpr QVPropertyListType QVPropertyListTypeSettings = 1;   // "settings.xml"
constexpr QVPropertyListType QVPropertyListTypeSyncInfo = 2;   // "syncinfo.xml"

// A small per-user key/value store kept whole in one XML property-list file of the signed-in
// user's folder, which is the process's current directory. There is one store per type, made and
// loaded from its file on first use; changes stay in memory until synchronize(). The stores know
// no keys of their own: their users name them. Main thread only, except that the first creation
// of each store is safe against concurrent callers, and that the first download after sign-in
// uses the sync information from its worker thread while the main thread leaves it alone.
//
// Files: a missing or empty (0-byte) file is an empty store. A file that exists but does not
// read as a property list with a dictionary at its root is left untouched: the store then holds
// no dictionary (holdsDictionary() is false) for as long as it lives, so every read gives nothing
// and every change is dropped, synchronize() fails, and only clear() replaces the file, so that
// the next store made after a reset starts empty. Files are always written atomically.
class QVPropertyList
{
public:
    // The store of a type, made on first use (and again after sharedInstanceReset). An unknown
    // type logs "Unknown QVPropertyListType, %@" and gives nullptr.
    static std::shared_ptr<QVPropertyList> sharedInstanceWithType(QVPropertyListType type);
    // Forgets all three stores; the next request of each loads its file from the then-current
    // directory. Stores already handed out stay valid but are no longer reached.
    static void sharedInstanceReset();

    // Makes a store and loads its file (an unknown type gives a store without file or dictionary).
    explicit QVPropertyList(QVPropertyListType type);

    // The file name of a type ("account.xml", "settings.xml", "syncinfo.xml"), null when unknown.
    static QString filePathForType(QVPropertyListType type);
    QString filePath() const { return m_filePath; }
    bool holdsDictionary() const { return m_propertyDict.has_value(); }
    // The whole content; empty when the store holds no dictionary.
    QVariantMap propertyDict() const { return m_propertyDict.value_or(QVariantMap()); }

    // Reading. A null key logs the assertion "key cannot be nil." and gives nothing.
    QVariant objectForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;   // the stored text; null unless the value is text
    // Numbers in the given width; a stored text is read by its leading number ("12abc" → 12),
    // a boolean as 1 or 0; anything else and an absent key give 0 (false).
    qint64 integerForKey(const QString &key) const;
    quint64 unsignedIntegerForKey(const QString &key) const;
    float floatForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;        // texts: "Y", "y", "T", "t" or a digit 1-9 lead to true
    QVDate dateForKey(const QString &key) const;      // none unless a date is stored

    // Writing, in memory only. An invalid value removes the key; a null key logs "key cannot be
    // nil." and changes nothing.
    void setObject(const QVariant &value, const QString &key);
    void setString(const QString &value, const QString &key);   // a null text removes the key
    void setInteger(qint64 value, const QString &key);
    void setUnsignedInteger(quint64 value, const QString &key);
    void setFloat(float value, const QString &key);             // kept at single precision
    void setDouble(double value, const QString &key);
    void setBool(bool value, const QString &key);
    void setDate(const QVDate &date, const QString &key);       // a none date removes the key
    void removeObjectForKey(const QString &key);

    // The generic key-value entry points are not meant to be used: each logs the assertion
    // "Don't call me" and forwards. setValue with an invalid value or a null key also logs
    // "value or key can not be nil." and changes nothing.
    void setValue(const QVariant &value, const QString &key);
    QVariant valueForKey(const QString &key) const;

    // Writes the whole dictionary to the file; false (with log lines) when the store holds no
    // dictionary or the write fails. The values in memory stay either way.
    bool synchronize();
    // Writes an empty dictionary to the file, then empties the store; false when the write fails,
    // the content in memory then stays.
    bool clear();
    // Writes the given dictionary to the store's file; the store's content in memory is left as
    // it is.
    bool saveWithData(const QVariantMap &dict);

    // The file of a name in the current directory.
    static QString p_plistPath(const QString &fileName);

    // Whole files. writeFile writes the dictionary atomically as an XML property list (a failed
    // write leaves the old file or none, never a partial one) and answers success, with the
    // reason in `error`. readFile gives nullopt for a missing file or one that does not read as
    // a dictionary (with the reason in `error`) and an empty dictionary for an empty file.
    static bool writeFile(const QVariantMap &dict, const QString &path, QString *error = nullptr);
    static std::optional<QVariantMap> readFile(const QString &path, bool *exists = nullptr,
                                               QString *error = nullptr);

private:
    std::optional<QVariantMap> loadPListDataAtPath(const QString &fileName) const;

    QString m_filePath;
    std::optional<QVariantMap> m_propertyDict;
};
