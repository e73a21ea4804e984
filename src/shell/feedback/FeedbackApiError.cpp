/*
 * Turns the details of a failed backend call into a reason code, and that code into the sentence
 * shown to the rider, in German or English.
 */
#include "FeedbackApiError.h"

#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

FeedbackApiError FeedbackApiError::fromDetails(const QVariantMap &details)
{
    return FeedbackApiError(str(details, QStringLiteral("reason")).value_or(genericReason));
}

QString FeedbackApiError::userMessage() const
{
    if (m_reason == QLatin1String("TOO_SHORT"))
        return featureText(QStringLiteral("Bitte schreibe ein paar Worte mehr."),
                           QStringLiteral("Please write a few more words."));
    if (m_reason == QLatin1String("DAILY"))
        return featureText(QStringLiteral("Für heute ist das Limit erreicht. Morgen kannst du wieder schreiben."),
                           QStringLiteral("Today's limit is reached. You can write again tomorrow."));
    // Every other code ends here, "ERROR" included, so a reason without a text of its own still
    // gives one; FeedbackViewModel takes an empty text for success.
    return featureText(QStringLiteral("Das hat nicht geklappt. Bitte später noch einmal versuchen."),
                       QStringLiteral("That did not work. Please try again later."));
}
