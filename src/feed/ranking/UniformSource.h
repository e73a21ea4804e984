#pragma once

#include <QtGlobal>

#include <functional>

// A source of numbers drawn uniformly from [0, 1). The app draws from the system generator; tests
// and benchmarks give a seeded one so that a ranking can be checked against known orders.
using UniformSource = std::function<double()>;

UniformSource systemUniformSource();
// A fixed sequence for `seed` (a 64-bit Mersenne Twister), the same on every machine.
UniformSource seededUniformSource(quint64 seed);
