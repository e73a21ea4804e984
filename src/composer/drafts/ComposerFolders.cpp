/*
 * Fills both folders from Qt's standard locations on construction and hands out the platform's
 * shared instance.
 */
#include "ComposerFolders.h"

#include "Platform.h"

#include <QDir>
#include <QStandardPaths>

ComposerFolders::ComposerFolders()
    : applicationSupport(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)), temporary(QDir::tempPath())
{
}

ComposerFolders &ComposerFolders::current()
{
    return Platform::current().shared<ComposerFolders>();
}
