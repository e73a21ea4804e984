#pragma once

#include "UrlOpener.h"

// Hands addresses to the desktop's handlers (browser, mail program) through QDesktopServices.
class DesktopUrlOpener final : public UrlOpener
{
protected:
    bool handOver(const QUrl &url) override;
};
