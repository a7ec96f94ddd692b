// The close question's dialog window: its text and its buttons (Yes and No, or, while the work
// is not saved, save, end without saving and back), drawn by the program itself in a small
// window of its own over the main one. It is not a blocking platform box: while it asks, the
// main loop goes on reading the display's events on the main thread, so the main window keeps
// painting and keeps answering the window manager's pings. For the window manager it is a
// dialog of the main window (transient for it, of the dialog type), kept above it.
//
// Keys: Enter and the space bar press the focused button, Escape answers No (back), a button's
// own letter presses it (Y Yes, N No; S save, Y end without saving and N back in the box with
// three), Tab and the arrow keys move the focus. A click answers with the button under the
// pointer when it is released there; closing the box's window answers as Escape does.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "device/framebuffer.h"

// The answer of Escape, of No and of closing the box's window.
inline constexpr int kQuestionRefused = 0;

// One button of the box: its label (code page 866), the answer it gives and the letter that
// presses it as well.
struct QuestionButton {
  std::string label;
  int answer = kQuestionRefused;
  SDL_Scancode letter = SDL_SCANCODE_UNKNOWN;
  SDL_Rect place{};  // where it lies in the canvas
};

struct QuestionBoxState {
  SDL_Window* window = nullptr;  // open while a question waits
  Uint32 windowId = 0;
  Framebuffer canvas;                   // what the box shows, drawn by the program
  std::vector<std::string> lines;       // the question without its padding blanks, code page 866
  std::vector<QuestionButton> buttons;  // left to right
  int focus = 1;                        // the answer of the focused button
  int held = -1;    // the answer of the button under a left press not yet released, or -1
  int answer = -1;  // -1 while waiting, then the answer of the pressed button
};

extern QuestionBoxState QuestionBox;

// Opens the Yes/No box centred over parent (Yes answers 1, No 0, Yes focused); the texts are
// code page 866, lines of text parted by '\n'. False when no window can be made.
bool OpenQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption);
// Opens the box with these buttons and focus on the button that answers focus.
bool OpenQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption,
                     std::vector<QuestionButton> buttons, int focus);
// Opens the close question of unsaved work: "Сохранить" (S) answers CloseAnswer::kSaveAndEnd,
// "Не сохранять" (Y) kEnd, "Отмена" (N, Escape) kBack, which is focused so that an Enter typed
// on ends nothing. The letters are those of the key scripts' answers {Save}, {Yes} and {No}.
bool OpenSaveQuestionBox(SDL_Window* parent, const std::string& text, const std::string& caption);
// Takes the events addressed to the open box (true) and leaves the others to the caller.
bool QuestionBoxTakes(const SDL_Event& e);
void CloseQuestionBox();
// Raises the open box and gives it the keyboard (the main window was activated meanwhile).
void BringQuestionBoxForward();

// Where the button that gives answer lies in the canvas (1 Yes, 0 No); empty for none.
SDL_Rect QuestionButtonRect(int answer);

// Copies a pixel block into a window's own surface and shows it; where the surface is larger
// the rest is left as it was. The main window presents its framebuffer with it too.
void ShowPixels(SDL_Window* window, const Framebuffer& pixels);
