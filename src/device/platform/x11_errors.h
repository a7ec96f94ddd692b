// The X window system's errors about windows that are already gone.
#pragma once

// Lets the program go on after an X error about a window that no longer exists, as a reply
// that arrives after the close question's window was destroyed can cause (seen as an X_SendEvent
// with BadWindow under a busy window manager). Xlib's own handler would end the program for
// it. Every other X error still goes to the handler that was there. Does nothing when the
// program does not talk to X.
void KeepGoingAfterStaleWindowErrors();
