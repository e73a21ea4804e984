/*
 * Finds the movie library on disk, loads it and hands out its table of functions. require() tries
 * the paths from candidates() in order through open() and keeps the first table it gets in a
 * static pointer, which later calls return. One mutex covers the search and the pointer, so
 * threads asking at once load the library a single time. When no path works, the collected reasons
 * are thrown at each call but logged at the first alone.
 */
#include "MovieCodecLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <mutex>
#include <utility>

Q_LOGGING_CATEGORY(lcMovies, "quillmere.platform.movies", QtWarningMsg)

namespace MovieCodecLibrary {

QStringList candidates()
{
    QStringList paths;
    // Qt knows the program's folder only once an application object exists.
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUILLMERE_MOVIE_CODEC_FILE));
    const QString built = QStringLiteral(QUILLMERE_MOVIE_CODEC_PATH);
    if (!paths.contains(built))
        paths << built;
    return paths;
}

const MovieCodec *open(const QString &path, QString *error)
{
    // Never unloaded: work on another thread may still be inside it when its last user goes.
    QLibrary library(path);
    if (!library.load()) {
        *error = library.errorString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<MovieCodecEntryFunction>(library.resolve(movieCodecEntryName));
    // A library without the entry symbol and one whose entry returns null are refused alike.
    const MovieCodec *codec = entry ? entry() : nullptr;
    if (!codec) {
        *error = QStringLiteral("%1 is no movie library of this version of the app").arg(path);
        library.unload();
    }
    return codec;
}

const MovieCodec &require()
{
    static std::mutex guard;
    static const MovieCodec *loaded = nullptr;
    static bool reported = false;
    const std::lock_guard lock(guard);
    if (loaded)
        return *loaded;
    QStringList reasons;
    for (const QString &path : candidates()) {
        QString error;
        loaded = open(path, &error);
        if (loaded)
            return *loaded;
        reasons << error;
    }
    const QString message = QStringLiteral("the movie library cannot be loaded: %1").arg(reasons.join(QStringLiteral("; ")));
    // Once: each movie the rider picks would repeat it.
    if (!std::exchange(reported, true))
        qCWarning(lcMovies).noquote() << message;
    throw MovieError(message.toStdString());
}

} // namespace MovieCodecLibrary
