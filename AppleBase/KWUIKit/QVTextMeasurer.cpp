/*
 * Measures attributed text with the real fonts: widths from the attributes, heights by laying the
 * text out in a temporary document. fillDocument prepares that document and can prepare a shown
 * one the same way.
 */
#include "QVTextMeasurer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

qreal QVFontTextMeasurer::width(const QString &text, const KWTextAttributes &attributes) const
{
    return attributes.size(text).width();
}

const QVFontTextMeasurer &QVFontTextMeasurer::shared()
{
    static const QVFontTextMeasurer measurer;
    return measurer;
}

qreal QVTextMeasurer::height(const QString &text, const KWTextAttributes &attributes, qreal width) const
{
    QTextDocument document;
    fillDocument(&document, text, attributes);
    document.setTextWidth(width);
    return document.documentLayout()->documentSize().height();
}

void QVTextMeasurer::fillDocument(QTextDocument *document, const QString &text, const KWTextAttributes &attributes)
{
    document->clear();
    document->setDocumentMargin(0);
    document->setDefaultFont(attributes.fontOr(QGuiApplication::font()));
    QTextCursor cursor(document);
    const QTextCharFormat characters = attributes.charFormat();
    // The formats are set on the empty first block before the text goes in, because the paragraphs
    // that insertText starts at line breaks take over the current block's format.
    cursor.setBlockFormat(attributes.blockFormat());
    cursor.setBlockCharFormat(characters);
    cursor.insertText(text, characters);
}
