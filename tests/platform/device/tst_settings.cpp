/*
 * Checks the settings stores: which values and keys they accept, what reads back after a restart,
 * and how the file store writes and protects its file. The rules common to both stores run on each
 * through Store, whose restart() forces a value through the file and back. The tests of writing
 * use QSettingsStore directly with a chosen settle time, and WriteLog, which the store calls from
 * its writing thread, counts, times and holds the writes. The damage tests edit the file between
 * two openings and announce the expected warning before the store that gives it is opened or read.
 */
#include "device/QSettingsStore.h"
#include "testing/InMemorySettings.h"
#include "TestRunner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One of the two stores, so that every rule is checked on both. restart() stands for the app
// ending and starting again: the file store is closed and opened anew on its file; the memory store
// lives only as long as its object, so for it restart() changes nothing.
class Store
{
public:
    // Any kind other than "file" gives the memory store. The first restart() creates the store,
    // since there is none yet.
    explicit Store(const QByteArray &kind) : m_onFile(kind == "file") { restart(); }

    Settings &operator*() { return *m_settings; }
    Settings *operator->() { return m_settings.get(); }
    QString filePath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    void restart()
    {
        // Holds only from the second call on. At construction m_settings is still null, so the
        // memory store is created below.
        if (!m_onFile && m_settings)
            return;
        // The old store has to end before the new one opens. Assigning straight away would build
        // the new store first, and it would read the file before the old one had written its last
        // changes.
        m_settings.reset();
        if (m_onFile)
            m_settings = std::make_unique<QSettingsStore>(filePath());
        else
            m_settings = std::make_unique<InMemorySettings>();
    }

private:
    bool m_onFile;
    QTemporaryDir m_dir;
    // Declared after the folder and therefore destroyed before it, so the store can still write
    // its last changes while the folder exists.
    std::unique_ptr<Settings> m_settings;
};

const QList<QByteArray> kStores{"memory", "file"};

// Compares type and value at every depth. QVariant's own comparison converts between numeric
// types, so an integer 2 would pass for a double 2.0, and the loss of kind these tests look for
// would go unseen.
bool sameKindAndValue(const QVariant &actual, const QVariant &expected)
{
    if (actual.typeId() != expected.typeId())
        return false;
    switch (expected.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList a = actual.toList(), e = expected.toList();
        if (a.size() != e.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!sameKindAndValue(a.at(i), e.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap a = actual.toMap(), e = expected.toMap();
        // QVariantMap keeps its keys sorted, so equal key lists mean the same set of names, and
        // the loop can then look up each value without meeting a missing one.
        if (a.keys() != e.keys())
            return false;
        for (auto it = e.constBegin(); it != e.constEnd(); ++it) {
            if (!sameKindAndValue(a.value(it.key()), it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::Double: // exactly, including the sign of zero
        // The == operator takes -0.0 and 0.0 as equal, so the sign bit is compared on its own.
        return std::signbit(actual.toDouble()) == std::signbit(expected.toDouble())
            && actual.toDouble() == expected.toDouble();
    default:
        return actual == expected;
    }
}

// The writes of a file store as its writing thread reports them; a test can hold the next writes
// back until it lets them go.
class WriteLog
{
public:
    // The callback holds a pointer to this log, so the log must outlive the store. The tests
    // declare it before the store for that reason.
    QSettingsStore::Options options(std::chrono::milliseconds settle)
    {
        return {settle, [this] { record(); }};
    }

    int count() const
    {
        // The list grows on the store's writing thread while the test reads it, so each access
        // takes the lock.
        const std::lock_guard lock(m_mutex);
        return m_threads.size();
    }

    bool anyOn(std::thread::id thread) const
    {
        const std::lock_guard lock(m_mutex);
        return m_threads.contains(thread);
    }

    // Stops writes that report from now on. A write that has already passed its wait in record()
    // is not affected.
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        // Notified after the lock is given up, so the woken thread can take the mutex at once.
        m_released.notify_all();
    }

private:
    void record()
    {
        std::unique_lock lock(m_mutex);
        // Noted before the wait, so count() already shows a write that has begun but is being
        // held. writesLeaveTheCallingThread() depends on this order.
        m_threads.append(std::this_thread::get_id());
        // Waiting gives up the mutex, so the test can still call count() and release() meanwhile.
        // The condition lets an unheld write pass straight through and sends a spurious wakeup
        // back to waiting.
        m_released.wait(lock, [this] { return !m_held; });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QList<std::thread::id> m_threads;
    bool m_held = false;
};

// Long enough that only a flush or the store's end writes within a test.
constexpr std::chrono::hours kNeverOnItsOwn{1};

// A file that cannot be opened reads as empty, so a caller that polls for a text simply goes on
// waiting until the file exists.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesKeepTheirKindAcrossARestart_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected"); // kind and value read back

        // Holds integers as qint64, the type they read back as, so the same map can serve as
        // stored and expected value. The byte arrays give their length because a zero byte would
        // otherwise end them. The rows mix 1 with "1" to show that kind is kept for each element.
        const QVariantMap nested{
            {QStringLiteral("count"), qint64(3)},
            {QStringLiteral("ratio"), 0.1},
            {QStringLiteral("on"), true},
            {QStringLiteral("id"), QStringLiteral("7")},
            {QStringLiteral("raw"), QByteArray("\x00\xff", 2)},
            {QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
            {QStringLiteral("rows"), QVariantList{qint64(1), QStringLiteral("1"), 1.5, false,
                                                  QVariantMap{{QStringLiteral("deep"), qint64(-1)}}}},
            {QStringLiteral("empty"), QVariantList{}},
        };
        // Stored and expected differ where a value is widened: int 42 comes back as qint64 42 and
        // float 0.5 as double 0.5, which both types hold exactly. The sum 0.1 + 0.2 is
        // 0.30000000000000004 and becomes another number if fewer than 17 digits are written.
        const struct
        {
            const char *name;
            QVariant stored;
            QVariant expected;
        } rows[] = {
            {"int widened", QVariant(int(42)), QVariant(qint64(42))},
            {"largest integer", QVariant(std::numeric_limits<qint64>::max()), QVariant(std::numeric_limits<qint64>::max())},
            {"smallest integer", QVariant(std::numeric_limits<qint64>::min()), QVariant(std::numeric_limits<qint64>::min())},
            {"unsigned that fits", QVariant(quint64(7)), QVariant(qint64(7))},
            {"double 0.1", QVariant(0.1), QVariant(0.1)},
            {"double 1e300", QVariant(1e300), QVariant(1e300)},
            {"double needing 17 digits", QVariant(0.1 + 0.2), QVariant(0.1 + 0.2)},
            {"whole double stays double", QVariant(2.0), QVariant(2.0)},
            {"negative zero", QVariant(-0.0), QVariant(-0.0)},
            {"smallest subnormal", QVariant(std::numeric_limits<double>::denorm_min()),
             QVariant(std::numeric_limits<double>::denorm_min())},
            {"float widened", QVariant(0.5f), QVariant(0.5)},
            {"flag true", QVariant(true), QVariant(true)},
            {"flag false", QVariant(false), QVariant(false)},
            {"text like a number", QVariant(QStringLiteral("42")), QVariant(QStringLiteral("42"))},
            {"text like a flag", QVariant(QStringLiteral("true")), QVariant(QStringLiteral("true"))},
            {"text with ini syntax", QVariant(QStringLiteral("@a, \"b\"\n[c]=d;")),
             QVariant(QStringLiteral("@a, \"b\"\n[c]=d;"))},
            {"empty text", QVariant(QString()), QVariant(QString())},
            {"bytes", QVariant(QByteArray("\x00\x01{\"kind\"}\xff", 11)), QVariant(QByteArray("\x00\x01{\"kind\"}\xff", 11))},
            {"text list", QVariant(QStringList{QStringLiteral("x,y"), QString()}),
             QVariant(QStringList{QStringLiteral("x,y"), QString()})},
            {"nested property list", QVariant(nested), QVariant(nested)},
            {"list with a widened int", QVariant(QVariantList{int(5)}), QVariant(QVariantList{qint64(5)})},
        };
        // Crosses every row with both stores: 21 rows give 42 cases, each named after its store
        // and row.
        for (const QByteArray &store : kStores) {
            for (const auto &row : rows)
                QTest::addRow("%s: %s", store.constData(), row.name) << store << row.stored << row.expected;
        }
    }

    void valuesKeepTheirKindAcrossARestart()
    {
        QFETCH(QByteArray, store);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        Store settings(store);

        QVERIFY(settings->setValue(QStringLiteral("value"), stored));
        settings.restart();

        const QVariant read = settings->value(QStringLiteral("value"));
        // Prints the value that was read when the check fails, because the helper itself returns
        // just true or false.
        QVERIFY2(sameKindAndValue(read, expected), qPrintable(QDebug::toString(read)));
    }

    void refusedValuesStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QVariant>("refused");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        // Types with no stored kind, and numbers a kind cannot hold: the largest quint64 is
        // 18446744073709551615, while qint64 ends at 9223372036854775807. The last two rows show
        // that one bad element deep inside refuses the whole list or map.
        const struct
        {
            const char *name;
            QVariant refused;
        } rows[] = {
            {"missing value", QVariant()},
            {"null", QVariant::fromValue(nullptr)},
            {"date", QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))},
            {"address", QVariant(QUrl(QStringLiteral("https://example.org")))},
            {"hash", QVariant(QVariantHash{{QStringLiteral("a"), 1}})},
            {"unsigned beyond the integers", QVariant(std::numeric_limits<quint64>::max())},
            {"NaN", QVariant(nan)},
            {"infinity", QVariant(infinity)},
            {"negative infinity", QVariant(-infinity)},
            {"NaN float", QVariant(std::numeric_limits<float>::quiet_NaN())},
            {"date deep in a list", QVariant(QVariantList{qint64(1), QVariantList{QDateTime()}})},
            {"NaN in a map", QVariant(QVariantMap{{QStringLiteral("ok"), 1}, {QStringLiteral("bad"), nan}})},
        };
        for (const QByteArray &store : kStores) {
            for (const auto &row : rows)
                QTest::addRow("%s: %s", store.constData(), row.name) << store << row.refused;
        }
    }

    void refusedValuesStoreNothing()
    {
        QFETCH(QByteArray, store);
        QFETCH(QVariant, refused);
        Store settings(store);
        QVERIFY(settings->setValue(QStringLiteral("kept"), QStringLiteral("before")));

        // A refusal must leave the earlier value in place and must not create the new key. Both
        // are checked after the restart, so nothing of the refused value may have reached the file
        // either.
        QVERIFY(!settings->setValue(QStringLiteral("kept"), refused));
        QVERIFY(!settings->setValue(QStringLiteral("new"), refused));
        settings.restart();

        QCOMPARE(settings->text(QStringLiteral("kept")), QStringLiteral("before"));
        QCOMPARE(settings->keys(), QStringList{QStringLiteral("kept")});
    }

    void keysHoldAnyCharacterAndListByPrefix_data()
    {
        QTest::addColumn<QByteArray>("store");
        for (const QByteArray &store : kStores)
            QTest::addRow("%s", store.constData()) << store;
    }

    void keysHoldAnyCharacterAndListByPrefix()
    {
        QFETCH(QByteArray, store);
        Store settings(store);
        // Already in the order keys() must return, by character code: "%" stands before "/" and
        // capitals before small letters. A key added here has to go in its sorted place, or the
        // comparison below fails.
        const QStringList keys{
            QStringLiteral("/"),
            QStringLiteral("//double//"),
            QStringLiteral("General"),
            QStringLiteral("Like_outbox_x"),
            QStringLiteral("a\\b"),
            QStringLiteral("like_outbox_"),
            QStringLiteral("like_outbox_abc%2Fdef"),
            QStringLiteral("like_outbox_abc/def"),
            QStringLiteral("like_outbox_uid"),
            QStringLiteral("quillmere.appearance"),
            QStringLiteral("sos-relay.uid.keyID"),
            QStringLiteral("ä = [x]; \"q\""),
        };
        // Each key stores its own name, so two keys that were mixed up or merged on the way to the
        // file, such as the "%2F" and "/" pair, show up as a wrong text.
        for (const QString &key : keys)
            QVERIFY(settings->setValue(key, key));
        QVERIFY(!settings->setValue(QString(), 1));
        settings.restart();

        QCOMPARE(settings->keys(), keys);
        for (const QString &key : keys)
            QCOMPARE(settings->text(key), key);
        // The prefix match respects case, which leaves out "Like_outbox_x", and includes the key
        // that equals the prefix itself.
        QCOMPARE(settings->keys(QStringLiteral("like_outbox_")),
                 (QStringList{QStringLiteral("like_outbox_"), QStringLiteral("like_outbox_abc%2Fdef"),
                              QStringLiteral("like_outbox_abc/def"), QStringLiteral("like_outbox_uid")}));
        // A slash in the prefix is plain text and not a group, and it does not match its escaped
        // form "%2F".
        QCOMPARE(settings->keys(QStringLiteral("like_outbox_abc/")), QStringList{QStringLiteral("like_outbox_abc/def")});
        QCOMPARE(settings->keys(QStringLiteral("nothing")), QStringList());
    }

    void removalLastsAndTouchesOnlyItsKey_data() { keysHoldAnyCharacterAndListByPrefix_data(); }

    void removalLastsAndTouchesOnlyItsKey()
    {
        QFETCH(QByteArray, store);
        Store settings(store);
        QVERIFY(settings->setValue(QStringLiteral("a"), 1));
        QVERIFY(settings->setValue(QStringLiteral("a/b"), 2));
        // The names are chosen against QSettings' own rules, where "/" separates groups and
        // removing "a" takes "a/b" with it. In the store's rules each key stands alone.
        QVERIFY(settings->setValue(QStringLiteral("ab"), 3));

        settings->remove(QStringLiteral("a"));
        settings->remove(QStringLiteral("missing"));
        // QSettings takes an empty name in remove() as the whole current group. Here it must
        // remove nothing, as the two remaining keys show.
        settings->remove(QString());
        settings.restart();

        QVERIFY(!settings->value(QStringLiteral("a")).isValid());
        QCOMPARE(settings->keys(), (QStringList{QStringLiteral("a/b"), QStringLiteral("ab")}));
    }

    void typedReadersNeverConvert_data() { keysHoldAnyCharacterAndListByPrefix_data(); }

    // A reader answers only for a value stored in its own kind and gives nullopt otherwise. The
    // text "42" is no integer, the integer 1 is neither a real nor a flag, and the real 1.0 is no
    // integer even though it is a whole number.
    void typedReadersNeverConvert()
    {
        QFETCH(QByteArray, store);
        Store settings(store);
        QVERIFY(settings->setValue(QStringLiteral("text"), QStringLiteral("42")));
        QVERIFY(settings->setValue(QStringLiteral("integer"), 1));
        QVERIFY(settings->setValue(QStringLiteral("real"), 1.0));
        QVERIFY(settings->setValue(QStringLiteral("flag"), true));
        QVERIFY(settings->setValue(QStringLiteral("bytes"), QByteArray("x")));
        QVERIFY(settings->setValue(QStringLiteral("list"), QStringList{QStringLiteral("x")}));
        settings.restart();

        QCOMPARE(settings->text(QStringLiteral("text")), QStringLiteral("42"));
        QCOMPARE(settings->integer(QStringLiteral("text")), std::nullopt);
        QCOMPARE(settings->integer(QStringLiteral("integer")), 1);
        QCOMPARE(settings->real(QStringLiteral("integer")), std::nullopt);
        QCOMPARE(settings->flag(QStringLiteral("integer")), std::nullopt);
        QCOMPARE(settings->real(QStringLiteral("real")), 1.0);
        QCOMPARE(settings->integer(QStringLiteral("real")), std::nullopt);
        QCOMPARE(settings->flag(QStringLiteral("flag")), true);
        QCOMPARE(settings->integer(QStringLiteral("flag")), std::nullopt);
        QCOMPARE(settings->bytes(QStringLiteral("bytes")), QByteArray("x"));
        QCOMPARE(settings->text(QStringLiteral("bytes")), std::nullopt);
        QCOMPARE(settings->textList(QStringLiteral("list")), QStringList{QStringLiteral("x")});
        QCOMPARE(settings->text(QStringLiteral("list")), std::nullopt);
        QCOMPARE(settings->text(QStringLiteral("missing")), std::nullopt);
    }

    // A value edited by hand reads as missing and stays in the file; the other values still read.
    void unreadableValueCountsAsMissingAndIsKept()
    {
        Store settings("file");
        QVERIFY(settings->setValue(QStringLiteral("good"), 1));
        // Ends the store so that "good" is in the file before lines are added by hand. The
        // reopened store has no changes of its own that could be written over them.
        settings.restart();
        {
            QFile file(settings.filePath());
            QVERIFY(file.open(QIODevice::Append));
            // Two kinds of damage: "bad" has the stored form but claims an integer with the value
            // 1.5, while "plain" has no such form at all.
            file.write("bad=\"{\\\"kind\\\":\\\"integer\\\",\\\"value\\\":\\\"1.5\\\"}\"\nplain=hello\n");
        }
        // Opening the file already gives a general warning. The ones naming a key come later, when
        // that key is read, so each is announced just ahead of the step that gives it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable in full")));
        settings.restart();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"bad\" is not readable")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"plain\" is not readable")));
        QVERIFY(!settings->value(QStringLiteral("bad")).isValid());
        QVERIFY(!settings->value(QStringLiteral("plain")).isValid());
        QCOMPARE(settings->integer(QStringLiteral("good")), 1);
        // Forces the file to be written again, which is the moment when unreadable entries could
        // be lost. The keys read after the restart show that both are still there, although their
        // values count as missing.
        QVERIFY(settings->setValue(QStringLiteral("other"), 2));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable in full")));
        settings.restart();
        QCOMPARE(settings->keys(), (QStringList{QStringLiteral("bad"), QStringLiteral("good"),
                                                QStringLiteral("other"), QStringLiteral("plain")}));
    }

    // The line README gives a newcomer for naming administrators, typed into a new settings file.
    void aListWrittenByHandAsReadmeShowsReads()
    {
        Store settings("file");
        settings.restart();
        {
            QFile file(settings.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The value is the JSON form the store uses, with its quotes escaped for the ini file.
            // The [General] header is where QSettings keeps keys that belong to no group.
            file.write("[General]\nquillmere.adminEmails=\"{\\\"kind\\\":\\\"textList\\\",\\\"value\\\":"
                       "[\\\"chefin@example.com\\\",\\\"ops@example.com\\\"]}\"\n");
        }
        settings.restart();
        QCOMPARE(settings->textList(QStringLiteral("quillmere.adminEmails")),
                 (QStringList{QStringLiteral("chefin@example.com"), QStringLiteral("ops@example.com")}));
    }

    // Qt drops what it cannot parse at its next write; the file as it was is kept beside it first.
    void unparsableFileIsKeptBeforeItIsWrittenOver()
    {
        Store settings("file");
        // The header has no closing bracket, so the file cannot be parsed even though the line
        // below it is well formed.
        const QByteArray broken = "[General\nlost=\"{\\\"kind\\\":\\\"flag\\\",\\\"value\\\":true}\"\n";
        {
            QFile file(settings.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(broken);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable in full")));
        settings.restart();
        // No flush follows, so the copy has to be in place by the time setValue() returns and
        // cannot wait for the write itself.
        QVERIFY(settings->setValue(QStringLiteral("new"), 1));

        QFile kept(settings.filePath() + QStringLiteral(".unreadable"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), broken);
    }

    // A damaged group header is no format error to Qt, but every key below it is lost to the app.
    // The file is kept before the next write, and a copy kept earlier is never replaced.
    void damagedHeaderIsKeptAndEarlierCopiesToo()
    {
        Store settings("file");
        QVERIFY(settings->setValue(QStringLiteral("quillmere.palette"), QStringLiteral("ocean")));
        QVERIFY(settings->setValue(QStringLiteral("quillmere.appearance"), QStringLiteral("dark")));
        settings.restart();
        // Takes the first name for a kept copy, so the store has to choose the next one,
        // ".unreadable-2", for the file damaged below.
        const QByteArray earlier = "an earlier damaged file\n";
        {
            QFile copy(settings.filePath() + QStringLiteral(".unreadable"));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(earlier);
        }
        QByteArray damaged;
        {
            QFile file(settings.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            damaged = file.readAll();
        }
        // Makes sure the replacement below finds something. Otherwise the test would go on with an
        // undamaged file.
        QVERIFY(damaged.contains("[General]"));
        damaged.replace("[General]", "[Genfral]");
        {
            QFile file(settings.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable in full")));
        settings.restart();
        // The changed header is still valid ini, but its keys now belong to a group named
        // "Genfral", so the app's plain key no longer finds its value.
        QCOMPARE(settings->text(QStringLiteral("quillmere.palette")), std::nullopt);
        QVERIFY(settings->setValue(QStringLiteral("new"), 1));

        QFile earlierCopy(settings.filePath() + QStringLiteral(".unreadable"));
        QVERIFY(earlierCopy.open(QIODevice::ReadOnly));
        QCOMPARE(earlierCopy.readAll(), earlier);
        QFile kept(settings.filePath() + QStringLiteral(".unreadable-2"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
    }
    // A change is answered from memory at once and written by the store's own thread: the caller
    // goes on while the disk is slow, and no write, not even the last one at the end, is its own.
    void writesLeaveTheCallingThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        WriteLog writes;
        // With a settle time of zero the write starts without waiting for further changes, so the
        // held write can be seen soon after the first setValue().
        auto settings = std::make_unique<QSettingsStore>(path, writes.options(std::chrono::milliseconds(0)));

        writes.hold();
        QVERIFY(settings->setValue(QStringLiteral("first"), 1));
        QTRY_COMPARE(writes.count(), 1); // the write has begun, and waits
        // All of these run while the writing thread is held. A setValue() that waited for the disk
        // would hang here, because release() comes later on this same thread.
        for (int i = 0; i < 50; ++i)
            QVERIFY(settings->setValue(QStringLiteral("seen_rider"), QString::number(i)));
        settings->remove(QStringLiteral("first"));
        QCOMPARE(settings->text(QStringLiteral("seen_rider")), QStringLiteral("49"));
        QCOMPARE(settings->keys(), QStringList{QStringLiteral("seen_rider")});
        // Has to come before flush(), which reports whether the changes are in the file and
        // therefore needs the writing thread to go on.
        writes.release();

        QVERIFY(settings->flush());
        QVERIFY(settings->setValue(QStringLiteral("last"), true));
        // Ends the store with "last" possibly still unsaved, so a final write at the end would
        // show its thread in the log as well.
        settings.reset();

        // A lower bound, because with no settle time the number of writes depends on how the
        // threads run. What counts is that none of them ran on the test's thread.
        QVERIFY(writes.count() >= 2);
        QVERIFY(!writes.anyOn(std::this_thread::get_id()));
        QSettingsStore reopened(path);
        QCOMPARE(reopened.keys(), (QStringList{QStringLiteral("last"), QStringLiteral("seen_rider")}));
        QCOMPARE(reopened.text(QStringLiteral("seen_rider")), QStringLiteral("49"));
    }

    // A burst of changes, as a swipe through the feed makes, reaches the file in one write that holds
    // the last of them; a flush with nothing unsaved writes nothing.
    void aBurstOfChangesIsOneWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        WriteLog writes;
        QSettingsStore settings(path, writes.options(kNeverOnItsOwn));

        for (int i = 0; i < 100; ++i) {
            // The remainder spreads the changes over the names 0 to 6, and name 0 is removed in
            // every round, so six keys remain. The last round has i = 99, and 99 % 7 is 1, which
            // is why author_1 must end at 99.0.
            QVERIFY(settings.setValue(QStringLiteral("interest_rider_author_%1").arg(i % 7), double(i)));
            settings.remove(QStringLiteral("interest_rider_author_0"));
        }
        // The settle time of an hour has not passed, so nothing may be written yet. The flush then
        // makes the one write, and the second flush succeeds without another.
        QCOMPARE(writes.count(), 0);
        QVERIFY(settings.flush());
        QCOMPARE(writes.count(), 1);
        QVERIFY(settings.flush());
        QCOMPARE(writes.count(), 1);

        QSettingsStore reopened(path);
        QCOMPARE(reopened.keys().size(), 6);
        QCOMPARE(reopened.real(QStringLiteral("interest_rider_author_1")), 99.0);
        QCOMPARE(reopened.real(QStringLiteral("interest_rider_author_0")), std::nullopt);
    }

    // Without a flush or an end a change is in the file shortly after: a crash then loses nothing.
    void aChangeReachesTheFileOnItsOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        // The settle time is 10 milliseconds and no write callback is given. Neither flush() nor
        // the store's end helps here, so the file is polled until the change appears.
        QSettingsStore settings(path, QSettingsStore::Options{std::chrono::milliseconds(10), {}});

        QVERIFY(settings.setValue(QStringLiteral("dismissedUpdateVersion"), QStringLiteral("2.1")));
        QTRY_VERIFY(fileContents(path).contains("dismissedUpdateVersion"));
        settings.remove(QStringLiteral("dismissedUpdateVersion"));
        QTRY_VERIFY(!fileContents(path).contains("dismissedUpdateVersion"));
    }

    // What the app changes just before a normal end, a value kept or one that a sign-out forgets,
    // is in the file when it starts again.
    void theLastChangesBeforeTheEndLast()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        {
            // The hour-long settle time leaves the writing to the end of the block, when the store
            // is destroyed. The second block does the same with a removal, which has to last just
            // as an added value does.
            QSettingsStore settings(path, QSettingsStore::Options{kNeverOnItsOwn, {}});
            QVERIFY(settings.setValue(QStringLiteral("like_outbox_rider"), QStringLiteral("[]")));
            QVERIFY(settings.setValue(QStringLiteral("quillmere.palette"), QStringLiteral("ocean")));
        }
        {
            QSettingsStore settings(path, QSettingsStore::Options{kNeverOnItsOwn, {}});
            settings.remove(QStringLiteral("like_outbox_rider"));
            QVERIFY(settings.setValue(QStringLiteral("quillmere.appearance"), QStringLiteral("dark")));
        }
        QSettingsStore settings(path);
        QCOMPARE(settings.keys(), (QStringList{QStringLiteral("quillmere.appearance"), QStringLiteral("quillmere.palette")}));
    }

    // A write that cannot be made (no room for the new file) leaves the last good file as it was;
    // the store keeps answering the change and writes it once it can.
    void aFailedWriteKeepsTheLastGoodFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("device"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/settings.ini");
        QSettingsStore settings(path, QSettingsStore::Options{kNeverOnItsOwn, {}});
        QVERIFY(settings.setValue(QStringLiteral("good"), 1));
        QVERIFY(settings.flush());
        // The contents after a successful write, kept for comparison once the next write has
        // failed.
        const QByteArray good = fileContents(path);

        // The file is replaced by a new one beside it; a path taken by a folder refuses that file.
        QVERIFY(QDir(folder).rename(QStringLiteral("settings.ini"), QStringLiteral("kept.ini")));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(settings.setValue(QStringLiteral("later"), 2));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written")));
        // The failure is reported both as a warning and as the result of flush(). The change is
        // not dropped: "later" still reads as 2 from memory.
        QVERIFY(!settings.flush());
        QCOMPARE(settings.integer(QStringLiteral("later")), 2);
        QCOMPARE(fileContents(folder + QStringLiteral("/kept.ini")), good);

        QVERIFY(QDir().rmdir(path));
        QVERIFY(QDir(folder).rename(QStringLiteral("kept.ini"), QStringLiteral("settings.ini")));
        // No setting has changed since the failed attempt, so the store must have kept "later"
        // marked as unsaved and write it now. Reopening then shows both values.
        QVERIFY(settings.flush());
        QSettingsStore reopened(path);
        QCOMPARE(reopened.keys(), (QStringList{QStringLiteral("good"), QStringLiteral("later")}));
    }

    // A file cut short (a write by another program that did not finish) keeps every value it still
    // holds whole, and the file as it was, before the next write replaces it.
    void aFileCutShortKeepsWhatItHolds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        {
            QSettingsStore settings(path);
            QVERIFY(settings.setValue(QStringLiteral("a.first"), QStringLiteral("kept")));
            QVERIFY(settings.setValue(QStringLiteral("b.second"), QStringLiteral("cut")));
        }
        QByteArray whole = fileContents(path);
        // Keeps 20 bytes from the start of the name "b.second": 8 for the name, 1 for the equals
        // sign and 11 of the value. The cut falls inside that value, while "a.first", which stands
        // ahead of it, stays whole.
        const QByteArray cut = whole.left(whole.indexOf("b.second") + 20);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(cut);
        }
        // Two warnings are due at different moments: this one when the file is opened, and the one
        // naming "b.second" when that key is read.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable in full")));
        QSettingsStore settings(path);
        QCOMPARE(settings.text(QStringLiteral("a.first")), QStringLiteral("kept"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"b.second\" is not readable")));
        QCOMPARE(settings.text(QStringLiteral("b.second")), std::nullopt);
        QVERIFY(settings.setValue(QStringLiteral("c.third"), QStringLiteral("new")));
        QVERIFY(settings.flush());
        // The copy must hold the cut bytes exactly as they were, so it has to be taken before the
        // new value goes into the file. The file itself still carries "a.first" after that write.
        QCOMPARE(fileContents(path + QStringLiteral(".unreadable")), cut);
        QVERIFY(fileContents(path).contains("a.first"));
    }
};

// As the Q_OBJECT class is declared in a source file, moc's output is included after it, where the
// full class is known.
QUILLMERE_TEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
