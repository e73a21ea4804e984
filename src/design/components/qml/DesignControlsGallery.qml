import QtQuick
import Quillmere.Design

// Review pages of the controls in their states: "controls" (buttons, chips, badges, card), "lists"
// (section headers, groups of rows, dividers, search fields), "states" (empty, error, loading
// and the two toasts) and "symbols" (every drawn symbol with its name). Its components are not bound: a Qt 6.4 Loader cannot create bound ones.
Rectangle {
    id: root

    // Which page to show.
    property string page: "controls"

    // Optional texts that the toasts show, as a view model would hold them.
    property string infoToast: Texts.featureText("Gespeichert", "Saved")
    property string errorToast: Texts.featureText("Senden fehlgeschlagen: keine Verbindung", "Sending failed: no connection")

    color: AppColor.background

    component Caption: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    // A page longer than the screen scrolls, so every control can be reached (and drawn whole).
    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, pageLoader.item ? pageLoader.item.y + pageLoader.item.height + QMSpacing.l : 0)
        boundsBehavior: Flickable.StopAtBounds

        Loader {
            id: pageLoader

            sourceComponent: root.page === "lists" ? listsPage
                           : root.page === "states" ? statesPage
                           : root.page === "symbols" ? symbolsPage : controlsPage
        }
    }

    Component {
        id: controlsPage

        Column {
            x: QMSpacing.l
            y: QMSpacing.l
            width: root.width - 2 * QMSpacing.l
            spacing: QMSpacing.s

            Caption { text: "QuillmerePrimaryButton — enabled · disabled · loading · loading+disabled · pressed" }
            QuillmerePrimaryButton { width: parent.width; title: "Erneut versuchen" }
            QuillmerePrimaryButton { width: parent.width; title: "Erneut versuchen"; isEnabled: false }
            Row {
                width: parent.width
                spacing: QMSpacing.s
                QuillmerePrimaryButton { width: (parent.width - 2 * QMSpacing.s) / 3; title: "Erneut versuchen"; isLoading: true }
                QuillmerePrimaryButton { width: (parent.width - 2 * QMSpacing.s) / 3; title: "Erneut versuchen"; isLoading: true; isEnabled: false }
                QuillmerePrimaryButton { width: (parent.width - 2 * QMSpacing.s) / 3; title: "Weiter"; scale: 0.97 }
            }

            Caption { text: "QuillmereSecondaryButton — enabled · disabled · destructive · destructive disabled" }
            QuillmereSecondaryButton { width: parent.width; title: "Erneut versuchen" }
            Row {
                width: parent.width
                spacing: QMSpacing.s
                QuillmereSecondaryButton { width: (parent.width - 2 * QMSpacing.s) / 3; title: "Weiter"; isEnabled: false }
                QuillmereSecondaryButton { width: (parent.width - 2 * QMSpacing.s) / 3; title: Texts.featureText("Löschen", "Delete"); isDestructive: true }
                QuillmereSecondaryButton { width: (parent.width - 2 * QMSpacing.s) / 3; title: Texts.featureText("Löschen", "Delete"); isDestructive: true; isEnabled: false }
            }

            Caption { text: "QuillmereChip — selected · unselected · display-only · on dark" }
            Flow {
                width: parent.width
                spacing: QMSpacing.s
                QuillmereChip { title: Texts.featureText("Alle", "All"); isSelected: true }
                QuillmereChip { title: Texts.featureText("Gefolgt", "Following") }
                QuillmereChip { title: Texts.featureText("Nur Anzeige", "Display only"); hasAction: false }
                QuillmereChip { title: Texts.featureText("Ein sehr langer Chip, der nie gekürzt wird", "A very long chip that is never truncated") }
            }
            Rectangle {
                width: parent.width
                height: darkChips.height + 2 * QMSpacing.s
                radius: QMRadius.m
                color: "#1A1A1A"
                Row {
                    id: darkChips
                    x: QMSpacing.s
                    y: QMSpacing.s
                    spacing: QMSpacing.s
                    QuillmereChip { title: "Original"; isSelected: true; isOnDark: true }
                    QuillmereChip { title: "Vivid"; isOnDark: true }
                    QuillmereChip { title: "Noir"; isOnDark: true }
                }
            }

            Caption { text: "QMBadge · BetaBadge · VerifiedBadge (gold, green; 16, 24, 40)" }
            Row {
                spacing: QMSpacing.m
                QMBadge { anchors.verticalCenter: parent.verticalCenter; text: Texts.featureText("Neu", "New") }
                BetaBadge { anchors.verticalCenter: parent.verticalCenter }
                VerifiedBadge { anchors.verticalCenter: parent.verticalCenter; size: 16 }
                VerifiedBadge { anchors.verticalCenter: parent.verticalCenter; size: 16; green: true }
                VerifiedBadge { anchors.verticalCenter: parent.verticalCenter; size: 24 }
                VerifiedBadge { anchors.verticalCenter: parent.verticalCenter; size: 24; green: true }
                VerifiedBadge { anchors.verticalCenter: parent.verticalCenter; size: 40 }
                VerifiedBadge { anchors.verticalCenter: parent.verticalCenter; size: 40; green: true }
            }

            Caption { text: "FeatureCard — beta · plain" }
            FeatureCard {
                width: parent.width
                title: Texts.featureText("Gefahrenmeldungen", "Hazard reports")
                beta: true
                Text {
                    width: parent.width
                    text: Texts.featureText("Melde Schlaglöcher, Glätte und Baustellen in deiner Nähe.",
                                            "Report potholes, ice and roadworks near you.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.subheadline
                    color: AppColor.textSecondary
                }
            }
            FeatureCard {
                width: parent.width
                title: Texts.featureText("Notfallpass", "Safety pass")
                QuillmereChip { title: Texts.featureText("Bearbeiten", "Edit") }
            }
        }
    }

    Component {
        id: listsPage

        Column {
            width: root.width
            y: QMSpacing.s

            QMSearchField {
                x: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                placeholder: Texts.featureText("Suchen", "Search")
            }
            Item { width: 1; height: QMSpacing.s }
            QMSearchField {
                x: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                placeholder: Texts.featureText("Suchen", "Search")
                text: "Simson S51"
            }

            QMSectionHeader { width: parent.width; title: Texts.featureText("Hilfe und Kontakt", "Help and contact") }
            QMGroup {
                width: parent.width
                QMListRow {
                    icon: "questionmark.circle"; tint: AppColor.accent; showsChevron: true
                    title: Texts.featureText("Häufige Fragen", "Frequently asked questions")
                }
                QMDivider { inset: 68 }
                QMListRow {
                    icon: "envelope"; tint: AppColor.cyan; showsChevron: true; badge: Texts.featureText("Neu", "New")
                    title: Texts.featureText("Feedback senden", "Send feedback")
                    subtitle: Texts.featureText("Wir lesen jede Nachricht.", "We read every message.")
                }
                QMDivider { inset: 68 }
                QMListRow {
                    icon: "doc.text"; tint: AppColor.warning
                    title: Texts.featureText("Ein sehr langer Titel, der auf seiner einen Zeile gekürzt wird", "A very long title that is cut on its single line")
                    subtitle: Texts.featureText("Ein Untertitel, der länger als zwei Zeilen ist, wird nach der zweiten Zeile abgeschnitten, damit die Liste ruhig bleibt und jede Zeile gleich aussieht.",
                                                "A subtitle longer than two lines is cut after the second line so that the list stays calm and every row looks alike.")
                }
            }

            QMSectionHeader { width: parent.width; title: Texts.featureText("Konto", "Account") }
            QMGroup {
                width: parent.width
                QMListRow { icon: "person"; tint: AppColor.accent; title: Texts.featureText("Profil", "Profile"); showsChevron: true }
                QMDivider { inset: 0 }
                QMListRow { icon: "lock"; tint: AppColor.textSecondary; title: Texts.featureText("Datenschutz", "Privacy"); showsChevron: true }
                QMDivider { inset: 0 }
                QMListRow { icon: "shield"; tint: AppColor.verifiedGreen; title: Texts.featureText("Sicherheit", "Safety") }
                QMDivider { inset: 0 }
                QMListRow { icon: "bell"; tint: AppColor.heart; title: Texts.featureText("Mitteilungen", "Notifications"); badge: "3"; showsChevron: true }
            }
        }
    }

    Component {
        id: statesPage

        Item {
            width: root.width
            height: root.height

            Column {
                anchors.fill: parent

                Row {
                    width: parent.width
                    height: 250

                    EmptyStateView {
                        width: parent.width / 2
                        height: parent.height
                        message: Texts.featureText("Noch keine Beiträge", "No posts yet")
                    }
                    ErrorStateView {
                        width: parent.width / 2
                        height: parent.height
                        message: Texts.featureText("Laden fehlgeschlagen", "Loading failed")
                    }
                }

                ErrorStateView {
                    width: parent.width
                    height: 220
                    message: Texts.featureText("Die Liste konnte nicht geladen werden.", "The list could not be loaded.")
                    canRetry: true
                }

                Item {
                    width: parent.width
                    height: parent.height - 250 - 220
                    clip: true

                    ContentLoadingView {
                        anchors.fill: parent
                    }

                    ToastModifier {
                        anchors.fill: parent
                        anchors.bottomMargin: -60
                        target: root
                        property: "infoToast"
                    }

                    ToastModifier {
                        anchors.fill: parent
                        target: root
                        property: "errorToast"
                        isError: true
                    }
                }
            }
        }
    }

    Component {
        id: symbolsPage

        Flow {
            x: QMSpacing.l
            y: QMSpacing.l
            width: root.width - 2 * QMSpacing.l
            spacing: QMSpacing.s

            Repeater {
                model: Object.keys(SymbolPaths.drawings).sort()

                Column {
                    id: cell

                    required property string modelData

                    width: (root.width - 2 * QMSpacing.l - 3 * QMSpacing.s) / 4
                    spacing: QMSpacing.xs

                    QMSymbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: cell.modelData
                        size: 28
                        color: AppColor.accent
                    }
                    Caption {
                        text: cell.modelData
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 9
                    }
                }
            }
        }
    }
}
