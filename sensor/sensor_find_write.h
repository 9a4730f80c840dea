#pragma once

namespace busaddr {

class ErrorSink;
class SensorView;

// "Найти и зп." (F7): queries the sensor codes 0-63 in order, each shown in edAdrAD
// first (the window handles its events then), and gives the address in edAdrADnew to
// the first sensor that answers with a kind (a reply below 64), as the write does,
// unless that sensor lies on the other line ("Др. линия", nothing written); a reply of
// exactly 64 stops it with "КЗ линии". The controller shown and the new address are
// checked before the first query, which empties edMessAD; with nothing found edAdrAD
// ends at 131 and edMessAD stays empty. All queries go to the controller meAdrK named at
// the start. The window is marked busy meanwhile.
void FindAndWriteSensor(SensorView& view, ErrorSink& errors);

} // namespace busaddr
