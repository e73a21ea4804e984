#pragma once

#include "testing/TestPlatform.h"

#include <QObject>

// The base of a test class whose tests assert on English texts: each test starts on a fresh test
// platform with the language pinned to "en".
class EnglishPlatformTest : public QObject
{
    Q_OBJECT

protected:
    TestPlatform p;

private Q_SLOTS:
    void init();
};
