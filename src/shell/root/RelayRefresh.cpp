#include "RelayRefresh.h"

#include "Platform.h"

namespace {

struct InstalledRelayRefresh
{
    RelayRefresh::Refresh refresh;
};

} // namespace

void RelayRefresh::install(Refresh refresh)
{
    Platform::current().shared<InstalledRelayRefresh>().refresh = std::move(refresh);
}

QCoro::Task<> RelayRefresh::run()
{
    // A copy: the refresh may be replaced while it runs.
    const Refresh refresh = Platform::current().shared<InstalledRelayRefresh>().refresh;
    if (refresh)
        co_await refresh();
}
