/*
 * Stores styled text as one string plus a list of spans that may overlap, and resolves the
 * overlaps only on reading. New spans go to the end of the list, so list order is precedence.
 * toHtml() runs through applyTo() to insertInto(), which asks formatAt() for each run's format.
 */
#include "QVAttributedString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

QVAttributedString::QVAttributedString(const QString &text)
    : m_text(text)
{
}

QVAttributedString::QVAttributedString(const QString &text, const QTextCharFormat &format)
    : m_text(text)
{
    addAttributes(format, 0, length());
}

void QVAttributedString::addAttributes(const QTextCharFormat &format, int start, int length)
{
    const qint64 begin = std::max<qint64>(0, start);
    // The sum is made in 64 bits so that a large length cannot overflow int. In a text of 5, start
    // -2 with length 4 gives [0, 2).
    const qint64 end = std::min<qint64>(this->length(), qint64(start) + length);
    if (end <= begin || format.properties().isEmpty())
        return;
    m_spans.append(Span{int(begin), int(end - begin), format});
}

void QVAttributedString::append(const QString &text, const QTextCharFormat &format)
{
    const int offset = length();
    m_text += text;
    addAttributes(format, offset, int(text.size()));
}

void QVAttributedString::append(const QVAttributedString &other)
{
    // Taken before the text grows, since the other text's spans count from its own start.
    const int offset = length();
    m_text += other.m_text;
    for (const Span &span : other.m_spans)
        m_spans.append(Span{span.start + offset, span.length, span.format});
}

QTextCharFormat QVAttributedString::formatAt(int position) const
{
    QTextCharFormat merged;
    for (const Span &span : m_spans) {
        if (position >= span.start && position < span.start + span.length)
            merged.merge(span.format);
    }
    return merged;
}

void QVAttributedString::insertInto(QTextCursor &cursor) const
{
    // Cut the text into runs at every span boundary; each run has one merged format.
    QList<int> cuts{0, length()};
    for (const Span &span : m_spans) {
        cuts.append(span.start);
        cuts.append(span.start + span.length);
    }
    // Spans [0, 4) and [2, 6) over 8 characters leave 0, 2, 4, 6, 8, so four runs. No span begins
    // or ends inside a run, so the format at its first character holds for all of it.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // Read before the first insertion: afterwards the cursor would report the inserted run's
    // format, which would leak into the next run.
    const QTextCharFormat base = cursor.charFormat();
    const int first = cursor.position();
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        QTextCharFormat format = base;
        format.merge(formatAt(cuts[i]));
        cursor.insertText(m_text.mid(cuts[i], cuts[i + 1] - cuts[i]), format);
    }

    if (m_paragraphFormat) {
        // A second cursor makes the selection, so the caller's stays after the inserted text.
        QTextCursor blocks(cursor);
        blocks.setPosition(first);
        blocks.setPosition(cursor.position(), QTextCursor::KeepAnchor);
        blocks.mergeBlockFormat(*m_paragraphFormat);
    }
}

void QVAttributedString::applyTo(QTextDocument *document) const
{
    if (document == nullptr)
        return;
    document->clear();
    QTextCursor cursor(document);
    insertInto(cursor);
}

QString QVAttributedString::toHtml() const
{
    QTextDocument document;
    applyTo(&document);
    // A block kept on one line is written as <pre>, which the reading label shows in a
    // fixed-pitch font wherever a run keeps the default family. The labels do not wrap their
    // text anyway: the flag is dropped from what they read.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.nonBreakableLines())
            continue;
        format.setNonBreakableLines(false);
        QTextCursor(block).setBlockFormat(format);
    }
    return document.toHtml();
}
