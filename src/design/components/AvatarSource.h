#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// What an avatar shows of a rider: `AvatarSource.initial(username)` and
// `AvatarSource.pictureUrl(avatarUrl)`.
class AvatarSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The first user-perceived character of `username`, upper-cased ("é" gives "É", an emoji stays
    // itself); empty for an empty name.
    Q_INVOKABLE static QString initial(const QString &username);
    // The address to load for a stored avatar text; empty (load nothing) for an empty text or one
    // that is no absolute address.
    Q_INVOKABLE static QUrl pictureUrl(const QString &avatarUrl);
};
