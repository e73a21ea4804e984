#pragma once

#include "text/WrittenFields.h"

// The keys of a stored feedback message ("feedback/{id}", listed as `FeedbackEntry`), each with its
// kind and bound: the feedback function stores what a rider sent only within them.
const WrittenFields &feedbackWrittenFields();
