/*
 * Checks, as a table, whether a new start is wanted and which tunables text it should carry. Each
 * row gives the present text, the kernel's mode line and the expected answer; the check hands the
 * first two to PlayerMemory::tunablesForHugePages as arguments and compares what comes back.
 */
#include "media/PlayerMemory.h"
#include "TestRunner.h"

#include <QTest>

// When the program starts itself again so that glibc asks the kernel for huge pages for its mapped
// buffers, and with what setting.
class PlayerMemoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hugePagesTunable_data()
    {
        QTest::addColumn<QByteArray>("tunables"); // "-": unset
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("restartWith"); // "-": no new start

        // The brackets mark the mode in force, here madvise. The last three rows move them or give
        // no line at all, and none of those leads to a new start.
        const QByteArray madvise = "always [madvise] never\n";
        QTest::newRow("unset") << QByteArray("-") << madvise << QByteArray("glibc.malloc.hugetlb=1");
        // Set but empty gives the same answer as unset: the setting stands alone, with no colon
        // before it.
        QTest::newRow("empty") << QByteArray("") << madvise << QByteArray("glibc.malloc.hugetlb=1");
        QTest::newRow("other settings kept") << QByteArray("glibc.malloc.arena_max=4:glibc.malloc.tcache_count=0")
                                             << madvise
                                             << QByteArray("glibc.malloc.arena_max=4:glibc.malloc.tcache_count=0:"
                                                           "glibc.malloc.hugetlb=1");
        // The new start finds its own setting and goes on.
        QTest::newRow("asked already") << QByteArray("glibc.malloc.hugetlb=1") << madvise << QByteArray("-");
        QTest::newRow("refused by the rider") << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0")
                                              << madvise << QByteArray("-");
        // Names count only as a whole: hugetlbx=0 begins like the sought name but does not answer
        // for it, so the setting is still added after a colon.
        QTest::newRow("a longer name is another setting")
            << QByteArray("glibc.malloc.hugetlbx=0") << madvise << QByteArray("glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1");
        QTest::newRow("given to all memory") << QByteArray("-") << QByteArray("[always] madvise never\n") << QByteArray("-");
        QTest::newRow("given to none") << QByteArray("-") << QByteArray("always madvise [never]\n") << QByteArray("-");
        QTest::newRow("no such kernel setting") << QByteArray("-") << QByteArray() << QByteArray("-");
    }

    void hugePagesTunable()
    {
        QFETCH(QByteArray, tunables);
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, restartWith);
        // The table's "-" is turned into a null pointer on the way in, and an empty optional into
        // "-" on the way out, so one column type can hold both cases.
        const std::optional<QByteArray> restart =
            PlayerMemory::tunablesForHugePages(tunables == "-" ? nullptr : tunables.constData(), mode);
        QCOMPARE(restart.value_or("-"), restartWith);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(PlayerMemoryTest)
#include "tst_player_memory.moc"
