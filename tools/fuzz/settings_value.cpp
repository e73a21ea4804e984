// The tagged text under which the device settings keep every value.

#include "FuzzInput.h"
#include "device/SettingsValue.h"

QUILLMERE_FUZZ_TARGET(settings_value)
{
    const std::optional<QVariant> value = SettingsValue::decode(fuzzText(data, size));
    if (!value)
        return 0;
    // A value read back is one the store keeps, and it writes out as text that reads the same.
    const std::optional<QVariant> kept = SettingsValue::normalized(*value);
    FUZZ_EXPECT(kept.has_value());
    const QString text = SettingsValue::encode(*kept);
    const std::optional<QVariant> again = SettingsValue::decode(text);
    FUZZ_EXPECT(again.has_value());
    FUZZ_EXPECT(SettingsValue::encode(*again) == text);
    return 0;
}
