// UGF and GEO: the picture as plain-text pen records.
//
// UGF holds the picture as a plotter draws it, in view-plane coordinates of the current view:
// every line and every text stroke, dashes and thick passes already resolved into single moves
// ("X Y PenNo"). GEO holds the polylines with their 3-D store coordinates, one record per vertex
// ("X Y Z PenNo"); texts are not written. PenNo > 0 lifts the pen, moves and takes that pen;
// 0 draws to the point; -1 ends the drawing.
//
// Each writer writes a header line, runs the picture once in its output mode (every panel is
// drawn on the screen and appends its records) and appends the end record. Lines end in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/stream_file.h"

// The header lines offered in the header entry.
inline constexpr std::string_view kUgfHeader = "     X     Y  PenNo";
inline constexpr std::string_view kGeoHeader = "     X     Y    Z  PenNo";

struct UgfGeoState {
  // Pen of the GEO start records of the panel being written.
  std::int32_t OutputPen = 15;
};

// The one pair of UGF and GEO writers.
extern UgfGeoState UgfGeo;

// Module start: the writers into the file menu's UGF_WRITE and GEO_WRITE slots, the GEO records
// into the store's BUF_GEO slot. Runs after the store's and the file menu's starts.
void UgfGeoStart();

// Appends the UGF record (x, y, pen) to the file of the running output; nothing outside an
// export.
void UGF_RECORD(float x, float y, std::int32_t pen);

// The export submenu's writers: the pen-plot settings (UGF only), the header entry, the
// records into out. They always hand the file over for saving.
bool WriteUgf(StreamFile& out);
bool WriteGeo(StreamFile& out);

// The records under a given header line, without asking anything.
void WriteUgfRecords(StreamFile& out, std::string_view header);
void WriteGeoRecords(StreamFile& out, std::string_view header);

// The GEO records of the store's panel (BUF_SHOW in GEO mode), with the panel's pen.
void BUF_GEO(std::int32_t pen);

// One record of each format as text with its CR LF.
std::string UgfRecordText(float x, float y, std::int32_t pen);
std::string GeoRecordText(float x, float y, float z, std::int32_t pen);
