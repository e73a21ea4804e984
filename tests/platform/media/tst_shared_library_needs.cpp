/*
 * Checks the reader of a shared library's dynamic section against real and made-up files. The test
 * program's own file is compared with what is loaded in the process; the rest start from a tiny
 * ELF image built in memory, written to a temporary folder and read back. The broken cases change
 * one field of that image by its offset in TinyLibrary, so they depend on the order of its members
 * and of its dynamic entries.
 */
#include "media/SharedLibraryNeeds.h"
#include "../TestFiles.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <elf.h>

#include <cstring>
#include <dlfcn.h>

namespace {

// A small shared library file as the linker writes one: the header, a segment that loads the whole
// file at address 0x1000, the dynamic section and its strings.
struct TinyLibrary
{
    Elf64_Ehdr header{};
    Elf64_Phdr segments[2]{};
    // At most six are filled; the remainder stay zero, which is DT_NULL.
    Elf64_Dyn entries[7]{};
    char strings[64]{};
};

// Not zero, so that an address in the file differs from its file offset: a reader that mixed up
// the two would miss the strings.
constexpr quint64 loadAddress = 0x1000;

QByteArray tinyLibrary(bool withRunPath = true)
{
    TinyLibrary file;
    std::memcpy(file.header.e_ident, ELFMAG, SELFMAG);
    file.header.e_ident[EI_CLASS] = ELFCLASS64;
    file.header.e_ident[EI_DATA] = ELFDATA2LSB;
    file.header.e_ident[EI_VERSION] = EV_CURRENT;
    file.header.e_type = ET_DYN;
    // The struct is the file byte for byte, so offsetof gives the file offsets. All members are
    // multiples of eight bytes long, which leaves no padding: 64 + 2 * 56 + 7 * 16 + 64 = 352
    // bytes.
    file.header.e_phoff = offsetof(TinyLibrary, segments);
    file.header.e_phentsize = sizeof(Elf64_Phdr);
    file.header.e_phnum = 2;
    // File offset 0 lies at 0x1000, so an address less 0x1000 is its file offset: the strings at
    // offset 288 have the address 0x1120.
    file.segments[0] = {PT_LOAD, PF_R, 0, loadAddress, loadAddress, sizeof(TinyLibrary), sizeof(TinyLibrary), 0x1000};
    file.segments[1] = {PT_DYNAMIC, PF_R, offsetof(TinyLibrary, entries), loadAddress + offsetof(TinyLibrary, entries),
                        0, sizeof(file.entries), sizeof(file.entries), 8};
    // "\0libone.so.1\0libtwo.so.2\0$ORIGIN/../lib:/opt/x\0"
    const char text[] = "\0libone.so.1\0libtwo.so.2\0$ORIGIN/../lib:/opt/x";
    // The size must come from sizeof, as the text holds zeros inside and strlen would give 0. It
    // is 47 with the last zero, which fits the 64 bytes.
    std::memcpy(file.strings, text, sizeof(text));
    int i = 0;
    // Names are given as offsets into the strings: 1 is just after the leading zero, 13 = 1 + 11 +
    // 1 follows the first name and its zero, and the run path is at 25.
    file.entries[i++] = {DT_NEEDED, {1}};
    file.entries[i++] = {DT_NEEDED, {13}};
    // Without the run path the later entries move up by one. The broken cases change entries[3]
    // and entries[4] as the strings' address and size, which holds only with it.
    if (withRunPath)
        file.entries[i++] = {DT_RUNPATH, {25}};
    file.entries[i++] = {DT_STRTAB, {loadAddress + offsetof(TinyLibrary, strings)}};
    file.entries[i++] = {DT_STRSZ, {sizeof(text)}};
    file.entries[i++] = {DT_NULL, {0}};
    return QByteArray(reinterpret_cast<const char *>(&file), sizeof(file));
}

template<typename T>
void put(QByteArray &bytes, std::size_t offset, T value)
{
    // T sets how many bytes are written, so callers name the field's type. data() detaches a
    // shared array, so changing a copy leaves the array it was copied from as it was.
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

} // namespace

class SharedLibraryNeedsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the test program itself names is what the linker loaded for it.
    void readsWhatTheLinkerLoaded()
    {
        QString error;
        const auto needs = readSharedLibraryNeeds(QCoreApplication::applicationFilePath(), &error);
        QVERIFY2(needs, qPrintable(error));
        QVERIFY(needs->libraries.contains(QStringLiteral("libQt6Core.so.6")));
        for (const QString &name : needs->libraries) {
            // RTLD_NOLOAD loads nothing: a handle comes back only for a library already in the
            // process. It still counts as a reference, hence the dlclose.
            void *handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY | RTLD_NOLOAD);
            QVERIFY2(handle, qPrintable(name));
            dlclose(handle);
        }
    }

    void readsNamesAndRunPath()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("plugins/libtiny.so"));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("plugins")));
        QVERIFY(writeFile(path, tinyLibrary()));
        QString error;
        const auto needs = readSharedLibraryNeeds(path, &error);
        QVERIFY2(needs, qPrintable(error));
        QCOMPARE(needs->libraries, QStringList({QStringLiteral("libone.so.1"), QStringLiteral("libtwo.so.2")}));
        // Taken after the file is written, since the canonical path of a missing file is empty.
        // $ORIGIN becomes this folder, while the "/.." after it is expected to stay as written.
        const QString origin = QFileInfo(path).canonicalPath();
        QCOMPARE(needs->folders, QStringList({origin + QStringLiteral("/../lib"), QStringLiteral("/opt/x")}));

        QVERIFY(writeFile(path, tinyLibrary(false)));
        QCOMPARE(readSharedLibraryNeeds(path, &error)->folders, QStringList());
    }

    // Whatever the file holds, the reader stays inside it and says why it refuses.
    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray good = tinyLibrary();
        const QString broken = QStringLiteral("not a shared library of this machine");
        // Gives each row its own changed copy, so that one row's damage does not reach the next.
        auto with = [&good](auto change) {
            QByteArray bytes = good;
            change(bytes);
            return bytes;
        };
        QTest::newRow("empty") << QByteArray() << broken;
        QTest::newRow("text") << QByteArray("no code in here\n") << broken;
        // The ELF header alone takes 64 bytes.
        QTest::newRow("cut in its header") << good.left(40) << broken;
        QTest::newRow("32-bit") << with([](QByteArray &b) { b[EI_CLASS] = char(ELFCLASS32); }) << broken;
        QTest::newRow("other byte order") << with([](QByteArray &b) { b[EI_DATA] = char(ELFDATA2MSB); }) << broken;
        // An offset of -16 is close to the top of 64 bits: adding the table's 112 bytes wraps
        // round to 96, which would pass a plain comparison with the file's 352 bytes.
        QTest::newRow("segment table outside") << with([](QByteArray &b) {
            put<Elf64_Off>(b, offsetof(Elf64_Ehdr, e_phoff), Elf64_Off(-16));
        }) << broken;
        QTest::newRow("dynamic section outside") << with([](QByteArray &b) {
            put<Elf64_Off>(b, offsetof(TinyLibrary, segments[1].p_offset), 1u << 30);
        }) << broken;
        // A count of 1 leaves just the loading segment. The file is still well formed, so the
        // reason is a different one.
        QTest::newRow("no dynamic section") << with([](QByteArray &b) {
            put<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_phnum), 1);
        }) << QStringLiteral("names no libraries");
        // The loading segment covers 0x1000 up to 0x1160, so this address has no place in the
        // file.
        QTest::newRow("strings at no loaded address") << with([](QByteArray &b) {
            put<Elf64_Addr>(b, offsetof(TinyLibrary, entries[3].d_un), 0x900000);
        }) << broken;
        QTest::newRow("strings longer than the file") << with([](QByteArray &b) {
            put<Elf64_Xword>(b, offsetof(TinyLibrary, entries[4].d_un), 1u << 20);
        }) << broken;
        QTest::newRow("name past the strings") << with([](QByteArray &b) {
            put<Elf64_Xword>(b, offsetof(TinyLibrary, entries[0].d_un), Elf64_Xword(-1));
        }) << broken;
        // The run path starts at 25 and its zero is at 46. With a size of 30 it starts inside the
        // strings but does not end there, although the file goes on.
        QTest::newRow("name without its end") << with([](QByteArray &b) {
            // The strings' size cut to end inside the run path.
            put<Elf64_Xword>(b, offsetof(TinyLibrary, entries[4].d_un), 30);
        }) << broken;
    }

    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("libbroken.so"));
        QVERIFY(writeFile(path, content));
        QString error;
        QVERIFY(!readSharedLibraryNeeds(path, &error));
        QVERIFY2(error.contains(reason) && error.contains(path), qPrintable(error));
        // The same error string is used again, so finding the second file's name in it shows that
        // the text was replaced.
        QVERIFY(!readSharedLibraryNeeds(folder.filePath(QStringLiteral("missing.so")), &error));
        QVERIFY2(error.contains(QStringLiteral("missing.so")), qPrintable(error));
    }

    // Every byte of the tables changed to each of a few values: the reader never reads outside
    // the file (the address sanitizer would stop the test) and answers either way.
    void survivesEveryChangedByte()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("libchanged.so"));
        const QByteArray good = tinyLibrary();
        for (qsizetype at = 0; at < good.size(); ++at) {
            // Zero, the largest positive signed byte and all bits set: in the top byte of an
            // offset or size the last two give huge values. This makes 352 * 3 files.
            for (const char value : {char(0), char(0x7f), char(0xff)}) {
                QByteArray changed = good;
                changed[at] = value;
                QVERIFY(writeFile(path, changed));
                QString error;
                readSharedLibraryNeeds(path, &error);
            }
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SharedLibraryNeedsTest)
#include "tst_shared_library_needs.moc"
