#pragma once

#include <QFont>
#include <QRectF>

// The text rectangle of the kit's single-line fields: centred vertically on one line of the
// font, with a left offset and a blank tail kept free at the right end.
class KWTextFieldCell
{
public:
    double xOffset() const { return m_xOffset; }
    void setTextOffset(double offset) { m_xOffset = offset; }
    double tailBlankWith() const { return m_tailBlankWith; }
    void setTextTailBlankWidth(double width) { m_tailBlankWith = width; }

    // The rectangle the text is drawn, edited and selected in, for a cell frame.
    QRectF adjustedFrameToVerticallyCenterText(const QRectF &frame, const QFont &font) const;

private:
    double m_xOffset = 0;
    double m_tailBlankWith = 0;
};
