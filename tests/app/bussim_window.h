#pragma once

#include "window_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace busaddr::testing {

// The window with its link open through the converter of a simulated installation
// (the default one unless a test gives its own), bytes crossing without wire timing.
class BussimWindowTest : public WindowTest {
protected:
    QTemporaryDir dir;
    QProcess sim;

    virtual QString installation() const { return {}; }

    void SetUp() override
    {
        WindowTest::SetUp();
        QStringList args { "--no-wire-timing", "--journal", dir.filePath("journal.txt"), "--listen", "127.0.0.1:0" };
        if (!installation().isEmpty()) {
            QFile config(dir.filePath("installation.json"));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(installation().toUtf8());
            config.close();
            args << "--config" << config.fileName();
        }
        sim.start(QStringLiteral(BUSSIM_PATH), args);
        ASSERT_TRUE(sim.waitForStarted());
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QString where = QString::fromUtf8(sim.readLine()).trimmed();
        window.edIP->setText("127.0.0.1");
        window.edPort->setText(where.section(':', -1));
        window.sdOnOfRsClick();
        ASSERT_TRUE(window.link.linkOpen()) << where.toStdString();
    }

    void TearDown() override
    {
        sim.terminate();
        sim.waitForFinished(3000);
    }

    // The bus journal's frames so far, as "frame 10 04 04 05 FB EE".
    QStringList frames() const
    {
        QFile journal(dir.filePath("journal.txt"));
        if (!journal.open(QIODevice::ReadOnly))
            return {};
        QStringList found;
        for (const QString& line : QString::fromUtf8(journal.readAll()).split('\n'))
            if (const auto at = line.indexOf(" frame "); at >= 0)
                found << line.mid(at + 1);
        return found;
    }
};

} // namespace busaddr::testing
