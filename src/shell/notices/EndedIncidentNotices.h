#pragma once

// The entries of received alerts kept from before (a restart, the rider signing in again) may speak
// of alerts that ended meanwhile without their call-off reaching this device (an alert also ends by
// itself after its two hours, and a call-off waits for the rider only that long). Asks the backend
// about the incident of each entry of the signed-in rider and takes out those it says are over; any
// other answer (no connection, a refusal) keeps the entry, whose sheet then says what it finds.
void withdrawEndedIncidentNotices();
