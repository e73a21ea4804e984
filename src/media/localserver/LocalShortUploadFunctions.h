#pragma once

class Clock;
class DocumentDatabase;
class LocalFunctions;
class LocalVideoHost;

// The server functions of a short's upload once the embedded backend runs its own video host:
// "prepareBunnyShortUpload" signs an upload of the caller's own reservation for that host, and
// "finalizeShortUpload" publishes the short as "processing" (ready once the host has made its
// picture) with author, tick, addresses and counters from the server's side, or marks the
// reservation failed. They replace the feed's stand-ins, which publish at once without a host.
// The database, the clock and the host must outlive the handlers.
void registerLocalShortUploadFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                       LocalVideoHost &host);
