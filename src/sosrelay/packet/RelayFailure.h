#pragma once

class BackendError;

// Whether a failed relay server call is worth another attempt, as both sides of the relay agree: a
// failure outside the functions client (a transport error), or one of its codes 4 (deadline
// exceeded), 8 (resource exhausted), 13 (internal), 14 (unavailable) and 16 (unauthenticated). Any
// other code is a refusal that trying again cannot mend.
bool isTransientRelayFailure(const BackendError &failure);
