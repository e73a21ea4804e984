#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes the composer's small draft files (the caption, the picture) on a worker, in turn with the
// draft's other disk work (DraftDisk), so that typing never waits for the disk. Main thread.
//
// The writes of one file run one at a time, in the order they were asked for: a write asked while
// another of the same file runs waits, and a still newer one takes its place unstarted, so the file
// ends with the newest bytes and never with older ones written after them. Each write makes the
// file's draft folder when missing and replaces the file in one step, owner-only; a write that fails
// leaves the file as it was. A write still waiting when its draft is cleared is dropped (forget), so
// nothing asked before a clear brings the draft back.
namespace DraftFileWriter {

void write(const QString &path, QByteArray bytes);
// The newest bytes asked for `path` that may not be on the disk yet; none when the file holds
// everything asked for (or its writes were forgotten). A draft read on a worker is laid under these.
std::optional<QByteArray> unwritten(const QString &path);
// Drops the writes of files in `folder`, which is about to go: those not begun yet give up, and one
// already writing ends before the folder's removal (asked next) begins.
void forget(const QString &folder);
// No write is waiting or running.
bool idle();

} // namespace DraftFileWriter
