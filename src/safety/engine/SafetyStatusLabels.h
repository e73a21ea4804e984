#pragma once

#include <QString>

// The German/English label of a contact, guardian, letter or review status code. Codes are matched
// exactly (case included); a code without a label of its own is returned unchanged, so a status
// the server adds later still shows as its code.
QString featureStatus(const QString &code);
