/*
 * Each test function gets a new platform and temporary folder, while the clips' folder lives as
 * long as the workspace.
 */
#include "MovieWorkspace.h"

#include "drafts/ComposerFolders.h"

#include "Platform.h"

#include <QDir>

void MovieWorkspace::begin()
{
    m_platform = TestPlatform::install();
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its files, so no
    // count carries over between tests.
    m_temporary = std::make_unique<QTemporaryDir>();
    ComposerFolders::current().temporary = m_temporary->path();
}

void MovieWorkspace::end()
{
    Platform::uninstall();
}

QString MovieWorkspace::clip(const QString &name, const movieclips::Clip &shape) const
{
    return movieclips::cached(m_clips.path(), name, shape);
}

QString MovieWorkspace::clipPath(const QString &fileName) const
{
    return QDir(m_clips.path()).filePath(fileName);
}

QString MovieWorkspace::temporaryPath() const
{
    return m_temporary->path();
}

int MovieWorkspace::temporaryFiles() const
{
    return int(QDir(m_temporary->path()).entryList(QDir::Files).size());
}
