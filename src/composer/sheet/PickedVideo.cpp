#include "PickedVideo.h"

#include "drafts/TemporaryMovies.h"

#include <QFile>

namespace PickedVideo {

QString import(const QString &sourcePath)
{
    const QString destination = TemporaryMovies::newPath(TemporaryMovies::pickedPrefix, QStringLiteral(".mov"));
    QFile source(sourcePath);
    if (!source.copy(destination)) {
        QFile::remove(destination);
        throw ImportError(source.errorString().toStdString());
    }
    return destination;
}

} // namespace PickedVideo
