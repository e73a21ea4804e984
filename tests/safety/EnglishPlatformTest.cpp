#include "EnglishPlatformTest.h"

void EnglishPlatformTest::init()
{
    p = TestPlatform::install();
    p.setLanguage(QStringLiteral("en"));
}
