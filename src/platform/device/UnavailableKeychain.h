#pragma once

#include "Keychain.h"

// The keychain of a platform that has none: nothing can be stored or found.
class UnavailableKeychain final : public Keychain
{
public:
    Lookup find(const QString &, const QString &) const override { return {Status::Failure, {}}; }
    Status add(const QString &, const QString &, const QByteArray &) override { return Status::Failure; }
    Status remove(const QString &, const QString &) override { return Status::Failure; }
};
