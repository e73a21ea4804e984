#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a shared library asks of the dynamic linker, read from its file without loading it: the
// libraries it names (in the order it names them) and the folders it names to look for them in
// (its run path, with $ORIGIN made the library's own folder). Reads 64-bit ELF files of this
// machine's byte order; anything else, and any file whose tables point outside it, is refused
// with its reason.
struct SharedLibraryNeeds
{
    QStringList libraries;
    QStringList folders;
};

std::optional<SharedLibraryNeeds> readSharedLibraryNeeds(const QString &path, QString *error);
