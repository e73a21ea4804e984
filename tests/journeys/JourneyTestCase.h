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

private Q_SLOTS:
    void init();
    void cleanup();

private:
    std::unique_ptr<JourneyApp> m_app;
};
