#include "support/TempHome.h"

#include <QApplication>
#include <gmock/gmock.h>

// Every test binary owns one QApplication, so fonts, images and widgets work the same
// under the offscreen platform and under a real X server. It runs in a private home (HOME and
// the XDG folders in a temporary folder made for this run and removed after it), so no test
// reads or writes the real folders of whoever runs it, and on the in-memory fakes of every
// system service: a test that wants a real backend installs it itself.
int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    const vq::test::TempHome home;
    qputenv("VORQUELL_PLATFORM", "fake");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
