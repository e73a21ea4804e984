#pragma once

#include "DeviceLocale.h"

// The language the desktop session runs in (QLocale::system(), from LANG and LC_* on Linux), with
// the region joined by "-" as a phone reports it: "de_DE" reads "de-DE". The session's locale is
// fixed for the life of the process, so changed() is never emitted.
class SystemDeviceLocale final : public DeviceLocale
{
    Q_OBJECT

public:
    using DeviceLocale::DeviceLocale;

    // Empty for the "C" locale, which names no language.
    QString identifier() const override;
};
