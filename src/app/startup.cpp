#include "app/startup.h"

#include "app/nozzle_params.h"
#include "app/nozzle_picture.h"
#include "app/report.h"
#include "device/device_table.h"
#include "device/directory.h"
#include "device/framebuffer.h"
#include "device/printer.h"
#include "device/program_window.h"
#include "device/window_graphics.h"
#include "dialog/file_dialog.h"
#include "dialog/menus.h"
#include "dialog/messages.h"
#include "dialog/stroke_font.h"
#include "dialog/text_entry.h"
#include "dialog/text_screen.h"
#include "drawing/drawing_store.h"
#include "drawing/dxf_writer.h"
#include "drawing/file_menu_slots.h"
#include "drawing/pen_plot.h"
#include "drawing/print_picture.h"
#include "drawing/ugf_geo.h"
#include "view/cursor.h"
#include "view/grid.h"
#include "view/key_panel.h"
#include "view/panes.h"
#include "view/redraw.h"
#include "view/saved_views.h"
#include "view/view_commands.h"
#include "view/zoom_window.h"

void StartModules() {
  RegisterWindowClass();
  FramebufferStart();
  DeviceTableStart();
  WindowDeviceStart();
  DirectoryScopeStart();
  PrinterPlatformStart();
  PrinterStart();
  FontStart();
  TextScreenStart();
  TextEntryStart();
  MessagesStart();
  MenusStart();
  FileDialogStart();
  ViewStart();
  KeyPanelStart();
  ViewCommandsStart();
  CursorStart();
  GridStart();
  SavedViewsStart();
  PanesStart();
  ZoomWindowStart();
  DrawingStoreStart();
  FileMenuSlotsStart();
  PenPlotStart();
  UgfGeoStart();
  DxfWriterStart();
  NozzleParamsStart();
  NozzlePictureStart();
  ReportStart();
}
