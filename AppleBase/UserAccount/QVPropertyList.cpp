/*
 * Keeps three small key/value dictionaries in memory, each backed by an XML property list in the
 * current directory. A store reads its file once, when it is constructed; after that the typed
 * getters all go through objectForKey and the typed setters through setObject, and nothing reaches
 * the disk until synchronize, saveWithData or clear runs. The optional dictionary carries the
 * central rule: no value means that the file could not be read, and then changes are dropped and
 * synchronize refuses to write. The shared stores sit behind one mutex, which guards their
 * creation and reset but not their content.
 */
#include "QVPropertyList.h"

#include "QVLog.h"
#include "QVPropertyListConversion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Both the size of the store array and the upper bound in isKnownType. The type constants must run
// from 0 without gaps up to this count, and each needs its case in filePathForType.
constexpr int kTypeCount = 3;

struct SharedStores
{
    // Guards the slots only; reading or changing a store that was handed out takes no lock.
    QMutex mutex;
    // Indexed by type. A null slot means that the store has not been asked for since the start or
    // the last reset.
    std::array<std::shared_ptr<QVPropertyList>, kTypeCount> stores;
};

SharedStores &sharedStores()
{
    // A local static is built on the first call, and the language makes that safe for concurrent
    // callers, so no start-up order between files matters.
    static SharedStores s;
    return s;
}

// The type is a plain qint32, so any number can arrive; this check must come before the value is
// used as an array index.
bool isKnownType(QVPropertyListType type)
{
    return type >= 0 && type < kTypeCount;
}

// The leading number of a text, read leniently: blanks first, then an optional sign and digits
// (and for reals a fraction and an exponent); the rest is ignored. No number gives an empty match.
QString leadingNumber(const QString &text, bool real)
{
    static const QRegularExpression integerPattern(QStringLiteral("^\\s*([+-]?\\d+)"));
    // The exponent counts only when it has digits: "1.5e3x" gives "1.5e3", while "1e" gives "1".
    // Both "5." and ".5" are accepted.
    static const QRegularExpression realPattern(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = (real ? realPattern : integerPattern).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

qint64 textToInteger(const QString &text)
{
    const QString digits = leadingNumber(text, false);
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (ok)
        return value;
    // Out of range: saturate in the direction of the sign.
    return digits.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                               : std::numeric_limits<qint64>::max();
}

double textToDouble(const QString &text)
{
    const QString number = leadingNumber(text, true);
    return number.isEmpty() ? 0.0 : number.toDouble();
}

// After an optional sign and any zeros, the next character decides: "007" and "-3" are true, "0",
// "0.5" and "no" are false.
bool textToBool(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?0*([YyTt1-9])"));
    return pattern.match(text).hasMatch();
}

double variantToDouble(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return textToDouble(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    // An absent key arrives here as an invalid variant and reads as 0, as do dates, data, lists
    // and dictionaries.
    default:
        return 0.0;
    }
}

// Drops the fraction toward zero (-2.7 gives -2). The limits are tested first because casting a
// double outside the 64-bit range is undefined in C++.
qint64 doubleToInteger(double d)
{
    if (std::isnan(d))
        return 0;
    // The literal rounds to 2^63 as a double, the first value that no longer fits, hence >= and
    // not >.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// QSaveFile writes a temporary file beside the target and renames it over the target only once
// every byte is written, so a failure never leaves a partial or empty file behind. A small write
// only fills QSaveFile's buffer, and commit() renames the file even when emptying that buffer
// fails (disk full, file-size limit), so the buffer is flushed and checked here first.
bool writeAtomically(const QByteArray &data, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The stores hold the account and its settings: for the owner's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        // Gives up the temporary file, so the target keeps its old content.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Lists the keys only, so stored values do not get into the log lines built from it.
QString describeDictionary(const std::optional<QVariantMap> &dict)
{
    if (!dict)
        return QStringLiteral("(null)");
    // Both places are filled by one arg call, so a key that itself contains "%1" is not expanded.
    return QStringLiteral("{%1 keys: %2}").arg(QString::number(dict->size()), QStringList(dict->keys()).join(QStringLiteral(", ")));
}

} // namespace

std::shared_ptr<QVPropertyList> QVPropertyList::sharedInstanceWithType(QVPropertyListType type)
{
    if (!isKnownType(type)) {
        QVLogError(QStringLiteral("Unknown QVPropertyListType, %1").arg(type));
        return nullptr;
    }
    SharedStores &s = sharedStores();
    // Held while the file loads, so two first callers get the same store. QMutex is not recursive
    // by default: code run from the constructor must not ask for a shared store.
    QMutexLocker lock(&s.mutex);
    std::shared_ptr<QVPropertyList> &slot = s.stores[size_t(type)];
    if (!slot)
        slot = std::make_shared<QVPropertyList>(type);
    // The caller's shared pointer is copied before the lock is released, so a reset on another
    // thread cannot empty the slot in between.
    return slot;
}

// Writes nothing: changes that were not synchronized are lost once the last holder lets go of the
// store.
void QVPropertyList::sharedInstanceReset()
{
    SharedStores &s = sharedStores();
    QMutexLocker lock(&s.mutex);
    for (auto &slot : s.stores)
        slot.reset();
}

// An unknown type has a null file name, which skips loading and leaves the store without a
// dictionary.
QVPropertyList::QVPropertyList(QVPropertyListType type)
    : m_filePath(filePathForType(type))
{
    if (!m_filePath.isNull())
        m_propertyDict = loadPListDataAtPath(m_filePath);
}

QString QVPropertyList::filePathForType(QVPropertyListType type)
{
    switch (type) {
    case QVPropertyListTypeAccount:
        return QStringLiteral("account.xml");
    case QVPropertyListTypeSettings:
        return QStringLiteral("settings.xml");
    case QVPropertyListTypeSyncInfo:
        return QStringLiteral("syncinfo.xml");
    default:
        return {};
    }
}

// Stores keep the bare file name and the directory is looked up at each load and save, so a
// store's file follows the current directory.
QString QVPropertyList::p_plistPath(const QString &fileName)
{
    return QDir::current().filePath(fileName);
}

// Separates the cases by result and error text: a missing file gives an empty dictionary and no
// error, an empty file an empty dictionary with an error, and an unreadable one nullopt with an
// error.
std::optional<QVariantMap> QVPropertyList::readFile(const QString &path, bool *exists, QString *error)
{
    if (exists)
        *exists = QFile::exists(path);
    QFile file(path);
    if (!file.exists())
        return QVariantMap();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return QVariantMap();
    }
    std::optional<QVariantMap> dict = QVPlistMapFromData(data);
    if (!dict && error)
        *error = QStringLiteral("not a property list with a dictionary at its root");
    return dict;
}

// The XML is complete before the target is touched, so a dictionary that cannot be converted
// leaves the file as it was.
bool QVPropertyList::writeFile(const QVariantMap &dict, const QString &path, QString *error)
{
    const std::optional<QByteArray> xml = QVPlistXMLFromMap(dict);
    if (!xml) {
        if (error)
            *error = QStringLiteral("the dictionary cannot be written as a property list");
        return false;
    }
    return writeAtomically(*xml, path, error);
}

// A missing file is the normal first start and is not logged; an empty one gives a warning, an
// unreadable one an error.
std::optional<QVariantMap> QVPropertyList::loadPListDataAtPath(const QString &fileName) const
{
    const QString path = p_plistPath(fileName);
    bool exists = false;
    QString error;
    std::optional<QVariantMap> dict = readFile(path, &exists, &error);
    if (!dict)
        QVLogError(QStringLiteral("plist: %1, format: %2, error:%3").arg(path, QStringLiteral("0"), error));
    else if (exists && !error.isEmpty())
        QVLogWarning(QStringLiteral("plist: %1, %2; the store starts empty").arg(path, error));
    return dict;
}

QVariant QVPropertyList::objectForKey(const QString &key) const
{
    // Only a null key is refused; an empty, non-null key is looked up like any other.
    if (key.isNull()) {
        QVLogAssert(QStringLiteral("key cannot be nil."));
        return {};
    }
    if (!m_propertyDict)
        return {};
    return m_propertyDict->value(key);
}

// Nothing is converted: a stored number 5 gives a null string, not "5".
QString QVPropertyList::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

qint64 QVPropertyList::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return textToInteger(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Values above 2^63-1 wrap to negative: 2^64-1 reads as -1.
        return qint64(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleToInteger(v.toDouble());
    default:
        return 0;
    }
}

quint64 QVPropertyList::unsignedIntegerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Negative reals give 0, unlike negative integers, which wrap in the branches below.
        if (std::isnan(d) || d <= 0)
            return 0;
        return d >= 18446744073709551615.0 ? std::numeric_limits<quint64>::max() : quint64(d);
    }
    case QMetaType::QString: {
        const QString digits = leadingNumber(v.toString(), false);
        bool ok = false;
        const quint64 u = digits.toULongLong(&ok);
        // Text that is no unsigned number takes the signed reading: "-5" becomes 2^64-5, and text
        // without digits becomes 0.
        return ok ? u : quint64(textToInteger(digits));
    }
    default:
        // Signed integers and booleans come through here; a stored -1 gives 2^64-1.
        return quint64(integerForKey(key));
    }
}

float QVPropertyList::floatForKey(const QString &key) const
{
    return float(variantToDouble(objectForKey(key)));
}

double QVPropertyList::doubleForKey(const QString &key) const
{
    return variantToDouble(objectForKey(key));
}

bool QVPropertyList::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    // Text goes first because "Y" or "T" has no leading number and would count as 0 below.
    if (v.typeId() == QMetaType::QString)
        return textToBool(v.toString());
    // The second test is for fractions: 0.5 is cut to 0 as an integer but is still true as a real.
    return integerForKey(key) != 0 || variantToDouble(v) != 0.0;
}

// Text that looks like a date is not parsed.
QVDate QVPropertyList::dateForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() != QMetaType::QDateTime)
        return {};
    return QVDate::fromDateTime(v.toDateTime());
}

void QVPropertyList::setObject(const QVariant &value, const QString &key)
{
    if (key.isNull()) {
        QVLogAssert(QStringLiteral("key cannot be nil."));
        return;
    }
    // Dropped without a log line; callers that need to know ask holdsDictionary().
    if (!m_propertyDict)
        return;
    // Removing instead of storing an invalid variant means that a key set here always has a value.
    if (!value.isValid())
        m_propertyDict->remove(key);
    else
        m_propertyDict->insert(key, value);
}

void QVPropertyList::setString(const QString &value, const QString &key)
{
    // The test is for null, so an empty but non-null text is stored.
    setObject(value.isNull() ? QVariant() : QVariant(value), key);
}

void QVPropertyList::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

void QVPropertyList::setUnsignedInteger(quint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

void QVPropertyList::setFloat(float value, const QString &key)
{
    // Widening does not bring digits back: 0.1f is stored as about 0.100000001.
    setObject(QVariant(double(value)), key);
}

void QVPropertyList::setDouble(double value, const QString &key)
{
    setObject(QVariant(value), key);
}

void QVPropertyList::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void QVPropertyList::setDate(const QVDate &date, const QString &key)
{
    // Stored in UTC, so the moment stays the same whatever the local zone is when it is read.
    setObject(date.isNull() ? QVariant() : QVariant(date.toDateTime().toUTC()), key);
}

void QVPropertyList::removeObjectForKey(const QString &key)
{
    setObject(QVariant(), key);
}

void QVPropertyList::setValue(const QVariant &value, const QString &key)
{
    QVLogAssert(QStringLiteral("Don't call me"));
    if (!value.isValid() || key.isNull()) {
        QVLogAssert(QStringLiteral("value or key can not be nil."));
        return;
    }
    setObject(value, key);
}

QVariant QVPropertyList::valueForKey(const QString &key) const
{
    QVLogAssert(QStringLiteral("Don't call me"));
    return objectForKey(key);
}

bool QVPropertyList::synchronize()
{
    // This refusal keeps a file that could not be read from being overwritten by an ordinary save.
    if (!m_propertyDict) {
        QVLogError(QStringLiteral("plistDict:%1, filePath:%2, error:%3")
                       .arg(describeDictionary(m_propertyDict), m_filePath,
                            QStringLiteral("the store holds no dictionary")));
        return false;
    }
    return saveWithData(*m_propertyDict);
}

bool QVPropertyList::saveWithData(const QVariantMap &dict)
{
    if (m_filePath.isNull()) {
        QVLogError(QStringLiteral("plistDict:%1, filePath:%2, error:%3")
                       .arg(describeDictionary(dict), QStringLiteral("(null)"), QStringLiteral("the store has no file")));
        return false;
    }
    // Converted before the file is opened, so a failure here leaves the old file in place.
    const std::optional<QByteArray> xml = QVPlistXMLFromMap(dict);
    if (!xml) {
        QVLogError(QStringLiteral("plistDict:%1, filePath:%2, error:%3")
                       .arg(describeDictionary(dict), m_filePath,
                            QStringLiteral("the dictionary cannot be written as a property list")));
        return false;
    }
    QString error;
    const bool bRetCode = writeAtomically(*xml, p_plistPath(m_filePath), &error);
    if (!QVLogProcessError(bRetCode)) {
        QVLogError(QStringLiteral("filePath:%1").arg(m_filePath));
        QVLogError(QStringLiteral("cannot write %1: %2").arg(p_plistPath(m_filePath), error));
        return false;
    }
    return true;
}

bool QVPropertyList::clear()
{
    if (m_filePath.isNull())
        return false;
    // The file goes first: if writing fails, memory and file both keep their content.
    if (!writeFile(QVariantMap(), p_plistPath(m_filePath)))
        return false;
    // A store that holds no dictionary stays without one; the store made after the next reset
    // reads the emptied file.
    if (m_propertyDict)
        m_propertyDict->clear();
    return true;
}
