/*
 * Keeps the provider in one process-wide atomic pointer.
 */
#include "QVEntityLookups.h"

#include <atomic>

namespace {
std::atomic<QVEntityLookups::Provider> s_provider{nullptr};
}

std::shared_ptr<const QVEntityLookups> QVEntityLookups::current()
{
    // Loaded once, so the null test and the call use the same pointer.
    const Provider provider = s_provider.load();
    return provider ? provider() : nullptr;
}

void QVEntityLookups::setProvider(Provider provider)
{
    s_provider.store(provider);
}
