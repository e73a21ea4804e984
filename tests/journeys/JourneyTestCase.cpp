/*
 * Qt Test runs init and cleanup around every test function and data row, bounding one app's life.
 */
#include "JourneyTestCase.h"

#include <QTest>

void JourneyTestCase::init()
{
    m_app = std::make_unique<JourneyApp>(passwordIterations(), adminEmails());
}

void JourneyTestCase::cleanup()
{
    const QStringList warnings = m_app->qmlWarnings();
    // Destroyed before the check, because a failing QVERIFY2 returns at once.
    m_app.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

#include "moc_JourneyTestCase.cpp"
