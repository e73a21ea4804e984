/*
 * Builds each text anew on every call, so callers hold plain strings. Two routes lead to the
 * device language: localizedString receives the German text alone, while featureText receives the
 * German and English wordings together.
 */
#include "RepairTexts.h"

#include "text/FeatureText.h"

namespace RepairTexts {

// The adjacent literals join into one string, so the space at the end of the first one separates
// the sentences.
QString researchRunning()
{
    //: Status box of the repair lookup while the server researches an unknown error code
    return localizedString(QStringLiteral(
        "Deine Suche ist vorgemerkt. Unser Recherche-Assistent prüft den Fehlercode anhand verlässlicher Quellen. Das "
        "kann ein paar Minuten dauern. Sobald ein geprüfter Treffer bereitsteht, findest du ihn hier."));
}

QString researchNotFound()
{
    return localizedString(QStringLiteral("Die KI hat keinen ausreichend belegten Treffer gefunden und nichts gespeichert."));
}

QString researchFailed()
{
    return localizedString(QStringLiteral("Die Recherche ist fehlgeschlagen. Bitte später erneut versuchen."));
}

// Both wordings stand here side by side, so a change to one needs the same change in the other.
QString researchTimedOut()
{
    return featureText(QStringLiteral("Die Recherche dauert ungewöhnlich lange. Schlag den Fehlercode später noch einmal nach."),
                       QStringLiteral("The research is taking unusually long. Look the error code up again later."));
}

QString researchLost()
{
    return featureText(QStringLiteral("Die Recherche kann gerade nicht verfolgt werden. Schlag den Fehlercode später noch einmal nach."),
                       QStringLiteral("The research cannot be followed right now. Look the error code up again later."));
}

} // namespace RepairTexts
