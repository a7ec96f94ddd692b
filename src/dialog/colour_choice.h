// Choosing one of the sixteen palette colours, optionally with one integer per colour.
//
// The swatches stand in a row in the text area with their numbers; a marker under one of them
// moves with Left and Right. With the value row shown, Up and Down change the marked colour's
// integer by one and the blank (or a left click) asks for it as a number. Enter or "]" chooses,
// Esc or "[" refuses.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

// The largest value the row may hold, and the bilingual notice shown (with a key to go on)
// when a larger number is typed; Up stops there without a word.
struct ColourValueLimit {
  std::int32_t most = std::numeric_limits<std::int32_t>::max();
  std::string_view notice;
};

// Runs the choice. title is drawn as it stands (not split by language); colour comes in as the
// colour to start on and goes out as the chosen colour 0..15, or -1 when the choice was
// refused. With showValues 1 the sixteen values are shown and edited in place (they keep their
// changes also when the choice is refused), each at most limit.most.
void ChooseColour(std::string_view title, std::int32_t showValues, std::int32_t& colour,
                  std::int32_t* values, const ColourValueLimit& limit = {});
