/*
 * Wraps the platform's hand-over so that a refusal is recorded before the caller hears of it.
 */
#include "UrlOpener.h"

#include "Platform.h"
#include "UnopenedAddress.h"

bool UrlOpener::open(const QUrl &url)
{
    if (handOver(url))
        return true;
    Platform::current().shared<UnopenedAddress>().report(url);
    return false;
}
