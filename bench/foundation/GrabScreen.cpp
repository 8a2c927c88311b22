// Grabs the whole screen through X shared memory (as a running capture does, without a toolkit
// start-up) and writes it with pngData to the file named on the command line: the program's side
// of png-vs-scrot.sh. With --timings it tells on stderr where the time went.
#include "foundation/Png.h"
#include "platform/XcbConnection.h"
#include "platform/XcbShmImage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: png_grab_screen FILE [--timings]\n", stderr);
        return 2;
    }
    const bool timings = argc > 2 && std::strcmp(argv[2], "--timings") == 0;
    QElapsedTimer clock;
    clock.start();
    vq::platform::XcbConnection connection;
    const xcb_screen_t* screen = connection.screen();
    if (!screen) {
        std::fputs("png_grab_screen: no X server\n", stderr);
        return 1;
    }
    vq::platform::XcbShmImage grab(connection.get());
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (!grab.read(connection.root(), whole)) {
        std::fputs("png_grab_screen: could not grab the screen\n", stderr);
        return 1;
    }
    // 32 bits a pixel, blue in the lowest byte: what QImage calls RGB32. The image reads the
    // shared memory in place, so it is used before the grab is released.
    const QImage shot(grab.pixels(), whole.width(), whole.height(), grab.stride(), QImage::Format_RGB32);
    const qint64 grabbed = clock.nsecsElapsed();
    const QByteArray png = vq::foundation::pngData(shot);
    const qint64 encoded = clock.nsecsElapsed();
    grab.release();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
        return 1;
    }
    file.close();
    if (timings) {
        std::fprintf(stderr, "grab %.1f ms, encode %.1f ms, write %.1f ms\n", grabbed / 1e6, (encoded - grabbed) / 1e6,
                     (clock.nsecsElapsed() - encoded) / 1e6);
    }
    return 0;
}
