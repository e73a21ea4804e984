#include "SharedLibraryNeeds.h"

#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <cstring>
#include <vector>

namespace {

// The mapped file, read only through checks that keep every read inside it.
class FileBytes
{
public:
    FileBytes(const uchar *data, quint64 size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool holds(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }

    template<typename T>
    std::optional<T> read(quint64 offset) const
    {
        if (!holds(offset, sizeof(T)))
            return std::nullopt;
        T value;
        std::memcpy(&value, m_data + offset, sizeof(T));
        return value;
    }

    // The NUL-terminated text at `offset` that ends before `end`.
    std::optional<QString> text(quint64 offset, quint64 end) const
    {
        if (offset >= end || end > m_size)
            return std::nullopt;
        const auto *start = reinterpret_cast<const char *>(m_data + offset);
        const void *nul = std::memchr(start, 0, end - offset);
        if (!nul)
            return std::nullopt;
        return QString::fromUtf8(start, static_cast<const char *>(nul) - start);
    }

private:
    const uchar *m_data;
    quint64 m_size;
};

constexpr unsigned char nativeByteOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;

// Where the loaded image's address `address` lies in the file, from the segments that load it.
std::optional<quint64> fileOffset(const std::vector<Elf64_Phdr> &loads, quint64 address)
{
    for (const Elf64_Phdr &segment : loads) {
        if (address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz)
            return segment.p_offset + (address - segment.p_vaddr);
    }
    return std::nullopt;
}

QStringList runPathFolders(const QString &runPath, const QString &origin)
{
    QStringList folders;
    for (QString folder : runPath.split(u':', Qt::SkipEmptyParts)) {
        folder.replace(QLatin1String("${ORIGIN}"), origin);
        folder.replace(QLatin1String("$ORIGIN"), origin);
        folders.append(folder);
    }
    return folders;
}

std::optional<SharedLibraryNeeds> refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

} // namespace

std::optional<SharedLibraryNeeds> readSharedLibraryNeeds(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    const uchar *data = size > 0 ? file.map(0, size) : nullptr;
    if (!data)
        return refuse(error, QStringLiteral("%1: cannot be read").arg(path));
    const FileBytes bytes(data, quint64(size));
    const QString broken = QStringLiteral("%1: not a shared library of this machine").arg(path);

    const std::optional<Elf64_Ehdr> header = bytes.read<Elf64_Ehdr>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_ident[EI_DATA] != nativeByteOrder || header->e_phentsize != sizeof(Elf64_Phdr))
        return refuse(error, broken);

    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    if (!bytes.holds(header->e_phoff, quint64(header->e_phnum) * sizeof(Elf64_Phdr)))
        return refuse(error, broken);
    for (quint64 i = 0; i < header->e_phnum; ++i) {
        const auto segment = bytes.read<Elf64_Phdr>(header->e_phoff + i * sizeof(Elf64_Phdr));
        if (segment->p_type == PT_LOAD)
            loads.push_back(*segment);
        else if (segment->p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (!dynamic)
        return refuse(error, QStringLiteral("%1: names no libraries to load with it").arg(path));
    if (!bytes.holds(dynamic->p_offset, dynamic->p_filesz))
        return refuse(error, broken);

    std::vector<quint64> neededAt;
    std::optional<quint64> runPathAt;
    std::optional<quint64> oldRunPathAt;
    quint64 stringsAddress = 0;
    quint64 stringsSize = 0;
    for (quint64 i = 0; i < dynamic->p_filesz / sizeof(Elf64_Dyn); ++i) {
        const auto entry = bytes.read<Elf64_Dyn>(dynamic->p_offset + i * sizeof(Elf64_Dyn));
        if (entry->d_tag == DT_NULL)
            break;
        switch (entry->d_tag) {
        case DT_NEEDED:
            neededAt.push_back(entry->d_un.d_val);
            break;
        case DT_RUNPATH:
            runPathAt = entry->d_un.d_val;
            break;
        case DT_RPATH:
            oldRunPathAt = entry->d_un.d_val;
            break;
        case DT_STRTAB:
            stringsAddress = entry->d_un.d_ptr;
            break;
        case DT_STRSZ:
            stringsSize = entry->d_un.d_val;
            break;
        default:
            break;
        }
    }
    const std::optional<quint64> strings = fileOffset(loads, stringsAddress);
    if (!strings || !bytes.holds(*strings, stringsSize))
        return refuse(error, broken);
    const quint64 stringsEnd = *strings + stringsSize;

    SharedLibraryNeeds needs;
    for (const quint64 at : neededAt) {
        const std::optional<QString> name = at < stringsSize ? bytes.text(*strings + at, stringsEnd) : std::nullopt;
        if (!name || name->isEmpty())
            return refuse(error, broken);
        needs.libraries.append(*name);
    }
    // A run path hides the older kind, as it does for the dynamic linker.
    if (const std::optional<quint64> at = runPathAt ? runPathAt : oldRunPathAt) {
        const std::optional<QString> runPath = *at < stringsSize ? bytes.text(*strings + *at, stringsEnd) : std::nullopt;
        if (!runPath)
            return refuse(error, broken);
        needs.folders = runPathFolders(*runPath, QFileInfo(path).canonicalPath());
    }
    return needs;
}
