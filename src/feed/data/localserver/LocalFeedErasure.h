#pragma once

class AccountErasure;
class DocumentDatabase;
class FileStorage;

// A deleted rider's posts go with their pictures and the comments under them, and the rider's likes
// leave everybody else's posts and short videos (their counts follow). The short videos themselves
// belong to the video side (LocalMediaErasure.h), the rider's comments elsewhere to the comments
// (LocalCommentErasure.h). The clients must outlive the step.
void registerLocalFeedErasure(AccountErasure &erasure, DocumentDatabase &database, FileStorage &files);
