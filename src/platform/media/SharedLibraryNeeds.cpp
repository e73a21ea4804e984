/*
 * Parses an ELF file's tables to learn which libraries it needs and where it wants them looked
 * for. Control runs from the file header to the segment table, from there to the dynamic section,
 * and then to the string table that section points at. Each table is copied out whole through the
 * bounds-checked reader before a record is taken from it, so the steps must keep this order. The
 * first table that cannot be read ends the work with a reason and no result.
 */
#include "SharedLibraryNeeds.h"

#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The file, read only through checks that keep every read inside it. Read, not mapped: mapping
// and unmapping each of a plug-in's libraries made the kernel stop the other threads' processors
// to flush their address caches.
class FileBytes
{
public:
    explicit FileBytes(QFile &file)
        : m_file(file)
        , m_size(quint64(std::max<qint64>(file.size(), 0)))
    {
    }

    // Written as a subtraction because offset + length could wrap around for values taken from a
    // broken file. With 100 bytes, offset 90 and length 20 fail, as 20 > 100 - 90; the first test
    // keeps that difference from wrapping.
    bool holds(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }

    std::optional<QByteArray> bytes(quint64 offset, quint64 length)
    {
        if (!holds(offset, length) || !m_file.seek(qint64(offset)))
            return std::nullopt;
        QByteArray read = m_file.read(qint64(length));
        // A short read counts as a failure, so callers may rely on getting exactly `length` bytes.
        if (quint64(read.size()) != length)
            return std::nullopt;
        return read;
    }

private:
    QFile &m_file;
    quint64 m_size;
};

// The `index`th record of type T in `table`, which holds whole records only.
template<typename T>
T record(const QByteArray &table, quint64 index)
{
    // Copied rather than cast in place, since the table's bytes need not be aligned for T.
    T value;
    std::memcpy(&value, table.constData() + index * sizeof(T), sizeof(T));
    return value;
}

// The NUL-terminated text at `offset` of `strings`.
std::optional<QString> text(const QByteArray &strings, quint64 offset)
{
    if (offset >= quint64(strings.size()))
        return std::nullopt;
    const char *start = strings.constData() + offset;
    // The search stops at the table's end, so a last string without its NUL is refused instead of
    // read past.
    const void *nul = std::memchr(start, 0, strings.size() - offset);
    if (!nul)
        return std::nullopt;
    return QString::fromUtf8(start, static_cast<const char *>(nul) - start);
}

constexpr unsigned char nativeByteOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;

// Where the loaded image's address `address` lies in the file, from the segments that load it.
std::optional<quint64> fileOffset(const std::vector<Elf64_Phdr> &loads, quint64 address)
{
    for (const Elf64_Phdr &segment : loads) {
        // Compares with the size in the file, not in memory: what a segment adds beyond it has no
        // bytes to read. With p_vaddr 0x2000, p_offset 0x1000 and p_filesz 0x500, address 0x2100
        // lies at 0x1100.
        if (address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz)
            return segment.p_offset + (address - segment.p_vaddr);
    }
    return std::nullopt;
}

// With origin /a/plugins, "$ORIGIN/../lib::/b" gives "/a/plugins/../lib" and "/b"; empty parts are
// dropped.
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

// Always returns nullopt, so a caller can report and leave in one statement; `error` may be null.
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
    FileBytes bytes(file);
    const QString broken = QStringLiteral("%1: not a shared library of this machine").arg(path);

    const std::optional<QByteArray> headerBytes = bytes.bytes(0, sizeof(Elf64_Ehdr));
    if (!headerBytes)
        return refuse(error, broken);
    const auto header = record<Elf64_Ehdr>(*headerBytes, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != nativeByteOrder || header.e_phentsize != sizeof(Elf64_Phdr))
        return refuse(error, broken);

    const std::optional<QByteArray> segmentTable = bytes.bytes(header.e_phoff, quint64(header.e_phnum) * sizeof(Elf64_Phdr));
    if (!segmentTable)
        return refuse(error, broken);
    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (quint64 i = 0; i < header.e_phnum; ++i) {
        const auto segment = record<Elf64_Phdr>(*segmentTable, i);
        if (segment.p_type == PT_LOAD)
            loads.push_back(segment);
        else if (segment.p_type == PT_DYNAMIC)
            dynamic = segment;
    }
    if (!dynamic)
        return refuse(error, QStringLiteral("%1: names no libraries to load with it").arg(path));
    // The division drops a partial record at the end, leaving whole ones for record().
    const quint64 entryCount = dynamic->p_filesz / sizeof(Elf64_Dyn);
    const std::optional<QByteArray> entries = bytes.bytes(dynamic->p_offset, entryCount * sizeof(Elf64_Dyn));
    if (!entries)
        return refuse(error, broken);

    // Names are kept as offsets until the loop ends, because the string table's entry may follow
    // those that refer to it.
    std::vector<quint64> neededAt;
    std::optional<quint64> runPathAt;
    std::optional<quint64> oldRunPathAt;
    quint64 stringsAddress = 0;
    quint64 stringsSize = 0;
    for (quint64 i = 0; i < entryCount; ++i) {
        const auto entry = record<Elf64_Dyn>(*entries, i);
        if (entry.d_tag == DT_NULL)
            break;
        switch (entry.d_tag) {
        case DT_NEEDED:
            neededAt.push_back(entry.d_un.d_val);
            break;
        case DT_RUNPATH:
            runPathAt = entry.d_un.d_val;
            break;
        case DT_RPATH:
            oldRunPathAt = entry.d_un.d_val;
            break;
        case DT_STRTAB:
            stringsAddress = entry.d_un.d_ptr;
            break;
        case DT_STRSZ:
            stringsSize = entry.d_un.d_val;
            break;
        default:
            break;
        }
    }
    // DT_STRTAB holds an address in the loaded image, so it must be translated before the file can
    // be read there.
    const std::optional<quint64> stringsAt = fileOffset(loads, stringsAddress);
    const std::optional<QByteArray> strings = stringsAt ? bytes.bytes(*stringsAt, stringsSize) : std::nullopt;
    if (!strings)
        return refuse(error, broken);

    SharedLibraryNeeds needs;
    for (const quint64 at : neededAt) {
        const std::optional<QString> name = text(*strings, at);
        if (!name || name->isEmpty())
            return refuse(error, broken);
        needs.libraries.append(*name);
    }
    // A run path hides the older kind, as it does for the dynamic linker.
    if (const std::optional<quint64> at = runPathAt ? runPathAt : oldRunPathAt) {
        const std::optional<QString> runPath = text(*strings, *at);
        if (!runPath)
            return refuse(error, broken);
        // The canonical path resolves symbolic links, so $ORIGIN becomes the folder of the real
        // file.
        needs.folders = runPathFolders(*runPath, QFileInfo(path).canonicalPath());
    }
    return needs;
}
