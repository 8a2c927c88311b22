/*
 * Builds small WAV files in memory and checks what the parser accepts, then plays one through the
 * PulseAudio output with no server to reach. The helpers nest: format makes the body of a "fmt "
 * chunk, chunk adds the id and size, and wav wraps the finished chunks in a RIFF chunk. Data the
 * parser refuses must also give no player.
 */
#include "platform/FakeSoundOutput.h"
#include "platform/PulseSoundOutput.h"
#include "platform/WavData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The size field holds the body's own length, without the pad byte that keeps the next chunk at an
// even offset: "odd" is written with size 3 but takes 4 bytes.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    char size[4];
    qToLittleEndian<quint32>(static_cast<quint32>(body.size()), size);
    out.append(size, 4);
    out.append(body);
    if (body.size() % 2) {
        out.append('\0');
    }
    return out;
}

// Fields are little-endian at fixed offsets. For 44100 Hz, mono, 16 bits, the byte rate at 8 is
// 88200 and the frame size at 12 is 2.
QByteArray format(quint16 pcm, quint16 channels, quint32 rate, quint16 bits)
{
    QByteArray f(16, '\0');
    auto* p = reinterpret_cast<uchar*>(f.data());
    qToLittleEndian(pcm, p);
    qToLittleEndian(channels, p + 2);
    qToLittleEndian(rate, p + 4);
    qToLittleEndian<quint32>(rate * channels * bits / 8, p + 8);
    qToLittleEndian<quint16>(channels * bits / 8, p + 12);
    qToLittleEndian(bits, p + 14);
    return f;
}

QByteArray wav(const QList<QByteArray>& chunks)
{
    QByteArray body("WAVE");
    for (const QByteArray& c : chunks) {
        body.append(c);
    }
    return chunk("RIFF", body);
}

TEST(WavData, ReadsSixteenBitPcmAndRefusesEverythingElse)
{
    // Three samples: 1, 32767 and -32768. The length is given because the bytes contain zeros,
    // which would end a plain C string early.
    const QByteArray samples("\x01\x00\xff\x7f\x00\x80", 6);
    const auto mono = vq::platform::parseWav(
        wav({chunk("fmt ", format(1, 1, 44100, 16)), chunk("LIST", "odd"), chunk("data", samples)}));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->sampleRate, 44100);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->samples, samples); // found past an odd-sized, padded chunk

    // A stereo frame is 4 bytes: a trailing half frame is dropped.
    const auto stereo = vq::platform::parseWav(wav({chunk("fmt ", format(1, 2, 48000, 16)), chunk("data", samples)}));
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->samples.size(), 4);

    QByteArray truncated = wav({chunk("fmt ", format(1, 1, 44100, 16)), chunk("data", samples)});
    // The data chunk still announces 6 bytes but only 4 are left.
    truncated.chop(2);
    const QByteArray refused[] = {
        {},
        QByteArray("RIFF\0\0\0\0WAVX", 12),
        wav({chunk("fmt ", format(1, 1, 44100, 8)), chunk("data", samples)}),
        wav({chunk("fmt ", format(3, 1, 44100, 16)), chunk("data", samples)}),
        wav({chunk("fmt ", format(1, 6, 44100, 16)), chunk("data", samples)}),
        wav({chunk("data", samples), chunk("fmt ", format(1, 1, 44100, 16))}),
        wav({chunk("fmt ", format(1, 1, 44100, 16))}),
        truncated,
    };
    for (const QByteArray& data : refused) {
        EXPECT_FALSE(vq::platform::parseWav(data)) << data.toHex().toStdString();
        EXPECT_EQ(vq::platform::FakeSoundOutput().createPlayer(data), nullptr);
    }
}

TEST(PulseSoundOutput, WithoutAServerASoundEndsSilently)
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // A socket path that does not exist makes the connection fail whether or not the machine runs
    // a sound server.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vorquell-test/native");
    {
        vq::platform::PulseSoundOutput output;
        EXPECT_EQ(output.createPlayer("not a wav"), nullptr);
        // 882 zero bytes are 441 samples, 10 ms of silence.
        const QByteArray silence = wav({chunk("fmt ", format(1, 1, 44100, 16)), chunk("data", QByteArray(882, '\0'))});
        auto player = output.createPlayer(silence);
        ASSERT_NE(player, nullptr);
        player->setVolume(0.3f);
        player->start();
        QDeadlineTimer deadline(30'000);
        while (player->isPlaying() && !deadline.hasExpired()) {
            QThread::msleep(5);
        }
        EXPECT_FALSE(player->isPlaying());
        // A second sound right after the failure also ends without waiting for the server.
        auto second = output.createPlayer(silence);
        second->start();
        // Checked with no polling: the sound must already be over when start returns.
        EXPECT_FALSE(second->isPlaying());
        second->stop();
    }
    // A null value means the variable was not set, so it is removed again instead of being left
    // empty.
    if (saved.isNull()) {
        qunsetenv("PULSE_SERVER");
    } else {
        qputenv("PULSE_SERVER", saved);
    }
}

} // namespace
