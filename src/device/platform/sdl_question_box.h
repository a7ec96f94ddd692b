// The close question's dialog window: its text and a Yes and a No button, drawn by the program
// itself in a small window of its own over the main one. It is not a blocking platform box:
// while it asks, the main loop goes on reading the display's events on the main thread, so the
// main window keeps painting and keeps answering the window manager's pings.
//
// Keys: Enter and the space bar press the focused button (Yes at first), Escape and N answer
// No, Y answers Yes, Tab and the arrow keys move the focus. A click answers with the button
// under the pointer when it is released there; closing the box's window answers No.
#pragma once

#include <SDL.h>

#include <string>

#include "device/framebuffer.h"

struct QuestionBoxState {
  SDL_Window* window = nullptr;  // open while a question waits
  Uint32 windowId = 0;
  Framebuffer canvas;  // what the box shows, drawn by the program
  std::string text;    // the question without its padding blanks, code page 866
  int focus = 1;       // the focused button: 1 Yes, 0 No
  int held = -1;       // the button under a left press not yet released, or -1
  int answer = -1;     // -1 while waiting, then 1 for Yes or 0 for No
};

extern QuestionBoxState QuestionBox;

// Opens the box centred over parent; the texts are code page 866. False when no window can be
// made.
bool OpenQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption);
// Takes the events addressed to the open box (true) and leaves the others to the caller.
bool QuestionBoxTakes(const SDL_Event& e);
void CloseQuestionBox();

// Where a button of the box lies in its canvas (1 Yes, 0 No).
SDL_Rect QuestionButtonRect(int button);

// Copies a pixel block into a window's own surface and shows it; where the surface is larger
// the rest is left as it was. The main window presents its framebuffer with it too.
void ShowPixels(SDL_Window* window, const Framebuffer& pixels);
