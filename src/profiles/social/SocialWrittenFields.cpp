/*
 * Lists the fields of follow edges and block records with their kinds, in tables built on first
 * use and kept for the process. The names must match what SocialBatches and SocialRepository
 * write.
 */
#include "SocialWrittenFields.h"

#include "SocialIds.h"

const WrittenFields &followEdgeWrittenFields()
{
    static const WrittenFields fields(QStringLiteral("A follow edge"),
                                      {{QStringLiteral("createdAtEpochMillis"), FieldKind::time()}});
    return fields;
}

const WrittenFields &blockRecordWrittenFields()
{
    static const WrittenFields fields(QStringLiteral("A block record"),
                                      {{QStringLiteral("currentUserId"), FieldKind::text(SocialIds::maxUidLength)},
                                       {QStringLiteral("blockedUserId"), FieldKind::text(SocialIds::maxUidLength)},
                                       {QStringLiteral("createdAtEpochMillis"), FieldKind::time()}});
    return fields;
}
