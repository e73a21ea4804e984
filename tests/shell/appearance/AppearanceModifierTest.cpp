/*
 * Checks how the stored appearance choice and the device's dark mode combine into the values the
 * shell's appearance modifier uses, and what happens when they change. The tests on
 * AppearanceModifierState set up settings and device, then read its values or count its signals.
 * The last test loads the QML component in an engine and compares its content item before and
 * after theme changes, because a rebuild would lose what the user has typed.
 */
#include "appearance/AppearanceModifierState.h"
#include "TestRunner.h"

#include "theme/AppearanceSetting.h"
#include "theme/QMPalette.h"
#include "theme/ThemeSettings.h"

#include "Platform.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class AppearanceModifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void storedChoiceDecidesTheScheme_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("deviceDark");
        // The raw value repeats the stored text, even an unknown one, and is "system" when nothing
        // is stored. An empty scheme means that no fixed choice applies, so the dark value follows
        // the device.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("dark");

        QTest::newRow("nothing stored, light device") << QVariant() << false << "system" << "" << false;
        QTest::newRow("nothing stored, dark device") << QVariant() << true << "system" << "" << true;
        QTest::newRow("system") << QVariant(QStringLiteral("system")) << true << "system" << "" << true;
        QTest::newRow("dark on a light device") << QVariant(QStringLiteral("dark")) << false << "dark" << "dark" << true;
        QTest::newRow("light on a dark device") << QVariant(QStringLiteral("light")) << true << "light" << "light" << false;
        // Matching is case-sensitive: "Dark" stays visible in raw but selects nothing, so the
        // light device decides and dark is false.
        QTest::newRow("capitalised is no choice") << QVariant(QStringLiteral("Dark")) << false << "Dark" << "" << false;
        QTest::newRow("unknown text") << QVariant(QStringLiteral("sepia")) << true << "sepia" << "" << true;
    }

    void storedChoiceDecidesTheScheme()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, deviceDark);
        QFETCH(QString, raw);
        QFETCH(QString, scheme);
        QFETCH(bool, dark);
        m_platform.setDark(deviceDark);
        // An invalid QVariant stands for a key that was never written, which is a different case
        // from storing "system".
        if (stored.isValid())
            m_platform.settings->setValue(QLatin1String(AppearanceSetting::settingKey), stored);

        AppearanceModifierState state;

        QCOMPARE(state.raw(), raw);
        QCOMPARE(state.colorScheme(), scheme);
        QCOMPARE(state.dark(), dark);
    }

    void paletteIsTheStoredText()
    {
        AppearanceModifierState state;
        QCOMPARE(state.palette(), QStringLiteral("nightfall"));
        // Written after the state was created, so the state must pick up later changes, and it
        // must return the text without checking that such a palette exists.
        m_platform.settings->setValue(QLatin1String(QMPalette::settingKey), QStringLiteral("Unknown"));
        QCOMPARE(state.palette(), QStringLiteral("Unknown"));
    }

    void changesAreAnnounced()
    {
        AppearanceModifierState state;
        QSignalSpy raw(&state, &AppearanceModifierState::rawChanged);
        QSignalSpy dark(&state, &AppearanceModifierState::darkChanged);
        QSignalSpy palette(&state, &AppearanceModifierState::paletteChanged);

        ThemeSettings::current().setAppearance(AppearanceSetting::dark);
        QCOMPARE(raw.size(), 1);
        QCOMPARE(dark.size(), 1);
        QVERIFY(state.dark());

        // The fixed choice already made dark() true, yet the device change is still announced. The
        // signal means the value may have changed, so listeners have to read it again.
        m_platform.setDark(true);
        QCOMPARE(dark.size(), 2);
        QCOMPARE(raw.size(), 1);

        const QMPalette other = QMPalette::allCases().last();
        ThemeSettings::current().setPalette(other);
        QCOMPARE(palette.size(), 1);
        QCOMPARE(state.palette(), other.rawValue());
    }

    void paletteRebuildsTheContentAppearanceDoesNot()
    {
        // Declared before the component and the created object, so it is destroyed after them.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmere.Shell\n"
                          "QuillmereAppearanceModifier { width: 100; height: 100\n"
                          "  TextInput { objectName: 'typed' }\n"
                          "}",
                          QUrl(QStringLiteral("qrc:/AppearanceModifierTest.qml")));
        std::unique_ptr<QObject> modifier(component.create());
        QVERIFY2(modifier, qPrintable(component.errorString()));
        // The QPointer turns null once the item is deleted, so the check after the palette change
        // can't touch a dangling pointer.
        QPointer<QQuickItem> first = modifier->property("contentItem").value<QQuickItem *>();
        QVERIFY(first);
        // Typed text lives only in this item, which makes it a sign of whether the content was
        // kept or built anew.
        first->setProperty("text", QStringLiteral("half-typed"));

        ThemeSettings::current().setAppearance(AppearanceSetting::dark);
        QCOMPARE(modifier->property("contentItem").value<QQuickItem *>(), first.data());
        QCOMPARE(first->property("text").toString(), QStringLiteral("half-typed"));

        ThemeSettings::current().setPalette(QMPalette::allCases().last());
        // Objects given to deleteLater() go away only when their deferred delete event is handled.
        // It is delivered here by hand because the test doesn't return to an event loop in
        // between.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem *second = modifier->property("contentItem").value<QQuickItem *>();
        QVERIFY(second);
        // The old item may be gone or still alive. If it is alive, the current content must be
        // another object, and its empty text confirms a new build.
        QVERIFY(first.isNull() || second != first.data());
        QCOMPARE(second->property("text").toString(), QString());
    }

private:
    TestPlatform m_platform;
};

QUILLMERE_TEST_MAIN(AppearanceModifierTest)
#include "AppearanceModifierTest.moc"
