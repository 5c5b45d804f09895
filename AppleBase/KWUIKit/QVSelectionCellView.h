#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

// A cell of the pickers' lists with a check-mark image; the picker lays it out and shows or
// hides the mark.
class QVSelectionCellView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    QLabel *selectImage() const { return m_selectImage; }
    void setSelectImage(QLabel *image) { m_selectImage = image; }

private:
    QPointer<QLabel> m_selectImage;
};
