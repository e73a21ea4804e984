#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// QUILLMERE_FUZZ_TARGET(name) { ... } defines a target's entry, which sees the input as `data` and
// `size`. Under libFuzzer each target is a program of its own and the entry is LLVMFuzzerTestOneInput;
// in the ordinary build every target shares one program (CorpusDriver.cpp), which runs the target its
// first argument names, so the targets compile and link once, not once each.
#ifdef QUILLMERE_FUZZ_CORPUS
using FuzzEntry = int (*)(const std::uint8_t *data, std::size_t size);
bool registerFuzzTarget(const char *name, FuzzEntry entry);

#define QUILLMERE_FUZZ_TARGET(name)                                                                                    \
    static int fuzzEntry_##name(const std::uint8_t *data, std::size_t size);                                           \
    [[maybe_unused]] static const bool fuzzRegistered_##name = registerFuzzTarget(#name, fuzzEntry_##name);           \
    static int fuzzEntry_##name(const std::uint8_t *data, std::size_t size)
#else
#define QUILLMERE_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
#endif

// The fuzzer's bytes as Qt sees them.
inline QByteArray fuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString fuzzText(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A property of the parser that the input broke: reported and stopped, as a sanitizer would.
#define FUZZ_EXPECT(condition)                                                                                         \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #condition);                             \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
