/*
 * Fills one shared table with the addresses of the CUPS functions, including the ipp and pwg
 * helpers that the same library exports. LoadCups has to succeed before anything calls through
 * CupsLib; until then the pointers may still be null. The library handle sits in the same table as
 * the addresses, so both live as long as the program.
 */
#include "device/platform/cups_library.h"

CupsLibrary CupsLib;

bool LoadCups(std::string& error) {
  CupsLibrary& l = CupsLib;
  // Opening comes first because each lookup needs the opened library. Evaluation ends at the first
  // false, which leaves the reason for that step in error and the pointers after it as they were.
  // A function added to CupsLibrary needs its own line here, or its pointer stays null.
  return OpenLibrary(l.library, error) &&
         FindFunction(l.library, "cupsAddOption", l.cupsAddOption, error) &&
         FindFunction(l.library, "cupsCancelDestJob", l.cupsCancelDestJob, error) &&
         FindFunction(l.library, "cupsCopyDestInfo", l.cupsCopyDestInfo, error) &&
         FindFunction(l.library, "cupsCreateDestJob", l.cupsCreateDestJob, error) &&
         FindFunction(l.library, "cupsFindDestDefault", l.cupsFindDestDefault, error) &&
         FindFunction(l.library, "cupsFinishDestDocument", l.cupsFinishDestDocument, error) &&
         FindFunction(l.library, "cupsFreeDestInfo", l.cupsFreeDestInfo, error) &&
         FindFunction(l.library, "cupsFreeDests", l.cupsFreeDests, error) &&
         FindFunction(l.library, "cupsFreeOptions", l.cupsFreeOptions, error) &&
         FindFunction(l.library, "cupsGetDestMediaByName", l.cupsGetDestMediaByName, error) &&
         FindFunction(l.library, "cupsGetDestMediaDefault", l.cupsGetDestMediaDefault, error) &&
         FindFunction(l.library, "cupsGetNamedDest", l.cupsGetNamedDest, error) &&
         FindFunction(l.library, "cupsGetOption", l.cupsGetOption, error) &&
         FindFunction(l.library, "cupsLastError", l.cupsLastError, error) &&
         FindFunction(l.library, "cupsLastErrorString", l.cupsLastErrorString, error) &&
         FindFunction(l.library, "cupsStartDestDocument", l.cupsStartDestDocument, error) &&
         FindFunction(l.library, "cupsWriteRequestData", l.cupsWriteRequestData, error) &&
         FindFunction(l.library, "ippGetResolution", l.ippGetResolution, error) &&
         FindFunction(l.library, "ippGetString", l.ippGetString, error) &&
         FindFunction(l.library, "ippGetValueTag", l.ippGetValueTag, error) &&
         FindFunction(l.library, "pwgMediaForLegacy", l.pwgMediaForLegacy, error) &&
         FindFunction(l.library, "pwgMediaForPPD", l.pwgMediaForPPD, error) &&
         FindFunction(l.library, "pwgMediaForPWG", l.pwgMediaForPWG, error) && true;
}
