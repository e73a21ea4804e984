#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

struct TestPlatform;

// Each file under screens/ keeps its fixtures and registrations in `namespace { namespace SCREENS_FILE {`.
// In a unity batch the build names SCREENS_FILE apart for every file, so that two files may each have
// their own `store`, `card` or `signIn`; compiled alone, a file needs no name of its own.
#ifndef SCREENS_FILE
#define SCREENS_FILE screens_file
#endif

// What a screen's fixture may use while it prepares the state to show.
struct RenderContext
{
    TestPlatform &platform;
    QString language; // "de" or "en"
    bool dark = false;
};

// One screen the renderer can draw: its QML file, its size and the fixture that sets the state it
// shows. `prepare` runs on a fresh test platform and returns the screen's initial properties.
struct ScreenEntry
{
    QString name;
    QUrl qml;
    std::function<QVariantMap(RenderContext &)> prepare;
    QSize size{390, 844};
    // Space left free around the item, for a piece shown alone (a card) that must not touch the
    // picture's edges.
    int padding = 0;
};

class ScreenRegistry
{
public:
    static ScreenRegistry &instance();

    void add(ScreenEntry entry);
    const QList<ScreenEntry> &entries() const { return m_entries; }
    const ScreenEntry *find(const QString &name) const;

private:
    QList<ScreenEntry> m_entries;
};

// Registers a screen from a file-level static in screens/*.cpp.
struct ScreenRegistration
{
    explicit ScreenRegistration(ScreenEntry entry) { ScreenRegistry::instance().add(std::move(entry)); }
};
