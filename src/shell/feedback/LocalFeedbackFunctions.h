#pragma once

class Clock;
class DocumentDatabase;
class LocalFunctions;

// Registers the embedded backend's answers to "submitFeedback", "listFeedback" and
// "setFeedbackStatus", so feedback works on one machine. Feedback is kept in the collection
// "feedback": any signed-in rider may send (at least 5 visible characters, at most 5 a day, refused
// with the reasons "TOO_SHORT" and "DAILY"); only a rider whose record has the role "ADMIN" may
// list it, newest first, and mark it "READ" or "ARCHIVED".
void registerLocalFeedbackFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);
