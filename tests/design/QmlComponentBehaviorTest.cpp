// Qt 6.4 creates a component of a file with "pragma ComponentBehavior: Bound" only in the very
// context it was declared in. A list's header, footer, highlight and section delegate, and a
// Loader's component, are made in a context of their own: in such a file they are never built
// ("Cannot instantiate bound component outside its creation context"), and the part of the screen
// they hold is missing. This test reads every QML file of the app and names those that would hit it.
#include "TestRunner.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct QmlSource
{
    QString path;
    QString type;
    QString text;
    bool bound = false;
};

QList<QmlSource> appQmlSources()
{
    QList<QmlSource> sources;
    // From this source's own place: a relative folder name would also find the build tree's src/.
    const QString here = QFileInfo(QFINDTESTDATA("QmlComponentBehaviorTest.cpp")).absolutePath();
    QDirIterator files(here + QStringLiteral("/../../src"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    static const QRegularExpression pragma(QStringLiteral("^pragma ComponentBehavior: Bound"),
                                           QRegularExpression::MultilineOption);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QmlSource source;
        source.path = file.fileName();
        source.type = QFileInfo(file).baseName();
        source.text = QString::fromUtf8(file.readAll());
        source.bound = pragma.match(source.text).hasMatch();
        sources.append(source);
    }
    return sources;
}

// The types whose Component properties a Loader of theirs builds: a component handed to them is
// built outside the file that declares it.
QStringList typesLoadingGivenComponents(const QList<QmlSource> &sources)
{
    static const QRegularExpression property(QStringLiteral("property Component (\\w+)"));
    QStringList types;
    for (const QmlSource &source : sources) {
        QRegularExpressionMatchIterator found = property.globalMatch(source.text);
        while (found.hasNext()) {
            const QString name = found.next().captured(1);
            if (source.text.contains(QStringLiteral("sourceComponent"))
                && source.text.contains(QRegularExpression(QStringLiteral("\\broot\\.") + name + QStringLiteral("\\b"))))
                types.append(source.type);
        }
    }
    types.removeDuplicates();
    return types;
}

} // namespace

class QmlComponentBehaviorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noBoundFileHandsItsComponentsToAnotherContext()
    {
        const QList<QmlSource> sources = appQmlSources();
        QVERIFY2(sources.size() > 100, "the app's QML files were not found");
        const QStringList loaders = typesLoadingGivenComponents(sources);
        QVERIFY(loaders.contains(QStringLiteral("QMMapView")));

        // A component made elsewhere and passed through a member (`root.content`) is the giver's.
        static const QRegularExpression handedOver(
            QStringLiteral("^\\s*(header|footer|highlight|section\\.delegate|sourceComponent)\\s*:\\s*(.*)$"),
            QRegularExpression::MultilineOption);
        static const QRegularExpression memberPath(QStringLiteral("^[A-Za-z_]\\w*(\\.[A-Za-z_]\\w*)+\\s*(//.*)?$"));
        static const QRegularExpression assigned(QStringLiteral("\\.sourceComponent\\s*="));
        QStringList offenders;
        for (const QmlSource &source : sources) {
            if (!source.bound)
                continue;
            QRegularExpressionMatchIterator found = handedOver.globalMatch(source.text);
            while (found.hasNext()) {
                const QRegularExpressionMatch match = found.next();
                if (!memberPath.match(match.captured(2)).hasMatch())
                    offenders.append(source.path + QStringLiteral(": ") + match.captured(0).trimmed());
            }
            if (assigned.match(source.text).hasMatch())
                offenders.append(source.path + QStringLiteral(": assigns a sourceComponent"));
            for (const QString &type : loaders) {
                if (source.type != type && source.text.contains(QRegularExpression(QStringLiteral("\\b") + type + QStringLiteral("\\s*\\{"))))
                    offenders.append(source.path + QStringLiteral(": gives components to ") + type);
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(QmlComponentBehaviorTest)
#include "QmlComponentBehaviorTest.moc"
