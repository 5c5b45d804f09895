#pragma once

#include <QWidget>

// The backdrop of a task list on the project and goal pages: a faint, dashed, rounded frame with
// a light edge one point under it.
class QVTaskListBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit QVTaskListBackgroundView(const QRect &frame, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
