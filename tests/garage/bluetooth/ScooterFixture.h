#pragma once

#include "ScooterGattInspector.h"

#include "bluetooth/FakeRadio.h"
#include "bluetooth/FakeScooter.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

#include <memory>

// A fresh test platform (English texts) with an inspector on "this phone" of the fake radio.
struct ScooterFixture
{
    TestPlatform p = TestPlatform::install();
    FakeRadio &radio = *p.radio;
    std::unique_ptr<ScooterGattInspector> inspector = std::make_unique<ScooterGattInspector>();

    ScooterFixture() { p.setLanguage(QStringLiteral("en")); }

    ~ScooterFixture()
    {
        inspector.reset();
        advance(FakeRadio::supervisionTimeoutMs);
    }

    // Moves virtual time in radio-sized steps, letting every signal that falls due arrive.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += FakeRadio::latencyMs) {
            p.clock->advance(FakeRadio::latencyMs);
            QCoreApplication::processEvents();
        }
    }

    // Lets the signals on their way arrive.
    void settle() { advance(10 * FakeRadio::latencyMs); }

    FakeRadio::Device &addScooter(const QString &name, int rssi)
    {
        return FakeScooter::add(radio, name, name, rssi);
    }

    // Scans until `device` is listed, then connects to it and lets the session settle.
    void connectTo(const FakeRadio::Device &device)
    {
        inspector->startScan();
        settle();
        inspector->connectTo(device.identifier());
        settle();
    }

    QStringList deviceNames() const
    {
        QStringList names;
        for (const ScooterDevice &device : inspector->devices()->entries())
            names.append(device.name.value_or(QStringLiteral("(none)")));
        return names;
    }

    QStringList characteristicIds() const
    {
        QStringList ids;
        for (const ScooterCharacteristicInfo &info : inspector->characteristics()->entries())
            ids.append(info.characteristicUUID);
        return ids;
    }
};
