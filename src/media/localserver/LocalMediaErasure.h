#pragma once

class AccountErasure;
class DocumentDatabase;
class FileStorage;
class LocalVideoHost;

// A deleted rider's short videos go with the comments under them and, on the video host, with their
// movies and still pictures; so do the rider's upload reservations with whatever reached the host
// for them, and the rider's stories with their pictures. `host` may be null when no video host
// runs (then only the documents go); it is watched, so it may go away before the step runs. The
// database and the file store must outlive the step.
void registerLocalMediaErasure(AccountErasure &erasure, DocumentDatabase &database, FileStorage &files,
                               LocalVideoHost *host);
