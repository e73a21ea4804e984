// The hazards screen in QML: the safety hub pushes it, it carries every report on the map and the
// first 30 in the list, and the moderators' list offers "Einblenden" for a hidden report.
#include "HazardFixture.h"
#include "TestRunner.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

void collectHazardItems(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            found.append(child);
        collectHazardItems(child, objectName, found);
    }
}

QList<QQuickItem *> hazardItems(QQuickItem *root, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (root)
        collectHazardItems(root, objectName, found);
    return found;
}

QQuickItem *itemTitled(QQuickItem *item, const QString &title)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->property("title").toString() == title && child->property("subtitle").isValid())
            return child;
        if (QQuickItem *found = itemTitled(child, title))
            return found;
    }
    return nullptr;
}

} // namespace

class HazardsScreenTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> screen;

    QQuickItem *show(const QByteArray &qml, int height = 844)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/HazardsScreenTest.qml")));
        screen.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!screen) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(390, height);
        screen->setParentItem(window->contentItem());
        screen->setSize(QSizeF(390, height));
        window->show();
        return screen.get();
    }

    void seed(HazardFixture &f, int count)
    {
        const QString author = f.signUp(QStringLiteral("other@example.com"));
        for (int i = 0; i < count; ++i) {
            awaitTask(f.p.database->set(DocumentPath(QStringLiteral("hazardReports"), QStringLiteral("r%1").arg(i)),
                                        {{QStringLiteral("authorUid"), author},
                                         {QStringLiteral("category"), QStringLiteral("OBSTACLE")},
                                         {QStringLiteral("latitude"), 52.52 + i * 0.001},
                                         {QStringLiteral("longitude"), 13.405},
                                         {QStringLiteral("hasLocation"), true},
                                         {QStringLiteral("createdAt"), f.p.clock->nowMs()},
                                         {QStringLiteral("expiresAt"), f.p.clock->nowMs() + 3'600'000},
                                         {QStringLiteral("confirmations"), 1}}));
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        screen.reset();
        window.reset();
        engine.reset();
    }

    void theMapCarriesEveryReportAndTheListThirty()
    {
        HazardFixture f;
        seed(f, 45);
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        QQuickItem *view = show("import QtQuick\nimport Quillmere.Hazards\nHazardsView {}");
        QVERIFY(view);
        QTRY_COMPARE(hazardItems(view, QStringLiteral("nearbyReport")).size(), 30);
        QTRY_COMPARE(hazardItems(view, QStringLiteral("mapAnnotation")).size(), 45);
        // The newer schema shows the form, not the grid.
        QCOMPARE(hazardItems(view, QStringLiteral("textForm")).size(), 1);
        QVERIFY(hazardItems(view, QStringLiteral("categoryGrid")).isEmpty());
    }

    void theHubPushesTheHazardsScreen()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        QQuickItem *hub = show("import QtQuick\nimport Quillmere.Safety\nSafetyView {}", 2400);
        QVERIFY(hub);
        QQuickItem *link = nullptr;
        QTRY_VERIFY((link = itemTitled(hub, QStringLiteral("Meldungen"))) != nullptr);
        const QPointF centre = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(hazardItems(hub, QStringLiteral("hazardsPage")).size(), 1);
        QQuickItem *page = hazardItems(hub, QStringLiteral("hazardsPage")).first();
        QTRY_COMPARE(hazardItems(page, QStringLiteral("reportCard")).size(), 1);
    }

    void anEmptyListSaysSoOnceLoaded()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("en"));
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));
        QQuickItem *view = show("import QtQuick\nimport Quillmere.Hazards\nHazardModerationView {}");
        QVERIFY(view);
        QTRY_COMPARE(hazardItems(view, QStringLiteral("noReports")).size(), 1);
        QCOMPARE(hazardItems(view, QStringLiteral("noReports")).first()->property("text").toString(), QStringLiteral("No reports."));
    }

    void aHiddenReportOffersShow()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        seed(f, 2);
        awaitTask(f.p.database->update(DocumentPath(QStringLiteral("hazardReports"), QStringLiteral("r1")),
                                       {{QStringLiteral("hidden"), true}}));
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));
        QQuickItem *view = show("import QtQuick\nimport Quillmere.Hazards\nHazardModerationView {}");
        QVERIFY(view);
        QTRY_COMPARE(hazardItems(view, QStringLiteral("hazardCard")).size(), 2);
        const QList<QQuickItem *> show = hazardItems(view, QStringLiteral("showReport"));
        QCOMPARE(show.size(), 1);
        QCOMPARE(show.first()->property("text").toString(), QStringLiteral("Einblenden"));
        QCOMPARE(hazardItems(view, QStringLiteral("hideReport")).size(), 1);
    }
};

QUILLMERE_TEST_MAIN(HazardsScreenTest)
#include "tst_hazards_screen.moc"
