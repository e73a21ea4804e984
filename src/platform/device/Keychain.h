#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The device's store of secrets: generic-password items named by a service and an account, each
// holding a few bytes. Items stay on this device (they are never part of a backup or a settings
// export) and outlive sign-out. Main thread only.
class Keychain
{
public:
    enum class Status {
        Success,
        ItemNotFound, // no item under that service and account
        Failure,      // the store could not be read or written
    };

    struct Lookup
    {
        Status status = Status::Failure;
        QByteArray data; // the item's bytes when status is Success
    };

    virtual ~Keychain() = default;

    virtual Lookup find(const QString &service, const QString &account) const = 0;
    // Adds a new item; an item that already exists under that service and account is a Failure.
    virtual Status add(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual Status remove(const QString &service, const QString &account) = 0;
};
