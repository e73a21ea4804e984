#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes the composer's small draft files (the caption, the picture) on a worker, so that typing
// never waits for the disk. Main thread.
//
// The writes of one file run one at a time, in the order they were asked for: a write asked while
// another of the same file runs waits, and a still newer one takes its place unstarted, so the file
// ends with the newest bytes and never with older ones written after them. Each write replaces the
// file in one step, owner-only; a write that fails leaves the file as it was. The folder is never
// made here: a write into a draft that was cleared meanwhile fails and brings nothing back.
namespace DraftFileWriter {

void write(const QString &path, QByteArray bytes);
// The newest bytes asked for `path` that may not be on the disk yet; none when the file holds
// everything asked for (or its writes were forgotten). Readers of the draft look here first.
std::optional<QByteArray> unwritten(const QString &path);
// Drops the writes waiting for files in `folder`, which is about to go; one already running ends
// on its own.
void forget(const QString &folder);
// No write is waiting or running.
bool idle();

} // namespace DraftFileWriter
