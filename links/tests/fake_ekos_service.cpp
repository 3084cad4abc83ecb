// A stand-in for KStars' Ekos guide module on the session bus, to try --link ekos without a
// telescope: guide frames once a second, a dither with its settling every 40 frames.
#include "fake_ekos.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <random>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    velmora::test::FakeKStars kstars(address);
    if (address.isEmpty() || !kstars.start()) {
        std::fprintf(stderr, "fake_ekos_service: cannot take org.kde.kstars on the session bus\n");
        return 1;
    }
    enum { Guiding = 12, Dithering = 15, Settling = 19 };
    std::mt19937 random(7);
    std::normal_distribution<double> seeing(0, 0.35);
    int frame = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const int phase = frame++ % 44;
        if (phase == 40)
            kstars.state(Dithering);
        else if (phase == 41)
            kstars.state(Settling);
        else if (phase == 43)
            kstars.state(Guiding);
        if (phase >= 40)
            return; // no frames while dithering and settling
        const double periodic = 0.6 * std::sin(frame / 30.0);
        kstars.frame(periodic + seeing(random), seeing(random));
    });
    timer.start(1000);
    kstars.state(Guiding);
    return app.exec();
}
