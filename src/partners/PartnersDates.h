#pragma once

#include <QString>

// Moments shown by the partner and community tools, in the device language and the local time zone.
namespace PartnersDates {

// Numeric date and short time ("15.12.26, 14:05" / "12/15/26, 2:05 PM").
QString numericDateTime(qint64 epochMs);
// Abbreviated date and short time ("15. Dez. 2026, 14:05" / "Dec 15, 2026, 2:05 PM").
QString abbreviatedDateTime(qint64 epochMs);

} // namespace PartnersDates
