#include "view/view_commands.h"

#include "drawing/drawing_store.h"
#include "view/redraw.h"
#include "view/view_transform.h"

void FitAll() {
  // The extent placeholder leaves these as they are; the view then shows a sheet of 420 x 300
  // drawing units, the box the store gives for an empty picture.
  float xmin = 0.0f, ymin = 0.0f, xmax = 420.0f, ymax = 300.0f;
  Store.BUF_EXTENT(xmin, ymin, xmax, ymax);
  SetWindow(xmin, ymin, xmax, ymax);
  Redraw();
}
