// Grabs the whole screen through X shared memory (as a running capture does, without a toolkit
// start-up) and writes it with pngData to the file named on the command line: the program's side
// of png-vs-scrot.sh. With --timings it tells on stderr where the time went.
#include "foundation/Png.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The root window of the default screen, copied by the X server into memory shared with us.
class RootGrab {
public:
    RootGrab()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection)) {
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i) {
            xcb_screen_next(&it);
        }
        const xcb_screen_t* screen = it.data;
        if (screen->root_depth != 24) {
            return;
        }
        const int width = screen->width_in_pixels, height = screen->height_in_pixels;
        const int id = shmget(IPC_PRIVATE, size_t(width) * height * 4, IPC_CREAT | 0600);
        if (id < 0) {
            return;
        }
        m_memory = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
        if (m_memory == reinterpret_cast<void*>(-1)) {
            m_memory = nullptr;
            return;
        }
        m_segment = xcb_generate_id(m_connection);
        xcb_shm_attach(m_connection, m_segment, quint32(id), 0);
        auto* reply = xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, screen->root, 0, 0, quint16(width), quint16(height), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr);
        if (reply) {
            // Depth 24 in 32-bit units, blue in the lowest byte: what QImage calls RGB32. The image
            // reads the shared memory in place, so it is valid while this object lives.
            m_image = QImage(static_cast<const uchar*>(m_memory), width, height, width * 4, QImage::Format_RGB32);
            std::free(reply);
        }
    }

    ~RootGrab()
    {
        if (m_memory) {
            xcb_shm_detach(m_connection, m_segment);
            shmdt(m_memory);
        }
        xcb_disconnect(m_connection);
    }

    RootGrab(const RootGrab&) = delete;
    RootGrab& operator=(const RootGrab&) = delete;

    const QImage& image() const { return m_image; }

private:
    xcb_connection_t* m_connection = nullptr;
    void* m_memory = nullptr;
    xcb_shm_seg_t m_segment = 0;
    QImage m_image;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: png_grab_screen FILE [--timings]\n", stderr);
        return 2;
    }
    const bool timings = argc > 2 && std::strcmp(argv[2], "--timings") == 0;
    QElapsedTimer clock;
    clock.start();
    const RootGrab grab;
    const QImage& shot = grab.image();
    if (shot.isNull()) {
        std::fputs("png_grab_screen: could not grab the screen\n", stderr);
        return 1;
    }
    const qint64 grabbed = clock.nsecsElapsed();
    const QByteArray png = vq::pngData(shot);
    const qint64 encoded = clock.nsecsElapsed();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
        return 1;
    }
    file.close();
    if (timings) {
        std::fprintf(stderr, "grab %.1f ms, encode %.1f ms, write %.1f ms\n", grabbed / 1e6,
                     (encoded - grabbed) / 1e6, (clock.nsecsElapsed() - encoded) / 1e6);
    }
    return 0;
}
