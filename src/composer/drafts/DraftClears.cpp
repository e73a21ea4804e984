/*
 * Looks up the shared notifier in the current platform on each call.
 */
#include "DraftClears.h"

#include "Platform.h"

DraftClears &DraftClears::current()
{
    return Platform::current().shared<DraftClears>();
}

#include "moc_DraftClears.cpp"
