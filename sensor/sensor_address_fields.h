#pragma once

namespace busaddr {

class ErrorSink;
class SensorView;

enum class SpinStep { Up, Down };

// The spin buttons: snAdrAD steps edAdrAD, snAdrADnew steps edAdrADnew. A field that
// holds no number shows the conversion error and stays as it is.
void StepOldAddress(SensorView& view, ErrorSink& errors, SpinStep step);
void StepNewAddress(SensorView& view, ErrorSink& errors, SpinStep step);

// After every key release in edAdrAD: a number above 31 becomes "31", so typed
// addresses stay on line 1; line-2 addresses come only from the spin button or a write.
void LimitOldAddressAfterKey(SensorView& view, ErrorSink& errors);

} // namespace busaddr
