#pragma once

#include "MovieClips.h"

#include "testing/TestPlatform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// What the composer's movie tests work in: the test platform and the composer's temporary folder,
// both fresh for every test function, and one folder of clips made once for the whole test.
class MovieWorkspace
{
public:
    // Before each test function.
    void begin();
    // After each test function.
    void end();

    TestPlatform &platform() { return m_platform; }

    // The clip `name` of `shape`, made at its first use; empty when ffmpeg failed.
    QString clip(const QString &name, const movieclips::Clip &shape) const;
    // A path in the clips' folder for a file a test writes itself.
    QString clipPath(const QString &fileName) const;

    QString temporaryPath() const;
    // How many files the composer's temporary folder holds.
    int temporaryFiles() const;

private:
    TestPlatform m_platform;
    std::unique_ptr<QTemporaryDir> m_temporary;
    QTemporaryDir m_clips;
};
