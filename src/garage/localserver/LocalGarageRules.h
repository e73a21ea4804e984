#pragma once

class RuledDocumentDatabase;

// The checks of clients' writes to garages ("users/{uid}/garage/{vehicleId}") and to the vehicle
// catalogue, as the hosted backend's rules make them: a rider writes only their own garage, and a
// stored vehicle names its garage's rider as "ownerUid"; the catalogue is written by nobody.
void registerLocalGarageRules(RuledDocumentDatabase &rules);
