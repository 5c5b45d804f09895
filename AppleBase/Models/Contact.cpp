/*
 * Converts contacts to and from their wire form, finds them in lists and puts names in pinyin
 * order. All ordering goes through one shared PinyinComparer, which turns Chinese characters into
 * Latin letters and then collates. It offers two routes, compare for a single pair and sortKey for
 * whole lists. Both have to transcribe and collate in the same way, or a sorted list would
 * disagree with compareByDisplayName.
 */
#include "Contact.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// This constructor copies the UTF-16 units, so the result can be changed in place without touching
// the QString.
icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// The Han-Latin transcription and the collator that compares the transcriptions, made once. The
// collator works at secondary strength: letters first, accents (pinyin tone marks) second; case
// and character width, both tertiary differences, are ignored.
class PinyinComparer
{
public:
    static PinyinComparer &shared()
    {
        static PinyinComparer comparer;
        return comparer;
    }

    // For example, "李" becomes "lǐ" and "王" becomes "wáng"; l comes before w, so comparing them
    // gives -1. "Wang" and "王" have the same letters, and the tone mark alone puts "王" second.
    int compare(const QString &a, const QString &b)
    {
        // The lock covers transcription and collation together, since all callers share the same
        // two ICU objects; callers on different threads therefore wait for each other.
        QMutexLocker locker(&m_mutex);
        icu::UnicodeString left = toUnicode(a);
        icu::UnicodeString right = toUnicode(b);
        if (m_transliterator) {
            m_transliterator->transliterate(left);
            m_transliterator->transliterate(right);
        }
        // Without a collator, or when it fails, the transcriptions are compared by code unit, the
        // same order that the fallback in sortKey encodes.
        if (!m_collator)
            return left.compare(right);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = m_collator->compare(left, right, status);
        if (U_FAILURE(status))
            return left.compare(right);
        return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    }

    // The collation key of the transcription; without a collator, the transcription's UTF-16
    // code units big-endian, whose byte order is their code-unit order.
    QByteArray sortKey(const QString &text)
    {
        QMutexLocker locker(&m_mutex);
        icu::UnicodeString unicode = toUnicode(text);
        if (m_transliterator)
            m_transliterator->transliterate(unicode);
        if (m_collator) {
            // A first guess at the size: a transcription of 5 units gets 5 * 4 + 16 = 36 bytes.
            QByteArray key(qsizetype(unicode.length()) * 4 + 16, Qt::Uninitialized);
            int32_t length = m_collator->getSortKey(unicode, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
            // getSortKey returns the length it needs even when the buffer is too short, so one
            // retry at exactly that size is enough.
            if (length > key.size()) {
                key.resize(length);
                length = m_collator->getSortKey(unicode, reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
            }
            if (length > 0) {
                // Cuts off the unused tail. Its bytes are uninitialized and would otherwise take
                // part in comparisons, making equal texts differ at random. A length of 0 means
                // ICU failed, and the code units below are used instead.
                key.resize(length);
                return key;
            }
        }
        QByteArray units;
        units.reserve(qsizetype(unicode.length()) * 2);
        for (int32_t i = 0; i < unicode.length(); ++i) {
            const char16_t unit = unicode.charAt(i);
            // The high byte goes first: U+00FF gives 00 FF and U+0100 gives 01 00, so comparing
            // bytes keeps their order. Low byte first would compare FF 00 with 00 01 and reverse
            // it.
            units.append(char(unit >> 8)).append(char(unit & 0xff));
        }
        return units;
    }

private:
    // Neither failure here is fatal. Without the transliterator texts are collated untranscribed,
    // and without the collator code units decide; compare and sortKey test both pointers for this.
    PinyinComparer()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            QVLogError(QStringLiteral("cannot create the Han-Latin transliterator: %1")
                           .arg(QString::fromUtf8(u_errorName(status))));
            m_transliterator.reset();
        }
        // ICU functions do nothing when handed a status that already holds a failure, so without
        // this reset a missing transliterator would cost the collator as well.
        status = U_ZERO_ERROR;
        m_collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            QVLogError(QStringLiteral("cannot create the root collator: %1").arg(QString::fromUtf8(u_errorName(status))));
            m_collator.reset();
            // Leaves before setStrength, which would be called on a null pointer.
            return;
        }
        m_collator->setStrength(icu::Collator::SECONDARY);
    }

    // Held by compare and sortKey for their whole run; after construction the two ICU objects are
    // used only under it.
    QMutex m_mutex;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    std::unique_ptr<icu::Collator> m_collator;
};

// The first contact whose field equals the text; null for an empty text.
ContactPtr findFirst(const QList<ContactPtr> &contacts, QString (Contact::*field)() const, const QString &text)
{
    // Without this test an empty text would match the first contact whose field is empty too.
    if (isEmptyString(text))
        return {};
    for (const ContactPtr &contact : contacts) {
        if (contact && ((*contact).*field)() == text)
            return contact;
    }
    return {};
}

// The one source of the text to order by, used by both compareByDisplayName and
// sortedByDisplayName so that they agree.
QString displayName(const Contact &contact)
{
    return isEmptyString(contact.name()) ? contact.email() : contact.name();
}

} // namespace

bool Contact::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_name = stringForKey(dict, "name");
    m_email = stringForKey(dict, "email");
    m_notes = stringForKey(dict, "notes");
    m_phone = stringForKey(dict, "phone");
    m_status = stringForKey(dict, "status");
    m_userId = stringForKey(dict, "user_id");
    m_avatarId = stringForKey(dict, "avatar_id");
    m_groupBy = stringForKey(dict, "group_by");
    m_birthday = dateForKeyInMilliSeconds(dict, "birthday");
    return true;
}

json Contact::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "name", m_name);
    setUnCheckedObject(dict, "email", m_email);
    setUnCheckedObject(dict, "notes", m_notes);
    setUnCheckedObject(dict, "phone", m_phone);
    setUnCheckedObject(dict, "status", m_status);
    setUnCheckedObject(dict, "user_id", m_userId);
    setUnCheckedObject(dict, "avatar_id", m_avatarId);
    setUnCheckedObject(dict, "group_by", m_groupBy);
    setDateInMilliSeconds(dict, "birthday", m_birthday);
    return dict;
}

QString Contact::description() const
{
    return jsonText(toDictionary());
}

bool Contact::isApproved() const
{
    // An exact match: a waiting, missing or unknown status counts as not approved.
    return m_status == QVStrContactStatusPassed;
}

QString Contact::representedName() const
{
    if (isEmptyString(m_email)) {
        QVLogAssert(QStringLiteral("Contact should has email"));
        return QString();
    }
    if (isEmptyString(m_name))
        return m_email;
    // AssignmentItem::itemsFromContactStrings takes the e-mail back out of this form by its
    // parentheses, so the two must change together. The single arg() call also leaves a "%2"
    // inside a name alone.
    return QStringLiteral("%1 (%2)").arg(m_name, m_email);
}

ContactPtr Contact::findContactByEmail(const QString &email, const QList<ContactPtr> &contacts)
{
    return findFirst(contacts, &Contact::email, email);
}

ContactPtr Contact::findContactByUserId(const QString &userId, const QList<ContactPtr> &contacts)
{
    return findFirst(contacts, &Contact::userId, userId);
}

int Contact::compareAsPinyin(const QString &a, const QString &b)
{
    return PinyinComparer::shared().compare(a, b);
}

int Contact::compareByDisplayName(const Contact &a, const Contact &b)
{
    return compareAsPinyin(displayName(a), displayName(b));
}

QByteArray Contact::pinyinSortKey(const QString &text)
{
    return PinyinComparer::shared().sortKey(text);
}

QList<ContactPtr> Contact::sortedByDisplayName(QList<ContactPtr> contacts)
{
    return sortedAsPinyin(std::move(contacts), [](const Contact &contact) { return displayName(contact); });
}
