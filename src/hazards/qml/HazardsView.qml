import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Hazards

// The rider's hazard reports: report by category (or, when the server announces the newer schema,
// in own words with an optional picture and position), the own active reports with a way to
// withdraw each, and the reports around the rider on a map and in a list. Every backend call, the
// standing-still gate and the result texts belong to the model; each time the screen is shown it
// loads the configuration, the own reports and the reports around the rider, then fits the map.
//
// The file runs without "pragma ComponentBehavior: Bound": the map's annotation delegate is made by
// the map item of another file, which Qt refuses for a component bound to this file's context.
SafetyPage {
    id: root

    // The screen's state; made by the screen.
    readonly property HazardsModel model: ownModel
    // The category waiting for its confirmation; empty for none.
    property string pending
    // The own report waiting for the delete confirmation; empty for none.
    property string pendingDelete

    function fit() {
        root.model.reports.length > 0 && map.fitCoordinates(root.model.reports);
    }

    title: Texts.featureText("Meldungen", "Reports")
    contentPadding: 20

    onPendingChanged: if (root.pending.length > 0) {
        reportDialog.code = root.pending;
        reportDialog.open();
    }
    onPendingDeleteChanged: if (root.pendingDelete.length > 0) {
        deleteDialog.reportId = root.pendingDelete;
        deleteDialog.open();
    }

    Component.onCompleted: root.model.appear()

    HazardsModel {
        id: ownModel

        showing: root.visible
        onFitRequested: root.fit()
    }

    Column {
        width: parent.width
        spacing: 18

        FeatureCard {
            objectName: "reportCard"
            width: parent.width
            title: Texts.featureText("Meldungen", "Reports")
            beta: true

            Column {
                width: parent.width
                spacing: QMSpacing.m

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.model.schema > 1
                        ? Texts.featureText("Melde Gefahren und Hindernisse für andere Fahrer – in eigenen Worten. Beides geht nur im Stand.",
                                            "Report hazards and obstacles for other riders – in your own words. Both only work while stationary.")
                        : Texts.featureText("Melde Unfälle, Kontrollen und Gefahren für andere Fahrer. Beides geht nur im Stand – während der Fahrt ist es gesperrt.",
                                            "Report accidents, checks and hazards for other riders. Both only work while stationary – locked while riding.")
                    font.pixelSize: QMFont.subheadline
                    color: AppColor.textSecondary
                }

                Rectangle {
                    objectName: "movingWarning"
                    visible: root.model.moving
                    width: parent.width
                    height: movingText.implicitHeight + 24
                    radius: 12
                    antialiasing: true
                    color: Qt.alpha(AppColor.error, 0.15)

                    Text {
                        id: movingText

                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: Texts.featureText("Während der Fahrt gesperrt. Bitte zuerst sicher anhalten.",
                                                "Locked while riding. Please stop safely first.")
                        font.pixelSize: QMFont.subheadline
                        font.weight: Font.DemiBold
                        color: AppColor.errorText
                    }
                }

                HazardTextForm {
                    objectName: "textForm"
                    visible: root.model.schema > 1
                    width: parent.width
                    model: root.model
                }

                HazardCategoryGrid {
                    objectName: "categoryGrid"
                    visible: root.model.schema <= 1
                    width: parent.width
                    model: root.model
                    onChosen: category => root.pending = category
                }

                QMActivityIndicator {
                    visible: root.model.busy
                    color: AppColor.paletteAccent
                }

                // The free-text form shows the message under its own button.
                Text {
                    objectName: "modelMessage"
                    visible: root.model.message.length > 0 && root.model.schema <= 1
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.model.message
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textPrimary
                }
            }
        }

        FeatureCard {
            objectName: "ownCard"
            width: parent.width
            title: Texts.featureText("Deine Meldungen", "Your reports")

            Column {
                width: parent.width
                spacing: QMSpacing.s

                Text {
                    visible: root.model.ownReports.length === 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Texts.featureText("Keine aktiven eigenen Meldungen.", "No active reports of your own.")
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: root.model.ownReports

                    Item {
                        id: ownRow

                        required property var modelData

                        objectName: "ownReport"
                        width: parent.width
                        height: Math.max(44, ownColumn.implicitHeight)

                        QMSymbol {
                            id: ownSymbol

                            anchors.verticalCenter: parent.verticalCenter
                            name: root.model.symbol(ownRow.modelData.category)
                            size: QMFont.headline
                            color: AppColor.paletteAccent
                        }

                        Column {
                            id: ownColumn

                            anchors.verticalCenter: parent.verticalCenter
                            x: ownSymbol.width + QMSpacing.s
                            width: parent.width - x - 44 - QMSpacing.s

                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: root.model.title(ownRow.modelData)
                                font.pixelSize: QMFont.body
                                color: AppColor.textPrimary
                            }

                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: root.model.createdText(ownRow.modelData.createdAt)
                                font.pixelSize: QMFont.caption
                                color: AppColor.textSecondary
                            }
                        }

                        Item {
                            objectName: "deleteOwn"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 44
                            height: 44
                            enabled: !root.model.busy
                            opacity: enabled ? 1 : 0.35

                            Accessible.role: Accessible.Button
                            Accessible.name: Texts.featureText("Meldung löschen", "Delete report")
                            Accessible.onPressAction: root.pendingDelete = ownRow.modelData.id

                            QMSymbol {
                                anchors.centerIn: parent
                                name: "trash"
                                size: QMFont.headline
                                color: AppColor.error
                            }

                            TapHandler {
                                onTapped: root.pendingDelete = ownRow.modelData.id
                            }
                        }
                    }
                }

                Text {
                    objectName: "refreshOwn"
                    textFormat: Text.PlainText
                    text: Texts.featureText("Eigene Meldungen aktualisieren", "Refresh your reports")
                    font.pixelSize: QMFont.caption
                    color: AppColor.paletteAccent
                    enabled: !root.model.busy
                    opacity: enabled ? 1 : 0.35

                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: root.model.startLoadOwn()

                    TapHandler {
                        onTapped: root.model.startLoadOwn()
                    }
                }
            }
        }

        FeatureCard {
            objectName: "mapCard"
            width: parent.width
            title: Texts.featureText("Meldungen-Karte", "Reports map")

            Column {
                width: parent.width
                spacing: QMSpacing.m

                Rectangle {
                    width: parent.width
                    height: 300
                    radius: 16
                    antialiasing: true
                    color: AppColor.surface
                    clip: true

                    QMMapView {
                        id: map

                        objectName: "reportsMap"
                        anchors.fill: parent
                        annotations: root.model.reports
                        Component.onCompleted: map.showRegion(51.1, 10.4, 8, 8)

                        delegate: Component {
                            Rectangle {
                                id: pin

                                property var placement

                                objectName: "mapAnnotation"
                                width: pinSymbol.width + 8
                                height: width
                                radius: width / 2
                                // A dark disc keeps the symbol readable on any tile.
                                color: Qt.rgba(0, 0, 0, 0.55)

                                QMSymbol {
                                    id: pinSymbol

                                    anchors.centerIn: parent
                                    name: root.model.symbol(pin.placement ? pin.placement.annotation.category : "")
                                    size: QMFont.title2
                                    // White over the dark disc: the accent colour is too dark on it
                                    // in the light appearance.
                                    color: AppColor.onMedia
                                }
                            }
                        }
                    }
                }

                Text {
                    visible: root.model.reports.length === 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Texts.featureText("Keine aktuellen Meldungen im Umkreis von 25 km.", "No current reports within 25 km.")
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: root.model.reports.slice(0, 30)

                    Item {
                        id: nearRow

                        required property var modelData

                        objectName: "nearbyReport"
                        width: parent.width
                        height: nearColumn.implicitHeight

                        QMSymbol {
                            id: nearSymbol

                            anchors.verticalCenter: parent.verticalCenter
                            name: root.model.symbol(nearRow.modelData.category)
                            size: QMFont.headline
                            color: AppColor.paletteAccent
                        }

                        Column {
                            id: nearColumn

                            anchors.verticalCenter: parent.verticalCenter
                            x: nearSymbol.width + 10
                            width: parent.width - x
                            spacing: 2

                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: root.model.title(nearRow.modelData)
                                font.pixelSize: QMFont.subheadline
                                font.weight: Font.DemiBold
                                color: AppColor.textPrimary
                            }

                            Text {
                                width: parent.width
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: root.model.mapDetail(nearRow.modelData, root.model.now)
                                font.pixelSize: QMFont.caption
                                color: AppColor.textSecondary
                            }
                        }
                    }
                }

                SafetyPrimaryStyle {
                    objectName: "refreshMap"
                    width: parent.width
                    title: Texts.featureText("Karte aktualisieren", "Refresh map")
                    enabled: !root.model.busy
                    onClicked: root.model.startRefreshMap()
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Texts.featureText("Meldungen können veraltet oder falsch sein. Keine Benachrichtigungen während der Fahrt.",
                                            "Reports can be outdated or wrong. No notifications while riding.")
                    font.pixelSize: QMFont.caption
                    color: AppColor.textSecondary
                }
            }
        }
    }

    SafetyConfirmDialog {
        id: reportDialog

        // The category asked about; stays while the dialog closes.
        property string code

        objectName: "reportDialog"
        title: reportDialog.code.length > 0 ? Texts.featureText("„%1“ melden?", "Report “%1”?").replace("%1", root.model.label(reportDialog.code)) : ""
        message: Texts.featureText("Die Meldung wird an deinem aktuellen Standort gespeichert und ist für andere ohne deinen Namen sichtbar.",
                                   "The report is saved at your current location and shown to others without your name.")
        actionTitle: Texts.featureText("Melden", "Report")
        closesUnderUrgentLayer: true
        onAccepted: {
            root.pending = "";
            root.model.startSubmit(reportDialog.code);
        }
        onClosed: root.pending = ""
    }

    SafetyConfirmDialog {
        id: deleteDialog

        // The report asked about; stays while the dialog closes.
        property string reportId

        objectName: "deleteDialog"
        title: Texts.featureText("Eigene Meldung löschen?", "Delete your report?")
        message: Texts.featureText("Deine Meldung wird zurückgezogen. Bestätigungen anderer Personen bleiben erhalten.",
                                   "Your report is withdrawn. Other people's confirmations remain.")
        actionTitle: Texts.featureText("Löschen", "Delete")
        destructive: true
        closesUnderUrgentLayer: true
        onAccepted: {
            root.pendingDelete = "";
            root.model.startDeleteOwn(deleteDialog.reportId);
        }
        onClosed: root.pendingDelete = ""
    }
}
