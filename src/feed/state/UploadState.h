#pragma once

#include <QString>

// The progress of the feed's running upload or publication, shown by the feed screen, which sets it
// back to idle after a success or failure.
struct UploadState
{
    enum class Kind { working, failure, idle, success };

    Kind kind = Kind::idle;
    QString text; // the stage while working, the error's description on failure; empty otherwise

    static UploadState working(QString stage) { return {Kind::working, std::move(stage)}; }
    static UploadState failure(QString description) { return {Kind::failure, std::move(description)}; }
    static UploadState idle() { return {}; }
    static UploadState success() { return {Kind::success, {}}; }

    bool operator==(const UploadState &) const = default;
};
