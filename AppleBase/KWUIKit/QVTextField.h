#pragma once

#include "KWFirstResponderTextField.h"
#include "KWTextFieldCell.h"

#include <QColor>

// A KWFirstResponderTextField with its own rounded background and border, each with a colour for
// while it is being edited and one for otherwise. The text sits in the rectangle of its cell.
class QVTextField : public KWFirstResponderTextField
{
    Q_OBJECT
public:
    explicit QVTextField(QWidget *parent = nullptr);

    KWTextFieldCell &cell() { return m_cell; }
    // Applies the cell's offsets to the text area.
    void updateTextRect();

    bool isBordered() const { return m_diBordered; }
    void setBordered(bool flag);
    float borderRadius() const { return m_borderRadius; }
    void setBorderRadius(float radius) { m_borderRadius = radius; update(); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; update(); }
    QColor borderhighlightColor() const { return m_borderhighlightColor; }
    void setBorderhighlightColor(const QColor &color) { m_borderhighlightColor = color; update(); }
    QColor selectedBackgroundColor() const { return m_selectedBackgroundColor; }
    void setSelectedBackgroundColor(const QColor &color) { m_selectedBackgroundColor = color; update(); }
    // The background while not being edited.
    QColor backgroundColor() const { return m_diBackgroundColor; }
    void setBackgroundColor(const QColor &color);

    // The fill and the border drawn in the present state.
    QColor currentFillColor() const;
    QColor currentBorderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KWTextFieldCell m_cell;
    bool m_diBordered = true;
    float m_borderRadius = 0;
    QColor m_borderColor;
    QColor m_borderhighlightColor;
    QColor m_selectedBackgroundColor;
    QColor m_diBackgroundColor;
};
