// The picture's exchange files written without asking anything, for scripts (--export).
#pragma once

#include <string>
#include <string_view>

enum class ExchangeFormat { Ugf, Geo, Dxf };

// The format an extension names (".UGF", ".GEO", ".DXF", any case, with its dot). False for
// any other name.
bool ExchangeFormatOfName(std::string_view name, ExchangeFormat& format);

// Writes the picture's file of the format to `path` (a platform path, UTF-8) with what the
// export submenu's dialogs give when each is left with Enter: the offered header line, the
// pen-plot settings as they stand. The file is written as it goes beside the target and renamed
// over it when complete. False with the reason (English) on failure, a file that would pass
// PictureOutput.MostBytes included; an existing file then stays as it was.
bool ExportPictureTo(ExchangeFormat format, const std::string& path, std::string& reason);
