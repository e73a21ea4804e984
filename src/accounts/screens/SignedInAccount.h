#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the authentication client knows of the signed-in account, for screens that show it before a
// rider record exists (the verification gate names the address the mail went to).
class SignedInAccount : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The account's e-mail address; empty without a signed-in account or without an address.
    Q_PROPERTY(QString email READ email NOTIFY changed)

public:
    explicit SignedInAccount(QObject *parent = nullptr);

    QString email() const;

Q_SIGNALS:
    void changed();
};
