// Every module's string tables share one context, and a lookup takes the first table (by file name)
// that holds a key. So a key written into two tables with different texts shows whichever table
// sorts first, on every screen that uses it; and `featureText(de, en)` answers a German text that
// some table holds as a key with that table's entry, not with the English the call passes. Both
// have shown a rider another screen's word ("Decline" on a button that rejects a suggestion). This
// test reads the app's tables and sources and names every such place.
#include "TestRunner.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The app's sources, found from this test's own place: a relative name would also find build/src.
QString stringTableSourceFolder()
{
    return QFileInfo(QFINDTESTDATA("StringTableKeysTest.cpp")).absolutePath() + QStringLiteral("/../../src");
}

struct StringTableEntry
{
    QString table;
    QString text;
};

// Key → its entries in every table of `language` ("de" or "en"), read from the Linguist sources.
QMap<QString, QList<StringTableEntry>> stringTableEntries(const QString &language)
{
    QMap<QString, QList<StringTableEntry>> entries;
    QDirIterator files(stringTableSourceFolder(), {QStringLiteral("*_%1.ts").arg(language)}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation"))
                // An entry with a form per number holds them as elements of their own.
                entries[source].append(
                    {QFileInfo(file).fileName(), xml.readElementText(QXmlStreamReader::IncludeChildElements)});
        }
    }
    return entries;
}

} // namespace

class StringTableKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeyHasOneTextPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German tables") << QStringLiteral("de");
        QTest::newRow("English tables") << QStringLiteral("en");
    }

    void everyKeyHasOneTextPerLanguage()
    {
        QFETCH(QString, language);
        const auto entries = stringTableEntries(language);
        QVERIFY2(entries.size() > 50, "the app's string tables were not found");
        QStringList offenders;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            for (const StringTableEntry &entry : it.value()) {
                if (entry.text != it.value().first().text)
                    offenders.append(QStringLiteral("%1: \"%2\" in %3, \"%4\" in %5")
                                         .arg(it.key(), it.value().first().text, it.value().first().table, entry.text,
                                              entry.table));
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }

    void aTextPairIsNotOverruledByAnotherScreensEntry()
    {
        const auto english = stringTableEntries(QStringLiteral("en"));
        // featureText("…", "…") in QML, featureText(QStringLiteral("…"), QStringLiteral("…")) in C++.
        static const QRegularExpression pair(
            QStringLiteral(R"re(featureText\(\s*(?:QStringLiteral\()?"((?:[^"\\]|\\.)*)"\)?\s*,\s*(?:QStringLiteral\()?"((?:[^"\\]|\\.)*)"\)?\s*\))re"));
        QStringList offenders;
        int pairs = 0;
        QDirIterator files(stringTableSourceFolder(), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            QRegularExpressionMatchIterator found = pair.globalMatch(text);
            while (found.hasNext()) {
                const QRegularExpressionMatch match = found.next();
                ++pairs;
                const QString german = match.captured(1);
                for (const StringTableEntry &entry : english.value(german)) {
                    // An entry that repeats its German key leaves the call's English in place.
                    if (entry.text != german && entry.text != match.captured(2))
                        offenders.append(QStringLiteral("%1: \"%2\" shows \"%3\" (%4), not \"%5\"")
                                             .arg(file.fileName(), german, entry.text, entry.table, match.captured(2)));
                }
            }
        }
        QVERIFY2(pairs > 500, "the app's text pairs were not found");
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(StringTableKeysTest)
#include "StringTableKeysTest.moc"
