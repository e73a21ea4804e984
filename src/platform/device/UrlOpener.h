#pragma once

#include <QUrl>

// Hands an address to the system (browser, mail, settings page).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the system accepted the address.
    virtual bool open(const QUrl &url) = 0;
};
