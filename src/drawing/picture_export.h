// Exporting the picture into a file of one of the exchange formats (UGF, GEO, DXF).
//
// The writer runs into a temporary file beside the target, which takes the target's name only
// once it is completely written, flushed and closed. A failure is a notice naming the file and
// the reason; the program goes on, and an existing file of that name stays as it was.
#pragma once

#include <string>
#include <string_view>

enum class ExportFormat { Ugf, Geo, Dxf };

// The format an extension names (".UGF", ".GEO", ".DXF", any case, with its dot). False for
// any other name.
bool ExportFormatOfName(std::string_view name, ExportFormat& format);

// The menu's export: runs the format's interactive writer (settings, header entry) into the
// file `name` (code page 866, extension included). On failure shows the notice, waits for a key
// and returns false.
bool ExportPicture(ExportFormat format, std::string_view name);

// The same file without asking anything: the offered header, the pen-plot settings as they
// stand after a settings dialog left with Enter. `path` is a platform path (UTF-8). False with
// the reason on failure.
bool ExportPictureTo(ExportFormat format, const std::string& path, std::string& reason);
