pragma Singleton
import QtQuick
import Quillmere.Design

// The one message of the window about a sheet or page that could not be built: the root view shows
// it as an error toast (ToastModifier, which sets it back to none), and a popup whose content failed
// closes itself instead of staying behind as an empty layer that takes every tap.
//
//     QMContentLoader { sourceComponent: ...; onFailed: popup.close() }
QtObject {
    // The text on show; empty for none.
    property string message

    // Something the rider asked to see could not be built.
    function report() {
        message = Texts.featureText("Das konnte nicht geöffnet werden. Bitte versuche es erneut.",
                                    "This could not be opened. Please try again.");
    }
}
