#pragma once

#include "ColorValue.h"

#include <QList>
#include <QString>

#include <optional>

// The rider's choice between following the device's appearance and always using light or dark
// colours, kept in the device setting "quillmere.appearance" as its raw value.
class AppearanceSetting
{
public:
    enum Value : quint8 { system, light, dark };

    static constexpr const char *settingKey = "quillmere.appearance";

    constexpr AppearanceSetting(Value value = system) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // The case whose raw value equals `rawValue` exactly ("system", "light", "dark"), or none.
    static std::optional<AppearanceSetting> fromRawValue(const QString &rawValue);
    // system, light, dark.
    static QList<AppearanceSetting> allCases();
    // The stored choice; system when nothing or no raw value is stored.
    static AppearanceSetting current();

    QString rawValue() const;
    // The name the settings show for this choice, in the device language.
    QString label() const;
    // The style this choice forces, or none when the device's appearance applies.
    std::optional<InterfaceStyle> preferredStyle() const;

private:
    Value m_value;
};

// The style every view is drawn in now: the rider's stored choice when it forces one, otherwise the
// device's (system) appearance. Read at every call.
InterfaceStyle currentInterfaceStyle();
