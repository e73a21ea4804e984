/*
 * Defines the colour treatments by their stored name, their label and their FFmpeg filter text.
 * Reading a stored name back searches allCases() through rawValue(), so both directions share one
 * table of names.
 */
#include "VideoFilter.h"

#include "text/FeatureText.h"

namespace {

// The red and blue factors of the warm and cool treatments; green passes unchanged, and no channel
// mixes into another.
struct ChannelFactors
{
    double red;
    double blue;
};
constexpr ChannelFactors warmFactors{1.12, 0.9};
constexpr ChannelFactors coolFactors{0.92, 1.12};
constexpr double vividSaturation = 1.3;
constexpr double vividContrast = 1.1;

} // namespace

namespace VideoFilters {

QList<VideoFilter> allCases()
{
    // A treatment missing from this list could not be found by fromRawValue().
    return {VideoFilter::none, VideoFilter::mono, VideoFilter::warm, VideoFilter::cool, VideoFilter::vivid};
}

QString rawValue(VideoFilter filter)
{
    switch (filter) {
    case VideoFilter::none:
        return QStringLiteral("none");
    case VideoFilter::mono:
        return QStringLiteral("mono");
    case VideoFilter::warm:
        return QStringLiteral("warm");
    case VideoFilter::cool:
        return QStringLiteral("cool");
    case VideoFilter::vivid:
        return QStringLiteral("vivid");
    }
    // Reached only by a value outside the enum; without a default branch, compilers can warn about
    // an unhandled case.
    return {};
}

std::optional<VideoFilter> fromRawValue(const QString &raw)
{
    for (VideoFilter filter : allCases()) {
        // The comparison is exact and case-sensitive: "Mono" finds nothing.
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

QString label(VideoFilter filter)
{
    switch (filter) {
    case VideoFilter::none:
        return QStringLiteral("Original");
    case VideoFilter::mono:
        return featureText(QStringLiteral("Schwarz-Weiß"), QStringLiteral("Mono"));
    case VideoFilter::warm:
        return QStringLiteral("Warm");
    case VideoFilter::cool:
        return featureText(QStringLiteral("Kalt"), QStringLiteral("Cool"));
    case VideoFilter::vivid:
        return featureText(QStringLiteral("Kräftig"), QStringLiteral("Vivid"));
    }
    return {};
}

QString chain(VideoFilter filter)
{
    switch (filter) {
    case VideoFilter::none:
        return QStringLiteral("null");
    case VideoFilter::mono:
        // All three output channels get the same weighted sum, which makes the picture grey. The
        // weights add up to 1, so white stays white; a pure red of 200 becomes about 60 in each
        // channel.
        return QStringLiteral("colorchannelmixer=rr=0.299:rg=0.587:rb=0.114:gr=0.299:gg=0.587:gb=0.114:"
                              "br=0.299:bg=0.587:bb=0.114");
    case VideoFilter::warm:
        // Warm turns equal red and blue values of 100 into 112 and 90.
        return QStringLiteral("colorchannelmixer=rr=%1:bb=%2").arg(warmFactors.red).arg(warmFactors.blue);
    case VideoFilter::cool:
        return QStringLiteral("colorchannelmixer=rr=%1:bb=%2").arg(coolFactors.red).arg(coolFactors.blue);
    case VideoFilter::vivid:
        return QStringLiteral("eq=saturation=%1:contrast=%2").arg(vividSaturation).arg(vividContrast);
    }
    return QStringLiteral("null");
}

} // namespace VideoFilters
