// Writing a framebuffer to a PNG file (snapshots, the glyph sheet, reference images).
#pragma once

#include <string>

#include "device/framebuffer.h"

// Writes fb to path (UTF-8 file name); false when the file cannot be written.
bool WritePng(const Framebuffer& fb, const std::string& path);
// Reads a PNG into fb; false when the file cannot be read.
bool ReadPng(const std::string& path, Framebuffer& fb);
