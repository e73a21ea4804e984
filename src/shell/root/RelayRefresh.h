#pragma once

#include <qcorotask.h>

#include <functional>

// The offline relay's refresh as the root view calls it: it brings the relay in line with the
// signed-in rider, the remote switch and the rider's record, and never fails. The relay installs
// its refresh here when it starts; until then (and in tests that do not care) running it does
// nothing. Kept per platform, so every test starts without one.
namespace RelayRefresh {

using Refresh = std::function<QCoro::Task<>()>;

void install(Refresh refresh);
QCoro::Task<> run();

} // namespace RelayRefresh
