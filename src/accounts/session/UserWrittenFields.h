#pragma once

#include "text/WrittenFields.h"

// The fields riders write into their record "users/{uid}" (their own profile and privacy choices, the
// follow counters, the administrator's tick and ban, the healed role), each with its kind and bound;
// the rest is the server's. Read by `User::fromDocument`.
const WrittenFields &userWrittenFields();
