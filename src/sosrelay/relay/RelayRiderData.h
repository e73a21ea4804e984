#pragma once

#include <QString>

class Keychain;
class Settings;

// Deletes what the relay keeps on this device for the account `uid`: every device setting
// "sos-relay.<uid>.*" (enrolment, withdrawal mark, switches, the packets carried for others) and the
// signing key in the keychain. Called once the server has deleted the account, whose relay keys are
// gone there too, so nothing signed or carried under it could be delivered any more.
void forgetRelayDataOf(Settings &settings, Keychain &keychain, const QString &uid);
