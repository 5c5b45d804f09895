/*
 * Turns a UTF-8 text file into trimmed, non-blank lines and back. read() fetches a bounded number
 * of bytes and leaves the content checks to parse(), which stops at the first failure and then
 * returns no lines. write() gets its bytes from text().
 */
#include "QVGuideThemesFile.h"

#include "QVLog.h"
#include "QVStringHelpers.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace QVGuideThemesFile {

Lines read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QVLogError(QStringLiteral("Error opening file at %1\n%2").arg(path, file.errorString()));
        return {Refusal::Unreadable, {}};
    }
    // The extra byte makes the limit testable: 102,400 bytes pass in parse(), 102,401 are refused.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        QVLogError(QStringLiteral("Error opening file at %1\n%2").arg(path, file.errorString()));
        return {Refusal::Unreadable, {}};
    }
    return parse(bytes);
}

Lines parse(const QByteArray &bytes)
{
    if (bytes.size() > maximumBytes)
        return {Refusal::TooLarge, {}};
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = decoder.decode(bytes);
    if (decoder.hasError())
        return {Refusal::NotUtf8, {}};
    Lines result;
    for (const QString &line : whole.split(QLatin1Char('\n'))) {
        const QString trimmed = stringByTrimWhiteSpaceAndNewLine(line);
        if (trimmed.size() > maximumLineLength)
            return {Refusal::LineTooLong, {}};
        if (!trimmed.isEmpty())
            result.lines << trimmed;
    }
    return result;
}

QByteArray text(const QStringList &contents)
{
    QString whole;
    for (const QString &content : contents)
        whole += content + QLatin1Char('\n');
    return stringByTrimWhiteSpaceAndNewLine(whole).toUtf8();
}

bool write(const QString &path, const QStringList &contents)
{
    QSaveFile file(path);
    const QByteArray bytes = text(contents);
    // A short write counts as failure; without commit() the old file stays in place.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    QVLogError(QStringLiteral("Error writing file at %1\n%2").arg(path, file.errorString()));
    return false;
}

QString cut(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    int end = length;
    // With length 50 and a high surrogate as unit 50, the result has 49 units.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace QVGuideThemesFile
