#pragma once

class AccountErasure;
class DocumentDatabase;
class LocalFileStorage;

// A deleted rider's garage goes: every vehicle under "users/<uid>/garage" and every picture in the
// rider's folder "garageImages/<uid>/", including pictures no vehicle names any more. The clients
// must outlive the step.
void registerLocalGarageErasure(AccountErasure &erasure, DocumentDatabase &database, LocalFileStorage &files);
