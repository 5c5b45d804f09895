/*
 * Owns the process-wide login item in one slot; instance() puts the null item there whenever it is
 * empty.
 */
#include "QVLoginItem.h"

namespace {
std::unique_ptr<QVLoginItem> &current()
{
    static std::unique_ptr<QVLoginItem> item;
    return item;
}
} // namespace

QVLoginItem &QVLoginItem::instance()
{
    if (!current())
        current() = std::make_unique<QVLoginItemNull>();
    return *current();
}

void QVLoginItem::setInstance(std::unique_ptr<QVLoginItem> item)
{
    current() = std::move(item);
}
