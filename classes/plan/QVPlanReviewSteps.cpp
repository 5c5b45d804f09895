/*
 * Keeps one page maker per step in a table and marks each page it makes with its step, as a
 * dynamic property that stepOf() reads back later.
 */
#include "QVPlanReviewSteps.h"

#include <QVariant>
#include <QWidget>

#include <array>

namespace {

const char *const kStepProperty = "qvPlanReviewStep";

std::array<QVPlanReviewSteps::Maker, 3> &makers()
{
    // Built on first use, so a maker can be installed even during static initialisation. Its size
    // must cover every Step value, as the step is the index.
    static std::array<QVPlanReviewSteps::Maker, 3> table;
    return table;
}

} // namespace

void QVPlanReviewSteps::setMaker(Step step, Maker maker)
{
    makers()[static_cast<size_t>(step)] = std::move(maker);
}

bool QVPlanReviewSteps::hasMaker(Step step)
{
    return static_cast<bool>(makers()[static_cast<size_t>(step)]);
}

KWViewControllerPtr QVPlanReviewSteps::make(Step step, const Args &args)
{
    KWViewControllerPtr page;
    if (const Maker &maker = makers()[static_cast<size_t>(step)])
        page = maker(args);
    if (!page) {
        page = std::make_shared<KWViewController>();
        page->view()->setGeometry(args.frame);
    }
    page->setProperty(kStepProperty, static_cast<int>(step));
    return page;
}

std::optional<QVPlanReviewSteps::Step> QVPlanReviewSteps::stepOf(const KWViewController *page)
{
    const QVariant value = page ? page->property(kStepProperty) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    return static_cast<Step>(value.toInt());
}
