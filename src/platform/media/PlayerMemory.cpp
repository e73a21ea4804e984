#include "PlayerMemory.h"

#include <QList>

// Defines __GLIBC__ where the C library is glibc.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/auxv.h>
#endif

namespace PlayerMemory {

namespace {

constexpr char hugePagesSetting[] = "glibc.malloc.hugetlb";

#ifdef __GLIBC__
// The kernel's setting for transparent huge pages; empty where it has none.
QByteArray hugePageMode()
{
    const int file = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    char text[128];
    const ssize_t length = read(file, text, sizeof text);
    close(file);
    return length > 0 ? QByteArray(text, length) : QByteArray();
}
#endif

} // namespace

void returnFreedBuffers()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
    // A fixed threshold also stops glibc from raising it by itself.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

std::optional<QByteArray> tunablesForHugePages(const char *tunables, const QByteArray &hugePageMode)
{
    // "always" gives them to every mapping that can hold one, "never" to none: glibc's asking only
    // counts in between.
    if (!hugePageMode.contains("[madvise]"))
        return std::nullopt;
    const QByteArray now(tunables);
    for (const QByteArray &entry : now.split(':')) {
        if (entry.startsWith(QByteArray(hugePagesSetting) + '='))
            return std::nullopt;
    }
    const QByteArray asked = QByteArray(hugePagesSetting) + "=1";
    return now.isEmpty() ? asked : now + ':' + asked;
}

void startWithHugePages(char **argv)
{
#ifdef __GLIBC__
    // A program started with other rights than its caller's has the loader drop such settings: it
    // would start again without end.
    if (getauxval(AT_SECURE) != 0)
        return;
    const std::optional<QByteArray> tunables = tunablesForHugePages(std::getenv("GLIBC_TUNABLES"), hugePageMode());
    if (!tunables || setenv("GLIBC_TUNABLES", tunables->constData(), 1) != 0)
        return;
    // The setting is in the environment now, so the new start does not start again; where there is
    // no new start, this one goes on as it would have.
    execv("/proc/self/exe", argv);
#else
    Q_UNUSED(argv);
#endif
}

} // namespace PlayerMemory
