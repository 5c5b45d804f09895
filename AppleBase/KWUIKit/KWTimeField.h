#pragma once

#include <QTimeEdit>

// A time typed section by section, as QTimeEdit takes it, also over a selection that spans more
// than one section (the whole field after Ctrl+A, or a drag across the separator): a printable key
// typed there starts at the first section the selection touches, so that "02:05" typed over
// "03:00" gives 02:05. QTimeEdit itself would refuse the digits, whose text alone is no time,
// and keep the old hour. A selection inside one section is left to QTimeEdit.
class KWTimeField : public QTimeEdit
{
    Q_OBJECT
public:
    explicit KWTimeField(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Narrows a selection across sections to the first section it touches.
    void selectFirstSelectedSection();
};
