#pragma once

#include "records/ScooterProfile.h"
#include "records/ScooterWrittenFields.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rules of the add-vehicle sheet, without the sheet: suggestions from the catalogue for what the
// rider typed, whether the vehicle can be saved, and the new record. Texts are trimmed of spaces
// and tabs only (line breaks stay).
namespace AddScooterRules {

constexpr int suggestionLimit = 8;
constexpr int nicknameLimit = nicknameCharacterLimit;

QString trimSpaces(const QString &text);
// Up to 8 distinct brands of the category in code-point order; with a typed brand only those that
// contain it (ignoring case) without equalling it.
QStringList brandSuggestions(const QList<ScooterModel> &catalogue, VehicleCategory category, const QString &brand);
// The same for the models of the catalogue brand that equals the typed brand (ignoring case and the
// typed text's surrounding spaces).
QStringList modelSuggestions(const QList<ScooterModel> &catalogue, VehicleCategory category, const QString &brand,
                             const QString &model);
bool canSave(const QString &brand, const QString &model);
// A new, unstored vehicle: trimmed texts, the nickname cut to 40 characters, nothing else set.
ScooterProfile newScooter(VehicleCategory category, const QString &brand, const QString &model,
                          const QString &nickname);

} // namespace AddScooterRules

// The add sheet's typed state, for QML.
class AddScooterForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The catalogue as the garage state hands it over (maps of "vehicleCategory", "brand", "model").
    Q_PROPERTY(QVariantList models READ modelsData WRITE setModels NOTIFY modelsChanged)
    // The chosen category's raw value; an unknown text reads as e-scooter.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY formChanged)
    // The typed texts, as typed; empty when nothing is typed.
    Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY formChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY formChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY formChanged)
    // Suggestions for the typed brand and model; empty lists hide the rows.
    Q_PROPERTY(QStringList brandSuggestions READ brandSuggestions NOTIFY formChanged)
    Q_PROPERTY(QStringList modelSuggestions READ modelSuggestions NOTIFY formChanged)
    // Brand and model are filled.
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
    // The most characters (as a reader counts them) a vehicle's name holds.
    Q_PROPERTY(int nicknameLimit READ nicknameLimit CONSTANT)

public:
    explicit AddScooterForm(QObject *parent = nullptr);

    QVariantList modelsData() const { return m_modelsData; }
    void setModels(const QVariantList &models);
    void setCatalogue(QList<ScooterModel> catalogue);
    QString category() const { return m_category.rawValue(); }
    void setCategory(const QString &raw);
    QString brand() const { return m_brand; }
    void setBrand(const QString &brand);
    QString model() const { return m_model; }
    void setModel(const QString &model);
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &nickname);

    QStringList brandSuggestions() const;
    QStringList modelSuggestions() const;
    bool canSave() const;
    static int nicknameLimit() { return AddScooterRules::nicknameLimit; }

    // The new vehicle as a stored document's fields.
    Q_INVOKABLE QVariantMap newProfile() const;

Q_SIGNALS:
    void modelsChanged();
    void formChanged();

private:
    QVariantList m_modelsData;
    QList<ScooterModel> m_catalogue;
    VehicleCategory m_category = VehicleCategory::eScooter;
    QString m_brand;
    QString m_model;
    QString m_nickname;
};
