#pragma once

#include "text/WrittenFields.h"

// The records of the follow and block graph (SocialIds.h names their paths), each field with its
// kind and bound.

// Either side of a follow edge: when the follow began.
const WrittenFields &followEdgeWrittenFields();
// A block record: "currentUserId" (the blocker), "blockedUserId" and when it was made.
const WrittenFields &blockRecordWrittenFields();
