/*
 * Builds the tab bar's items as typed values and converts them into maps for QML. Nothing is
 * cached: each call looks the titles up again, so titles in a changed language appear only once
 * the caller asks anew.
 */
#include "AppTab.h"

#include "text/FeatureText.h"

QList<AppTabItem> appTabItems()
{
    // Every title is a string-table key; the ride tab's key is itself picked by language first.
    return {
        {AppTab::Feed, localizedString(QStringLiteral("Feed")), QStringLiteral("play.rectangle")},
        {AppTab::Garage, localizedString(QStringLiteral("Garage")), QStringLiteral("wrench.and.screwdriver")},
        {AppTab::Repair, localizedString(QStringLiteral("Reparatur")), QStringLiteral("gearshape")},
        {AppTab::Safety, localizedString(featureText(QStringLiteral("Fahrt"), QStringLiteral("Ride"))),
         QStringLiteral("cross.case")},
        {AppTab::Feedback, localizedString(QStringLiteral("Feedback")), QStringLiteral("text.bubble")},
        {AppTab::Profile, localizedString(QStringLiteral("Profil")), QStringLiteral("person.circle")},
    };
}

QVariantList AppTabs::items() const
{
    QVariantList list;
    // The tab goes out as its number, Feed as 0 up to Profile as 5, which QML can compare with the
    // values of AppTab.
    for (const AppTabItem &item : appTabItems())
        list.append(QVariantMap{{QStringLiteral("tab"), int(item.tab)},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("icon"), item.icon}});
    return list;
}

#include "moc_AppTab.cpp"
