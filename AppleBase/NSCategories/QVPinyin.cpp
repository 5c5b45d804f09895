/*
 * Turns Han characters in a text into toneless pinyin and builds sort keys from the result. A
 * comparison makes a sort text for each side, which first converts the text code point by code
 * point and then folds width and case. Han characters go through one process-wide cache in front
 * of an ICU transliterator; other characters are copied. The cache and the transliterator share
 * one mutex, so callers on several threads take turns.
 */
#include "QVPinyin.h"

#include "QVLog.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

namespace {

// The Han-Latin transliterator, made once, and the readings it gave, one per character.
class PinyinReadings
{
public:
    static PinyinReadings &shared()
    {
        static PinyinReadings readings;
        return readings;
    }

    // The toneless lower-case reading of one Han character; the character itself when the
    // transliterator gives nothing usable.
    QString reading(char32_t character)
    {
        // The lock spans the lookup, the ICU call and the insert, because both the hash and the
        // transliterator are shared by all callers.
        QMutexLocker locker(&m_mutex);
        const auto found = m_readings.constFind(character);
        if (found != m_readings.cend())
            return *found;
        const QString text = QString::fromUcs4(&character, 1);
        QString result = text;
        if (m_transliterator) {
            icu::UnicodeString unicode = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32 *>(&character), 1);
            m_transliterator->transliterate(unicode);
            const QString latin = QString::fromUtf16(reinterpret_cast<const char16_t *>(unicode.getBuffer()),
                                                     unicode.length())
                                      .normalized(QString::NormalizationForm_D);
            QString plain;
            for (qsizetype i = 0; i < latin.size(); ++i) {
                const QChar c = latin.at(i);
                // Decomposed, "lǜ" is l, u, U+0308 and a grave accent. The diaeresis turns the u
                // already copied into v, giving "lv". This test has to come before the next one,
                // which would drop U+0308 as a non-spacing mark and leave "lu".
                if (c == QChar(0x0308) && !plain.isEmpty() && plain.back().toLower() == QLatin1Char('u')) {
                    plain.back() = QLatin1Char('v');
                    continue;
                }
                if (c.category() == QChar::Mark_NonSpacing || c.isSpace())
                    continue;
                plain += c;
            }
            if (!plain.isEmpty() && plain != text)
                result = plain.toLower();
        }
        // A character without a reading is stored as itself, so the transliterator is not asked
        // for it again.
        m_readings.insert(character, result);
        return result;
    }

private:
    PinyinReadings()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator.reset(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            QVLogError(QStringLiteral("cannot create the Han-Latin transliterator: %1")
                           .arg(QString::fromUtf8(u_errorName(status))));
            m_transliterator.reset();
        }
    }

    QMutex m_mutex;
    std::unique_ptr<icu::Transliterator> m_transliterator;
    QHash<char32_t, QString> m_readings;
};

bool isHan(char32_t character)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(character), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// Full-width forms (U+FF01 to U+FF5E, and the ideographic space) as their half-width letters,
// then the case folded.
QString foldWidthAndCase(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // The two blocks lie 0xFEE0 apart: U+FF21 becomes U+0041, "A", which the case folding
        // below turns into "a".
        if (code >= 0xFF01 && code <= 0xFF5E)
            folded += QChar(char16_t(code - 0xFEE0));
        else if (code == 0x3000)
            folded += QLatin1Char(' ');
        else
            folded += c;
    }
    return folded.toCaseFolded();
}

} // namespace

QString QVPinyinString(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Going by UTF-32 keeps a Han character outside the basic plane in one piece; by QChar it
    // would arrive as two surrogates.
    for (const char32_t character : text.toUcs4()) {
        if (isHan(character))
            result += PinyinReadings::shared().reading(character);
        else
            result += QString::fromUcs4(&character, 1);
    }
    return result;
}

QString QVPinyinSortText(const QString &text)
{
    return foldWidthAndCase(QVPinyinString(text));
}

int QVComparePinyin(const QString &first, const QString &second)
{
    const int order = QVPinyinSortText(first).compare(QVPinyinSortText(second));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
