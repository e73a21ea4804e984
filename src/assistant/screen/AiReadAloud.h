#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Reading the assistant's answers aloud on the chat screen, in the device's language: a new answer
// stops whatever is being read at once and starts from its beginning; there is no other stop.
class AiReadAloud : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AiReadAloud(QObject *parent = nullptr);

    // Reads `text` aloud. Returns the notice to show when the device has no voice at all (nothing is
    // read then), else empty text.
    Q_INVOKABLE QString read(const QString &text);

    // The device's locale identifier with "_" turned into "-" ("de_DE" reads "de-DE").
    static QString languageTag();
};
