// CUPS, the print system, opened when first needed (device/platform/shared_library.h).
#pragma once

#include <cups/cups.h>

#include <string>

#include "device/platform/shared_library.h"

// Each pointer takes its type from the declaration in the CUPS headers, so calls through it are
// checked against the real prototype. decltype does not evaluate its operand, so these lines
// create no link-time need for the library. The leading :: picks the global function, since the
// member has the same name.
struct CupsLibrary {
  SharedLibrary library{"libcups.so.2"};
  decltype(&::cupsAddOption) cupsAddOption = nullptr;
  decltype(&::cupsCancelDestJob) cupsCancelDestJob = nullptr;
  // What this returns is released with cupsFreeDestInfo.
  decltype(&::cupsCopyDestInfo) cupsCopyDestInfo = nullptr;
  decltype(&::cupsCreateDestJob) cupsCreateDestJob = nullptr;
  decltype(&::cupsFindDestDefault) cupsFindDestDefault = nullptr;
  decltype(&::cupsFinishDestDocument) cupsFinishDestDocument = nullptr;
  decltype(&::cupsFreeDestInfo) cupsFreeDestInfo = nullptr;
  decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
  decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
  decltype(&::cupsGetDestMediaByName) cupsGetDestMediaByName = nullptr;
  decltype(&::cupsGetDestMediaDefault) cupsGetDestMediaDefault = nullptr;
  // Its result is released with cupsFreeDests and a count of 1.
  decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
  decltype(&::cupsGetOption) cupsGetOption = nullptr;
  decltype(&::cupsLastError) cupsLastError = nullptr;
  decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
  decltype(&::cupsStartDestDocument) cupsStartDestDocument = nullptr;
  // Sends the document's bytes, between cupsStartDestDocument and cupsFinishDestDocument.
  decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
  decltype(&::ippGetResolution) ippGetResolution = nullptr;
  decltype(&::ippGetString) ippGetString = nullptr;
  decltype(&::ippGetValueTag) ippGetValueTag = nullptr;
  decltype(&::pwgMediaForLegacy) pwgMediaForLegacy = nullptr;
  decltype(&::pwgMediaForPPD) pwgMediaForPPD = nullptr;
  decltype(&::pwgMediaForPWG) pwgMediaForPWG = nullptr;
};

// The library's functions; valid once LoadCups has answered true.
extern CupsLibrary CupsLib;

// Opens the library and finds every function above, once; false with the reason.
bool LoadCups(std::string& error);
