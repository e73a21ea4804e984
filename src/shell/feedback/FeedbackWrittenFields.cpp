/*
 * Builds the table of allowed keys once, at the first call, and returns the same one after that.
 * The text bound and the categories come from FeedbackViewModel, so the form and the stored
 * message go by the same values.
 */
#include "FeedbackWrittenFields.h"

#include "FeedbackViewModel.h"

const WrittenFields &feedbackWrittenFields()
{
    static const WrittenFields fields(
        QStringLiteral("A feedback message"),
        {{QStringLiteral("authorUid"), FieldKind::text()},
         {QStringLiteral("user"), FieldKind::text()},
         {QStringLiteral("text"), FieldKind::text(FeedbackViewModel::maximumLength)},
         {QStringLiteral("category"), FieldKind::oneOf(FeedbackViewModel::categories())},
         {QStringLiteral("platform"), FieldKind::text()},
         {QStringLiteral("appVersion"), FieldKind::text()},
         {QStringLiteral("createdAt"), FieldKind::time()},
         {QStringLiteral("status"),
          FieldKind::oneOf({QStringLiteral("NEW"), QStringLiteral("READ"), QStringLiteral("ARCHIVED")})}});
    return fields;
}
