/*
 * Keeps the registered screens sorted by name, whatever order the file-level statics add them in,
 * and looks them up by exact name.
 */
#include "ScreenRegistry.h"

#include <algorithm>

ScreenRegistry &ScreenRegistry::instance()
{
    // Built on first use, so a registration running during static initialisation always finds it
    // constructed.
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::add(ScreenEntry entry)
{
    // An equal name goes before the one already there, so find() returns the later added.
    const auto position = std::lower_bound(m_entries.begin(), m_entries.end(), entry.name,
                                           [](const ScreenEntry &e, const QString &name) { return e.name < name; });
    m_entries.insert(position, std::move(entry));
}

const ScreenEntry *ScreenRegistry::find(const QString &name) const
{
    for (const auto &entry : m_entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}
