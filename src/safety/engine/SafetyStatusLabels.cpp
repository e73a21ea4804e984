/*
 * Scans a fixed table for the status code and passes the German and English texts of the matching
 * row to featureText(); a code without a row comes back as it was given.
 */
#include "SafetyStatusLabels.h"

#include "text/FeatureText.h"

QString featureStatus(const QString &code)
{
    struct Label
    {
        const char *code;
        const char *german;
        const char *english;
    };
    static constexpr Label labels[] = {
        {"REQUESTED", "Brief wird vorbereitet", "Letter being prepared"},
        {"PRINTED", "Brief wird vorbereitet", "Letter being prepared"},
        {"SENT", "Brief unterwegs", "Letter on its way"},
        {"VERIFIED", "Anschrift bestätigt", "Address verified"},
        {"CANCELLED", "Anfrage abgelehnt", "Request declined"},
        {"INVITED", "Einladung offen", "Invitation pending"},
        {"CONFIRMED", "Kontakt bestätigt", "Contact confirmed"},
        {"REVOKED", "Zugang widerrufen", "Access revoked"},
        {"PENDING", "Prüfung offen", "Review pending"},
        {"APPROVED", "Freigeschaltet", "Approved"},
    };
    for (const Label &label : labels) {
        // The codes are plain ASCII, so QLatin1String compares them without a conversion; the
        // labels contain umlauts and need fromUtf8().
        if (code == QLatin1String(label.code))
            return featureText(QString::fromUtf8(label.german), QString::fromUtf8(label.english));
    }
    return code;
}
