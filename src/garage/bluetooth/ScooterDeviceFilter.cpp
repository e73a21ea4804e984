/*
 * Picks the devices to list by comparing their advertised names with a fixed set of keywords.
 * Names are lower-cased and trimmed first, as the keywords are lower-case and the comparison is
 * case-sensitive.
 */
#include "ScooterDeviceFilter.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>

namespace {

// Lower-case fragments of the names scooters advertise under.
constexpr std::array<QLatin1StringView, 16> scooterNameKeywords{
    QLatin1StringView("scooter"),    QLatin1StringView("miscooter"), QLatin1StringView("mi electric"),
    QLatin1StringView("xiaomi"),     QLatin1StringView("ninebot"),   QLatin1StringView("nbscooter"),
    QLatin1StringView("segway"),     QLatin1StringView("niu"),       QLatin1StringView("kugoo"),
    QLatin1StringView("m365"),       QLatin1StringView("essential"), QLatin1StringView("e-scooter"),
    QLatin1StringView("escooter"),   QLatin1StringView("kickscooter"), QLatin1StringView("e-roller"),
    QLatin1StringView("eroller"),
};

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    // Stops at begin, so a text of blanks alone gives an empty result and not a negative length.
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

bool looksLikeScooterName(const std::optional<QString> &name)
{
    // A missing name becomes an empty text and is refused like a blank one. " NIU N1 " becomes
    // "niu n1" and matches "niu".
    const QString text = trimSpacesAndTabs(name.value_or(QString()).toLower());
    if (text.isEmpty())
        return false;
    // A keyword counts anywhere in the name, also inside a longer word.
    return std::any_of(scooterNameKeywords.begin(), scooterNameKeywords.end(),
                       [&text](QLatin1StringView keyword) { return text.contains(keyword); });
}

QList<ScooterDevice> scooterVisibleDevices(const QList<ScooterDevice> &devices, bool showAll)
{
    // With showAll even devices without a name are listed.
    if (showAll)
        return devices;
    QList<ScooterDevice> shown;
    for (const ScooterDevice &device : devices) {
        if (looksLikeScooterName(device.name))
            shown.append(device);
    }
    return shown;
}
