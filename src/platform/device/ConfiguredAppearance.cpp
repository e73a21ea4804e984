/*
 * Settles light or dark once, in the constructor, so an existing object does not notice a later
 * change of the variable.
 */
#include "ConfiguredAppearance.h"

// " Dark " counts as dark, "darkish" does not.
ConfiguredAppearance::ConfiguredAppearance(const QString &configured, QObject *parent)
    : SystemAppearance(parent),
      m_dark(configured.trimmed().compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
{
}

std::unique_ptr<ConfiguredAppearance> ConfiguredAppearance::fromEnvironment()
{
    return std::make_unique<ConfiguredAppearance>(qEnvironmentVariable("QUILLMERE_APPEARANCE"));
}

bool ConfiguredAppearance::isDark() const
{
    return m_dark;
}

#include "moc_ConfiguredAppearance.cpp"
