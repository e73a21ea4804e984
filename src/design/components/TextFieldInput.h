#pragma once

#include <QObject>
#include <QQmlEngine>

// The keyboard settings of the text field, as the input method hints of Qt Quick's text input:
// `inputMethodHints: TextFieldInput.hints(isSecure, keyboardType, capitalization)`.
class TextFieldInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum KeyboardType { Default, EmailAddress, Url, NumberPad, DecimalPad, PhonePad };
    Q_ENUM(KeyboardType)
    enum Capitalization { Never, Words, Sentences, Characters };
    Q_ENUM(Capitalization)

    using QObject::QObject;

    // A secure field gets the platform's defaults for a hidden text, whatever the keyboard and the
    // capitalisation say; a plain field never autocorrects, whatever the keyboard.
    Q_INVOKABLE static int hints(bool isSecure, KeyboardType keyboardType, Capitalization capitalization);
};
