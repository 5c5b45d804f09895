/*
 * Supplies the parts of the task card through one replaceable factory. Callers ask current() for
 * the factory and then call its make methods; unless another is installed, they get views that
 * stay 0 high and ignore their content.
 */
#include "QVTaskCardParts.h"

#include "QVRemindersViewController.h"

namespace {

// Shows nothing and stays 0 high.
class EmptyDetailView final : public QVTaskDetailPart
{
public:
    using QVTaskDetailPart::QVTaskDetailPart;
    // Both delegates are dropped, which is why this view reports no height change.
    void setViewDelegate(QVTaskDetailPartDelegate *, QVItemEditDelegate *) override {}
    void setHideDragging(bool) override {}
    // The width is kept, so only the height goes back to 0.
    void resetTask(const TaskPtr &) override { resize(width(), 0); }
    void refresh() override {}
};

class EmptyCommentView final : public QVTaskCommentPart
{
public:
    using QVTaskCommentPart::QVTaskCommentPart;
    void setViewDelegate(QVTaskCommentPartDelegate *) override {}
    void resetComments(const QList<TaskCommentPtr> &, const TaskPtr &) override { resize(width(), 0); }
    void refresh() override {}
    bool isEditing() const override { return false; }
    void makeToFirstResponder() override {}
};

// Held without ownership: an installed factory must live until another one or nullptr replaces it.
QVTaskCardParts *g_installed = nullptr;

} // namespace

QVTaskDetailPart *QVTaskCardParts::makeDetailView(const QRect &frame, QWidget *parent)
{
    auto *view = new EmptyDetailView(parent);
    view->setGeometry(frame.x(), frame.y(), frame.width(), 0);
    return view;
}

QVTaskCommentPart *QVTaskCardParts::makeCommentView(const QRect &frame, QWidget *parent)
{
    auto *view = new EmptyCommentView(parent);
    view->setGeometry(frame.x(), frame.y(), frame.width(), 0);
    return view;
}

std::unique_ptr<QVTaskRemindersList> QVTaskCardParts::makeRemindersList()
{
    return std::make_unique<QVRemindersViewController>();
}

void QVTaskCardParts::install(QVTaskCardParts *parts)
{
    g_installed = parts;
}

QVTaskCardParts &QVTaskCardParts::current()
{
    // Made on the first call and kept as the fallback whenever nothing is installed.
    static QVTaskCardParts defaults;
    return g_installed ? *g_installed : defaults;
}
