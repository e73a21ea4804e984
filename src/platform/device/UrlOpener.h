#pragma once

#include <QUrl>

// Hands an address to the system (browser, mail, settings page).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the system accepted the address. A web or mail address it refuses (a desktop
    // without a browser or mail program) becomes the platform's UnopenedAddress, so that the window
    // can show the rider the address to open elsewhere: no caller has to report it.
    bool open(const QUrl &url);

protected:
    // Gives the address to the system's handler; true when one took it.
    virtual bool handOver(const QUrl &url) = 0;
};
