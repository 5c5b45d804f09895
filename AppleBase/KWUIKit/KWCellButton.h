#pragma once

#include "KWButtonCell.h"

#include <QAbstractButton>

#include <memory>

// A button drawn by its cell: before each drawing it hands the cell its state (pressed, enabled,
// on or off). A switch-type cell makes the button checkable.
class KWCellButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit KWCellButton(QWidget *parent = nullptr, std::unique_ptr<KWButtonCell> cell = nullptr);
    ~KWCellButton() override;

    KWButtonCell *cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<KWButtonCell> cell);
    void setButtonType(quint64 type);

    // The title with its attributes (the cell's attributed title); also the button's text.
    void setAttributedTitle(const QString &title, const KWTextAttributes &attributes);
    void setAttributedAlternateTitle(const QString &title, const KWTextAttributes &attributes);
    void setButtonImage(const QPixmap &image);
    void setAlternateImage(const QPixmap &image);

    // The cell as it would draw now.
    void syncCell() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<KWButtonCell> m_cell;
};
