pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A review page of the surfaces: backdrop, glass card and sheet, palette picker, avatars, banners,
// live name labels and text fields, each in its states.
Item {
    id: root

    // A rider whose document the fixture stored under "users/{uid}".
    property string liveUid
    // An address the fixture serves a picture from (empty: the avatars show their initials).
    property string pictureUrl
    // An address that fails to load.
    property string brokenUrl
    // End of a green mark in the near future, in milliseconds since 1970.
    property double greenUntil: 0

    component Caption: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: AppColor.textSecondary
    }

    QMBackdrop {
        id: backdrop

        anchors.fill: parent
    }

    Flickable {
        anchors.fill: parent
        contentHeight: page.implicitHeight + 2 * QMSpacing.l
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: page

            x: QMSpacing.l
            y: QMSpacing.l
            width: root.width - 2 * QMSpacing.l
            spacing: QMSpacing.s

            Caption { text: Texts.featureText("Farbpalette", "Palette") }

            QMCard {
                width: parent.width
                padding: 0

                QMPalettePicker {
                    width: parent.width
                }
            }

            Caption { text: Texts.featureText("Avatare", "Avatars") }

            QMCard {
                width: parent.width
                padding: QMSpacing.m

                Row {
                    spacing: QMSpacing.m

                    AuthorAvatar { size: 56; username: "éloïse"; avatarUrl: root.pictureUrl }
                    AuthorAvatar { size: 56; username: "éloïse" }
                    AuthorAvatar { size: 56; username: "zoe"; avatarUrl: root.brokenUrl }
                    AuthorAvatar { size: 40; username: "lina"; avatarUrl: "kein link" }
                    AuthorAvatar { size: 28; username: "max"; avatarUrl: root.pictureUrl }
                    AuthorAvatar { size: 28; username: "" }
                }
            }

            Caption { text: Texts.featureText("Banner", "Banners") }

            QMBannerImage {
                width: parent.width
                height: 56
                url: root.pictureUrl
            }

            Row {
                width: parent.width
                spacing: QMSpacing.s

                QMBannerImage {
                    width: (parent.width - QMSpacing.s) / 2
                    height: 56
                    url: root.brokenUrl
                }

                QMBannerPlaceholder {
                    width: (parent.width - QMSpacing.s) / 2
                    height: 56
                }
            }

            QMBannerPlaceholder {
                width: parent.width
                height: 56
                showsHint: true
            }

            Caption { text: Texts.featureText("Namen", "Names") }

            QMCard {
                width: parent.width
                padding: QMSpacing.m

                Column {
                    width: parent.width
                    spacing: QMSpacing.s

                    UsernameLabel {
                        width: parent.width
                        username: "moped_max"
                        prefix: "@"
                    }

                    UsernameLabel {
                        width: parent.width
                        username: "lena.rides"
                        displayName: "Lena Schröder"
                        isVerified: true
                        showHandle: true
                    }

                    UsernameLabel {
                        width: parent.width
                        username: "kai"
                        showHandle: true
                        greenBadgeUntilEpochMillis: root.greenUntil
                        isVerified: true
                    }

                    UsernameLabel {
                        width: parent.width
                        username: "old_name"
                        uid: root.liveUid
                        showHandle: true
                    }

                    UsernameLabel {
                        width: 200
                        username: "a_really_long_username_that_cannot_fit"
                        font.pixelSize: QMFont.headline
                        font.bold: true
                        isVerified: true
                        greenBadgeUntilEpochMillis: root.greenUntil
                    }

                    UsernameLabel {
                        width: parent.width
                        username: "<b>not bold</b>"
                        font.pixelSize: QMFont.subheadline
                        font.bold: true
                    }
                }
            }

            Caption { text: Texts.featureText("Textfelder", "Text fields") }

            QuillmereTextField {
                width: parent.width
                label: "E-Mail"
                keyboardType: TextFieldInput.EmailAddress
                capitalization: TextFieldInput.Never
            }

            QuillmereTextField {
                width: parent.width
                label: "Passwort"
                isSecure: true
                text: "geheim123"
            }

            QuillmereTextField {
                width: parent.width
                label: "Nutzername"
                text: "moped_max"
                capitalization: TextFieldInput.Never
            }

            Caption { text: Texts.featureText("Glas-Blatt", "Glass sheet") }

            QMGlassSheet {
                width: parent.width
                height: 72

                Text {
                    anchors.centerIn: parent
                    text: Texts.featureText("Inhalt eines Blatts", "Content of a sheet")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.body
                    color: AppColor.textPrimary
                }
            }
        }
    }
}
