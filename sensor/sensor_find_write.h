#pragma once

namespace busaddr {

class ErrorSink;
class SensorView;

// "Найти и зп." (F7): queries the sensor codes 0-63 in order, each shown in edAdrAD
// first (the window handles its events then), and gives the address in edAdrADnew to
// the first sensor that answers with a kind (a reply below 64), as the write does;
// a reply of exactly 64 stops it with "КЗ линии". The new address is checked before
// the first query. With nothing found edAdrAD ends at 131 and edMessAD is unchanged.
// The window is marked busy meanwhile.
void FindAndWriteSensor(SensorView& view, ErrorSink& errors);

} // namespace busaddr
