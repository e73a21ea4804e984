/*
 * Drives the QML file picker in a real window with simulated clicks and keys, and checks what it
 * lists, chooses and signals. A test builds a PickerWindow from a QML string, opens the picker
 * through the meta-object, then finds its parts by objectName in the window's item tree. Listing
 * and closing may finish only after the call that starts them, so the tests poll with the QTRY
 * macros or qWaitFor before they read rows or click. The folders shown are temporary ones filled
 * by writeFile, and init and cleanup put a test platform in place around each run.
 */
#include "TestRunner.h"

#include "pickers/FileDialogSupport.h"
#include "pickers/FilePickerScript.h"
#include "pickers/PickedPhoto.h"

#include "Platform.h"
#include "testing/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// The app's file picker: the rider's clicks move through folders and choose files, and only "Öffnen"
// hands them on; where this machine cannot show the picker, opening it reports so to the rider and to
// the screen, and the app goes on. A test's scripted choice answers in place of the picker.
class FilePickerDialogTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

    // A phone-sized window holding `content` (a photo picker unless told), made in a fresh engine.
    struct PickerWindow
    {
        // Members are destroyed in reverse order: first the root item, then the window it stands
        // in, and the engine last. Keep the engine first here, so that it outlives the items it
        // made.
        std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
        std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
        std::unique_ptr<QQuickItem> root;
        // Not owned: it points into the object tree of `root` and dies with it. It stays null when
        // the content has no object named "picker", which is why the tests check `shown &&
        // shown->picker`.
        QObject *picker = nullptr;
    };

    // Returns null when the QML cannot be created. The window is shown but perhaps not yet
    // exposed, so a test that sends clicks waits for that itself.
    std::unique_ptr<PickerWindow> pickerWindow(
        const QByteArray &content = "PhotoPickerDialog { objectName: \"picker\"; title: \"Pick\"; filterName: \"Pictures\" }",
        int width = 390)
    {
        auto made = std::make_unique<PickerWindow>();
        // Adds the resource folder to the places the engine searches for modules such as
        // Quillmere.Pickers.
        made->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(made->engine.get());
        // The text is put together for each call, so a width of 320 gives "width: 320; height:
        // 844". The address names no real file; it serves as the base for relative addresses and
        // as the name in error messages.
        component.setData("import QtQuick\n"
                          "import Quillmere.Pickers\n"
                          "Item {\n"
                          "    width: " + QByteArray::number(width) + "; height: 844\n"
                          "    " + content + "\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/pickerWindow.qml")));
        // In the window before it completes, as a screen's picker is.
        made->root.reset(qobject_cast<QQuickItem *>(component.beginCreate(made->engine->rootContext())));
        // Null when the QML has an error or when its outermost object is not an Item. The errors
        // go to the test log, since the caller sees no more than a null window.
        if (!made->root) {
            qWarning() << component.errors();
            return nullptr;
        }
        made->window->resize(width, 844);
        // Sets the visual parent only. Ownership stays with `made->root`, so the window does not
        // delete the item a second time.
        made->root->setParentItem(made->window->contentItem());
        // Ends what beginCreate started: bindings and completion handlers run now, with the item
        // already in its window. It has to happen before `component` goes out of scope and before
        // the picker is used.
        component.completeCreate();
        made->window->show();
        // findChild follows QObject parents rather than the item tree, so it also finds a picker
        // that is not itself a visual item.
        made->picker = made->root->findChild<QObject *>(QStringLiteral("picker"));
        return made;
    }

    // A file picker with `properties` that opens on `folder`, over `beneath`.
    std::unique_ptr<PickerWindow> pickerWindowIn(const QString &folder, const QByteArray &properties = {},
                                                 const QByteArray &beneath = {}, int width = 390)
    {
        // `properties` is pasted in front of currentFolder on the same line, so each property
        // passed must end with its own semicolon, as in "nameFilters: [...];". toEncoded
        // percent-encodes the path, which keeps a space or a quote in a folder's name from
        // breaking the QML string.
        return pickerWindow(beneath + "\nFilePickerDialog { objectName: \"picker\"; title: \"Pick\"; " + properties
                                + " currentFolder: \"" + QUrl::fromLocalFile(folder).toEncoded() + "\" }",
                            width);
    }

    // The first item under `from` (itself included) that `matches`, searched through the item tree,
    // where a popup's content hangs in the window's overlay.
    template<typename Match>
    static QQuickItem *findItem(QQuickItem *from, const Match &matches)
    {
        // Depth first, parent before children. A matcher that always returns false makes the
        // search visit the whole subtree, which listedNames uses to collect rows.
        if (matches(from))
            return from;
        const QList<QQuickItem *> children = from->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, matches))
                return found;
        }
        return nullptr;
    }

    // The visible item called `name` in the window; null when there is none.
    static QQuickItem *shownItem(const PickerWindow &shown, const QString &name)
    {
        // isVisible is false for an item under a hidden parent too, so the parts of a closed
        // picker do not count. A hidden item of the same name is passed over and the search goes
        // on.
        return findItem(shown.window->contentItem(), [&name](QQuickItem *item) {
            return item->isVisible() && item->objectName() == name;
        });
    }

    // The picker's row of `fileName`, once its folder is listed.
    static QQuickItem *rowOf(const PickerWindow &shown, const QString &fileName)
    {
        return shownItem(shown, QStringLiteral("filePickerRow_") + fileName);
    }

    // The names of the rows the picker lists, top to bottom.
    static QStringList listedNames(const PickerWindow &shown)
    {
        QQuickItem *list = shownItem(shown, QStringLiteral("filePickerList"));
        QStringList names;
        // An empty result means either no rows or no visible list. A test that expects an empty
        // folder must therefore also check that the picker is shown, for example by its
        // "filePickerEmpty" line.
        if (!list)
            return names;
        QList<QQuickItem *> rows;
        // The result is ignored: the matcher collects rows as a side effect and returns false so
        // that the search does not stop at the first one.
        findItem(list, [&rows](QQuickItem *item) {
            if (item->isVisible() && item->objectName().startsWith(QStringLiteral("filePickerRow_")))
                rows.append(item);
            return false;
        });
        // The order of child items need not be their order on screen, so the rows are sorted by y.
        // As y is relative to the parent item, this holds for rows that share one parent.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        for (QQuickItem *row : rows)
            names.append(row->property("fileName").toString());
        return names;
    }

    // Whether the picker's page is shown over the window.
    static bool pickerShown(const PickerWindow &shown) { return shownItem(shown, QStringLiteral("filePickerList")); }

    static void clickItem(QQuickItem *item)
    {
        // The item must not be null and must be in a window. Its middle is mapped to scene
        // coordinates, which are the window's own: an item of 100 by 40 at (20, 200) is clicked at
        // (70, 220).
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Clicks the picker's item called `name` once it is shown.
    static bool clickNamed(const PickerWindow &shown, const QString &name)
    {
        QQuickItem *item = nullptr;
        // The condition assigns `item` on each poll, so the last value found is the one clicked.
        // It waits for the item to be visible, not enabled: a disabled button is clicked as well
        // and still gives true, which aPickerOpensAgainWithoutTheEarlierChoice relies on.
        if (!QTest::qWaitFor([&] { return (item = shownItem(shown, name)); }))
            return false;
        clickItem(item);
        return true;
    }

    // The picker's selectedFiles, as a list of addresses (QML hands a list it made as a script array).
    static QList<QUrl> selectedFiles(const PickerWindow &shown)
    {
        QVariant files = shown.picker->property("selectedFiles");
        if (files.metaType() != QMetaType::fromType<QJSValue>())
            return files.value<QList<QUrl>>();
        // Unwraps the script array into variants and these into addresses, one by one and in
        // order, since the test for several files compares the order too.
        QList<QUrl> urls;
        for (const QVariant &file : files.value<QJSValue>().toVariant().toList())
            urls.append(file.toUrl());
        return urls;
    }

    // The folder must exist, and an existing file is overwritten. A failing QVERIFY marks the test
    // as failed but returns from this helper only, so the calling test runs on. The file is
    // closed, and its bytes written out, when `file` goes out of scope.
    static void writeFile(const QString &path, const QByteArray &bytes = "ride")
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // The tests compare English texts such as "This folder cannot be read.", so the language
        // must not depend on the machine.
        p.setLanguage(QStringLiteral("en"));
    }

    // QTest runs this after every test function and data row, also after a failed or skipped one,
    // so the next init starts without the earlier platform.
    void cleanup() { Platform::uninstall(); }

    // The module list is set before the window is made, so the picker's first open() already meets
    // it. One name that cannot be found has to be enough to stop the picker from opening.
    void aPickerThatCannotLoadIsReportedNotOpened()
    {
        // As on a machine whose Qt lacks a module the picker imports.
        PhotoPicker::current().setDialogModules({QStringLiteral("Qt.labs.folderlistmodel"), QStringLiteral("Quillmere.NotInstalled")});
        const std::unique_ptr<PickerWindow> shown = pickerWindow();
        QVERIFY(shown && shown->picker);
        // The picker's type is known only at run time, so the signal is named as a string. The
        // signature, argument types included, must match the one declared in QML.
        QSignalSpy unavailable(shown->picker, SIGNAL(unavailable()));

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        // Compared without waiting: the signal has to be sent before open() returns.
        QCOMPARE(unavailable.size(), 1);
        // The notice may hang under the window or under the picker itself, so both object trees
        // are searched.
        QObject *notice = shown->root->window()->findChild<QObject *>(QStringLiteral("filePickerUnavailable"));
        if (!notice)
            notice = shown->picker->findChild<QObject *>(QStringLiteral("filePickerUnavailable"));
        QVERIFY(notice);
        QTRY_VERIFY(notice->property("visible").toBool());
        QVERIFY(notice->property("contentItem").value<QObject *>()->property("text").toString().contains(
            QStringLiteral("file picker cannot open")));

        QVERIFY(!pickerShown(*shown));

        // The screen goes on: a second try is reported again.
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        // The count goes from 1 to 2, so a failed attempt must not leave the picker believing it
        // is open.
        QCOMPARE(unavailable.size(), 2);
    }

    void aScriptedChoiceAnswersInPlaceOfThePicker()
    {
        const QUrl fixture = QUrl::fromLocalFile(QStringLiteral("/fixtures/ride.png"));
        // The answer has to be queued before open() is called. The test does not create
        // /fixtures/ride.png, because only its address is passed along.
        FilePickerScript::current().chooseNext({fixture});
        const std::unique_ptr<PickerWindow> shown = pickerWindow();
        QVERIFY(shown && shown->picker);
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        // As from the picker: after open() has returned.
        QCOMPARE(picked.size(), 0);
        // The wait runs the event loop, which lets the postponed answer arrive.
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toUrl(), fixture);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), fixture);
        QCOMPARE(selectedFiles(*shown), QList<QUrl>{fixture});
        QVERIFY(!pickerShown(*shown));
        // The answer is used once.
        QVERIFY(FilePickerScript::current().takeNext().isEmpty());
    }

    void aFolderOpensAndAClickedFileIsWhatOpenPicks()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The subfolder comes first, because writeFile does not create folders and
        // "archive/route.txt" needs one.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("archive")));
        writeFile(folder.filePath(QStringLiteral("notes.txt")));
        writeFile(folder.filePath(QStringLiteral("archive/route.txt")));
        const QUrl route = QUrl::fromLocalFile(folder.filePath(QStringLiteral("archive/route.txt")));

        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path());
        QVERIFY(shown && shown->picker);
        // Simulated clicks need a window that is on screen, so this wait comes before the first of
        // them.
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));

        // Folders first; nothing is chosen yet, so "Open" waits.
        QTRY_COMPARE(listedNames(*shown), (QStringList{QStringLiteral("archive"), QStringLiteral("notes.txt")}));
        // The item is kept and read again after the folder changes, so the picker must update this
        // same path line rather than build a new one.
        QQuickItem *path = shownItem(*shown, QStringLiteral("filePickerPath"));
        QVERIFY(path);
        QCOMPARE(path->property("text").toString(), QDir::toNativeSeparators(folder.path()));
        QVERIFY(!shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());

        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_archive")));
        QTRY_COMPARE(listedNames(*shown), QStringList{QStringLiteral("route.txt")});
        QCOMPARE(path->property("text").toString(), QDir::toNativeSeparators(folder.filePath(QStringLiteral("archive"))));
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_route.txt")));
        // Clicking a file only chooses it. The signal belongs to the "Open" button below.
        QCOMPARE(picked.size(), 0);
        QTRY_VERIFY(shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerOpen")));
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toUrl(), route);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), route);
        QCOMPARE(selectedFiles(*shown), QList<QUrl>{route});
        QTRY_VERIFY(!pickerShown(*shown));

        // The next pick starts where the last one ended, and the way up leads back.
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QTRY_COMPARE(listedNames(*shown), QStringList{QStringLiteral("route.txt")});
        // The folder is remembered between openings but the choice is not: route.txt is listed
        // again, yet "Open" is disabled.
        QVERIFY(!shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerUp")));
        QTRY_COMPARE(listedNames(*shown), (QStringList{QStringLiteral("archive"), QStringLiteral("notes.txt")}));
    }

    void aPickerOpensAgainWithoutTheEarlierChoice()
    {
        // One picker for pictures and videos, as the composer has: a photo is picked, then the
        // filter changes to videos and the picker opens again on the same folder.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl photo = QUrl::fromLocalFile(folder.filePath(QStringLiteral("ride.jpg")));
        const QUrl movie = QUrl::fromLocalFile(folder.filePath(QStringLiteral("ride.mp4")));
        writeFile(photo.toLocalFile());
        writeFile(movie.toLocalFile());
        // A name filter is a label followed by its patterns in brackets.
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path(), "nameFilters: [\"Pictures (*.jpg)\"];");
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QTRY_COMPARE(listedNames(*shown), QStringList{QStringLiteral("ride.jpg")});
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_ride.jpg")));
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerOpen")));
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.last().first().toUrl(), photo);

        // Changed on the same picker object, so whatever it kept from picking ride.jpg is still
        // there to go wrong when it opens again.
        shown->picker->setProperty("nameFilters", QStringList{QStringLiteral("Videos (*.mp4)")});
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QTRY_COMPARE(listedNames(*shown), QStringList{QStringLiteral("ride.mp4")});
        // Nothing is chosen before the rider chooses: "Open" waits for a file.
        QVERIFY(!shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerOpen")));
        // The click on the disabled button must do nothing. The pause gives a wrongly sent signal
        // time to arrive before the count is compared with the earlier 1.
        QTest::qWait(50);
        QCOMPARE(picked.size(), 1);
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_ride.mp4")));
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerOpen")));
        QTRY_COMPARE(picked.size(), 2);
        QCOMPARE(picked.last().first().toUrl(), movie);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), movie);
    }

    void severalFilesArePickedWhereSeveralAreWanted()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            writeFile(folder.filePath(QString::fromLatin1(name)));
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path(), "fileMode: FilePickerDialog.OpenFiles;");
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        // Watches accepted rather than picked, because one press of "Open" hands on the whole
        // choice at once.
        QSignalSpy accepted(shown->picker, SIGNAL(accepted()));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QTRY_COMPARE(listedNames(*shown).size(), 3);

        // A second tap takes a file out again; the order is the order of the taps.
        for (const char *name : {"c.jpg", "b.jpg", "a.jpg", "b.jpg"})
            QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_") + QString::fromLatin1(name)));
        QCOMPARE(accepted.size(), 0);
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerOpen")));
        QTRY_COMPARE(accepted.size(), 1);
        // The taps build the choice step by step: c, then c b, then c b a, and the second tap on b
        // leaves c a. So selectedFile, the first of them, is c.jpg.
        const QList<QUrl> expected{QUrl::fromLocalFile(folder.filePath(QStringLiteral("c.jpg"))),
                                   QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.jpg")))};
        QCOMPARE(selectedFiles(*shown), expected);
        QCOMPARE(shown->picker->property("selectedFile").toUrl(), expected.first());
    }

    void aCancelledPickPicksNothing_data()
    {
        QTest::addColumn<int>("key");
        // 0 is no key here: the test reads it as a click on the "Cancel" button.
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("the back key") << int(Qt::Key_Back);
    }

    void aCancelledPickPicksNothing()
    {
        QFETCH(int, key);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeFile(folder.filePath(QStringLiteral("ride.jpg")));
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path());
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QSignalSpy accepted(shown->picker, SIGNAL(accepted()));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_ride.jpg")));
        // A file is chosen and ready to be handed on before the cancel, so the test shows that a
        // pending choice is dropped, not merely that nothing was chosen.
        QTRY_VERIFY(shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());

        if (key == 0)
            QVERIFY(clickNamed(*shown, QStringLiteral("filePickerCancel")));
        else
            QTest::keyClick(shown->window.get(), Qt::Key(key));
        QTRY_VERIFY(!pickerShown(*shown));
        // Gives a late signal time to arrive, since an unwanted one could come after the page has
        // closed.
        QTest::qWait(50);
        QCOMPARE(accepted.size(), 0);
        QVERIFY(shown->picker->property("selectedFile").toUrl().isEmpty());
    }

    void whatLiesBeneathTakesNoTapAndNoKey()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The tap counter fills the window, while the text field covers only its top left 200 by
        // 40. The click at (195, 600) therefore lands on the counter and not on the field.
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(
            folder.path(), {},
            "Item { objectName: \"beneath\"; anchors.fill: parent; property int taps: 0; TapHandler { onTapped: parent.taps += 1 } }\n"
            "TextInput { objectName: \"field\"; width: 200; height: 40; focus: true }");
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QQuickItem *beneath = shownItem(*shown, QStringLiteral("beneath"));
        QQuickItem *field = shownItem(*shown, QStringLiteral("field"));
        QVERIFY(beneath && field);
        // The field must hold the keyboard focus before the picker opens. Otherwise its staying
        // empty would prove nothing about the picker.
        QTRY_VERIFY(field->hasActiveFocus());

        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QTRY_VERIFY(pickerShown(*shown));
        // The empty folder's line, and the space beneath it.
        QTest::mouseClick(shown->window.get(), Qt::LeftButton, {}, QPoint(195, 600));
        // Sent to the window, which passes keys to the item with active focus, so they would reach
        // the field if the picker had not taken the focus.
        for (const char key : {'a', 'b', 'c'})
            QTest::keyClick(shown->window.get(), key);
        QTest::qWait(50);
        QCOMPARE(beneath->property("taps").toInt(), 0);
        QCOMPARE(field->property("text").toString(), QString());

        // Once the picker has gone, both take the rider's hand again.
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerCancel")));
        QTRY_VERIFY(!pickerShown(*shown));
        QTest::mouseClick(shown->window.get(), Qt::LeftButton, {}, QPoint(195, 600));
        // The same point now counts one tap, which also shows that the earlier 0 was the picker's
        // doing and not a click that missed.
        QTRY_COMPARE(beneath->property("taps").toInt(), 1);
    }

    void aDoubleTapOrEnterOpensAFileAtOnce_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("double tap") << false;
        QTest::newRow("arrow down and Enter") << true;
    }

    void aDoubleTapOrEnterOpensAFileAtOnce()
    {
        QFETCH(bool, byKeys);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeFile(folder.filePath(QStringLiteral("a.jpg")));
        writeFile(folder.filePath(QStringLiteral("b.jpg")));
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path());
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QSignalSpy picked(shown->picker, SIGNAL(picked(QUrl)));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QTRY_COMPARE(listedNames(*shown).size(), 2);

        if (byKeys) {
            // One step down followed by Return has to pick b.jpg, the second row, so the list must
            // start out with a.jpg as its current row.
            QTest::keyClick(shown->window.get(), Qt::Key_Down);
            QTest::keyClick(shown->window.get(), Qt::Key_Return);
        } else {
            QQuickItem *row = rowOf(*shown, QStringLiteral("b.jpg"));
            // No press of "Open" follows: the double click alone must both choose the row and hand
            // it on.
            QTest::mouseDClick(shown->window.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        }
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toUrl(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("b.jpg"))));
        QTRY_VERIFY(!pickerShown(*shown));
    }

    void theFilterShowsItsFilesOnlyAndNoHiddenOnes()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("trips")));
        // A camera writes its names in capitals.
        for (const char *name : {"IMG_0001.JPG", "ride.mp4", "notes.txt", ".hidden.jpg"})
            writeFile(folder.filePath(QString::fromLatin1(name)));
        const std::unique_ptr<PickerWindow> shown =
            pickerWindowIn(folder.path(), "nameFilters: [\"Pictures (*.jpg *.png)\", \"Videos (*.mp4)\"];");
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));

        // The first filter applies on opening. "IMG_0001.JPG" passes "*.jpg" although its case
        // differs, .hidden.jpg is left out although it matches, and the folder is listed whatever
        // the filter.
        QTRY_COMPARE(listedNames(*shown), (QStringList{QStringLiteral("trips"), QStringLiteral("IMG_0001.JPG")}));
        // Filters are counted from 0, so this is the second one, "Videos (*.mp4)". Its title shows
        // the label without the patterns.
        QQuickItem *videos = shownItem(*shown, QStringLiteral("filePickerFilter1"));
        QVERIFY(videos);
        QCOMPARE(videos->property("title").toString(), QStringLiteral("Videos"));
        // A picture chosen under one filter is not handed on under another.
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerRow_IMG_0001.JPG")));
        QTRY_VERIFY(shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());
        clickItem(videos);
        QTRY_COMPARE(listedNames(*shown), (QStringList{QStringLiteral("trips"), QStringLiteral("ride.mp4")}));
        // Changing the filter has to clear the choice, or "Open" would hand on a picture that is
        // no longer listed.
        QVERIFY(!shownItem(*shown, QStringLiteral("filePickerOpen"))->isEnabled());
    }

    void aFolderThatCannotBeListedSaysWhy_data()
    {
        // "gone" is a path that is not created, and "locked" a folder without any permissions.
        // Both must give the same line, which differs from that of a readable folder without
        // matches.
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << QStringLiteral("empty") << false << QStringLiteral("This folder holds no matching files.");
        QTest::newRow("gone") << QStringLiteral("gone") << false << QStringLiteral("This folder cannot be read.");
        QTest::newRow("locked") << QStringLiteral("locked") << true << QStringLiteral("This folder cannot be read.");
    }

    void aFolderThatCannotBeListedSaysWhy()
    {
        QFETCH(QString, subfolder);
        QFETCH(bool, locked);
        QFETCH(QString, line);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString shownFolder = folder.filePath(subfolder);
        if (subfolder != QStringLiteral("gone"))
            QVERIFY(QDir(folder.path()).mkdir(subfolder));
        if (locked) {
            // Written before the permissions are taken away, as it could not be afterwards. With a
            // file inside, a picker that took the locked folder for an empty one would say
            // something untrue.
            writeFile(shownFolder + QStringLiteral("/secret.txt"));
            QVERIFY(QFile::setPermissions(shownFolder, {}));
            // Root can read a folder whatever its permissions, so the case cannot be set up for
            // that user.
            if (QFileInfo(shownFolder).isReadable())
                QSKIP("this user reads every folder (root)");
        }
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(shownFolder);
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));

        QQuickItem *said = nullptr;
        // The assignment inside the condition keeps the item found by the last poll. The inner
        // brackets mark it as intended.
        QTRY_VERIFY((said = shownItem(*shown, QStringLiteral("filePickerEmpty"))));
        QCOMPARE(said->property("text").toString(), line);
        QVERIFY(listedNames(*shown).isEmpty());
        // The way out is up.
        QVERIFY(clickNamed(*shown, QStringLiteral("filePickerUp")));
        QTRY_COMPARE(shownItem(*shown, QStringLiteral("filePickerPath"))->property("text").toString(),
                     QDir::toNativeSeparators(folder.path()));
        // The folder above holds nothing but the subfolder. Even a locked one is listed there,
        // since reading its name needs rights on the parent only; the one that was never made
        // leaves an empty list.
        const QStringList above = subfolder == QStringLiteral("gone") ? QStringList() : QStringList{subfolder};
        QTRY_COMPARE(listedNames(*shown), above);
        // Gives the owner access again so that QTemporaryDir can remove the folder and the file in
        // it.
        if (locked)
            QFile::setPermissions(shownFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void aRowsNameAndDetailNeverOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("the narrowest phone") << 320;
        QTest::newRow("a common phone") << 390;
    }

    void aRowsNameAndDetailNeverOverlap()
    {
        QFETCH(int, width);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = QStringLiteral("Sonnenuntergang am Cospudener See mit dem Roller.jpg");
        // 1,500,000 bytes have to read as "1.5 MB", so the size is counted in steps of 1000. In
        // steps of 1024 it would come to about 1.43.
        writeFile(folder.filePath(name), QByteArray(1'500'000, 'x'));
        const std::unique_ptr<PickerWindow> shown = pickerWindowIn(folder.path(), {}, {}, width);
        QVERIFY(shown && shown->picker);
        QVERIFY(QTest::qWaitForWindowExposed(shown->window.get()));
        QVERIFY(QMetaObject::invokeMethod(shown->picker, "open"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowOf(*shown, name)));

        // The type is tested by its class name. A shortened Text still keeps the whole string in
        // its text property, so comparing with the full name finds it even when it is cut on
        // screen.
        QQuickItem *nameText = findItem(row, [&name](QQuickItem *item) {
            return item->inherits("QQuickText") && item->property("text").toString() == name;
        });
        QQuickItem *detail = findItem(row, [](QQuickItem *item) { return item->objectName() == QStringLiteral("filePickerDetail"); });
        QVERIFY(nameText && detail);
        // Only the start is compared, because what follows the dot is not fixed by the test. The
        // message prints the whole text when the check fails.
        QVERIFY2(detail->property("text").toString().startsWith(QStringLiteral("1.5 MB · ")), qPrintable(detail->property("text").toString()));
        // All three rectangles are brought into scene coordinates, as those of items with
        // different parents could not be compared otherwise.
        const QRectF nameRect = nameText->mapRectToScene(QRectF(0, 0, nameText->width(), nameText->height()));
        const QRectF detailRect = detail->mapRectToScene(QRectF(0, 0, detail->width(), detail->height()));
        const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        // Rectangles that merely share an edge do not intersect, so name and detail may touch.
        QVERIFY2(!nameRect.intersects(detailRect), "the name and the size and date lie over each other");
        QVERIFY(rowRect.contains(nameRect) && rowRect.contains(detailRect));
        QVERIFY(nameRect.right() <= width && detailRect.right() <= width);
        // The long name is cut at the row's end rather than running out of the window.
        QVERIFY(nameText->property("truncated").toBool());
    }

    void theInstalledPickerCanOpen()
    {
        const std::unique_ptr<PickerWindow> shown = pickerWindow();
        QVERIFY(shown);
        // Making the window first has loaded the module, so the type is registered by the time its
        // id is looked up. The engine owns the singleton, so `support` must not be deleted or used
        // after `shown` has gone.
        auto *support = shown->engine->singletonInstance<FileDialogSupport *>(
            qmlTypeId("Quillmere.Pickers", 1, 0, "FileDialogSupport"));
        QVERIFY(support);
        // Unlike the first test, this one leaves the module list as it is, so the answer depends
        // on what is installed on the machine running it.
        QVERIFY2(support->canOpen(), "a module the file picker imports is missing: see scripts/packages.txt");
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing when linking.
QUILLMERE_TEST_MAIN(FilePickerDialogTest)
#include "FilePickerDialogTest.moc"
