#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// The six tabs of the main screen, in the bar's order. QML reads them as AppTab.Feed ... AppTab.Profile.
namespace AppTabValues {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppTab)

enum class AppTab { Feed, Garage, Repair, Safety, Feedback, Profile };
Q_ENUM_NS(AppTab)
} // namespace AppTabValues

using AppTab = AppTabValues::AppTab;

// One button of the tab bar: its tab, its title as the bar shows it and its symbol's name.
struct AppTabItem
{
    AppTab tab = AppTab::Feed;
    QString title;
    QString icon;
};

// The bar's items in order, their titles looked up for the device language of this moment.
QList<AppTabItem> appTabItems();

// The tab bar's items for QML: `AppTabs.items()` gives a list of {tab, title, icon} maps.
class AppTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QVariantList items() const;
};
