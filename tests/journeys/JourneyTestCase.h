#pragma once

#include "JourneyApp.h"

#include <QObject>

#include <memory>

// What every journey class shares: a fresh app for each journey, and the journey failed at its end
// when a QML warning was printed on the way.
class JourneyTestCase : public QObject
{
    Q_OBJECT

protected:
    JourneyApp &app() { return *m_app; }
    // How many iterations stretch a password in this class's journeys.
    virtual int passwordIterations() const { return TestPlatform::passwordIterations; }
    // The addresses whose riders are the app's administrators in this class's journeys.
    virtual QStringList adminEmails() const { return {}; }

private Q_SLOTS:
    void init();
    void cleanup();

private:
    std::unique_ptr<JourneyApp> m_app;
};
