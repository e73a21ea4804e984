/*
 * Checks how comments turn into document data and back, and which texts name a sticker. Writing is
 * strict: empty reply keys are left out, and values that belong to the backend are not passed on.
 * Reading is lenient, so missing or mistyped fields become defaults instead of failing. Sticker
 * ids and the chat commands that carry them must match in full, and the tables below probe the
 * limits of each form.
 */
#include "data/records/Comment.h"
#include "data/records/CommentSticker.h"
#include "TestRunner.h"

#include "backend/FieldValue.h"

#include <QTest>

namespace {

// The 32 lower-case hex digits that end an "own_" sticker id; rows below shorten, lengthen or
// capitalise them to break the form.
const QString commentHex32 = QStringLiteral("0123456789abcdef0123456789abcdef");

// The common starting point: no avatar and no reply fields, so a test sets just what it is about.
Comment sampleComment()
{
    return Comment::make(QStringLiteral("c1"), QStringLiteral("p1"), QStringLiteral("u1"), QStringLiteral("ria"),
                         std::nullopt, true, QStringLiteral("Schön!"), 1'700'000'000'000);
}

} // namespace

class CommentRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewCommentWritesEightKeysAndReadsBack()
    {
        const Comment comment = sampleComment();
        const QVariantMap data = comment.asFirestoreData();
        QCOMPARE(data.size(), 8);
        // A missing avatar is written as an explicit null and so counts among the eight keys. The
        // id is left out, because fromDocument takes it as a separate argument.
        QCOMPARE(data.value(QStringLiteral("authorAvatarUrl")), nullValue());
        QVERIFY(!data.contains(QStringLiteral("id")));
        QCOMPARE(Comment::fromDocument(QStringLiteral("c1"), data), comment);
    }

    void replyKeysAreWrittenOnlyWhenNotEmpty_data()
    {
        QTest::addColumn<std::optional<QString>>("parentCommentId");
        QTest::addColumn<std::optional<QString>>("replyToUsername");
        QTest::addColumn<int>("keys");

        // Each reply field that is not empty adds one key to the usual eight: 8 + 2 = 10 here, 8 +
        // 1 = 9 in the next row and 8 in the last.
        QTest::newRow("reply") << std::optional<QString>("c0") << std::optional<QString>("max") << 10;
        QTest::newRow("empty reply name") << std::optional<QString>("c0") << std::optional<QString>("") << 9;
        QTest::newRow("empty thread id") << std::optional<QString>("") << std::optional<QString>() << 8;
    }

    void replyKeysAreWrittenOnlyWhenNotEmpty()
    {
        QFETCH(std::optional<QString>, parentCommentId);
        QFETCH(std::optional<QString>, replyToUsername);
        QFETCH(int, keys);
        Comment comment = sampleComment();
        comment.parentCommentId = parentCommentId;
        comment.replyToUsername = replyToUsername;
        const QVariantMap data = comment.asFirestoreData();
        QCOMPARE(data.size(), keys);
        // The default "x" stands in when the key is absent, so this fails only if the key was
        // written with an empty value.
        QVERIFY(!data.value(QStringLiteral("parentCommentId"), QStringLiteral("x")).toString().isEmpty());
    }

    void backendOnlyFieldsAreNeverWritten()
    {
        Comment comment = sampleComment();
        comment.heartedByAuthor = true;
        comment.stickerId = QStringLiteral("crew");
        comment.editedAtEpochMillis = 5;
        comment.isHiddenByModerator = true;
        const QVariantMap data = comment.asFirestoreData();
        // This key is written, but as false whatever the record holds. The other three backend
        // fields are left out altogether.
        QCOMPARE(data.value(QStringLiteral("heartedByAuthor")), QVariant(false));
        QVERIFY(!data.contains(QStringLiteral("stickerId")));
        QVERIFY(!data.contains(QStringLiteral("editedAtEpochMillis")));
        QVERIFY(!data.contains(QStringLiteral("isHiddenByModerator")));
    }

    void commentsReadLeniently()
    {
        // The document's name decides the id; an "id" field inside the data is ignored.
        const Comment empty = Comment::fromDocument(QStringLiteral("c9"), {{QStringLiteral("id"), QStringLiteral("zz")}});
        QCOMPARE(empty.id, QStringLiteral("c9"));
        QVERIFY(empty.text.isEmpty() && empty.parentId.isEmpty());
        QVERIFY(!empty.authorAvatarUrl && !empty.stickerId && !empty.editedAtEpochMillis && !empty.parentCommentId);

        // A number stored as text is not parsed. The creation time falls back to 0, while the
        // optional edit time stays unset, and a null avatar reads as none.
        const Comment mistyped = Comment::fromDocument(
            QStringLiteral("c9"), {{QStringLiteral("createdAtEpochMillis"), QStringLiteral("12")},
                                   {QStringLiteral("editedAtEpochMillis"), QStringLiteral("12")},
                                   {QStringLiteral("authorAvatarUrl"), nullValue()},
                                   {QStringLiteral("isHiddenByModerator"), true}});
        QCOMPARE(mistyped.createdAtEpochMillis, qint64(0));
        QVERIFY(!mistyped.editedAtEpochMillis);
        QVERIFY(!mistyped.authorAvatarUrl);
        QVERIFY(mistyped.isHiddenByModerator);

        Comment edited = sampleComment();
        // An edit time of 0 is not the same as no edit time, so the comparison has to tell an
        // empty optional from one holding zero.
        edited.editedAtEpochMillis = 0;
        QVERIFY(!(edited == sampleComment()));
    }

    void stickerIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title"); // empty: no sticker

        QTest::newRow("built-in") << "ride-on" << "RIDE ON";
        QTest::newRow("built-in crew") << "crew" << "RIDE CREW";
        // Ids are case-sensitive, even though the titles are in capitals.
        QTest::newRow("built-in in capitals") << "RIDE-ON" << "";
        QTest::newRow("giphy mixed") << "giphy_AbC123" << "Sticker";
        // At most 80 characters may follow "giphy_"; the next row has 81 and is refused.
        QTest::newRow("giphy 80") << "giphy_" + QString(80, 'a') << "Sticker";
        QTest::newRow("giphy 81") << "giphy_" + QString(81, 'a') << "";
        QTest::newRow("giphy bare") << "giphy_" << "";
        QTest::newRow("giphy hyphen") << "giphy_ab-cd" << "";
        QTest::newRow("own") << "own_a_" + commentHex32 << "Sticker";
        // The name part may contain underscores and hyphens itself, here "my_cat-1", so the first
        // underscore after "own_" must not be taken as its end.
        QTest::newRow("own underscore in name") << "own_my_cat-1_" + commentHex32 << "Sticker";
        QTest::newRow("own 128") << "own_" + QString(128, 'n') + "_" + commentHex32 << "Sticker";
        QTest::newRow("own 129") << "own_" + QString(129, 'n') + "_" + commentHex32 << "";
        QTest::newRow("own upper hex") << "own_a_" + commentHex32.toUpper() << "";
        QTest::newRow("own 31 digits") << "own_a_" + commentHex32.left(31) << "";
        QTest::newRow("own 33 digits") << "own_a_" + commentHex32 + "0" << "";
        // In a regular expression "$" also matches before a final line break, so a check built on
        // it alone would let this id through.
        QTest::newRow("trailing line break") << "giphy_abc\n" << "";
    }

    void stickerIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        const std::optional<CommentSticker> sticker = CommentSticker::fromId(id);
        QCOMPARE(sticker.has_value(), !title.isEmpty());
        if (sticker) {
            QCOMPARE(sticker->id, id);
            QCOMPARE(sticker->title, title);
        }
    }

    void stickerCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id"); // empty: no sticker

        QTest::newRow("built-in") << "qm-sticker:ride-on" << "ride-on";
        QTest::newRow("giphy") << "qm-sticker:giphy_Xy9" << "giphy_Xy9";
        // After the prefix the id follows the same case rule as in fromId, and the prefix is
        // matched exactly too. Spaces around the command are not trimmed, which leaves it plain
        // text.
        QTest::newRow("upper-case id") << "qm-sticker:RIDE-ON" << "";
        QTest::newRow("upper-case prefix") << "QM-STICKER:ride-on" << "";
        QTest::newRow("space before") << " qm-sticker:ride-on" << "";
        QTest::newRow("space after") << "qm-sticker:ride-on " << "";
        QTest::newRow("bare prefix") << "qm-sticker:" << "";
        QTest::newRow("plain text") << "ride-on" << "";
    }

    void stickerCommands()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        const std::optional<CommentSticker> sticker = CommentSticker::fromCommand(text);
        // A null and an empty QString compare equal, so a refused command matches the empty id in
        // the table.
        QCOMPARE(sticker ? sticker->id : QString(), id);
    }

    void theBuiltInSetIsFixed()
    {
        QCOMPARE(CommentSticker::all().size(), 6);
        // The order is fixed as well as the number: index 4 is the fifth of the six.
        QCOMPARE(CommentSticker::all().at(4).title, QStringLiteral("FULL ENERGY"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(CommentRecordsTest)
#include "CommentRecordsTest.moc"
