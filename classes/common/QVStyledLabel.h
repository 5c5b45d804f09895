#pragma once

#include "KWTextAttributes.h"

#include <QUrl>
#include <QWidget>

// One line of plain text drawn in a style, never edited or selected, without border or
// background. A range of it may be a link in its own style: a click on it emits linkActivated
// with the address; the label opens nothing itself.
class QVStyledLabel : public QWidget
{
    Q_OBJECT
public:
    explicit QVStyledLabel(QWidget *parent = nullptr);

    void setText(const QString &text, const KWTextAttributes &attributes);
    QString text() const { return m_text; }
    KWTextAttributes attributes() const { return m_attributes; }
    // The range [start, start + length) drawn in `attributes` and linking to `url`; an invalid
    // url or an empty range removes the link.
    void setLink(int start, int length, const QUrl &url, const KWTextAttributes &attributes);
    QUrl link() const { return m_linkUrl; }
    // Where the link is drawn, in the label (empty without a link).
    QRect linkRect() const;

    // The size of the text on one line.
    QSizeF textSize() const;
    // As wide and high as the text (rounded up), plus `extraWidth`.
    void sizeToFit(int extraWidth = 0);

Q_SIGNALS:
    void linkActivated(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
    KWTextAttributes m_attributes;
    int m_linkStart = 0;
    int m_linkLength = 0;
    QUrl m_linkUrl;
    KWTextAttributes m_linkAttributes;
};
