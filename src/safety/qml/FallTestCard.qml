pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The fall test: drop the phone and leave it still to see whether fall detection would have
// reacted. The ride is simulated, impact and stillness are measured; nothing is sent. Unavailable
// during a ride; leaving the card ends the run.
FeatureCard {
    id: root

    // A ride is active: the test is unavailable.
    required property bool rideActive

    title: Texts.featureText("Sturztest", "Fall test")
    beta: true

    Component.onDestruction: test.stop()
    onVisibleChanged: if (!visible) test.stop()

    FallTest {
        id: test
    }

    component Metric: Column {
        required property string value
        required property string label

        spacing: 2

        Text {
            textFormat: Text.PlainText
            text: parent.value
            font.pixelSize: QMFont.title3
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Text {
            textFormat: Text.PlainText
            text: parent.label
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }

    Column {
        width: parent.width
        spacing: QMSpacing.m

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Prüfe, wie die Sturzerkennung reagiert hätte. Lass das Handy z. B. auf ein Kissen fallen und lass es danach still liegen. Die Fahrt wird für den Test simuliert; Aufprall, Ruhe und Lage werden echt gemessen. Im Test wird nichts gesendet.",
                                    "Check how fall detection would have reacted. Drop the phone onto a cushion, for example, and leave it still. The ride is simulated for the test; impact, stillness and orientation are measured for real. Nothing is sent during the test.")
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        Text {
            visible: root.rideActive
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Während einer aktiven Fahrt ist der Test nicht verfügbar.", "The test is unavailable during an active ride.")
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        SafetyPrimaryStyle {
            objectName: "startFallTest"
            visible: !root.rideActive && !test.hasRun
            width: parent.width
            title: Texts.featureText("Sturztest starten", "Start fall test")
            onClicked: test.start()
        }

        Column {
            visible: !root.rideActive && test.hasRun
            width: parent.width
            spacing: QMSpacing.m

            Row {
                spacing: QMSpacing.xxl

                Metric {
                    value: test.currentText
                    label: Texts.featureText("Aktuell", "Now")
                }

                Metric {
                    value: test.peakText
                    label: Texts.featureText("Spitze", "Peak")
                }

                Metric {
                    value: test.timeText
                    label: Texts.featureText("Zeit", "Time")
                }
            }

            Repeater {
                model: test.criteria

                SafetyCheckLine {
                    required property var modelData

                    width: parent.width
                    pixelSize: QMFont.footnote
                    text: modelData.text
                    met: modelData.met
                }
            }

            Rectangle {
                objectName: "fallTestResult"
                width: parent.width
                height: result.implicitHeight + 2 * QMSpacing.m
                radius: QMRadius.m
                antialiasing: true
                color: test.alarmWouldTrigger ? Qt.rgba(AppColor.error.r, AppColor.error.g, AppColor.error.b, 0.14)
                                              : SafetyRules.neutralSurface(AppColor.dark, AppColor.paletteName)

                Text {
                    id: result

                    x: QMSpacing.m
                    y: QMSpacing.m
                    width: parent.width - 2 * QMSpacing.m
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: test.resultText
                    font.pixelSize: QMFont.subheadline
                    font.weight: Font.DemiBold
                    color: test.alarmWouldTrigger ? AppColor.errorText : AppColor.textPrimary
                }
            }

            SafetyPrimaryStyle {
                width: parent.width
                title: test.running ? Texts.featureText("Test beenden", "Stop test")
                                    : Texts.featureText("Neuen Test starten", "Start new test")
                // Start and stop share the button: a double tap does not undo its first tap.
                turnsInPlace: true
                onClicked: {
                    if (test.running)
                        test.stop();
                    else
                        test.start();
                }
            }
        }

        Row {
            width: parent.width
            spacing: QMSpacing.s

            QMSymbol {
                name: "info.circle"
                size: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                width: parent.width - QMFont.caption - QMSpacing.s
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Texts.featureText("Der Test ersetzt keine echte Fahrt. Die Erkennung kann Stürze übersehen oder Fehlalarme auslösen.",
                                        "The test does not replace a real ride. Detection can miss falls or produce false alarms.")
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }
    }
}
