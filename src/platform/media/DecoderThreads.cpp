#include "DecoderThreads.h"

#include <QByteArray>

#include <dlfcn.h>
#include <link.h>

#include <atomic>

namespace DecoderThreads {

void *utilityFunction(const char *name)
{
    // Its file name carries its interface version.
    QByteArray library;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const QByteArray path(info->dlpi_name);
            if (!path.mid(path.lastIndexOf('/') + 1).startsWith("libavutil.so"))
                return 0;
            *static_cast<QByteArray *>(found) = path;
            return 1;
        },
        &library);
    // Only a library loaded already is opened: this adds none to the process. The library stays
    // loaded after the handle is closed, held by those that loaded it.
    void *handle = library.isEmpty() ? nullptr : dlopen(library.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void *function = dlsym(handle, name);
    dlclose(handle);
    return function;
}

bool limit()
{
    static std::atomic<bool> limited = false;
    if (limited.load())
        return true;
    using ForceCount = void (*)(int);
    const auto force = reinterpret_cast<ForceCount>(utilityFunction("av_cpu_force_count"));
    if (!force)
        return false;
    force(countedProcessors);
    limited = true;
    return true;
}

} // namespace DecoderThreads
