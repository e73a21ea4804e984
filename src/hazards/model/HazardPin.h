#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// One hazard report as the screens show it.
struct HazardPin
{
    QString id;             // the report's identifier: the key of deletion and of list identity
    QString category;       // one of hazardCategories(), or empty for a free-text report
    double latitude = 0;    // degrees; 0 when the report has no position
    double longitude = 0;
    double distanceMeters = 0; // from the rider, as the server measured it; 0 in own reports
    double createdAt = 0;   // milliseconds since 1970, as the server sends it
    int confirmations = 1;  // the confirmation count the server sends
    QString text;           // the free text; empty for category reports
    bool hasLocation = false;

    // For QML: every field under its own name.
    QVariantMap toVariantMap() const;

    // A row of "getHazardReports": both coordinates must be numbers, else none; a missing id
    // becomes a new random one.
    static std::optional<HazardPin> fromMapReport(const QVariantMap &report);
    // A row of "getOwnHazardReports": the id is required, coordinates are optional.
    static std::optional<HazardPin> fromOwnReport(const QVariantMap &report);
    // The parsed rows of a list answer's "reports"; rows that are no dictionary or fail their rule
    // are dropped, the others keep the server's order.
    static QList<HazardPin> listFromAnswer(const QVariant &answer, bool ownReports);
};

// The seven category codes, in the order the screen offers them.
QStringList hazardCategories();
// The label of a category code in the device language; any other text comes back unchanged
// (codes are compared exactly).
QString hazardLabel(const QString &code);
// The symbol name of a category code; "exclamationmark.triangle" for any other.
QString hazardSymbol(const QString &code);
