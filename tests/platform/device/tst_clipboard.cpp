/*
 * Checks that a copied text with an expiry is cleared on time, and that the expiry never touches
 * what was copied after it. The main test drives FakeClipboard and SystemClipboard through the
 * shared Clipboard interface, with ClipboardUnderTest choosing one and supplying a matching way to
 * copy from outside. A TestClock replaces real waiting, and its pendingCount shows whether a timer
 * was left behind.
 */
#include "device/SystemClipboard.h"
#include "testing/FakeClipboard.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kExpiry = 120'000;

// The fake, or the desktop's clipboard (offscreen in tests), with a way for "someone else" to copy.
struct ClipboardUnderTest
{
    explicit ClipboardUnderTest(const QByteArray &kind, Clock &clock)
    {
        if (kind == "fake") {
            auto fake = std::make_unique<FakeClipboard>(clock);
            // The raw pointer is taken before the move empties `fake`. It stays valid because
            // `clipboard` owns the object for as long as this struct lives.
            copyFromOutside = [raw = fake.get()](const QString &text) { raw->putFromOutside(text); };
            clipboard = std::move(fake);
        } else {
            clipboard = std::make_unique<SystemClipboard>(clock);
            copyFromOutside = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
        }
    }

    std::unique_ptr<Clipboard> clipboard;
    std::function<void(const QString &)> copyFromOutside;
};

} // namespace

class ClipboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expiryClearsOnlyItsOwnText_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("meanwhile"); // "" nothing, "outside" another copy, "again" the same text without expiry
        QTest::addColumn<QString>("afterExpiry");

        for (const char *kind : {"fake", "system"}) {
            QTest::addRow("%s: own text expires", kind) << QByteArray(kind) << "" << "";
            QTest::addRow("%s: a copy made since stays", kind) << QByteArray(kind) << "outside" << "the rider's";
            // The text is the same as before, so comparing contents can't tell the two copies
            // apart: the later copy has to cancel the earlier expiry.
            QTest::addRow("%s: copied again without expiry", kind) << QByteArray(kind) << "again" << "id\nkey";
        }
    }

    void expiryClearsOnlyItsOwnText()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, meanwhile);
        QFETCH(QString, afterExpiry);
        // Declared before the clipboard that is given it, so it is destroyed after it.
        TestClock clock;
        ClipboardUnderTest under(kind, clock);
        Clipboard &clipboard = *under.clipboard;

        clipboard.setText(QStringLiteral("id\nkey"), true, kExpiry);
        // One millisecond short of the expiry, so the text must still be there. The later
        // advance(1) reaches it exactly.
        clock.advance(kExpiry - 1);
        QCOMPARE(clipboard.text(), QStringLiteral("id\nkey"));
        if (meanwhile == QLatin1String("outside"))
            under.copyFromOutside(QStringLiteral("the rider's"));
        else if (meanwhile == QLatin1String("again"))
            clipboard.setText(QStringLiteral("id\nkey"));

        clock.advance(1);
        QCOMPARE(clipboard.text(), afterExpiry);
        QCOMPARE(clock.pendingCount(), 0);
    }

    void fakeRecordsEveryCopyWithItsOptions()
    {
        TestClock clock;
        FakeClipboard clipboard(clock);
        clipboard.setText(QStringLiteral("a"));
        clipboard.setText(QStringLiteral("b"), true, kExpiry);

        QCOMPARE(clipboard.writes(), (QList<FakeClipboard::Write>{{QStringLiteral("a"), false, 0},
                                                                  {QStringLiteral("b"), true, kExpiry}}));
    }

    void expiryEndsWithTheClipboard()
    {
        TestClock clock;
        {
            FakeClipboard clipboard(clock);
            clipboard.setText(QStringLiteral("a"), true, kExpiry);
        }
        QCOMPARE(clock.pendingCount(), 0);
        // Moves past the expiry once the clipboard is gone: a timer still waiting would now act on
        // a destroyed object.
        clock.advance(kExpiry);
    }
};

// The system rows use QGuiApplication::clipboard(), which needs a GUI application.
QUILLMERE_TEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
