#include "LocationTexts.h"

#include "FeatureText.h"

QString noLocationSourceText()
{
    //: Shown wherever a position is needed (sharing it, reports, stations, rides) on a device that has no location source
    return featureText(QStringLiteral("Dieses Gerät hat keine Standortquelle."),
                       QStringLiteral("This device has no location source."));
}
