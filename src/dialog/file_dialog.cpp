#include "dialog/file_dialog.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/number_format.h"
#include "device/device_table.h"
#include "device/key_codes.h"
#include "device/text_file.h"
#include "dialog/messages.h"
#include "dialog/stroke_font.h"
#include "dialog/text_screen.h"

FileDialogState FileDialog;

namespace {

constexpr int kVisibleRows = 3;
constexpr std::size_t kCommentMax = 34;

int Columns(int withComments) { return withComments > 0 ? 2 : 8; }

int ColumnWidth(int withComments) { return withComments > 0 ? TextScreen.ScreenW / 2 : 80; }

int RowPitch() { return TextScreen.TextBaseline + 1; }

void ToCapitals(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Inserts the entry in ascending byte order after any equal ones.
void InsertSorted(const std::string& base, const std::string& diskName) {
  FileDialogState& d = FileDialog;
  auto first = d.DirEntries.begin() + 1;
  auto last = first + d.EntryCount;
  const auto at = std::upper_bound(first, last, base);
  const auto i = at - d.DirEntries.begin();
  std::move_backward(at, last, last + 1);
  std::move_backward(d.DiskNames.begin() + i, d.DiskNames.begin() + 1 + d.EntryCount,
                     d.DiskNames.begin() + 2 + d.EntryCount);
  d.DirEntries[i] = base;
  d.DiskNames[i] = diskName;
  ++d.EntryCount;
}

bool Listed(const std::string& base) {
  const auto first = FileDialog.DirEntries.begin() + 1;
  return std::find(first, first + FileDialog.EntryCount, base) != first + FileDialog.EntryCount;
}

// Text-area drawing at a pixel position with the cell of the text lines.
void DrawAt(std::string_view s, int x, int y) {
  DrawText(s, x, y, TextScreen.CharH, TextScreen.CharW);
}

void UseTextArea() {
  Device.SetViewPort(0, TextScreen.TextTop, TextScreen.ScreenW, TextScreen.ScreenH);
}

void DrawHeader() {
  const bool files = FileDialog.ListKind == kListFiles;
  std::string header = CurrentDirectory();
  header += files ? "   Файлов "_866 : "  Каталогов "_866;
  if (FileDialog.MoreEntries) header += "больше "_866;
  header += FormatReal(FileDialog.EntryCount, 3, 0);
  header += " Стрелки,Enter-Выбор, TAB-"_866;
  header += files ? "каталоги"_866 : "файлы"_866;
  DrawAt(header, 90, TextScreen.TextBaseline);
}

void DrawMarker(int column, int row, int firstRow, int withComments, int colour) {
  SetDrawColor(colour);
  const int x = (column - 1) * ColumnWidth(withComments);
  const int y = 2 * TextScreen.TextBaseline + (row - firstRow) * RowPitch();
  DrawAt("[", x, y);
  DrawAt("]", x + 10 * TextScreen.CharW, y);
}

// Reads an extended key whole, so that its second byte is not taken as a key of its own.
void WaitForKey() {
  if (Device.ReadKey() == 0) Device.ReadKey();
}

// Enters the listed directory; when it cannot be entered, one line says why and the current
// directory stays as it was.
void EnterDirectory(int index) {
  std::string error;
  if (ChangeDirectory(FileDialog.DiskNames[index], error)) return;
  std::string notice = ChooseText("Нет входа в каталог ;Cannot enter "_866);
  notice += FileDialog.DirEntries[index] + ": " + error;
  ShowChosenMessage(0, notice);
  WaitForKey();
}

}  // namespace

void FileDialogStart() { FileDialog = FileDialogState{}; }

void SplitName(std::string_view name, std::string& base, std::string& ext) {
  const std::size_t slash = name.find_last_of("/\\:");
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < from) dot = name.size();
  base.assign(name.substr(from, dot - from));
  ext.assign(1, '.');
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] != ' ' && name[i] != '\0') ext += name[i];
}

void SplitPath(std::string_view path, std::string& name, std::string& ext) {
  SplitName(path, name, ext);
  name = name.substr(0, 8);
  ext = ext.substr(0, 4);
}

void BuildList(std::string_view mask) {
  FileDialogState& d = FileDialog;
  const bool files = d.ListKind == kListFiles;
  DirEntry e;
  Device.FindFirstEntry(d.ListKind, std::string(mask), e);
  d.ListExt = e.ext;
  d.EntryCount = 0;
  d.MoreEntries = false;
  while (e.attr >= 0 && !(files && e.base.empty() && e.attr == 0)) {
    if (!e.base.empty() && (files || e.attr == kDirAttr)) {
      std::string base = e.base;
      std::string diskName = e.diskName;
      if (base.front() == '.') base = diskName = "..";
      ToCapitals(base);
      if (d.EntryCount == kMostEntries) {
        d.MoreEntries = true;
        break;
      }
      if (base != ".." || !Listed(base)) InsertSorted(base, diskName);
    }
    Device.FindNextEntry(e);
  }
  for (int i = d.EntryCount + 1; i <= kMostEntries; ++i) {
    d.DirEntries[i].clear();
    d.DiskNames[i].clear();
  }
}

void ShowList(int withComments, int& firstRow, int& rowCount) {
  const FileDialogState& d = FileDialog;
  SetTextEscapeMode(2);
  const int columns = Columns(withComments);
  const int width = ColumnWidth(withComments);
  rowCount = (d.EntryCount + columns - 1) / columns;
  ClearTextArea();
  UseTextArea();
  SetDrawColor(TextScreen.TextColor);
  DrawHeader();
  const int lastRow = std::min(firstRow + kVisibleRows - 1, rowCount);
  for (int r = firstRow; r <= lastRow; ++r) {
    const int y = 2 * TextScreen.TextBaseline - 1 + (r - firstRow) * RowPitch();
    for (int c = 1; c <= columns; ++c) {
      const int i = (r - 1) * columns + c;
      if (i > d.EntryCount) break;
      DrawAt(d.DirEntries[i], (c - 1) * width + 10, y);
      if (withComments > 0 && d.ListKind == kListFiles)
        DrawAt(FirstLine(d.DiskNames[i], kCommentMax), 11 * TextScreen.CharW + (c - 1) * width, y);
    }
  }
  SetTextEscapeMode(0);
}

void SelectFile(int withComments, std::string_view mask, std::string& name) {
  FileDialogState& d = FileDialog;
  d.ListKind = kListFiles;
  const int columns = Columns(withComments);
  name.clear();
  for (;;) {  // rebuild
    ClearTextArea();
    BuildList(mask);
    int firstRow = 1, rowCount = 0, row = 1, column = 1;
    ShowList(withComments, firstRow, rowCount);
    bool rebuild = false;
    while (!rebuild) {
      UseTextArea();
      DrawMarker(column, row, firstRow, withComments, TextScreen.TextColor);
      const KeyCode key = Device.ReadKey();
      UseTextArea();
      DrawMarker(column, row, firstRow, withComments, TextScreen.TextBackColor);
      SetDrawColor(TextScreen.TextColor);
      if (key == 0) {
        const KeyCode code = Device.ReadKey();
        if (code == kExtLeft) column = std::max(column - 1, 1);
        if (code == kExtRight) column = std::min(column + 1, columns);
        if (code == kExtUp) {
          if (row > firstRow) {
            --row;
          } else if (firstRow > 1) {
            --firstRow;
            ShowList(withComments, firstRow, rowCount);
            row = firstRow;
          }
        }
        if (code == kExtDown) {
          if (row < firstRow + kVisibleRows - 1) {
            ++row;
          } else if (row < rowCount) {
            ++firstRow;
            ShowList(withComments, firstRow, rowCount);
            row = firstRow + kVisibleRows - 1;
          }
        }
      } else if (key == kTab) {
        name.clear();
        d.ListKind = 1 - d.ListKind;
        rebuild = true;
      } else if (key == kEnter) {
        name.clear();
        const int index = (row - 1) * columns + column;
        const bool listed = index >= 1 && index <= d.EntryCount;
        if (d.ListKind == kListFiles) {
          if (listed) {
            name = d.DirEntries[index];
            d.ChosenDiskName = d.DiskNames[index];
          }
          SetInnerViewPort();
          return;
        }
        if (listed) EnterDirectory(index);
        rebuild = true;
      } else if (key == kEsc) {
        name.clear();
        SetInnerViewPort();
        return;
      }
    }
  }
}
