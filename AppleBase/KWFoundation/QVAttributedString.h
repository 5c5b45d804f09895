#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <optional>

class QTextCursor;
class QTextDocument;

// A text with character formats over ranges of it (font, colour, underline, …) and an optional
// paragraph format for the whole text (alignment, line spacing). Spans may overlap: where they
// do, a later span's properties win over an earlier one's, the others add up. Views show it by
// inserting it into a QTextDocument (labels through toHtml()).
class QVAttributedString
{
public:
    struct Span
    {
        int start = 0;
        int length = 0;
        QTextCharFormat format;

        bool operator==(const Span &other) const = default;
    };

    QVAttributedString() = default;
    explicit QVAttributedString(const QString &text);
    // The text carrying `format` over its whole length.
    QVAttributedString(const QString &text, const QTextCharFormat &format);

    const QString &text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QList<Span> &spans() const { return m_spans; }

    // Adds `format` over [start, start + length), clipped to the text; nothing for an empty range
    // or a format without properties.
    void addAttributes(const QTextCharFormat &format, int start, int length);
    // Appends text, carrying `format` over the appended part only.
    void append(const QString &text, const QTextCharFormat &format = QTextCharFormat());
    // Appends another styled text; its spans move along, its paragraph format is not taken over.
    void append(const QVAttributedString &other);

    const std::optional<QTextBlockFormat> &paragraphFormat() const { return m_paragraphFormat; }
    void setParagraphFormat(const std::optional<QTextBlockFormat> &format) { m_paragraphFormat = format; }

    // The merged character format of the spans covering `position` (empty outside every span).
    QTextCharFormat formatAt(int position) const;

    // Inserts the text at the cursor, each run merged over the cursor's character format; the
    // paragraph format, when set, is merged into every block the text touches.
    void insertInto(QTextCursor &cursor) const;
    // Replaces the document's contents with this text.
    void applyTo(QTextDocument *document) const;
    // The text as an HTML fragment, for rich-text labels.
    QString toHtml() const;

    bool operator==(const QVAttributedString &other) const = default;

private:
    QString m_text;
    QList<Span> m_spans;
    std::optional<QTextBlockFormat> m_paragraphFormat;
};
