#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The length limits of the chat's text fields, counted in characters as a reader sees them (an
// emoji or an accented letter is one), so a cut never splits one.
//
//     onTextChanged: { const cut = ChatTextLimit.cut(field.text, 2000); if (cut !== field.text) field.text = cut; }
class ChatTextLimit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `text` itself while it has at most `limit` characters, otherwise its first `limit`.
    Q_INVOKABLE static QString cut(const QString &text, int limit);
};
