#pragma once

#include <QColor>
#include <QWidget>

// The background of one row of the trigger list: its stripe colour, the divider after the number
// column, and the selection (not while the row's text is edited, and only for a row whose
// trigger has text). Presses and double-clicks go to the list.
class QVGuideRowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 24;

    QVGuideRowView(int row, QWidget *parent = nullptr);

    int row() const { return m_row; }
    QColor rowColor() const { return m_rowColor; }
    QColor selectedColor() const { return m_selectedColor; }
    bool drawSelectionBackground() const { return m_drawSelectionBackground; }
    void setDrawSelectionBackground(bool draw);
    bool inEditing() const { return m_inEditing; }
    void setInEditing(bool editing);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void pressed(int row);
    void doubleClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_row;
    QColor m_rowColor;
    QColor m_selectedColor;
    bool m_drawSelectionBackground = false;
    bool m_inEditing = false;
    bool m_selected = false;
};
