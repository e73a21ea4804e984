#include "TestRunner.h"

#include "pickers/FileDialogSupport.h"
#include "pickers/FilePickerScript.h"
#include "pickers/PickedPhoto.h"

#include "Platform.h"
#include "testing/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLMERE_PICKER_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMERE_PICKER_TEST_LSAN 1
#endif
#endif
#ifdef QUILLMERE_PICKER_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

// The file dialog where this machine cannot show it: opening it reports so to the rider and to the
// screen, and the app goes on. A test's scripted choice answers in place of the dialog. Where Qt's own
// fallback dialog opens, the rider's clicks choose the file.
class FilePickerDialogTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // A phone-sized window holding a picker (a photo picker unless told), made in a fresh engine.
    struct PickerWindow
    {
        std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
        std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
        std::unique_ptr<QQuickItem> root;
        QObject *picker = nullptr;
    };

    std::unique_ptr<PickerWindow> pickerWindow(
        const QByteArray &picker = "PhotoPickerDialog { objectName: \"picker\"; title: \"Pick\"; filterName: \"Pictures\" }")
    {
        auto made = std::make_unique<PickerWindow>();
        made->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(made->engine.get());
        component.setData("import QtQuick\n"
                          "import Quillmere.Pickers\n"
                          "Item {\n"
                          "    width: 390; height: 844\n"
                          "    " + picker + "\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/pickerWindow.qml")));
        // In the window before it completes, as a screen's picker is: the dialog takes the window it
        // opens over as it completes.
        made->root.reset(qobject_cast<QQuickItem *>(component.beginCreate(made->engine->rootContext())));
        if (!made->root) {
            qWarning() << component.errors();
            return nullptr;
        }
        made->window->resize(390, 844);
        made->root->setParentItem(made->window->contentItem());
        component.completeCreate();
        made->window->show();
        made->picker = made->root->findChild<QObject *>(QStringLiteral("picker"));
        return made;
    }

    // A file picker with `properties` that opens on `folder`.
    std::unique_ptr<PickerWindow> pickerWindowIn(const QString &folder, const QByteArray &properties = {})
    {
        return pickerWindow("FilePickerDialog { objectName: \"picker\"; title: \"Pick\"; " + properties + " currentFolder: \""
                            + QUrl::fromLocalFile(folder).toEncoded() + "\" }");
    }

    // Qt 6.4's fallback dialog never frees the tinted icons of its rows and folder bar (the pictures,
    // pixmaps and scene-graph textures that QQuickIconImage makes). LeakSanitizer's quick stacks end
    // inside QtGui and QtQuick, so no suppression could name the dialog without hiding every image
    // leak: what this thread allocates while the object lives is left out of the leak check instead.
    struct QtDialogLeaksIgnored
    {
#ifdef QUILLMERE_PICKER_TEST_LSAN
        QtDialogLeaksIgnored() { __lsan_disable(); }
        ~QtDialogLeaksIgnored() { __lsan_enable(); }
#else
        QtDialogLeaksIgnored() {}
#endif
        Q_DISABLE_COPY_MOVE(QtDialogLeaksIgnored)
    };

    // The first item under `from` (itself included) that `matches`, searched through the item tree,
    // where a popup's content hangs in the window's overlay.
    template<typename Match>
    static QQuickItem *findItem(QQuickItem *from, const Match &matches)
    {
        if (matches(from))
            return from;
        const QList<QQuickItem *> children = from->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, matches))
                return found;
        }
        return nullptr;
    }

    static void clickItem(QQuickItem *item)
    {
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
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

    void aClickedFileIsWhatOpenPicks()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The folder comes first in the list (by name, and where folders go first) and is highlighted as
        // the dialog opens.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("archive")));
        QFile file(folder.filePath(QStringLiteral("route.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("route");
        file.close();
        const QUrl fileUrl = QUrl::fromLocalFile(file.fileName());

        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path());
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));
        const QtDialogLeaksIgnored qtDialog;
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));

        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = findItem(shown->window->contentItem(), [](QQuickItem *item) {
                         return item->objectName() == QStringLiteral("fileDialogListView");
                     })));
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QQuickItem *fileRow = nullptr;
        QTRY_VERIFY((fileRow = findItem(list, [](QQuickItem *item) {
                         return item->property("fileName").toString() == QStringLiteral("route.txt");
                     })));
        QCOMPARE(fileRow->property("index").toInt(), 1);
        QQuickItem *openButton = findItem(shown->window->contentItem(), [](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->property("text").toString() == QStringLiteral("Open");
        });
        QVERIFY(openButton);

        clickItem(fileRow);
        clickItem(openButton);
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toUrl(), fileUrl);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), fileUrl);
    }

    void aPickerOpensAgainWithoutTheEarlierChoice()
    {
        // One picker for pictures and videos, as the composer has: a photo is picked, then the
        // filter changes to videos and the picker opens again on the same folder.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl photo = QUrl::fromLocalFile(folder.filePath(QStringLiteral("ride.jpg")));
        const QUrl movie = QUrl::fromLocalFile(folder.filePath(QStringLiteral("ride.mp4")));
        for (const QUrl &url : {photo, movie}) {
            QFile file(url.toLocalFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("ride");
        }
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path(), "nameFilters: [\"Pictures (*.jpg)\"];");
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));
        const QtDialogLeaksIgnored qtDialog;

        // The dialog that is open now: its folder list fills in the background and may build its
        // rows again, so each click finds its row (and the Open button beside it) afresh.
        const auto rowOf = [&](const QString &fileName) {
            return findItem(shown->window->contentItem(), [&](QQuickItem *item) {
                return item->isVisible() && item->window() && item->property("fileName").toString() == fileName;
            });
        };
        const auto openButtonBeside = [&](QQuickItem *row) {
            QQuickItem *popup = row;
            while (popup->parentItem() && !popup->inherits("QQuickPopupItem"))
                popup = popup->parentItem();
            return findItem(popup, [](QQuickItem *item) {
                return item->inherits("QQuickAbstractButton") && item->property("text").toString() == QStringLiteral("Open");
            });
        };
        // Waits until the folder list has settled on its one row.
        const auto listed = [&](const QString &fileName) {
            QQuickItem *list = nullptr;
            QTRY_VERIFY((list = findItem(shown->window->contentItem(), [](QQuickItem *item) {
                             return item->isVisible() && item->objectName() == QStringLiteral("fileDialogListView");
                         })));
            // The folder list model's Ready.
            QTRY_COMPARE(list->property("model").value<QObject *>()->property("status").toInt(), 1);
            QTRY_COMPARE(list->property("count").toInt(), 1);
            QTRY_VERIFY(rowOf(fileName));
        };
        const auto clickRow = [&](const QString &fileName) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = rowOf(fileName)));
            clickItem(row);
        };
        const auto openEnabled = [&](const QString &fileName) {
            QQuickItem *row = rowOf(fileName);
            return row && openButtonBeside(row) && openButtonBeside(row)->isEnabled();
        };
        const auto clickOpen = [&](const QString &fileName) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = rowOf(fileName)));
            QQuickItem *open = openButtonBeside(row);
            QVERIFY(open);
            clickItem(open);
        };

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        listed(QStringLiteral("ride.jpg"));
        clickRow(QStringLiteral("ride.jpg"));
        clickOpen(QStringLiteral("ride.jpg"));
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.last().first().toUrl(), photo);

        shown->picker->setProperty("nameFilters", QStringList{QStringLiteral("Videos (*.mp4)")});
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        listed(QStringLiteral("ride.mp4"));
        // Nothing is chosen before the rider chooses: Open waits for a file.
        QVERIFY(!openEnabled(QStringLiteral("ride.mp4")));
        clickOpen(QStringLiteral("ride.mp4"));
        QCOMPARE(picked.size(), 1);
        clickRow(QStringLiteral("ride.mp4"));
        QTRY_VERIFY(openEnabled(QStringLiteral("ride.mp4")));
        clickOpen(QStringLiteral("ride.mp4"));
        QTRY_COMPARE(picked.size(), 2);
        QCOMPARE(picked.last().first().toUrl(), movie);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), movie);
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
