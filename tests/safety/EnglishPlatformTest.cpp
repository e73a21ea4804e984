/*
 * Installs the platform first, because the language is set on the new instance.
 */
#include "EnglishPlatformTest.h"

void EnglishPlatformTest::init()
{
    p = TestPlatform::install();
    p.setLanguage(QStringLiteral("en"));
}

#include "moc_EnglishPlatformTest.cpp"
