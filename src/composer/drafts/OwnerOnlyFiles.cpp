/*
 * Creates owner-only files by copying or writing bytes, or gives an existing file a second name.
 * copy() and write() both open their target through openNew(), which refuses an existing file, and
 * leave through failed() when a later step goes wrong. linkOrCopy() tries a hard link first and
 * falls back to copy().
 */
#include "OwnerOnlyFiles.h"

#include <QFile>

#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Movies are copied a slice at a time: a long one need not fit in memory.
constexpr qint64 copySlice = 1 << 20;

// Deletes the target, so it may be called only once openNew() has created the file.
bool failed(QFile &target, QString *error, const QString &why)
{
    if (error)
        *error = why;
    target.close();
    target.remove();
    return false;
}

bool openNew(QFile &target, QString *error)
{
    // NewOnly makes an existing file fail here; this branch skips failed(), which would delete
    // that file.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    return target.setPermissions(ownerOnlyFile) || failed(target, error, target.errorString());
}

} // namespace

namespace OwnerOnlyFiles {

bool copy(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    QFile target(to);
    if (!openNew(target, error))
        return false;
    while (!source.atEnd()) {
        const QByteArray slice = source.read(copySlice);
        if (slice.isEmpty() && source.error() != QFileDevice::NoError)
            return failed(target, error, source.errorString());
        if (target.write(slice) != slice.size())
            return failed(target, error, target.errorString());
    }
    // QFile buffers what is written, so a full disk may show only at the flush.
    if (!target.flush())
        return failed(target, error, target.errorString());
    return true;
}

bool linkOrCopy(const QString &from, const QString &to, QString *error)
{
    // Any link failure leads to copy(), even an existing `to`, which openNew() then refuses.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return copy(from, to, error);
}

bool write(const QString &to, const QByteArray &bytes)
{
    QFile target(to);
    if (!openNew(target, nullptr))
        return false;
    if (target.write(bytes) != bytes.size() || !target.flush())
        return failed(target, nullptr, {});
    return true;
}

} // namespace OwnerOnlyFiles
