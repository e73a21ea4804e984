// Under Qt 6.4 a tap on a popup's button, or anywhere on a drawer, also reaches the tap handlers of
// the screen beneath it. The design's QMPopup, QMDrawer and QMMenu keep those taps; this test reads
// every QML file of the app and names each popup, drawer, menu or dialog declared without them.
#include "TestRunner.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The app's QML files by their path below src/, each with its text.
QList<std::pair<QString, QString>> popupBasesAppQml()
{
    QList<std::pair<QString, QString>> files;
    // From this source's own place: a relative folder name would also find the build tree's src/.
    const QString src = QFileInfo(QFINDTESTDATA("PopupBasesTest.cpp")).absolutePath() + QStringLiteral("/../../src/");
    QDirIterator found(src, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        QFile file(found.next());
        if (file.open(QIODevice::ReadOnly))
            files.append({file.fileName().mid(src.size()), QString::fromUtf8(file.readAll())});
    }
    return files;
}

// Qt's popup types, also under a qualifier (T.Popup), as an object is declared: "Popup {",
// "component Sheet: Drawer {". A comment does not count.
const QRegularExpression popupBasesBareDeclaration(
    QStringLiteral("^(?!\\s*//).*(?<![\\w.])(\\w+\\.)?(Popup|Drawer|Menu|Dialog)\\s*\\{"),
    QRegularExpression::MultilineOption);

} // namespace

class PopupBasesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPopupOfTheAppKeepsItsTaps()
    {
        const QList<std::pair<QString, QString>> files = popupBasesAppQml();
        QVERIFY2(files.size() > 100, "the app's QML files were not found");
        const QStringList bases = {QStringLiteral("design/components/qml/QMPopup.qml"),
                                    QStringLiteral("design/components/qml/QMDrawer.qml"),
                                    QStringLiteral("design/components/qml/QMMenu.qml")};
        QStringList offenders;
        int based = 0;
        for (const auto &[path, text] : files) {
            based += text.count(QRegularExpression(QStringLiteral("\\bQM(Popup|Drawer|Menu)\\s*\\{")));
            // The platform's stand-ins lie beneath the design layer: their one popup, the file
            // picker's notice, holds nothing that takes a tap.
            if (bases.contains(path) || path.startsWith(QStringLiteral("platform/")))
                continue;
            QRegularExpressionMatchIterator found = popupBasesBareDeclaration.globalMatch(text);
            while (found.hasNext())
                offenders.append(path + QStringLiteral(": ") + found.next().captured(0).trimmed());
        }
        QVERIFY2(based > 10, "the app's popups were not found");
        QVERIFY2(offenders.isEmpty(),
                 qPrintable(QStringLiteral("build these on QMPopup, QMDrawer or QMMenu:\n") + offenders.join(QLatin1Char('\n'))));
    }

    // The check itself: what it takes for a bare popup, and what it lets pass.
    void theCheckKnowsABarePopup_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("bare");

        QTest::newRow("a popup") << "    Popup {" << true;
        QTest::newRow("a drawer in a property") << "    property Drawer sheet: Drawer {" << true;
        QTest::newRow("a qualified menu") << "T.Menu {" << true;
        QTest::newRow("an inline dialog") << "    component Ask: Dialog {" << true;
        QTest::newRow("the popup base") << "    QMPopup {" << false;
        QTest::newRow("the menu base") << "QMMenu {" << false;
        QTest::newRow("a file dialog") << "        FileDialog {" << false;
        QTest::newRow("a comment") << "//     Popup { background: null }" << false;
        QTest::newRow("a menu item") << "    MenuItem {" << false;
    }

    void theCheckKnowsABarePopup()
    {
        QFETCH(QString, line);
        QFETCH(bool, bare);
        QCOMPARE(popupBasesBareDeclaration.match(line).hasMatch(), bare);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(PopupBasesTest)
#include "PopupBasesTest.moc"
