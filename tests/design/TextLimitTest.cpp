#include "components/TextLimit.h"
#include "TestRunner.h"

#include "testing/TestPlatform.h"
#include "text/Graphemes.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QClipboard>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A text limit as a rider meets it: what is typed past the limit is refused where it is typed, the
// rest of the text and the cursor stay, and the limit is said.
class TextLimitTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_item;

    // Shows a `type` field (TextArea, TextField, TextEdit or TextInput) named "field", made with the
    // text `made` and then given `text`, kept at `maximum` by a TextLimit named "limit", with the
    // focus in it.
    QQuickItem *showField(const QByteArray &type, int maximum, const QString &text, const QByteArray &made = {})
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Quillmere.Design\n"
                          "Item { width: 390; height: 300\n"
                          "  " + type + " { id: field; objectName: \"field\"; width: 390; height: 200; focus: true; text: \""
                              + made + "\" }\n"
                          "  TextLimit { objectName: \"limit\"; target: field; maximum: " + QByteArray::number(maximum) + " }\n"
                          "}",
                          QUrl(QStringLiteral("qrc:/TextLimitTest.qml")));
        m_item.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_item) {
            qWarning() << component.errorString();
            return nullptr;
        }
        QQuickItem *field = m_item->findChild<QQuickItem *>(QStringLiteral("field"));
        if (!text.isNull())
            field->setProperty("text", text);
        m_item->setParentItem(m_window->contentItem());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        m_window->requestActivate();
        field->forceActiveFocus();
        return field;
    }

    void typeKeys(const char *keys)
    {
        for (const char *key = keys; *key; ++key)
            QTest::keyClick(m_window.get(), *key);
    }

    TextLimit *limit() const { return m_item->findChild<TextLimit *>(QStringLiteral("limit")); }

    static QString textOf(const QQuickItem *field) { return field->property("text").toString(); }
    static int cursorOf(const QQuickItem *field) { return field->property("cursorPosition").toInt(); }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("de"));
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(390, 300);
    }

    void cleanup()
    {
        m_item.reset();
        m_window.reset();
        m_engine.reset();
        Platform::uninstall();
    }

    void whatGoesPastTheLimitIsRefused_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("kept");

        QTest::newRow("within the limit") << "abc" << "abcd" << 4 << "abcd";
        QTest::newRow("typed at the end past it") << "abcd" << "abcdX" << 4 << "abcd";
        QTest::newRow("typed in the middle past it") << "abcd" << "abXcd" << 4 << "abcd";
        QTest::newRow("typed at the start past it") << "abcd" << "Xabcd" << 4 << "abcd";
        QTest::newRow("a paste keeps what fits") << "ab" << "aXYZb" << 4 << "aXYb";
        QTest::newRow("a paste over a selection keeps what fits") << "abcd" << "aXYZWd" << 4 << "aXYd";
        QTest::newRow("a repeated letter typed after its twin") << "aaaa" << "aaaaa" << 4 << "aaaa";
        QTest::newRow("deleting from a text over the limit") << "abcdef" << "abcde" << 4 << "abcde";
        QTest::newRow("typing into a text already over the limit") << "abcdef" << "abcdefX" << 4 << "abcdef";
        QTest::newRow("no limit") << "abcd" << "abcdX" << 0 << "abcdX";
        // Characters as a reader counts them: the emoji and the accented letter are one each.
        QTest::newRow("an emoji is one character") << QStringLiteral("ab\U0001F6F5") << QStringLiteral("ab\U0001F6F5c") << 4
                                                   << QStringLiteral("ab\U0001F6F5c");
        QTest::newRow("an emoji past the limit goes whole") << "abcd" << QStringLiteral("abcd\U0001F6F5") << 4 << "abcd";
        QTest::newRow("an accent typed onto the last letter") << "abce" << QStringLiteral("abce\u0301") << 4
                                                              << QStringLiteral("abce\u0301");
        QTest::newRow("a letter and its accent past the limit") << "abcd" << QStringLiteral("abcde\u0301") << 4 << "abcd";
        QTest::newRow("an accent typed onto a letter of a text over the limit leaves the letter")
            << "abcde" << QStringLiteral("abcde\u0301") << 4 << "abcde";
        // Most emoji share their first unit, flags their first two, and a joined sequence its first
        // emoji: what was there stays, wherever the new one is typed.
        const QString grin = QStringLiteral("\U0001F600");
        const QString beam = QStringLiteral("\U0001F601");
        const QString tears = QStringLiteral("\U0001F602");
        const QString germany = QStringLiteral("\U0001F1E9\U0001F1EA");
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        const QString astronaut = QStringLiteral("\U0001F468\u200D\U0001F680");
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("an emoji typed before an emoji") << "Hi " + grin + "!" << "Hi " + beam + grin + "!" << 5 << "Hi " + grin + "!";
        QTest::newRow("an emoji typed after an emoji") << "Hi " + grin + "!" << "Hi " + grin + beam + "!" << 5 << "Hi " + grin + "!";
        QTest::newRow("an emoji typed at the start") << grin + "ab" << beam + grin + "ab" << 3 << grin + "ab";
        QTest::newRow("an emoji typed at the end") << "ab" + grin << "ab" + grin + beam << 3 << "ab" + grin;
        QTest::newRow("the same emoji typed before its twin") << "Hi " + grin + "!" << "Hi " + grin + grin + "!" << 5
                                                              << "Hi " + grin + "!";
        QTest::newRow("a flag typed before a flag") << "Hi " + germany + "!" << "Hi " + france + germany + "!" << 5
                                                    << "Hi " + germany + "!";
        QTest::newRow("a flag typed after a flag") << "Hi " + germany << "Hi " + germany + france << 4 << "Hi " + germany;
        QTest::newRow("a flag within the limit") << "Hi " + germany << "Hi " + france + germany << 5
                                                 << "Hi " + france + germany;
        QTest::newRow("a joined sequence typed before one with the same start")
            << "Hi " + astronaut + "!" << "Hi " + family + astronaut + "!" << 5 << "Hi " + astronaut + "!";
        QTest::newRow("a joined sequence typed after one") << "Hi " + family << "Hi " + family + astronaut << 4
                                                           << "Hi " + family;
        QTest::newRow("a pasted pair keeps its first at the start") << grin + "b" << beam + tears + grin + "b" << 3
                                                                    << beam + grin + "b";
        QTest::newRow("a pasted pair keeps its first in the middle") << "Hi " + grin << "Hi " + beam + tears + grin << 5
                                                                     << "Hi " + beam + grin;
        QTest::newRow("a pasted pair keeps its first at the end") << "Hi " + grin << "Hi " + grin + beam + tears << 5
                                                                  << "Hi " + grin + beam;
        QTest::newRow("a pasted pair of flags keeps one") << germany + "!" << france + germany + germany + "!" << 3
                                                          << france + germany + "!";
    }

    void whatGoesPastTheLimitIsRefused()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, maximum);
        QFETCH(QString, kept);

        const TextLimit::Fit fit = TextLimit::fit(before, after, maximum);
        QCOMPARE(after.left(fit.refusedFrom) + after.mid(fit.refusedTo), fit.refuses() ? kept : after);
        QCOMPARE(fit.refuses(), kept != after);
    }

    // Random edits near the limit (typed, pasted, replacing a selection, deleting) out of letters,
    // accents, emoji sharing their first unit, flags and joined sequences: the text outside the
    // edit never changes, no emoji is split, and what is typed into a text that fit keeps it fitting.
    void textOutsideAnEditNeverChanges()
    {
        const QStringList pieces = {QStringLiteral("a"),
                                    QStringLiteral("b"),
                                    QStringLiteral("\u0301"),
                                    QStringLiteral("\U0001F600"),
                                    QStringLiteral("\U0001F601"),
                                    QStringLiteral("\U0001F1E9\U0001F1EA"),
                                    QStringLiteral("\U0001F1EB\U0001F1F7"),
                                    QStringLiteral("\U0001F1E9"),
                                    QStringLiteral("\U0001F468\u200D\U0001F680"),
                                    QStringLiteral("\U0001F468")};
        QRandomGenerator random(20261217);
        const auto pieceRun = [&](int most) {
            QStringList run;
            const int length = random.bounded(most + 1);
            for (int i = 0; i < length; ++i)
                run.append(pieces.at(random.bounded(int(pieces.size()))));
            return run;
        };
        const auto hasLoneHalf = [](const QString &text) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i).isHighSurrogate() && (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()))
                    return true;
                if (text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
                    return true;
            }
            return false;
        };
        for (int round = 0; round < 20000; ++round) {
            const QStringList text = pieceRun(8);
            const int start = random.bounded(int(text.size()) + 1);
            const int end = start + random.bounded(int(text.size()) - start + 1);
            const QString before = text.join(QString());
            const QString head = text.mid(0, start).join(QString());
            const QString tail = text.mid(end).join(QString());
            const QString after = head + pieceRun(3).join(QString()) + tail;
            const int maximum = 1 + random.bounded(8);

            const TextLimit::Fit fit = TextLimit::fit(before, after, maximum);
            const QString kept = after.left(fit.refusedFrom) + after.mid(fit.refusedTo);
            const QString what = QStringLiteral("round %1: \"%2\" to \"%3\" at %4 kept \"%5\"")
                                     .arg(round)
                                     .arg(before, after)
                                     .arg(maximum)
                                     .arg(kept);
            if (!fit.refuses())
                continue;
            QVERIFY2(Graphemes::count(after) > maximum, qPrintable(what));
            QVERIFY2(!hasLoneHalf(kept), qPrintable(what));
            // Whatever the edit's place is taken to be, the rider's text stays whole around it.
            const qsizetype untouched = head.size() + tail.size();
            bool whole = false;
            for (qsizetype left = 0; left <= untouched && !whole; ++left)
                whole = kept.size() >= untouched && kept.startsWith(before.left(left))
                        && kept.endsWith(before.right(untouched - left));
            QVERIFY2(whole, qPrintable(what));
            // Typed into a text that fit, what is kept fits too.
            if (start == end && Graphemes::count(before) <= maximum)
                QVERIFY2(Graphemes::count(kept) <= maximum, qPrintable(what));
        }
    }

    // Characters as a reader counts them: a flag, a keycap, a skin-toned emoji and a joined family
    // are one each wherever they stand, after another emoji or flag too.
    void flagsKeycapsAndJoinedEmojiCountAsOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");

        QTest::newRow("a flag after a letter") << QStringLiteral("a\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("a flag after a scooter") << QStringLiteral("\U0001F6F5\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("a flag after a grin") << QStringLiteral("\U0001F600\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("letters, a scooter and a flag") << QStringLiteral("ab\U0001F6F5\U0001F1E9\U0001F1EA") << 4;
        QTest::newRow("two flags in a row") << QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7") << 2;
        QTest::newRow("two flags after a scooter") << QStringLiteral("\U0001F6F5\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7") << 3;
        QTest::newRow("a flag after a joined family")
            << QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("a flag after the rainbow flag") << QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("a flag after a keycap") << QStringLiteral("1\uFE0F\u20E3\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("a flag after a skin-toned thumb") << QStringLiteral("\U0001F44D\U0001F3FD\U0001F1E9\U0001F1EA") << 2;
        QTest::newRow("a skin-toned thumb after a flag") << QStringLiteral("\U0001F1E9\U0001F1EA\U0001F44D\U0001F3FD") << 2;
        QTest::newRow("three halves of flags") << QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB") << 2;
        QTest::newRow("a letter and its accent") << QStringLiteral("e\u0301") << 1;
        QTest::newRow("a line break of two units") << QStringLiteral("\r\n") << 1;
    }

    void flagsKeycapsAndJoinedEmojiCountAsOne()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);

        QCOMPARE(Graphemes::count(text), characters);
        // A cut before any character keeps whole characters only.
        for (int n = 0; n <= characters; ++n)
            QCOMPARE(Graphemes::count(Graphemes::left(text, n)), n);
        QCOMPARE(Graphemes::left(text, characters), text);
    }

    // One character short of the limit, a flag, a keycap, a skin-toned or joined emoji comes in
    // whole, typed or pasted, after an emoji, a flag or a joined sequence, at the text's start, in
    // its middle and at its end; at the limit nothing of it comes in, not even its first half. A
    // desktop keyboard types a flag as its two halves, one key each; an emoji keyboard commits the
    // other sequences whole.
    void aJoinedCharacterIsNeverSplitAtTheLimit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("typed");

        const QString scooter = QStringLiteral("\U0001F6F5");
        const QString grin = QStringLiteral("\U0001F600");
        const QString germany = QStringLiteral("\U0001F1E9\U0001F1EA");
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
        const QString keycap = QStringLiteral("1\uFE0F\u20E3");
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        const struct
        {
            const char *name;
            QString after;
            QString added;
        } pairs[] = {
            {"a flag after a scooter", scooter, germany},
            {"a flag after a grin", grin, germany},
            {"a flag after a flag", france, germany},
            {"a flag after a joined family", family, germany},
            {"a keycap after a grin", grin, keycap},
            {"a skin-toned thumb after a flag", germany, thumb},
            {"a joined family after a scooter", scooter, family},
        };
        const struct
        {
            const char *name;
            QString head;
            QString tail;
        } places[] = {
            {"at the start", QString(), QStringLiteral("abc")},
            {"in the middle", QStringLiteral("ab"), QStringLiteral("cd")},
            {"at the end", QStringLiteral("abc"), QString()},
        };
        for (const auto &pair : pairs) {
            for (const auto &place : places) {
                for (const bool typed : {true, false}) {
                    const QString before = place.head + pair.after + place.tail;
                    QTest::addRow("%s %s, %s", pair.name, place.name, typed ? "typed" : "pasted")
                        << before << int(place.head.size() + pair.after.size()) << pair.added << typed;
                }
            }
        }
        // The rider's cases: a bio of 149 characters out of 150, and a chat message of 1,999 out of 2,000.
        QTest::newRow("the bio at 149 of 150 after a scooter, typed")
            << QString(148, QLatin1Char('x')) + scooter << 150 << germany << true;
        QTest::newRow("a chat message at 1999 of 2000 after a grin, typed")
            << QString(1998, QLatin1Char('x')) + grin << 2000 << germany << true;
        QTest::newRow("a chat message at 1999 of 2000 after a grin, pasted")
            << QString(1998, QLatin1Char('x')) + grin << 2000 << germany << false;
    }

    void aJoinedCharacterIsNeverSplitAtTheLimit()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, added);
        QFETCH(bool, typed);
        const int characters = Graphemes::count(before);

        for (const int maximum : {characters, characters + 1}) {
            QQuickItem *field = showField("TextArea", maximum, before);
            QVERIFY(field);
            QTRY_VERIFY(field->hasActiveFocus());
            field->setProperty("cursorPosition", cursor);
            if (typed) {
                const bool flag = added.toUcs4().first() >= 0x1F1E6 && added.toUcs4().first() <= 0x1F1FF;
                const QStringList keys = flag ? QStringList{added.left(2), added.mid(2)} : QStringList{added};
                for (const QString &key : keys) {
                    QInputMethodEvent commit;
                    commit.setCommitString(key);
                    QCoreApplication::sendEvent(field, &commit);
                }
            } else {
                QGuiApplication::clipboard()->setText(added);
                QMetaObject::invokeMethod(field, "paste");
            }
            const QString expected = maximum > characters ? before.left(cursor) + added + before.mid(cursor) : before;
            QCOMPARE(textOf(field), expected);
            QCOMPARE(Graphemes::count(textOf(field)), maximum);
            m_item.reset();
        }
    }

    // Keys typed into a full field change nothing and leave the cursor where it was, at the end or in
    // the middle, in each kind of text item; the limit is said until an edit fits again.
    void typedKeysPastTheLimitLeaveTextAndCursor_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("TextArea") << QByteArray("TextArea");
        QTest::newRow("TextField") << QByteArray("TextField");
        QTest::newRow("TextEdit") << QByteArray("TextEdit");
        QTest::newRow("TextInput") << QByteArray("TextInput");
    }

    void typedKeysPastTheLimitLeaveTextAndCursor()
    {
        QFETCH(QByteArray, type);
        const QString full = QStringLiteral("Long title");
        QQuickItem *field = showField(type, 12, full);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", full.size());

        typeKeys("XY");
        QCOMPARE(textOf(field), QStringLiteral("Long titleXY"));
        QVERIFY(!limit()->reached());

        typeKeys("ZWV");
        QCOMPARE(textOf(field), QStringLiteral("Long titleXY"));
        QCOMPARE(cursorOf(field), 12);
        QVERIFY(limit()->reached());
        QCOMPARE(limit()->message(), QStringLiteral("Höchstens 12 Zeichen."));

        // In the middle: the cursor stays between "Long" and " title".
        field->setProperty("cursorPosition", 4);
        typeKeys("ab");
        QCOMPARE(textOf(field), QStringLiteral("Long titleXY"));
        QCOMPARE(cursorOf(field), 4);

        // A deletion fits: the limit is no longer said, and the next key goes where the cursor is.
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(textOf(field), QStringLiteral("Lon titleXY"));
        QVERIFY(!limit()->reached());
        QVERIFY(limit()->message().isEmpty());
        QTest::keyClick(m_window.get(), Qt::Key_G);
        QCOMPARE(textOf(field), QStringLiteral("Long titleXY"));
        QCOMPARE(cursorOf(field), 4);
    }

    // Backspace and Delete take one whole character as a reader counts it: a flag, a joined emoji, a
    // keycap, a letter with its accent; an empty span at the text's start or end.
    void backspaceAndDeleteTakeOneWholeCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("left");

        const QString grin = QStringLiteral("\U0001F600");
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        const QString astronaut = QStringLiteral("\U0001F468\u200D\U0001F680");
        const QString keycap = QStringLiteral("1\uFE0F\u20E3");
        const QString accented = QStringLiteral("e\u0301");
        const auto at = [](const QString &head) { return int(head.size()); };
        QTest::newRow("a flag after an emoji, Backspace") << grin + france << at(grin + france) << false << grin;
        QTest::newRow("a flag before an emoji, Delete") << france + grin << 0 << true << grin;
        QTest::newRow("an emoji before a flag, Backspace") << grin + france << at(grin) << false << france;
        QTest::newRow("a joined emoji, Backspace") << "a" + astronaut << at("a" + astronaut) << false << QStringLiteral("a");
        QTest::newRow("a joined emoji, Delete") << astronaut + "b" << 0 << true << QStringLiteral("b");
        QTest::newRow("a keycap, Backspace") << "x" + keycap << at("x" + keycap) << false << QStringLiteral("x");
        QTest::newRow("an accented letter, Backspace") << "ab" + accented << at("ab" + accented) << false << QStringLiteral("ab");
        QTest::newRow("a plain letter, Backspace") << QStringLiteral("abc") << 2 << false << QStringLiteral("ac");
        QTest::newRow("a plain letter, Delete") << QStringLiteral("abc") << 1 << true << QStringLiteral("ac");
        QTest::newRow("the text's start, Backspace") << grin + france << 0 << false << grin + france;
        QTest::newRow("the text's end, Delete") << grin + france << at(grin + france) << true << grin + france;
        // The field's own boundaries part a flag after an emoji: a cursor between its halves takes it whole.
        QTest::newRow("a cursor inside a flag, Backspace") << grin + france << at(grin) + 2 << false << grin;
        QTest::newRow("a cursor inside a flag, Delete") << grin + france + "!" << at(grin) + 2 << true << grin + "!";
    }

    void backspaceAndDeleteTakeOneWholeCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(bool, forward);
        QFETCH(QString, left);

        const auto [from, to] = TextLimit::keyDeletion(text, cursor, forward);
        QCOMPARE(text.left(from) + text.mid(to), left);
    }

    // The keys as a rider presses them, in each kind of text item with a limit: one Backspace after a
    // flag leaves no half of it, one Delete before a joined emoji takes it all, and a model that
    // follows the field's edits follows these too.
    void typedBackspaceAndDeleteTakeWholeCharacters_data()
    {
        typedKeysPastTheLimitLeaveTextAndCursor_data();
    }

    void typedBackspaceAndDeleteTakeWholeCharacters()
    {
        QFETCH(QByteArray, type);
        const QString grin = QStringLiteral("\U0001F600");
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        const QString astronaut = QStringLiteral("\U0001F468\u200D\U0001F680");
        QQuickItem *field = showField(type, 150, astronaut + "ab" + grin + france);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", int(textOf(field).size()));

        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(textOf(field), astronaut + "ab" + grin);
        QCOMPARE(cursorOf(field), int(textOf(field).size()));
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(textOf(field), astronaut + "ab");
        field->setProperty("cursorPosition", 0);
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QCOMPARE(textOf(field), QStringLiteral("ab"));
        QCOMPARE(cursorOf(field), 0);
    }

    // A field that hands its edits to a model (textEdited) hands it what Backspace left.
    void aModelFollowingEditsSeesAWholeCharacterGo()
    {
        const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
        QQuickItem *field = showField("TextField", 10, "ab" + flag);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", int(textOf(field).size()));
        QSignalSpy edits(field, SIGNAL(textEdited()));
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(textOf(field), QStringLiteral("ab"));
        QCOMPARE(edits.count(), 1);
    }

    // A paste keeps what fits, where it was pasted.
    void aPasteKeepsWhatFits()
    {
        QQuickItem *field = showField("TextArea", 8, QStringLiteral("abcd"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
        QMetaObject::invokeMethod(field, "paste");
        QCOMPARE(textOf(field), QStringLiteral("ab1234cd"));
        QCOMPARE(cursorOf(field), 6);
        QVERIFY(limit()->reached());
    }

    // A text set from outside is measured as a paste; one the model announces (a draft longer than
    // the limit) stays whole, and only what is typed into it is refused.
    void aLongerTextSetFromOutsideStaysWholeOnlyWhenKept()
    {
        QQuickItem *field = showField("TextArea", 4, QStringLiteral("ab"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("abcdefgh"));
        QCOMPARE(textOf(field), QStringLiteral("abcd"));
        limit()->keep(QStringLiteral("abcdefgh"));
        field->setProperty("text", QStringLiteral("abcdefgh"));
        QCOMPARE(textOf(field), QStringLiteral("abcdefgh"));
        QVERIFY(!limit()->reached());
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", 8);
        QTest::keyClick(m_window.get(), Qt::Key_X);
        QCOMPARE(textOf(field), QStringLiteral("abcdefgh"));
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(textOf(field), QStringLiteral("abcdefg"));
    }

    // A field made with a text longer than the limit (its model's draft) keeps it whole.
    void aFieldMadeWithALongerTextKeepsIt()
    {
        QQuickItem *field = showField("TextArea", 4, QString(), "abcdefgh");
        QVERIFY(field);
        QCOMPARE(textOf(field), QStringLiteral("abcdefgh"));
        QVERIFY(!limit()->reached());
    }
};

QUILLMERE_TEST_MAIN(TextLimitTest)
#include "TextLimitTest.moc"
