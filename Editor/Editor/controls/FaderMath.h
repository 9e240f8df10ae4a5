// The fader's value map as pure functions: knob travel in pixels to values
// and back, rounded to the nearest (halves up), in integer arithmetic.
#pragma once

namespace NS_FaderMath {

// Value of a knob position 0..travel: min + p (max - min) / travel rounded.
int valueFromPos(int position, int min, int max, int travel);
// Knob position of a value: (value - min) travel / (max - min) rounded.
int posFromValue(int value, int min, int max, int travel);

}  // namespace NS_FaderMath
