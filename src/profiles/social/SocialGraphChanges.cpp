/*
 * Hands out the platform's shared instance, so that senders and listeners meet on one object.
 */
#include "SocialGraphChanges.h"

#include "Platform.h"

SocialGraphChanges &SocialGraphChanges::shared()
{
    return Platform::current().shared<SocialGraphChanges>();
}

#include "moc_SocialGraphChanges.cpp"
