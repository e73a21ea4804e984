#pragma once

#include "vehicles/VehicleCategory.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// How hard a repair is; stored by its raw value ("EASY", "MEDIUM", "HARD").
enum class RepairDifficulty { easy, medium, hard };

// The case whose raw value equals `rawValue` exactly, or none.
std::optional<RepairDifficulty> repairDifficultyFromRawValue(const QString &rawValue);
QString rawValue(RepairDifficulty difficulty);

// One entry of the error-code knowledge base ("repairEntries/{id}"), or a server answer that stands
// for a research request still running (lookupPending, with lookupRequestId == id).
struct RepairEntry
{
    QString id;
    VehicleCategory vehicleCategory = VehicleCategory::eScooter;
    QString brand;
    QString model;
    QString errorCode;
    QString title;
    QString description;
    QStringList solutionSteps;
    RepairDifficulty difficulty = RepairDifficulty::easy;
    bool communityVerified = false;
    std::optional<QString> imageUrl;
    std::optional<QString> sourceUrl;
    qint64 checkedAtEpochMillis = 0;
    bool lookupPending = false;
    std::optional<QString> lookupRequestId;

    // Never fails: a missing or mistyped key reads its default (an unknown category as e-scooter,
    // an unknown difficulty as easy, steps that are not all texts as none). The check time is the
    // latest of "lastVerifiedAtEpochMillis", "researchedAtEpochMillis" and the time stamp
    // "researchedAt".
    static RepairEntry read(const QString &id, const QVariantMap &data);

    // The picture and the source only as https addresses with a host: the card loads the one and
    // hands the other to the system, and an entry's addresses come from outside.
    std::optional<QUrl> imageAddress() const;
    std::optional<QUrl> sourceAddress() const;

    // The entry as the card's QML reads it: the fields, plus "categoryLabel", "difficultyLabel",
    // "imageAddress" and "sourceAddress" (empty when not usable) and "checkedText" (the line above
    // the source link).
    QVariantMap toVariantMap() const;

    bool operator==(const RepairEntry &other) const = default;
};

// An address from outside that the repair guides use: an absolute https address with a host, or none.
std::optional<QUrl> repairWebAddress(const std::optional<QString> &text);
