#pragma once

class DocumentDatabase;
class RuledDocumentDatabase;

// While a block stands between two riders, made by either, neither is shown a position the other
// sent in a chat, one-to-one or in a group, old or new: such a message reaches the reader without its
// "location" and with "locationWithheld": true. Lifting the block shows the positions again; the
// messages themselves are never changed. Listeners' snapshots pass the same way, and an open
// listener is given its messages again the moment a block between its reader and a sender is made or
// lifted (the block graph's rules ask for that). No query on a chat's messages filters or orders by
// "location", whoever reads: ranges on it would find a withheld position all the same. The database
// must outlive the rules.
void registerWithheldPositions(RuledDocumentDatabase &rules, DocumentDatabase &database);
