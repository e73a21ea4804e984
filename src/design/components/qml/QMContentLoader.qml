pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The loader of a sheet's or a page's content. When the content cannot be built (a component Qt
// refuses, a file that does not load), it reports so in ContentFailures and emits `failed`, so its
// host closes instead of leaving an empty layer above the screen.
//
//     QMPopup { id: sheet; contentItem: QMContentLoader { active: sheet.opened; sourceComponent: ...
//                                                         onFailed: sheet.close() } }
Loader {
    id: root

    // The content could not be built; ContentFailures holds the rider's message.
    signal failed()

    // Reported once the loading has returned: the host's closing may end the loader's `active`.
    onStatusChanged: {
        if (root.status === Loader.Error) {
            ContentFailures.report();
            Qt.callLater(() => root.failed());
        }
    }
}
