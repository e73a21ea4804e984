#pragma once

#include "device/Keychain.h"

#include <QHash>

// A keychain that lives as long as the object; a test can make its next operations fail.
class InMemoryKeychain final : public Keychain
{
public:
    Lookup find(const QString &service, const QString &account) const override;
    Status add(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;

    // The next `times` operations report Failure.
    void failNext(int times = 1) { m_failures = times; }
    int itemCount() const { return int(m_items.size()); }
    // Replaces an item's bytes as a broken store would.
    void overwrite(const QString &service, const QString &account, const QByteArray &data);

private:
    bool consumeFailure() const;

    QHash<QString, QByteArray> m_items;
    mutable int m_failures = 0;
};
