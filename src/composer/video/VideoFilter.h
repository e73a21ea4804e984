#pragma once

#include <QList>
#include <QString>

#include <optional>

// The editor's five colour treatments of a rendering.
enum class VideoFilter { none, mono, warm, cool, vivid };

namespace VideoFilters {

// The five in the order the editor offers them.
QList<VideoFilter> allCases();
// "none", "mono", "warm", "cool", "vivid".
QString rawValue(VideoFilter filter);
// Exactly one of the five raw values, or none.
std::optional<VideoFilter> fromRawValue(const QString &rawValue);
// The chip's label in the rider's language.
QString label(VideoFilter filter);
// The treatment as an FFmpeg filter chain on RGB pictures; "null" for none.
QString chain(VideoFilter filter);

} // namespace VideoFilters
