// The view commands that every menu obeys.
#pragma once

#include "device/device_table.h"

// Waits for one key of a menu: carries out the view commands itself and hands the other keys
// back ("0" after a command, 0 after an extended key, which never comes back itself).
void ReadViewKey(KeyCode& key);

// Fits the whole picture into the current pane: measures it in the current view, fits the box
// with SetWindow and redraws.
void FitAll();
