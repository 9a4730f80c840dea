// The sensor panel's buttons and the controls the sensor operations reach.
#include "main_window.h"

#include "app/text_grid.h"
#include "sensor/sensor_address_fields.h"
#include "sensor/sensor_find_write.h"
#include "sensor/sensor_query.h"
#include "sensor/sensor_results.h"
#include "sensor/sensor_survey.h"
#include "sensor/sensor_write.h"

#include <QCheckBox>
#include <QLineEdit>

#include <utility>

namespace busaddr {

void TForm1::sdFindADClick() { SurveySensors(*this); }
void TForm1::sdPsstAdClick() { QuerySensor(*this, m_errors); }
void TForm1::sdWAadClick() { WriteSensor(*this, m_errors); }
void TForm1::sdFndWadrClick() { FindAndWriteSensor(*this, m_errors); }
void TForm1::snAdrADUpClick() { StepOldAddress(*this, m_errors, SpinStep::Up); }
void TForm1::snAdrADDownClick() { StepOldAddress(*this, m_errors, SpinStep::Down); }
void TForm1::snAdrADnewUpClick() { StepNewAddress(*this, m_errors, SpinStep::Up); }
void TForm1::snAdrADnewDownClick() { StepNewAddress(*this, m_errors, SpinStep::Down); }
void TForm1::edAdrADKeyUp()
{
    // After F6 or an arrow the field holds what the window put there (a line-2 address
    // from a write or the spin button): capping it would aim the next write elsewhere.
    if (std::exchange(m_oldAddressEdited, false))
        LimitOldAddressAfterKey(*this, m_errors);
}

QString TForm1::oldAddressText() const { return edAdrAD->text(); }
void TForm1::setOldAddressText(const QString& text) { edAdrAD->setText(text); }
QString TForm1::newAddressText() const { return edAdrADnew->text(); }
void TForm1::setNewAddressText(const QString& text) { edAdrADnew->setText(text); }
bool TForm1::incrementNewAddress() const { return cbIncAdrADnew->isChecked(); }
void TForm1::setKindText(const QString& text) { edPasp->setText(text); }
void TForm1::setSensorMessage(const QString& text) { edMessAD->setText(text); }
void TForm1::setSurveyCell(int row, int column, const QString& text) { sgAD0->setCell(column, row, text); }

void TForm1::setSensorLoopActive(bool active)
{
    setLoop(active ? Loop::Sensor : Loop::None);
}

void TForm1::identityShown(std::uint8_t address)
{
    ForgetOtherControllersResults(*this, address);
}

void TForm1::shownControllerMoved(std::uint8_t from, std::uint8_t to)
{
    MoveControllerResults(*this, from, to);
}

bool TForm1::sensorControllerInView() const
{
    return SensorLinesInView(shown, meAdrK->text());
}

} // namespace busaddr
