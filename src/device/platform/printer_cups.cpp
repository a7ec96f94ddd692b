// The print system's side of printing: which printer is the default, what paper it holds and
// how fine it prints, and sending a sheet as a job. CUPS is reached through cups_library.h.
#include <cstdlib>
#include <memory>

#include "device/platform/cups_library.h"
#include "device/printer.h"

namespace {

struct DestDeleter {
  void operator()(cups_dest_t* dest) const { CupsLib.cupsFreeDests(1, dest); }
};
struct InfoDeleter {
  void operator()(cups_dinfo_t* info) const { CupsLib.cupsFreeDestInfo(info); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

// CUPS's words for the last failure.
std::string LastError() {
  const char* text = CupsLib.cupsLastErrorString();
  return text ? text : "";
}

PrinterInfo NoPrinter() {
  PrinterInfo info;
  info.problem = LastError();
  if (info.problem.empty() || CupsLib.cupsLastError() == IPP_STATUS_OK)
    info.problem = "No default destination";
  return info;
}

std::string DestName(const cups_dest_t& dest) {
  std::string name = dest.name;
  if (dest.instance) name += std::string("/") + dest.instance;
  return name;
}

// The default media by name: an lpoptions choice first, else the queue's "media-default".
// The destination's own default-media answer would be Letter whenever the queue names no
// ready media. A list such as "iso_a4_210x297mm,tray-1" names the size first.
std::string DefaultMedia(cups_dest_t* dest, cups_dinfo_t* dinfo) {
  const char* media = CupsLib.cupsGetOption("media", dest->num_options, dest->options);
  if (!media) {
    ipp_attribute_t* attr = CupsLib.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, "media");
    if (attr) media = CupsLib.ippGetString(attr, 0, nullptr);
  }
  const std::string name = media ? media : "";
  return name.substr(0, name.find(','));
}

// The size and margins of the named media. The name itself gives the size; the destination's
// entry for it gives the margins, and its own idea of the size when that is within a
// millimetre of the name's (a queue measures in whole points). For sizes of its custom range
// CUPS can answer with another size altogether, so such an answer keeps the name's size
// without margins.
bool MediaSize(cups_dest_t* dest, cups_dinfo_t* dinfo, const std::string& media,
               cups_size_t& size) {
  if (media.empty()) return false;
  // The lookups share one buffer for custom sizes: the name's size is copied out first.
  pwg_media_t* pwg = CupsLib.pwgMediaForPWG(media.c_str());
  if (!pwg) pwg = CupsLib.pwgMediaForLegacy(media.c_str());
  if (!pwg) pwg = CupsLib.pwgMediaForPPD(media.c_str());
  const int width = pwg ? pwg->width : 0;
  const int length = pwg ? pwg->length : 0;
  const bool listed = CupsLib.cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, dinfo, media.c_str(),
                                                     CUPS_MEDIA_FLAGS_DEFAULT, &size);
  if (width <= 0 || length <= 0) return listed;
  constexpr int kHundredthsPerMm = 100;
  if (listed && std::abs(size.width - width) <= kHundredthsPerMm &&
      std::abs(size.length - length) <= kHundredthsPerMm)
    return true;
  size = cups_size_t{};
  size.width = width;
  size.length = length;
  return true;
}

void ReadPaper(cups_dest_t* dest, cups_dinfo_t* dinfo, PrinterInfo& info) {
  const std::string media = DefaultMedia(dest, dinfo);
  cups_size_t size{};
  const bool known = MediaSize(dest, dinfo, media, size) ||
                     CupsLib.cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, dinfo,
                                                     CUPS_MEDIA_FLAGS_DEFAULT, &size);
  if (!known || size.width <= 0 || size.length <= 0) return;
  // CUPS measures media in hundredths of a millimetre.
  info.media = media.empty() ? size.media : media;
  info.paperWidthMm = size.width / 100.0;
  info.paperLengthMm = size.length / 100.0;
  info.leftMm = size.left / 100.0;
  info.topMm = size.top / 100.0;
  info.printableWidthMm = (size.width - size.left - size.right) / 100.0;
  info.printableLengthMm = (size.length - size.top - size.bottom) / 100.0;
}

void ReadResolution(cups_dest_t* dest, cups_dinfo_t* dinfo, PrinterInfo& info) {
  ipp_attribute_t* attr =
      CupsLib.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, dinfo, "printer-resolution");
  if (!attr || CupsLib.ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return;
  int y = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  const int x = CupsLib.ippGetResolution(attr, 0, &y, &units);
  const double perInch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
  if (x > 0 && y > 0) {
    info.dpiX = static_cast<float>(x * perInch);
    info.dpiY = static_cast<float>(y * perInch);
  }
}

PrinterInfo Describe(cups_dest_t* dest) {
  PrinterInfo info;
  info.found = true;
  info.name = DestName(*dest);
  InfoPtr dinfo(CupsLib.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest));
  if (!dinfo) {
    info.found = false;
    info.problem = LastError();
    return info;
  }
  ReadPaper(dest, dinfo.get(), info);
  ReadResolution(dest, dinfo.get(), info);
  return info;
}

// Every successful IPP status counts, "ok, but an attribute was ignored" among them.
bool Accepted(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

DestPtr NamedDest(const std::string& name) {
  const std::size_t slash = name.find('/');
  const std::string queue = name.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : name.substr(slash + 1);
  return DestPtr(CupsLib.cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(),
                                          instance.empty() ? nullptr : instance.c_str()));
}

}  // namespace

namespace {

// Without the library there is no print system to ask.
PrinterInfo NoCups(const std::string& why) {
  PrinterInfo info;
  info.problem = why;
  return info;
}

}  // namespace

PrinterInfo QueryCupsDefault() {
  if (std::string why; !LoadCups(why)) return NoCups(why);
  // With no name, CUPS takes LPDEST, PRINTER, the lpoptions default, then the server's.
  DestPtr dest(CupsLib.cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
  return dest ? Describe(dest.get()) : NoPrinter();
}

PrinterInfo QueryCupsNamed(const std::string& name) {
  if (std::string why; !LoadCups(why)) return NoCups(why);
  DestPtr dest = NamedDest(name);
  return dest ? Describe(dest.get()) : NoPrinter();
}

bool SendCupsJob(const std::string& printer, const std::string& title, const SheetPage& sheet,
                 std::string& problem) {
  if (!LoadCups(problem)) return false;
  const std::string pdf = RenderPdf({sheet});
  if (pdf.empty()) {
    problem = "cairo could not draw the page";
    return false;
  }
  DestPtr dest = NamedDest(printer);
  InfoPtr dinfo(dest ? CupsLib.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()) : nullptr);
  // The page was drawn for the user's media choice (lpoptions); the job asks for that paper.
  int numOptions = 0;
  cups_option_t* options = nullptr;
  if (dest && !sheet.paper.media.empty() &&
      CupsLib.cupsGetOption("media", dest->num_options, dest->options))
    numOptions = CupsLib.cupsAddOption("media", sheet.paper.media.c_str(), numOptions, &options);
  int job = 0;
  bool sent =
      dinfo && Accepted(CupsLib.cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), dinfo.get(), &job,
                                                  title.c_str(), numOptions, options));
  CupsLib.cupsFreeOptions(numOptions, options);
  if (sent) {
    sent =
        CupsLib.cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), dinfo.get(), job, "sheet.pdf",
                                      CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE &&
        CupsLib.cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) ==
            HTTP_STATUS_CONTINUE;
    // The document is closed in every case, so a half-sent job does not stay open.
    const bool finished =
        Accepted(CupsLib.cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), dinfo.get()));
    sent = sent && finished;
    if (!sent) CupsLib.cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), job);
  }
  if (!sent) problem = LastError();
  return sent;
}
