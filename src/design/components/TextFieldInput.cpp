/*
 * Turns the field's settings into one set of input method flags. A secure field returns early with
 * a fixed set; otherwise the keyboard and then the capitalisation each add to a common base.
 */
#include "TextFieldInput.h"

int TextFieldInput::hints(bool isSecure, KeyboardType keyboardType, Capitalization capitalization)
{
    if (isSecure)
        return Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;

    Qt::InputMethodHints result = Qt::ImhNoPredictiveText;
    switch (keyboardType) {
    case Default:
        break;
    case EmailAddress:
        result |= Qt::ImhEmailCharactersOnly;
        break;
    case Url:
        result |= Qt::ImhUrlCharactersOnly;
        break;
    case NumberPad:
        result |= Qt::ImhDigitsOnly;
        break;
    case DecimalPad:
        result |= Qt::ImhFormattedNumbersOnly;
        break;
    case PhonePad:
        result |= Qt::ImhDialableCharactersOnly;
        break;
    }
    // Independent of the keyboard switch, so the flags add up: EmailAddress with Never gives no
    // prediction, email characters only and no automatic upper case.
    switch (capitalization) {
    case Never:
        result |= Qt::ImhNoAutoUppercase;
        break;
    case Characters:
        result |= Qt::ImhUppercaseOnly;
        break;
    case Words:
        // Qt has no hint of its own for capitalising every word; an upper-case start is the nearest.
        result |= Qt::ImhPreferUppercase;
        break;
    case Sentences:
        break; // the input method's default
    }
    return int(result);
}

#include "moc_TextFieldInput.cpp"
