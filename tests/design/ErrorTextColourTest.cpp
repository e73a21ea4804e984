// The error colour reads at only 2.6 to 3.0:1 on the light surfaces: text takes errorText, which
// reads at 4.5:1, while fills and symbols keep the error colour. This test reads every QML file of
// the app and names each text whose colour is the error or signal colour itself.
#include "TestRunner.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The element types whose `color` is the colour of their text (HazardCardAction is a text button).
const QStringList errorTextTypes = {QStringLiteral("Text"), QStringLiteral("Label"), QStringLiteral("TextField"),
                                    QStringLiteral("TextArea"), QStringLiteral("TextEdit"), QStringLiteral("TextInput"),
                                    QStringLiteral("HazardCardAction")};

// The type of the element that holds line `at`: the nearest line above it, indented less, that opens
// an element ("Text {", "QMSymbol {", "id: ..." lines do not open one).
QString errorTextHolder(const QStringList &lines, int at)
{
    static const QRegularExpression opening(QStringLiteral("^(\\s*)(?:[\\w.]+\\s*:\\s*)?([A-Z][\\w.]*)\\s*\\{"));
    const qsizetype indent = lines.at(at).size() - lines.at(at).trimmed().size();
    for (int line = at - 1; line >= 0; --line) {
        const QRegularExpressionMatch match = opening.match(lines.at(line));
        if (match.hasMatch() && match.capturedLength(1) < indent)
            return match.captured(2).section(QLatin1Char('.'), -1);
    }
    return {};
}

} // namespace

class ErrorTextColourTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noTextIsDrawnInTheErrorFillColour()
    {
        // From this source's own place: a relative folder name would also find the build tree's src/.
        const QString here = QFileInfo(QFINDTESTDATA("ErrorTextColourTest.cpp")).absolutePath();
        QDirIterator files(here + QStringLiteral("/../../src"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        static const QRegularExpression errorColour(
            QStringLiteral("^\\s*color\\s*:.*\\b(?:AppColor|DarkAppColor|tokens)\\.(?:error|signal)\\b(?![\\w])"));
        QStringList found;
        int filesRead = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++filesRead;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int line = 0; line < lines.size(); ++line) {
                if (errorColour.match(lines.at(line)).hasMatch() && errorTextTypes.contains(errorTextHolder(lines, line)))
                    found.append(QFileInfo(file).fileName() + QLatin1Char(':') + QString::number(line + 1));
            }
        }
        QVERIFY2(filesRead > 100, "the app's QML files were not found");
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("text in the error colour: ") + found.join(QStringLiteral(", "))));
    }

    // The reader of the test above: it finds the text a colour belongs to and passes symbols and fills.
    void theHolderOfAColourIsTheElementAroundIt()
    {
        const QStringList lines = QStringLiteral("Item {\n"
                                                 "    Text {\n"
                                                 "        id: label\n"
                                                 "        color: AppColor.errorText\n"
                                                 "    }\n"
                                                 "    background: Rectangle {\n"
                                                 "        color: AppColor.error\n"
                                                 "    }\n"
                                                 "    QMSymbol { name: \"trash\"\n"
                                                 "        color: AppColor.error\n"
                                                 "    }\n"
                                                 "}")
                                      .split(QLatin1Char('\n'));
        QCOMPARE(errorTextHolder(lines, 3), QStringLiteral("Text"));
        QCOMPARE(errorTextHolder(lines, 6), QStringLiteral("Rectangle"));
        QCOMPARE(errorTextHolder(lines, 9), QStringLiteral("QMSymbol"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ErrorTextColourTest)
#include "ErrorTextColourTest.moc"
