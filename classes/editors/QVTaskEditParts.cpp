/*
 * Supplies the task edit window's replaceable parts, from the installed factory or else from a
 * built-in default.
 */
#include "QVTaskEditParts.h"

#include "QVCustomDatePicker.h"
#include "QVPriorityPickerViewController.h"
#include "QVRepeatModeViewController.h"

namespace {

QVTaskEditParts *g_installed = nullptr;

} // namespace

QVClickDateControl *QVTaskEditParts::makeDateControl(QWidget *parent)
{
    return new QVCustomDatePicker(parent);
}

std::unique_ptr<QVPriorityPicker> QVTaskEditParts::makePriorityPicker()
{
    return std::make_unique<QVPriorityPickerViewController>();
}

std::unique_ptr<QVRepeatPicker> QVTaskEditParts::makeRepeatPicker()
{
    return std::make_unique<QVRepeatModeViewController>();
}

void QVTaskEditParts::install(QVTaskEditParts *parts)
{
    g_installed = parts;
}

QVTaskEditParts &QVTaskEditParts::current()
{
    // Built on the first call that reaches it and kept until the program ends; the installed
    // pointer is checked at each call, so a change takes effect at once.
    static QVTaskEditParts defaults;
    return g_installed ? *g_installed : defaults;
}
