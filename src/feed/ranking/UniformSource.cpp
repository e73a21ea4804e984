#include "UniformSource.h"

#include <QRandomGenerator>

#include <memory>
#include <random>

UniformSource systemUniformSource()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

UniformSource seededUniformSource(quint64 seed)
{
    auto engine = std::make_shared<std::mt19937_64>(seed);
    // The top 53 bits as a fraction: exact, and unlike the standard distributions the same in every
    // library.
    return [engine] { return static_cast<double>((*engine)() >> 11) * 0x1.0p-53; };
}
