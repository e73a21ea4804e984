#pragma once

// Where the embedded backend keeps the SOS administration's settings: the release switches
// ("enabled", "autoDetectionEnabled"), their review confirmations and the addresses of the
// service's privacy and terms pages ("privacyUrl", "termsUrl"). The administrator's functions write
// the record; the safety functions follow its switches and addresses once it exists.
inline constexpr auto localSafetyAdminSettingsPath = "adminSettings/safety";
