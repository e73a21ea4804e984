/*
 * Checks the text form of a like wish and the outbox that keeps such wishes as a text list in the
 * settings, one list per user. The outbox tests seed that list directly, call an outbox operation
 * and compare what is left, in raw form or through pending(). Entries that do not decode are mixed
 * into the seeds to show that pending() skips them while put and the removals carry them along.
 * Seeds are stored under keyFor("u") but read back under the literal like_outbox_u, which pins the
 * name of the stored key.
 */
#include "LikeIntent.h"
#include "LikeOutbox.h"
#include "TestRunner.h"

#include "testing/InMemorySettings.h"

#include <QTest>

class LikeOutboxTest : public QObject
{
    Q_OBJECT

private:
    static LikeIntent wish(const QString &id, bool liked = true) { return {QStringLiteral("posts"), id, liked}; }

private Q_SLOTS:
    void decode_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("liked");
        QTest::newRow("post liked") << "posts|p1|1" << true << true;
        QTest::newRow("short unliked") << "shorts|s1|0" << true << false;
        QTest::newRow("four pieces") << "posts|p1|1|x" << false << false;
        QTest::newRow("two pieces") << "posts|p1" << false << false;
        QTest::newRow("empty id") << "posts||1" << false << false;
        // removeAll addresses a wish by a path such as posts/a, so a slash inside the id would
        // name a deeper path.
        QTest::newRow("id with a slash") << "posts|p1/comments|1" << false << false;
        QTest::newRow("id of two dots") << "posts|..|1" << false << false;
        // 0xD800 is the first half of a surrogate pair; without its second half the id is not
        // valid UTF-16.
        QTest::newRow("id with a lone surrogate") << QString(QStringLiteral("posts|p") + QChar(0xD800) + QStringLiteral("|1"))
                                                  << false << false;
        QTest::newRow("other collection") << "users|u1|1" << false << false;
        QTest::newRow("upper-case collection") << "Posts|p1|1" << false << false;
        QTest::newRow("flag not 0 or 1") << "posts|p1|true" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void decode()
    {
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        QFETCH(bool, liked);
        const std::optional<LikeIntent> intent = LikeIntent::decode(entry);
        QCOMPARE(intent.has_value(), valid);
        // A refused entry leaves the optional empty, so the flag and the round trip are compared
        // just for the valid rows.
        if (valid) {
            QCOMPARE(intent->liked, liked);
            QCOMPARE(intent->encoded(), entry);
        }
    }

    void putReplacesTheWishForAPathAndMovesItToTheEnd()
    {
        InMemorySettings settings;
        LikeOutbox outbox(settings);
        settings.setValue(LikeOutbox::keyFor(QStringLiteral("u")), QStringList{"posts|a|1", "junk", "posts|b|1"});
        // The old posts|a|1 goes although its flag differs, junk and b keep their order, and
        // posts|a|0 lands at the end.
        outbox.put(QStringLiteral("u"), wish(QStringLiteral("a"), false));
        QCOMPARE(settings.textList(QStringLiteral("like_outbox_u")), QStringList({"junk", "posts|b|1", "posts|a|0"}));
        QCOMPARE(outbox.pending(QStringLiteral("u")), QList<LikeIntent>({wish("b"), wish("a", false)}));
    }

    void putKeepsTheNewest199AndTheNewWish()
    {
        InMemorySettings settings;
        LikeOutbox outbox(settings);
        QStringList entries{QStringLiteral("junk")};
        // The junk entry and p1 to p199 make 200 entries, so the new wish would be number 201 and
        // one entry has to leave at the front.
        for (int i = 1; i < 200; ++i)
            entries.append(QStringLiteral("posts|p%1|1").arg(i));
        settings.setValue(LikeOutbox::keyFor(QStringLiteral("u")), entries);
        outbox.put(QStringLiteral("u"), wish(QStringLiteral("new")));
        const QStringList stored = *settings.textList(QStringLiteral("like_outbox_u"));
        QCOMPARE(stored.size(), LikeOutbox::capacity);
        QCOMPARE(stored.first(), QStringLiteral("posts|p1|1")); // the oldest entry, undecodable, went
        QCOMPARE(stored.last(), QStringLiteral("posts|new|1"));
    }

    void removeDropsOnlyTheExactWish()
    {
        InMemorySettings settings;
        LikeOutbox outbox(settings);
        settings.setValue(LikeOutbox::keyFor(QStringLiteral("u")), QStringList{"posts|a|0", "junk", "junk"});
        // The stored wish for a has the flag 0, so asking to remove the one with flag 1 matches
        // nothing and the size stays 3.
        outbox.remove(QStringLiteral("u"), wish(QStringLiteral("a"), true));
        QCOMPARE(settings.textList(QStringLiteral("like_outbox_u"))->size(), 3);
        outbox.remove(QStringLiteral("u"), wish(QStringLiteral("a"), false));
        QCOMPARE(settings.textList(QStringLiteral("like_outbox_u")), QStringList({"junk", "junk"}));
    }

    void removeAllDropsEveryWishOfThePathAndKeepsUndecodableEntries()
    {
        InMemorySettings settings;
        LikeOutbox outbox(settings);
        settings.setValue(LikeOutbox::keyFor(QStringLiteral("u")),
                          QStringList{"posts|a|0", "posts|a|1|extra", "shorts|a|1", "posts|a|1"});
        // Both posts wishes for a go, whatever their flag. The entry with four pieces does not
        // decode, and shorts/a is another path.
        outbox.removeAll(QStringLiteral("u"), QStringLiteral("posts/a"));
        QCOMPARE(settings.textList(QStringLiteral("like_outbox_u")), QStringList({"posts|a|1|extra", "shorts|a|1"}));
    }

    void aValueThatIsNoTextListCountsAsEmpty()
    {
        InMemorySettings settings;
        LikeOutbox outbox(settings);
        // The single text would decode as a wish, but it is stored as a plain string and not as a
        // list.
        settings.setValue(LikeOutbox::keyFor(QStringLiteral("u")), QStringLiteral("posts|a|1"));
        QVERIFY(outbox.pending(QStringLiteral("u")).isEmpty());
        QVERIFY(outbox.pending(QStringLiteral("nobody")).isEmpty());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LikeOutboxTest)
#include "tst_like_outbox.moc"
