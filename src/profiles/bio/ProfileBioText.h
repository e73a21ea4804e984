#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A rider's bio as the profile header draws it: the text exactly as written, every character
// escaped, with the web links that the link finder accepts (http or https, a host, no user
// information) as the only tappable runs. Nothing the rider typed is ever read as markup.
class ProfileBioText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The bio; empty gives empty markup.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The escaped text with its links, for a Text in StyledText format.
    Q_PROPERTY(QString markup READ markup NOTIFY textChanged)

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString markup() const { return markupOf(m_text); }

    static QString markupOf(const QString &text);

    // A tapped link of the markup, handed to the platform's opener (which tells the rider when
    // nothing opens it); false for anything but an http or https address with a host.
    Q_INVOKABLE bool open(const QString &link) const;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};
