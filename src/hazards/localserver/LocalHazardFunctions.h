#pragma once

class Clock;
class DocumentDatabase;
class FileStorage;
class LocalFunctions;

// Registers the hazard-report server functions on the embedded backend. Reports are the documents
// "hazardReports/{id}"; their pictures lie in the file store under "hazardReports/{id}.jpg" and only
// moderators get them back.
//   "getHazardReportConfig"  {"schemaVersion": `schemaVersion`} (2: free-text reports; 1: categories);
//   "submitHazardReport"     from the signed-in caller standing still ("speedMps" 0 to 2.5): one of
//                            the seven categories at a valid position, or a text of 3 to 500
//                            characters with an optional position and an optional JPEG (at most
//                            2 MiB and 1280 pixels a side). The position is stored rounded to four
//                            decimals (about 11 m). A category report within 100 m of a live one of
//                            the same category confirms it ({"merged": true}) instead. A report lives
//                            one hour per confirmation, at most 12 hours; a text report 12 hours;
//   "getHazardReports"       the live reports that are not hidden within 25 km of the caller's
//                            valid position, nearest first, without their authors (standing still only);
//   "getOwnHazardReports"    the caller's live reports, newest first;
//   "deleteHazardReport"     withdraws the caller's own report: gone with its picture, or, when others
//                            confirmed it, kept for them without the caller;
//   "getHazardReportsAdmin", "moderateHazardReport" ("show", "hide", "delete"),
//   "getHazardReportImage"   for moderators and the administrator only (roles from "users/{uid}").
// The database, the file store and the clock must outlive the handlers.
void registerLocalHazardFunctions(LocalFunctions &functions, DocumentDatabase &database, FileStorage &storage,
                                  Clock &clock, int schemaVersion = 2);
