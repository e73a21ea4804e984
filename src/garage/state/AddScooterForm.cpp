/*
 * Turns the typed texts of the add sheet into suggestions, a save check and a new record. The free
 * functions in AddScooterRules hold the logic and keep no state; AddScooterForm stores the raw
 * input and the parsed catalogue and passes them in on each read. Nothing derived is cached, so a
 * setter needs only to emit formChanged for QML to read suggestions and canSave again.
 */
#include "AddScooterForm.h"

#include "records/CodePointOrder.h"

#include "text/Graphemes.h"

#include <algorithm>

namespace AddScooterRules {

// Narrows the range from both ends and copies once. The start < end bound ends the first loop on a
// blank text, which then yields an empty string.
QString trimSpaces(const QString &text)
{
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

namespace {

// Distinct texts in code-point order, narrowed to those that contain the query without being it.
QStringList suggestionsMatching(QStringList candidates, const QString &typed)
{
    // Exact comparison, so "Niu" and "NIU" both stay. Sorting has to come before the limit below,
    // or the eight kept would depend on catalogue order.
    candidates.removeDuplicates();
    std::sort(candidates.begin(), candidates.end(), codePointLess);
    const QString query = trimSpaces(typed).toLower();
    QStringList kept;
    for (const QString &candidate : std::as_const(candidates)) {
        if (kept.size() == suggestionLimit)
            break;
        const QString lower = candidate.toLower();
        // An empty query keeps every candidate. Typing " ni " gives the query "ni", which keeps
        // "NIU" and "Ninebot" but drops "Ni", since offering what is already typed helps nobody.
        if (query.isEmpty() || (lower.contains(query) && lower != query))
            kept.append(candidate);
    }
    return kept;
}

} // namespace

QStringList brandSuggestions(const QList<ScooterModel> &catalogue, VehicleCategory category, const QString &brand)
{
    QStringList brands;
    for (const ScooterModel &entry : catalogue) {
        if (entry.vehicleCategory == category)
            brands.append(entry.brand);
    }
    return suggestionsMatching(brands, brand);
}

QStringList modelSuggestions(const QList<ScooterModel> &catalogue, VehicleCategory category, const QString &brand,
                             const QString &model)
{
    // The brand must match in full here, unlike in brandSuggestions: a half-typed brand gives no
    // models, and neither does an empty one unless a catalogue entry has an empty brand.
    const QString typedBrand = trimSpaces(brand).toLower();
    QStringList models;
    for (const ScooterModel &entry : catalogue) {
        if (entry.vehicleCategory == category && entry.brand.toLower() == typedBrand)
            models.append(entry.model);
    }
    return suggestionsMatching(models, model);
}

bool canSave(const QString &brand, const QString &model)
{
    return !trimSpaces(brand).isEmpty() && !trimSpaces(model).isEmpty();
}

ScooterProfile newScooter(VehicleCategory category, const QString &brand, const QString &model,
                          const QString &nickname)
{
    ScooterProfile scooter;
    scooter.vehicleCategory = category;
    scooter.brand = trimSpaces(brand);
    scooter.model = trimSpaces(model);
    // Trimming comes first so that leading spaces do not use up the limit; the cut counts
    // graphemes, so it does not split a character made of several code points.
    scooter.nickname = Graphemes::left(trimSpaces(nickname), nicknameLimit);
    return scooter;
}

} // namespace AddScooterRules

AddScooterForm::AddScooterForm(QObject *parent) : QObject(parent) {}

void AddScooterForm::setModels(const QVariantList &models)
{
    // Comparing the raw maps spares parsing the catalogue again, and a needless signal, when a
    // binding hands over the same list.
    if (m_modelsData == models)
        return;
    m_modelsData = models;
    QList<ScooterModel> catalogue;
    for (const QVariant &entry : models)
        catalogue.append(ScooterModel::fromDocument(QString(), entry.toMap()));
    m_catalogue = std::move(catalogue);
    Q_EMIT modelsChanged();
    Q_EMIT formChanged();
}

void AddScooterForm::setCatalogue(QList<ScooterModel> catalogue)
{
    m_catalogue = std::move(catalogue);
    Q_EMIT formChanged();
}

void AddScooterForm::setCategory(const QString &raw)
{
    // The fallback is applied before the comparison, so an unknown text while e-scooter is chosen
    // changes nothing and emits nothing.
    const VehicleCategory next = VehicleCategory::fromRawValue(raw).value_or(VehicleCategory::eScooter);
    if (next == m_category)
        return;
    m_category = next;
    Q_EMIT formChanged();
}

void AddScooterForm::setBrand(const QString &brand)
{
    if (brand == m_brand)
        return;
    m_brand = brand;
    Q_EMIT formChanged();
}

void AddScooterForm::setModel(const QString &model)
{
    if (model == m_model)
        return;
    m_model = model;
    Q_EMIT formChanged();
}

void AddScooterForm::setNickname(const QString &nickname)
{
    if (nickname == m_nickname)
        return;
    m_nickname = nickname;
    Q_EMIT formChanged();
}

QStringList AddScooterForm::brandSuggestions() const
{
    return AddScooterRules::brandSuggestions(m_catalogue, m_category, m_brand);
}

QStringList AddScooterForm::modelSuggestions() const
{
    return AddScooterRules::modelSuggestions(m_catalogue, m_category, m_brand, m_model);
}

bool AddScooterForm::canSave() const
{
    return AddScooterRules::canSave(m_brand, m_model);
}

QVariantMap AddScooterForm::newProfile() const
{
    return AddScooterRules::newScooter(m_category, m_brand, m_model, m_nickname).asFirestoreData();
}

#include "moc_AddScooterForm.cpp"
