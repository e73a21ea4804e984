#include "TestRunner.h"

#include "pickers/FileDialogSupport.h"
#include "pickers/FilePickerScript.h"
#include "pickers/PickedPhoto.h"

#include "Platform.h"
#include "testing/TestPlatform.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

// The file dialog where this machine cannot show it: opening it reports so to the rider and to the
// screen, and the app goes on; Qt's own fallback dialog is never asked to open. A test's scripted
// choice answers in place of the dialog.
class FilePickerDialogTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // A window holding a photo picker, made in a fresh engine.
    struct PickerWindow
    {
        std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
        std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
        std::unique_ptr<QQuickItem> root;
        QObject *picker = nullptr;
    };

    std::unique_ptr<PickerWindow> pickerWindow()
    {
        auto made = std::make_unique<PickerWindow>();
        made->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(made->engine.get());
        component.setData("import QtQuick\n"
                          "import Quillmere.Pickers\n"
                          "Item {\n"
                          "    width: 390; height: 844\n"
                          "    PhotoPickerDialog { objectName: \"picker\"; title: \"Pick\"; filterName: \"Pictures\" }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/pickerWindow.qml")));
        made->root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!made->root) {
            qWarning() << component.errors();
            return nullptr;
        }
        made->window->resize(390, 844);
        made->root->setParentItem(made->window->contentItem());
        made->window->show();
        made->picker = made->root->findChild<QObject *>(QStringLiteral("picker"));
        return made;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
    }

    void cleanup() { Platform::uninstall(); }

    void aDialogThatCannotLoadIsReportedNotOpened()
    {
        // As on a machine whose Qt lacks a module of the fallback dialog.
        PhotoPicker::current().setDialogModules({QStringLiteral("Qt.labs.folderlistmodel"), QStringLiteral("Quillmere.NotInstalled")});
        const std::unique_ptr<PickerWindow> shown = pickerWindow();
        QVERIFY(shown && shown->picker);
        QSignalSpy unavailable(shown->picker, SIGNAL(unavailable()));

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QCOMPARE(unavailable.size(), 1);
        QObject *notice = shown->root->window()->findChild<QObject *>(QStringLiteral("filePickerUnavailable"));
        if (!notice)
            notice = shown->picker->findChild<QObject *>(QStringLiteral("filePickerUnavailable"));
        QVERIFY(notice);
        QTRY_VERIFY(notice->property("visible").toBool());
        QVERIFY(notice->property("contentItem").value<QObject *>()->property("text").toString().contains(
            QStringLiteral("file picker cannot open")));

        // The screen goes on: a second try is reported again.
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QCOMPARE(unavailable.size(), 2);
    }

    void aScriptedChoiceAnswersInPlaceOfTheDialog()
    {
        const QUrl fixture = QUrl::fromLocalFile(QStringLiteral("/fixtures/ride.png"));
        FilePickerScript::current().chooseNext({fixture});
        const std::unique_ptr<PickerWindow> shown = pickerWindow();
        QVERIFY(shown && shown->picker);
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        // As from the dialog: after open() has returned.
        QCOMPARE(picked.size(), 0);
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toUrl(), fixture);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), fixture);
        QCOMPARE(shown->picker->property("selectedFiles").value<QList<QUrl>>(), QList<QUrl>{fixture});
        const QList<QObject *> inner = shown->picker->findChildren<QObject *>();
        QVERIFY(std::none_of(inner.begin(), inner.end(), [](QObject *object) {
            return object->inherits("QQuickAbstractDialog") && object->property("visible").toBool();
        }));
        // The answer is used once.
        QVERIFY(FilePickerScript::current().takeNext().isEmpty());
    }

    void theInstalledFallbackCanOpen()
    {
        const std::unique_ptr<PickerWindow> shown = pickerWindow();
        QVERIFY(shown);
        auto *support = shown->engine->singletonInstance<FileDialogSupport *>(
            qmlTypeId("Quillmere.Pickers", 1, 0, "FileDialogSupport"));
        QVERIFY(support);
        QVERIFY2(support->canOpen(), "a module of Qt's fallback file dialog is missing: see scripts/packages.txt");
    }
};

QUILLMERE_TEST_MAIN(FilePickerDialogTest)
#include "FilePickerDialogTest.moc"
