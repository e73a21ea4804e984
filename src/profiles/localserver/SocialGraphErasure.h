#pragma once

class AccountErasure;
class DocumentDatabase;

// A deleted rider leaves the follow and block graph whole: every follow edge on both sides goes, each
// with its mirror and the other rider's counter, so nobody keeps a follower or a followed account
// that no longer exists (a count over an empty list); and every block the rider set or was the
// target of goes. `database` must outlive the step.
void registerSocialGraphErasure(AccountErasure &erasure, DocumentDatabase &database);
