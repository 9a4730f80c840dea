// A converter that resets the connection in the middle of a loop, met through the window: the
// loop ends, no controller or sensor is invented, every request is offered again, and after the
// F1 presses a technician would make the next request works.
#include "bussim_window.h"

#include "app/text_grid.h"

#include <QPushButton>
#include <QThread>

namespace busaddr {
namespace {

struct LoopCase {
    const char* name;
    int key;
    int framesWithoutFault; // what the bus carries when nothing goes wrong
};

class FaultWindow : public testing::BussimWindowTest, public ::testing::WithParamInterface<LoopCase> {
protected:
    // Each connection carries 12 frames and is then reset; reconnects are refused for 300 ms,
    // so the loop meets the reset and then a closed link.
    QString installation() const override
    {
        return R"({ "latency_ms": 0, "converter": { "reset_after_frames": 12, "refuse_after_reset_ms": 300 },
  "controllers": [
    { "address": "10", "type": "23", "program": "0A1B", "value": "00",
      "line1": { "sensors": [ { "position": 0, "kind": 1 }, { "position": 5, "kind": 0 } ] } },
    { "address": "12", "type": "4A", "program": "2C01", "value": "01" } ] })";
    }

    void startLoop()
    {
        if (GetParam().key == Qt::Key_F3) {
            window.meBegSpis->setText("00");
            window.meEndSpis->setText("3F");
        } else {
            window.meAdrK->setText("10");
            window.sdAVS->click();
        }
        release(GetParam().key);
    }

    std::vector<QPushButton*> requestButtons() const
    {
        return { window.sdOnOfRs, window.sdFindK, window.sdAVS, window.SpeedButton1, window.sdSpisK,
            window.sdFindAD, window.sdPsstAd, window.sdWAad, window.sdFndWadr };
    }

    bool readsController10()
    {
        window.meAdrK->setText("10");
        window.sgDataAVSId->setCell(0, 0, QString());
        window.sdAVS->click();
        return window.sgDataAVSId->cell(0, 0) == "10";
    }
};

TEST_P(FaultWindow, loopEndsCleanAndTheNextRequestWorks)
{
    startLoop();

    EXPECT_LT(frames().size(), GetParam().framesWithoutFault) << "the loop met the reset";
    EXPECT_FALSE(window.loopRunning());
    EXPECT_FALSE(window.controllerSearch().SearchRunning);
    for (QPushButton* button : requestButtons())
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    EXPECT_LE(errors.shown.size(), 1) << errors.shown.join("; ").toStdString();
    for (int row = 0; row < window.sgKontr->rows(); ++row) {
        const QString shown = window.sgKontr->cell(0, row);
        EXPECT_TRUE(shown.isEmpty() || shown.startsWith("10 ") || shown.startsWith("12 ")) << shown.toStdString();
    }
    for (int row = 1; row <= 2; ++row)
        for (int position = 0; position < 32; ++position) {
            const QString cell = window.sgAD0->cell(position, row);
            const bool sensor = row == 1 && (position == 0 || position == 5);
            EXPECT_TRUE(sensor || cell == "-" || cell.isEmpty()) << row << "/" << position << ": " << cell.toStdString();
        }

    // F1 until the converter takes the connection again (it refuses for 300 ms after a reset).
    bool works = false;
    for (int tries = 0; tries < 4 && !works; ++tries) {
        QThread::msleep(400);
        if (window.link.linkOpen())
            window.sdOnOfRsClick();
        window.sdOnOfRsClick();
        works = window.link.linkOpen() && readsController10();
    }
    EXPECT_TRUE(works) << window.edMessK->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(ConverterReset, FaultWindow,
    ::testing::Values(LoopCase { "list", Qt::Key_F3, 64 }, LoopCase { "survey", Qt::Key_F5, 1 + 64 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace busaddr
