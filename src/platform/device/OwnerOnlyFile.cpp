/*
 * Reads a small secret from its file, first making the file when none exists. Creation and reading
 * are separate steps: whoever created the file, its permissions and length are checked on the way
 * back in, and an empty result stands for every failure.
 */
#include "OwnerOnlyFile.h"

#include <QFile>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// False when the file could not be made (also when another process made it first).
bool createFile(const QString &path, const QByteArray &content)
{
    const QByteArray nativePath = QFile::encodeName(path);
    // O_EXCL makes the call fail on an existing file instead of overwriting its secret.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A partly written file is removed, or later runs would find it and refuse its length.
        if (n <= 0) {
            ::close(fd);
            ::unlink(nativePath.constData());
            return false;
        }
        written += n;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

QByteArray readOrCreateOwnerOnlyFile(const QString &path, int length, const std::function<QByteArray()> &make)
{
    if (!QFile::exists(path)) {
        try {
            const QByteArray content = make();
            if (content.size() != length)
                return {};
            // The result is not needed: if another process won the race, its file is read below.
            createFile(path, content);
        } catch (const std::exception &) {
            return {};
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (file.permissions() & others)
        return {};
    // One byte more than wanted is asked for, so a longer file shows: with length 32, 33 bytes
    // come back and are refused.
    const QByteArray content = file.read(length + 1);
    return content.size() == length ? content : QByteArray();
}
