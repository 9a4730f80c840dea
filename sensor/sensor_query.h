#pragma once

namespace busaddr {

class ErrorSink;
class SensorView;

// "Паспорт" (F8): asks the controller in meAdrK for the kind of the sensor in edAdrAD
// and names it in edPasp. A failed exchange leaves edPasp as it was; an address no
// line has is refused in edPasp and nothing is sent.
void QuerySensor(SensorView& view, ErrorSink& errors);

} // namespace busaddr
