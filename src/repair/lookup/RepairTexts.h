#pragma once

#include <QString>

// The texts the repair view model publishes, in the device language.
namespace RepairTexts {
// While server research runs.
QString researchRunning();
// Research ended without a reliable result.
QString researchNotFound();
// Research broke off without a reason of the server's.
QString researchFailed();
// Research gave no outcome within the view model's time-out.
QString researchTimedOut();
// The research request could no longer be followed (its listener failed).
QString researchLost();
} // namespace RepairTexts
