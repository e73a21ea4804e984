#pragma once

class DocumentDatabase;
class LocalFunctions;

// Registers the assistant functions the embedded backend can answer without a language model:
//   "aiProblemHint"  a short assessment of a described problem, taken from the repair knowledge
//                    base ("repairEntries"): the entry whose words best match the description,
//                    preferring the caller's vehicle, or general advice when none matches. The
//                    caller must be signed in; a description under 8 characters is refused with
//                    reason "TOO_SHORT".
// The database must outlive the handlers.
void registerLocalAssistantFunctions(LocalFunctions &functions, DocumentDatabase &database);
