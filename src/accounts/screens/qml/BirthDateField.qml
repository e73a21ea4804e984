pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Accounts

// The birth date row of a new profile: the label at the leading edge and the chosen date as a pill
// at the trailing edge; a tap on the pill opens wheels for day, month and year, which also turn with
// the mouse wheel and the arrow keys (Tab moves between them). Days after the form's latest birth
// date cannot be chosen (the form keeps to it).
Item {
    id: root

    // The form whose birth date this row shows and sets.
    required property NewProfileForm form

    implicitWidth: 320
    implicitHeight: Math.max(label.implicitHeight, pill.height)

    Text {
        id: label

        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: Texts.localizedString("Geburtsdatum")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.body
        color: AppColor.textPrimary
    }

    Rectangle {
        id: pill

        objectName: "birthDatePill"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: dateText.implicitWidth + 2 * QMSpacing.m
        height: dateText.implicitHeight + 2 * QMSpacing.s
        radius: QMRadius.s
        antialiasing: true
        color: AppColor.surfaceMuted
        border.width: ControlEdge.needed(color, AppColor.background) ? 1 : 0
        border.color: AppColor.separator

        Text {
            id: dateText

            anchors.centerIn: parent
            text: root.form.birthDateText
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.accent
        }

        TapHandler {
            onTapped: wheels.open()
        }
    }

    component Wheel: Tumbler {
        id: wheel

        // The value of the wheel's first entry.
        property int first: 1
        // Wheel travel not yet turned into a step (a touchpad sends it in small parts).
        property real pendingDelta: 0

        // The mouse wheel or a key turned the wheel by whole entries.
        signal stepped()

        // Turns by `by` entries, round the wheel when it wraps, else up to its ends.
        function step(by: int) {
            if (wheel.count === 0)
                return;
            const next = wheel.currentIndex + by;
            wheel.currentIndex = wheel.wrap ? ((next % wheel.count) + wheel.count) % wheel.count
                                            : Math.max(0, Math.min(wheel.count - 1, next));
            wheel.stepped();
        }

        focusPolicy: Qt.StrongFocus
        Keys.onUpPressed: wheel.step(-1)
        Keys.onDownPressed: wheel.step(1)

        // Turning the mouse wheel away from you shows earlier entries, as dragging the wheel down does.
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                wheel.pendingDelta += event.angleDelta.y;
                const steps = Math.trunc(wheel.pendingDelta / 120);
                if (steps !== 0) {
                    wheel.pendingDelta -= steps * 120;
                    wheel.step(-steps);
                }
            }
        }

        visibleItemCount: 5
        width: 72
        height: 180
        delegate: Component {
            Text {
                required property var modelData
                // The wheel's displacement needs the delegate's place.
                required property int index

                text: String(wheel.first + modelData)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: QMFont.title3
                color: AppColor.accent
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
            }
        }
    }

    // A modal layer over the form: the sheet beneath is out of reach while the wheels are open.
    QMPopup {
        id: wheels

        // Its token among the open modal layers; 0 while closed.
        property int layer: 0

        // Under the window's overlay, not the sheet, so the sheet's disabling does not reach it.
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: QMSpacing.l
        background: Rectangle {
            color: AppColor.card
            radius: QMRadius.l
        }

        readonly property int firstYear: 1900
        readonly property int lastYear: root.form.latestBirthDate.getFullYear()

        contentItem: Row {
            spacing: QMSpacing.s

            Wheel {
                id: dayWheel

                objectName: "dayWheel"
                model: 31
                onMovingChanged: if (!moving) wheels.apply()
                onStepped: wheels.apply()
            }
            Wheel {
                id: monthWheel

                model: 12
                onMovingChanged: if (!moving) wheels.apply()
                onStepped: wheels.apply()
            }
            Wheel {
                id: yearWheel

                width: 96
                first: wheels.firstYear
                model: wheels.lastYear - wheels.firstYear + 1
                onMovingChanged: if (!moving) wheels.apply()
                onStepped: wheels.apply()
            }
        }

        function apply() {
            root.form.setBirthDay(firstYear + yearWheel.currentIndex, monthWheel.currentIndex + 1,
                                  dayWheel.currentIndex + 1);
            showChosen();
        }

        // The wheels follow the form, which may have kept the date from a day that does not exist
        // or lies after its latest birth date.
        function showChosen() {
            const chosen = root.form.birthDate;
            dayWheel.currentIndex = chosen.getDate() - 1;
            monthWheel.currentIndex = chosen.getMonth();
            yearWheel.currentIndex = chosen.getFullYear() - firstYear;
        }

        onAboutToShow: {
            if (layer === 0)
                layer = ModalLayers.enter();
            showChosen();
        }
        onOpened: dayWheel.forceActiveFocus()
        onClosed: {
            ModalLayers.leave(layer);
            layer = 0;
        }
        Component.onDestruction: ModalLayers.leave(layer)
    }
}
